/*
 * Tests a settings panel built over a preferences store that reads and writes a file of the test's
 * own inside a scoped data home. Each test calls open(), which makes a new store and a new panel
 * over it, sizes the panel to the default window and drains the message queue so that the stored
 * theme and rate are applied before anything is checked. The panel's links go through a
 * replaceable opener that only records the address, and custom colour saves are counted through
 * the panel's callback. Where a test reopens, it destroys the panel before it resets or replaces
 * the store.
 */
#include "Controls.h"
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
    // Each call replaces the fixture's store with one freshly read from settingsFile, so a panel
    // opened after a save sees what the earlier store wrote rather than anything it still holds in
    // memory.
    std::unique_ptr<SettingsPanel> open()
    {
        // The store is made first because the panel takes it, with the processor, in its
        // constructor.
        preferences = std::make_unique<Prefs> (settingsFile);
        // Counts each custom colour change the panel reports;
        // TheCustomThemeMenuSavesIntoTheSameFileAndTellsTheOwner expects exactly one after a
        // single save.
        auto panel = std::make_unique<SettingsPanel> (processor, *preferences, [this]
            { ++customColourChanges; });
        // Returning true reports the link as handled, so nothing else opens it; toString (true)
        // keeps the query parameters, which the update link's expected address depends on.
        panel->openLink = [this] (const juce::URL& url)
        {
            opened.add (url.toString (true));
            return true;
        };
        // 880 by 586 is the default window and the first row of the bounds table, so tests that do
        // not resize see the default layout.
        panel->setBounds (0, 0, 880, 586);
        deliverPendingMessages(); // the stored choices are applied asynchronously
        return panel;
    }

    // Declared before settingsFile because members are initialised in declaration order and
    // settingsFile is built from dataHome.folder.
    ScopedDataHome dataHome;
    const juce::File settingsFile = dataHome.folder.getChildFile ("config/Corvalen/Quello.preferences");
    VantrelDelayAudioProcessor processor;
    std::unique_ptr<Prefs> preferences;
    // Addresses in the order the links were clicked; compared as a whole list, so order matters.
    juce::StringArray opened;
    int customColourChanges = 0;
};
}

// Pins every child's bounds at the default and at the largest window, then the derived panel
// metrics at the default size.
TEST_F (Settings, BoundsAndFontsAtTheDefaultAndTheLargestWindow)
{
    auto panel = open();

    // Each row pairs a child, looked up once by name, with its expected bounds; the same pointers
    // serve both sizes because resizing moves the children without replacing them.
    struct Size
    {
        int width, height;
        std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> rows;
    };

    const Size sizes[] = {
        { 880, 586, { { &controlIn<CV::CustomThemeMenu> (*panel, "CustomThemeMenu"), { 0, 0, 880, 586 } }, { &controlIn<juce::Label> (*panel, "VersionLabel"), { 275, 130, 330, 81 } }, { &controlIn<juce::Label> (*panel, "GuiLabel"), { 302, 211, 94, 47 } }, { &controlIn<juce::ComboBox> (*panel, "ThemeBox"), { 391, 216, 181, 37 } }, { &controlIn<juce::Button> (*panel, "EditColoursButton"), { 540, 224, 21, 21 } }, { &controlIn<juce::Label> (*panel, "FpsLabel"), { 302, 258, 94, 47 } }, { &controlIn<juce::ComboBox> (*panel, "FpsBox"), { 391, 263, 181, 37 } }, { &controlIn<CV::CVLogo> (*panel, "Logo"), { 322, 326, 236, 109 } } } },
        { 1500, 1000, { { &controlIn<CV::CustomThemeMenu> (*panel, "CustomThemeMenu"), { 0, 0, 1500, 1000 } }, { &controlIn<juce::Label> (*panel, "VersionLabel"), { 468, 222, 564, 139 } }, { &controlIn<juce::Label> (*panel, "GuiLabel"), { 515, 361, 161, 80 } }, { &controlIn<juce::ComboBox> (*panel, "ThemeBox"), { 667, 369, 307, 64 } }, { &controlIn<juce::Button> (*panel, "EditColoursButton"), { 921, 383, 36, 36 } }, { &controlIn<juce::Label> (*panel, "FpsLabel"), { 515, 441, 161, 80 } }, { &controlIn<juce::ComboBox> (*panel, "FpsBox"), { 667, 449, 307, 64 } }, { &controlIn<CV::CVLogo> (*panel, "Logo"), { 548, 557, 404, 185 } } } },
    };

    for (const auto& size : sizes)
    {
        // The check right after setBounds relies on the panel laying out its children
        // synchronously when resized.
        panel->setBounds (0, 0, size.width, size.height);

        for (const auto& [component, bounds] : size.rows)
            EXPECT_EQ (component->getBounds(), bounds) << size.width << " " << component->getName();
    }

    // Back to the default before reading the metrics, which are only pinned at 880 by 586.
    panel->setBounds (0, 0, 880, 586);
    // The panel is centred: (880 - 330) / 2 = 275 and (586 - 326) / 2 = 130; the version label's
    // left, top and width match this area.
    EXPECT_EQ (panel->panelArea, juce::Rectangle<int> (275, 130, 330, 326));
    EXPECT_NEAR (panel->cornerSize, 14.65f, 0.01f);
    EXPECT_NEAR (panel->outlineThickness, 8.37f, 0.01f);
    EXPECT_NEAR (controlIn<juce::Label> (*panel, "VersionLabel").getFont().getHeight(), 40.5f, 0.01f);
    EXPECT_NEAR (controlIn<juce::Label> (*panel, "GuiLabel").getFont().getHeight(), 30.3f, 0.05f);
    EXPECT_NEAR (dropdownLookOf (controlIn (*panel, "ThemeBox")).font.getHeight(), 28.5f, 0.05f);
    EXPECT_FLOAT_EQ (controlIn<CV::CustomThemeMenu> (*panel, "CustomThemeMenu").marginXDivisor, 10.0f);
    EXPECT_FLOAT_EQ (controlIn<CV::CustomThemeMenu> (*panel, "CustomThemeMenu").marginYDivisor, 6.4f);
    EXPECT_FLOAT_EQ (controlIn<CV::CustomThemeMenu> (*panel, "CustomThemeMenu").rowSpacingDivisor, 2.0f);
    EXPECT_FLOAT_EQ (controlIn<CV::CustomThemeMenu> (*panel, "CustomThemeMenu").accentColourEditor.fontDivisor, 1.2f);
}

// Besides the labels and lists, this checks that a new panel starts hidden and passes clicks
// through while hidden.
TEST_F (Settings, ShowsTheVersionAndOffersEveryThemeAndThreeRates)
{
    auto panel = open();
    EXPECT_EQ (controlIn<juce::Label> (*panel, "VersionLabel").getText(), juce::String ("v") + QuelloVersion::string);

    // The theme box lists the themes in the theme manager's order, item i carrying the name of
    // theme i.
    ASSERT_EQ (controlIn<juce::ComboBox> (*panel, "ThemeBox").getNumItems(), (int) processor.themeManager.getThemes().size());
    for (int i = 0; i < controlIn<juce::ComboBox> (*panel, "ThemeBox").getNumItems(); ++i)
        EXPECT_EQ (controlIn<juce::ComboBox> (*panel, "ThemeBox").getItemText (i), processor.themeManager.getThemes()[(size_t) i].name);

    EXPECT_EQ (controlIn<juce::ComboBox> (*panel, "FpsBox").getItemText (2), "144");
    EXPECT_FALSE (panel->isVisible()) << "created hidden";
    EXPECT_FALSE (takesClicks (*panel));
}

// Setting index 4 before opening shows that a fresh file overrides the processor's theme: theme id
// 1 gives index 0, and rate id 2 gives 60.
TEST_F (Settings, AFreshFileGivesTheFirstThemeAndSixtyHertz)
{
    processor.themeManager.setCurrentThemeIndex (4);
    auto panel = open();

    EXPECT_EQ (controlIn<juce::ComboBox> (*panel, "ThemeBox").getSelectedId(), 1);
    EXPECT_EQ (processor.themeManager.getCurrentThemeIndex(), 0);
    EXPECT_EQ (controlIn<juce::ComboBox> (*panel, "FpsBox").getSelectedId(), 2);
    EXPECT_EQ (panel->getRefreshRate(), 60);
}

// Box ids are one above theme indices (id 5 gives index 4) and rate id 3 gives 144; async
// notifications take effect only once the pending messages are delivered.
TEST_F (Settings, ChoicesAreStoredAndTheNextWindowAppliesThem)
{
    {
        auto panel = open();
        controlIn<juce::ComboBox> (*panel, "ThemeBox").setSelectedId (5, juce::sendNotificationAsync);
        controlIn<juce::ComboBox> (*panel, "FpsBox").setSelectedId (3, juce::sendNotificationAsync);
        deliverPendingMessages();

        EXPECT_EQ (processor.themeManager.getCurrentThemeIndex(), 4);
        EXPECT_EQ (panel->getRefreshRate(), 144);
    }

    preferences.reset(); // the store saves when it closes
    // Each check reads the file through a new store, so it sees only what reached the disk.
    EXPECT_EQ (Prefs (settingsFile).getThemeId(), 5);
    EXPECT_EQ (Prefs (settingsFile).getFpsId(), 3);

    // Reset to index 0 so that index 4 after reopening can only come from the stored choice.
    processor.themeManager.setCurrentThemeIndex (0);
    auto next = open();
    EXPECT_EQ (processor.themeManager.getCurrentThemeIndex(), 4);
    EXPECT_EQ (next->getRefreshRate(), 144);
}

// Each pair is saved, then opened over a processor left on theme 6; out-of-range and non-numeric
// values must all fall back to index 0 and 60.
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
        EXPECT_EQ (panel->getRefreshRate(), 60) << fps;
    }
}

// Id 11 selects the custom theme index; only then is the gear shown and clickable, and it replaces
// the dropdown's arrow.
TEST_F (Settings, TheGearIsShownOnlyForTheCustomThemeAndOpensTheMenuOnTop)
{
    auto panel = open();
    EXPECT_FALSE (controlIn<juce::Button> (*panel, "EditColoursButton").isVisible());
    EXPECT_TRUE (dropdownLookOf (controlIn (*panel, "ThemeBox")).showArrow);

    controlIn<juce::ComboBox> (*panel, "ThemeBox").setSelectedId (11, juce::sendNotificationAsync);
    deliverPendingMessages();
    EXPECT_EQ (processor.themeManager.getCurrentThemeIndex(), CV::ThemeManager::customThemeIndex);
    EXPECT_TRUE (controlIn<juce::Button> (*panel, "EditColoursButton").isVisible());
    EXPECT_TRUE (takesClicks (controlIn<juce::Button> (*panel, "EditColoursButton")));
    EXPECT_FALSE (dropdownLookOf (controlIn (*panel, "ThemeBox")).showArrow) << "the gear takes the arrow's place";

    EXPECT_FALSE (controlIn<CV::CustomThemeMenu> (*panel, "CustomThemeMenu").isVisible());
    controlIn<juce::Button> (*panel, "EditColoursButton").triggerClick();
    deliverPendingMessages();
    EXPECT_TRUE (controlIn<CV::CustomThemeMenu> (*panel, "CustomThemeMenu").isVisible());
    EXPECT_TRUE (takesClicks (controlIn<CV::CustomThemeMenu> (*panel, "CustomThemeMenu")));
    // Being the last child, the menu is painted above its siblings and is the first to be hit by
    // the mouse.
    EXPECT_EQ (panel->getIndexOfChildComponent (&controlIn<CV::CustomThemeMenu> (*panel, "CustomThemeMenu")), panel->getNumChildComponents() - 1);

    // Leaving the custom theme hides the gear again and gives the arrow back.
    controlIn<juce::ComboBox> (*panel, "ThemeBox").setSelectedId (3, juce::sendNotificationAsync);
    deliverPendingMessages();
    EXPECT_FALSE (controlIn<juce::Button> (*panel, "EditColoursButton").isVisible());
    EXPECT_FALSE (takesClicks (controlIn<juce::Button> (*panel, "EditColoursButton")));
    EXPECT_TRUE (dropdownLookOf (controlIn (*panel, "ThemeBox")).showArrow);

    // Saved explicitly so that a second store can read the choice from the file.
    ASSERT_TRUE (preferences->save());
    EXPECT_EQ (Prefs (settingsFile).getThemeId(), 3);
}

// The menu writes into the panel's own store, not a separate file, and notifies the owner once per
// save.
TEST_F (Settings, TheCustomThemeMenuSavesIntoTheSameFileAndTellsTheOwner)
{
    auto panel = open();
    controlIn<CV::CustomThemeMenu> (*panel, "CustomThemeMenu").customColours.accent = juce::Colour (0xff12ab9f);
    controlIn<CV::CustomThemeMenu> (*panel, "CustomThemeMenu").saveCustomColours();

    EXPECT_EQ (customColourChanges, 1);
    ASSERT_TRUE (preferences->save());
    EXPECT_EQ (Prefs (settingsFile).getCustomColour (Prefs::customAccentKey).getARGB(), 0xff12ab9f);
}

// The clicks reach the recording opener in click order; the update link carries the product tag
// and the version in its query.
TEST_F (Settings, TheLogosThreeLinksOpenTheMakersPagesThroughTheSeam)
{
    auto panel = open();

    controlIn<CV::CVLogo> (*panel, "Logo").updateLink.triggerClick();
    controlIn<CV::CVLogo> (*panel, "Logo").bugReportLink.triggerClick();
    controlIn<CV::CVLogo> (*panel, "Logo").websiteLink.triggerClick();
    deliverPendingMessages();

    const auto server = juce::String (MakerLinks::webServer);
    const juce::StringArray expected {
        server + "/plugin-version-check/?product-tag=Plugin-Quello&product-version=" + QuelloVersion::string,
        server + "/bug-report",
        server,
    };
    EXPECT_EQ (opened, expected);
    EXPECT_EQ (controlIn<CV::CVLogo> (*panel, "Logo").updateLink.getButtonText(), "Update");
    EXPECT_EQ (controlIn<CV::CVLogo> (*panel, "Logo").bugReportLink.getButtonText(), "Bug Report");

    for (auto* link : { &controlIn<CV::CVLogo> (*panel, "Logo").updateLink, &controlIn<CV::CVLogo> (*panel, "Logo").bugReportLink, &controlIn<CV::CVLogo> (*panel, "Logo").websiteLink })
        EXPECT_FALSE (link->getURL().isWellFormed()) << "a link with its own address would open the browser itself";
}

// The theme is changed after opening, so painting must read the current theme rather than the one
// seen when the panel was built.
TEST_F (Settings, PaintingUsesTheCurrentTheme)
{
    auto panel = open();
    processor.themeManager.setCurrentThemeIndex (2);
    const auto& theme = processor.themeManager.getCurrentTheme();

    const auto image = paint (*panel, 880, 586);
    // Pixel (10, 10) lies outside the panel area and gets the veil; (290, 445) lies inside it (275
    // < 290 and 445 < 130 + 326 = 456) and gets the theme background.
    EXPECT_PIXEL (image, 10, 10, juce::Colour (CV::OverlayPanel::veilColour));
    EXPECT_PIXEL (image, 290, 445, theme.background);
    EXPECT_EQ (controlIn<juce::Label> (*panel, "VersionLabel").findColour (juce::Label::textColourId), theme.dimmed);
    EXPECT_EQ (controlIn<juce::Label> (*panel, "GuiLabel").findColour (juce::Label::textColourId), theme.text);
    EXPECT_EQ (controlIn<CV::CVLogo> (*panel, "Logo").getFirstColour(), theme.text);
    EXPECT_EQ (controlIn<CV::CustomThemeMenu> (*panel, "CustomThemeMenu").panelColour, theme.background);
    EXPECT_EQ (dropdownLookOf (controlIn (*panel, "ThemeBox")).textColour, theme.text);
}
