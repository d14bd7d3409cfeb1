#include "Controls.h"
#include "PictureTest.h"

#include "PluginProcessor.h"
#include "ScopedDataHome.h"
#include "editor/SettingsPanel.h"
#include "gui/CVLogo.h"
#include "gui/CustomThemeMenu.h"

TEST (LogoLayout, LinksAndArtworkScaleWithTheLogo)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> website, update, bugReport;
    };

    // The settings panel's logo in the default window and in a 1500-pixel-wide one.
    const Case cases[] = {
        { 236, 109, { 13, 19, 210, 47 }, { 0, 84, 92, 25 }, { 95, 84, 141, 25 } },
        { 404, 185, { 22, 31, 359, 78 }, { 0, 141, 158, 44 }, { 164, 141, 240, 44 } },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (juce::String (row.w) + " x " + juce::String (row.h));
        CV::CVLogo logo;
        logo.setBounds (0, 0, row.w, row.h);

        EXPECT_EQ (logo.websiteLink.getBounds(), row.website);
        EXPECT_EQ (logo.updateLink.getBounds(), row.update);
        EXPECT_EQ (logo.bugReportLink.getBounds(), row.bugReport);
        EXPECT_EQ (logo.updateLink.getButtonText(), "Update");
        EXPECT_EQ (logo.bugReportLink.getButtonText(), "Bug Report");
    }
}

TEST (CustomThemeMenuLayout, RowsFillThePanelBetweenTheSettingsPanelsMargins)
{
    // The menu as the product builds it: inside the settings panel, which lays it out.
    ScopedDataHome dataHome;
    CV::PreferencesManager preferences (dataHome.folder.getChildFile ("Quello.preferences"));
    VantrelDelayAudioProcessor processor;
    SettingsPanel panel (processor, preferences, {});
    panel.setBounds (0, 0, 880, 586);
    const auto& menu = controlIn<CV::CustomThemeMenu> (panel, "CustomThemeMenu");

    // Panel (275, 130, 330, 326): margins 33 and 50, rows of 56, each editor the middle half.
    const juce::Rectangle<int> expected[] = { { 308, 194, 264, 28 }, { 308, 250, 264, 28 }, { 308, 306, 264, 28 }, { 308, 362, 264, 28 } };
    const CV::CustomThemeMenu::ColourEditor* editors[] = { &menu.bgColourEditor, &menu.textColourEditor, &menu.dimmedColourEditor, &menu.accentColourEditor };

    for (size_t i = 0; i < std::size (editors); ++i)
        EXPECT_EQ (editors[i]->getBounds(), expected[i]) << editors[i]->name;

    // A fortieth and a seventieth of the window's 586 pixels, worked out by hand.
    EXPECT_FLOAT_EQ (menu.cornerSize, 14.65f);
    EXPECT_NEAR (menu.outlineThickness, 8.3714f, 1.0e-4f);
}
