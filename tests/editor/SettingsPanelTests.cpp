#include "MessageLoop.h"
#include "PictureTest.h"

#include "PluginProcessor.h"
#include "QuelloVersion.h"
#include "ScopedDataHome.h"
#include "editor/SettingsPanel.h"

namespace
{
using Prefs = CV::PreferencesManager;

/** A settings panel over a settings file of the test's own; links are recorded, never opened. */
class Settings : public PictureTest
{
protected:
    std::unique_ptr<SettingsPanel> open()
    {
        preferences = std::make_unique<Prefs> (settingsFile);
        auto panel = std::make_unique<SettingsPanel> (processor, *preferences, [this]
            { ++customColourChanges; });
        panel->openLink = [this] (const juce::URL& url)
        {
            opened.add (url.toString (true));
            return true;
        };
        panel->setBounds (0, 0, 880, 586);
        deliverPendingMessages(); // the stored choices are applied asynchronously
        return panel;
    }

    ScopedDataHome dataHome;
    const juce::File settingsFile = dataHome.folder.getChildFile ("config/Corvalen/Quello.preferences");
    VantrelDelayAudioProcessor processor;
    std::unique_ptr<Prefs> preferences;
    juce::StringArray opened;
    int customColourChanges = 0;
};
}

TEST_F (Settings, BoundsAndFontsAtTheDefaultAndTheLargestWindow)
{
    auto panel = open();

    struct Size
    {
        int width, height;
        std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> rows;
    };

    const Size sizes[] = {
        { 880, 586, { { &panel->customThemeMenu, { 0, 0, 880, 586 } }, { &panel->versionLabel, { 275, 130, 330, 81 } }, { &panel->guiLabel, { 302, 211, 94, 47 } }, { &panel->themeBox, { 391, 216, 181, 37 } }, { &panel->editColoursButton, { 540, 224, 21, 21 } }, { &panel->fpsLabel, { 302, 258, 94, 47 } }, { &panel->fpsBox, { 391, 263, 181, 37 } }, { &panel->logo, { 322, 326, 236, 109 } } } },
        { 1500, 1000, { { &panel->customThemeMenu, { 0, 0, 1500, 1000 } }, { &panel->versionLabel, { 468, 222, 564, 139 } }, { &panel->guiLabel, { 515, 361, 161, 80 } }, { &panel->themeBox, { 667, 369, 307, 64 } }, { &panel->editColoursButton, { 921, 383, 36, 36 } }, { &panel->fpsLabel, { 515, 441, 161, 80 } }, { &panel->fpsBox, { 667, 449, 307, 64 } }, { &panel->logo, { 548, 557, 404, 185 } } } },
    };

    for (const auto& size : sizes)
    {
        panel->setBounds (0, 0, size.width, size.height);

        for (const auto& [component, bounds] : size.rows)
            EXPECT_EQ (component->getBounds(), bounds) << size.width << " " << component->getName();
    }

    panel->setBounds (0, 0, 880, 586);
    EXPECT_EQ (panel->panelArea, juce::Rectangle<int> (275, 130, 330, 326));
    EXPECT_NEAR (panel->cornerSize, 14.65f, 0.01f);
    EXPECT_NEAR (panel->outlineThickness, 8.37f, 0.01f);
    EXPECT_NEAR (panel->versionLabel.getFont().getHeight(), 40.5f, 0.01f);
    EXPECT_NEAR (panel->guiLabel.getFont().getHeight(), 30.3f, 0.05f);
    EXPECT_NEAR (panel->themeBoxLook.font.getHeight(), 28.5f, 0.05f);
    EXPECT_FLOAT_EQ (panel->customThemeMenu.marginXDivisor, 10.0f);
    EXPECT_FLOAT_EQ (panel->customThemeMenu.marginYDivisor, 6.4f);
    EXPECT_FLOAT_EQ (panel->customThemeMenu.rowSpacingDivisor, 2.0f);
    EXPECT_FLOAT_EQ (panel->customThemeMenu.accentColourEditor.fontDivisor, 1.2f);
}

TEST_F (Settings, ShowsTheVersionAndOffersEveryThemeAndThreeRates)
{
    auto panel = open();
    EXPECT_EQ (panel->versionLabel.getText(), juce::String ("v") + QuelloVersion::string);

    ASSERT_EQ (panel->themeBox.getNumItems(), (int) processor.themeManager.getThemes().size());
    for (int i = 0; i < panel->themeBox.getNumItems(); ++i)
        EXPECT_EQ (panel->themeBox.getItemText (i), processor.themeManager.getThemes()[(size_t) i].name);

    EXPECT_EQ (panel->fpsBox.getItemText (2), "144");
    EXPECT_FALSE (panel->isVisible()) << "created hidden";
    EXPECT_FALSE (takesClicks (*panel));
}

TEST_F (Settings, AFreshFileGivesTheFirstThemeAndSixtyHertz)
{
    processor.themeManager.setCurrentThemeIndex (4);
    auto panel = open();

    EXPECT_EQ (panel->themeBox.getSelectedId(), 1);
    EXPECT_EQ (processor.themeManager.getCurrentThemeIndex(), 0);
    EXPECT_EQ (panel->fpsBox.getSelectedId(), 2);
    EXPECT_EQ (panel->refreshRate, 60);
}

TEST_F (Settings, ChoicesAreStoredAndTheNextWindowAppliesThem)
{
    {
        auto panel = open();
        panel->themeBox.setSelectedId (5, juce::sendNotificationAsync);
        panel->fpsBox.setSelectedId (3, juce::sendNotificationAsync);
        deliverPendingMessages();

        EXPECT_EQ (processor.themeManager.getCurrentThemeIndex(), 4);
        EXPECT_EQ (panel->refreshRate, 144);
    }

    preferences.reset(); // the store saves when it closes
    EXPECT_EQ (Prefs (settingsFile).getThemeId(), 5);
    EXPECT_EQ (Prefs (settingsFile).getFpsId(), 3);

    processor.themeManager.setCurrentThemeIndex (0);
    auto next = open();
    EXPECT_EQ (processor.themeManager.getCurrentThemeIndex(), 4);
    EXPECT_EQ (next->refreshRate, 144);
}

TEST_F (Settings, StoredValuesThatMatchNoChoiceGiveTheDefaults)
{
    for (const auto& [theme, fps] : { std::pair { "42", "0" }, std::pair { "-3", "7" }, std::pair { "Dark", "sixty" } })
    {
        Prefs stored (settingsFile);
        stored.setValue (Prefs::themeKey, theme);
        stored.setValue (Prefs::fpsKey, fps);
        ASSERT_TRUE (stored.save());

        processor.themeManager.setCurrentThemeIndex (6);
        auto panel = open();
        EXPECT_EQ (processor.themeManager.getCurrentThemeIndex(), 0) << theme;
        EXPECT_EQ (panel->refreshRate, 60) << fps;
    }
}

TEST_F (Settings, TheGearIsShownOnlyForTheCustomThemeAndOpensTheMenuOnTop)
{
    auto panel = open();
    EXPECT_FALSE (panel->editColoursButton.isVisible());
    EXPECT_TRUE (panel->themeBoxLook.showArrow);

    panel->themeBox.setSelectedId (11, juce::sendNotificationAsync);
    deliverPendingMessages();
    EXPECT_EQ (processor.themeManager.getCurrentThemeIndex(), CV::ThemeManager::customThemeIndex);
    EXPECT_TRUE (panel->editColoursButton.isVisible());
    EXPECT_TRUE (takesClicks (panel->editColoursButton));
    EXPECT_FALSE (panel->themeBoxLook.showArrow) << "the gear takes the arrow's place";

    EXPECT_FALSE (panel->customThemeMenu.isVisible());
    panel->editColoursButton.triggerClick();
    deliverPendingMessages();
    EXPECT_TRUE (panel->customThemeMenu.isVisible());
    EXPECT_TRUE (takesClicks (panel->customThemeMenu));
    EXPECT_EQ (panel->getIndexOfChildComponent (&panel->customThemeMenu), panel->getNumChildComponents() - 1);

    panel->themeBox.setSelectedId (3, juce::sendNotificationAsync);
    deliverPendingMessages();
    EXPECT_FALSE (panel->editColoursButton.isVisible());
    EXPECT_FALSE (takesClicks (panel->editColoursButton));
    EXPECT_TRUE (panel->themeBoxLook.showArrow);

    ASSERT_TRUE (preferences->save());
    EXPECT_EQ (Prefs (settingsFile).getThemeId(), 3);
}

TEST_F (Settings, TheCustomThemeMenuSavesIntoTheSameFileAndTellsTheOwner)
{
    auto panel = open();
    panel->customThemeMenu.customColours.accent = juce::Colour (0xff12ab9f);
    panel->customThemeMenu.saveCustomColours();

    EXPECT_EQ (customColourChanges, 1);
    ASSERT_TRUE (preferences->save());
    EXPECT_EQ (Prefs (settingsFile).getCustomColour (Prefs::customAccentKey).getARGB(), 0xff12ab9f);
}

TEST_F (Settings, TheLogosThreeLinksOpenTheMakersPagesThroughTheSeam)
{
    auto panel = open();

    panel->logo.updateLink.triggerClick();
    panel->logo.bugReportLink.triggerClick();
    panel->logo.websiteLink.triggerClick();
    deliverPendingMessages();

    const auto server = juce::String (MakerLinks::webServer);
    const juce::StringArray expected {
        server + "/plugin-version-check/?product-tag=Plugin-Quello&product-version=" + QuelloVersion::string,
        server + "/bug-report",
        server,
    };
    EXPECT_EQ (opened, expected);
    EXPECT_EQ (panel->logo.updateLink.getButtonText(), "Update");
    EXPECT_EQ (panel->logo.bugReportLink.getButtonText(), "Bug Report");

    for (auto* link : { &panel->logo.updateLink, &panel->logo.bugReportLink, &panel->logo.websiteLink })
        EXPECT_FALSE (link->getURL().isWellFormed()) << "a link with its own address would open the browser itself";
}

TEST_F (Settings, PaintingUsesTheCurrentTheme)
{
    auto panel = open();
    processor.themeManager.setCurrentThemeIndex (2);
    const auto& theme = processor.themeManager.getCurrentTheme();

    const auto image = paint (*panel, 880, 586);
    EXPECT_PIXEL (image, 10, 10, juce::Colour (CV::OverlayPanel::veilColour));
    EXPECT_PIXEL (image, 290, 445, theme.background);
    EXPECT_EQ (panel->versionLabel.findColour (juce::Label::textColourId), theme.dimmed);
    EXPECT_EQ (panel->guiLabel.findColour (juce::Label::textColourId), theme.text);
    EXPECT_EQ (panel->logo.getFirstColour(), theme.text);
    EXPECT_EQ (panel->customThemeMenu.panelColour, theme.background);
    EXPECT_EQ (panel->themeBoxLook.textColour, theme.text);
}
