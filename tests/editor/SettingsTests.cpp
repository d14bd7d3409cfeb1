/*
 * Tests the preferences store, the custom colour editor over it and the overlay panel. Each store
 * test uses a settings file in its own new temporary folder, inside a subfolder that does not
 * exist yet, so a save has to create it. The store tests cover defaults on missing, corrupt or
 * out-of-range data, writes batched behind a save interval and flushed when the store closes, a
 * save that merges with keys another program wrote, retries after a failed save, case-insensitive
 * keys, and the XDG-based location. The colour tests drive the hex label directly, and the overlay
 * test calls mouseDown itself, so neither needs a window.
 */
#include "MessageLoop.h"
#include "PictureTest.h"

#include "gui/CustomThemeMenu.h"
#include "gui/PreferencesManager.h"

namespace
{
using Prefs = CV::PreferencesManager;

/** A settings file of its own in a fresh temporary folder. */
class SettingsFile : public testing::Test
{
protected:
    // The folder is created before and removed after each test, so every test starts with no
    // settings file.
    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File file() const { return folder.getChildFile ("Corvalen").getChildFile ("Quello.preferences"); }

    // A name that does not exist yet, chosen when the fixture is constructed, keeps tests from
    // sharing a folder.
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quello-settings", {});
};

// The values a store gives when the file has nothing valid for a key.
void expectDefaults (const Prefs& prefs)
{
    EXPECT_EQ (prefs.getWidth(), 880);
    EXPECT_EQ (prefs.getThemeId(), 1);
    EXPECT_EQ (prefs.getFpsId(), 2);
    EXPECT_EQ (prefs.getCustomColour (Prefs::customBackgroundKey).getARGB(), 0xff000000);
    EXPECT_EQ (prefs.getCustomColour (Prefs::customTextKey).getARGB(), 0xffffffff);
    EXPECT_EQ (prefs.getCustomColour (Prefs::customDimmedKey).getARGB(), 0xff474747);
    EXPECT_EQ (prefs.getCustomColour (Prefs::customAccentKey).getARGB(), 0xff999999);
}
}

using SettingsStore = SettingsFile;

// A store that only reads must not create the file.
TEST_F (SettingsStore, AMissingFileGivesTheDefaults)
{
    const Prefs prefs (file());
    expectDefaults (prefs);
    EXPECT_FALSE (file().exists()) << "reading alone writes nothing";
}

// 601 width writes plus three others stay in memory; the file appears only once the message loop
// runs the delayed save, and the last width, 1200, is the one kept.
TEST_F (SettingsStore, WritesAreSavedTogetherWithinTheIntervalAndReadBackByTheNextWindow)
{
    {
        Prefs prefs (file());

        // A drag resizes the window once per pixel: none of these writes touches the disk yet.
        for (int width = 600; width <= 1200; ++width)
            prefs.setValue (Prefs::widthKey, width);

        prefs.setValue (Prefs::themeKey, 11);
        prefs.setValue (Prefs::fpsKey, 3);
        prefs.setValue (Prefs::customAccentKey, "ff12ab9f");
        EXPECT_FALSE (file().exists());
        EXPECT_TRUE (prefs.hasUnsavedChanges());

        // Allows up to ten save intervals before giving up.
        EXPECT_TRUE (deliverMessagesUntil ([&]
            { return file().existsAsFile(); },
            10.0 * Prefs::saveIntervalMs));
        EXPECT_FALSE (prefs.hasUnsavedChanges());
        // A single file in the folder shows that the save left no intermediate file behind.
        EXPECT_EQ (folder.getChildFile ("Corvalen").getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file is left behind";
    }

    const Prefs next (file());
    EXPECT_EQ (next.getWidth(), 1200);
    EXPECT_EQ (next.getThemeId(), 11);
    EXPECT_EQ (next.getFpsId(), 3);
    EXPECT_EQ (next.getCustomColour (Prefs::customAccentKey).getARGB(), 0xff12ab9f);
}

// The value was never saved explicitly; destroying the store writes it.
TEST_F (SettingsStore, ClosingSavesWhatIsStillWaiting)
{
    {
        Prefs prefs (file());
        prefs.setValue (Prefs::themeKey, 4);
    }

    EXPECT_EQ (Prefs (file()).getThemeId(), 4);
}

// Sequence: this store saves theme 2, another store saves rate 3 and theme 7 as it closes, then
// this store changes only the width and saves; the result keeps 7, so a save rewrites only the
// keys changed since the last one.
TEST_F (SettingsStore, ASaveKeepsTheKeysAnotherProgramWroteMeanwhile)
{
    Prefs mine (file());
    mine.setValue (Prefs::themeKey, 2);
    ASSERT_TRUE (mine.save());

    {
        Prefs other (file()); // another host on the machine
        other.setValue (Prefs::fpsKey, 3);
        other.setValue (Prefs::themeKey, 7);
    }

    mine.setValue (Prefs::widthKey, 1000);
    ASSERT_TRUE (mine.save());

    const Prefs reread (file());
    EXPECT_EQ (reread.getWidth(), 1000);
    EXPECT_EQ (reread.getFpsId(), 3) << "a key this store never wrote";
    EXPECT_EQ (reread.getThemeId(), 7) << "a key this store wrote before the other program";
}

// A directory at the file's path makes the save fail; the value stays pending and readable, and
// the next save, once the path is free, writes it.
TEST_F (SettingsStore, AFailedSaveKeepsTheValuesForTheNextTry)
{
    // A folder where the file should be: nothing can be written there, even by root.
    ASSERT_TRUE (file().createDirectory());
    Prefs prefs (file());
    prefs.setValue (Prefs::themeKey, 6);

    EXPECT_FALSE (prefs.save());
    EXPECT_TRUE (prefs.hasUnsavedChanges());
    EXPECT_EQ (prefs.getThemeId(), 6);
    EXPECT_TRUE (file().isDirectory());

    ASSERT_TRUE (file().deleteRecursively());
    EXPECT_TRUE (prefs.save());
    EXPECT_EQ (Prefs (file()).getThemeId(), 6);
}

// Both spellings address one entry, so the second write replaces the first and the file holds a
// single element.
TEST_F (SettingsStore, KeysThatDifferInCaseAreOneEntry)
{
    {
        Prefs prefs (file());
        prefs.setValue ("WIDTH", 1000);
        prefs.setValue ("Width", 1100);
        EXPECT_EQ (prefs.getWidth(), 1100);
    }

    EXPECT_EQ (Prefs (file()).getWidth(), 1100);
    const auto xml = juce::parseXML (file());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 1);
}

// The text ends in the middle of an attribute, so it cannot be parsed; the store falls back to the
// defaults and does not rewrite the file while reading.
TEST_F (SettingsStore, ACorruptFileGivesTheDefaultsAndIsLeftAsItWas)
{
    const juce::String garbage ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"width\" val");
    ASSERT_TRUE (file().create().wasOk());
    ASSERT_TRUE (file().replaceWithText (garbage));

    const Prefs prefs (file());
    expectDefaults (prefs);
    EXPECT_EQ (file().loadFileAsString(), garbage);
}

// The theme must be 1 to 11 (11 is accepted above, 0 and 12 are not), the rate 1 to 3, the width a
// positive number that fits, and a colour exactly eight hex digits.
TEST_F (SettingsStore, StoredValuesThatMatchNoChoiceAreIgnored)
{
    struct Case
    {
        const char* key;
        const char* stored;
    };

    const Case cases[] = {
        { Prefs::themeKey, "0" },
        { Prefs::themeKey, "12" },
        { Prefs::themeKey, "three" },
        { Prefs::fpsKey, "0" },
        { Prefs::fpsKey, "4" },
        { Prefs::fpsKey, "2.5" },
        { Prefs::widthKey, "wide" },
        { Prefs::widthKey, "-300" },
        { Prefs::widthKey, "99999999999" },
        { Prefs::customTextKey, "not a colour" },
        { Prefs::customTextKey, "ff12ab9f00" },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (juce::String (row.key) + " = " + row.stored);
        // Removes the previous row's value, which the store saves as it closes at the end of each
        // pass.
        file().deleteFile();
        Prefs prefs (file());
        prefs.setValue (row.key, row.stored);
        expectDefaults (prefs);
    }
}

// An absolute XDG_CONFIG_HOME is used as the configuration folder; a relative one is ignored in
// favour of ~/.config. The previous value is put back afterwards, or the variable removed if it
// was unset.
TEST (SettingsStoreLocation, LivesInTheUsersConfigurationFolder)
{
    const auto configHome = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quello-config-home");
    const auto previous = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    setenv ("XDG_CONFIG_HOME", configHome.getFullPathName().toRawUTF8(), 1);

    EXPECT_EQ (Prefs::getDefaultFile(), configHome.getChildFile ("Corvalen/Quello.preferences"));

    setenv ("XDG_CONFIG_HOME", "relative/folder", 1);
    EXPECT_EQ (Prefs::getDefaultFile(), juce::File ("~/.config/Corvalen/Quello.preferences"));

    if (previous.isEmpty())
        unsetenv ("XDG_CONFIG_HOME");
    else
        setenv ("XDG_CONFIG_HOME", previous.toRawUTF8(), 1);
}

//==============================================================================
using CustomColours = SettingsFile;

// Six hex digits, with or without a leading '#', are stored with an opaque ff alpha and shown in
// capitals; anything else puts back the colour shown before and neither notifies nor writes.
TEST_F (CustomColours, SixHexDigitsAreStoredOpaqueAndShownInCapitals)
{
    struct Case
    {
        const char* typed;
        bool accepted;
    };

    const Case cases[] = {
        { "12ab9f", true },
        { "#12ab9f", true },
        { "12ab9", false },
        { "12ab9g", false },
        { "12ab9f0", false },
        { "", false },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (juce::String ("typed \"") + row.typed + "\"");
        file().deleteFile();
        Prefs prefs (file());
        auto changes = 0;
        CV::CustomThemeMenu menu (
            40.0f, 70.0f, 1.0f, 1.0f, prefs, [&]
            { ++changes; },
            true);
        // Sets the starting colour without notifying or writing, which is why a rejected entry
        // leaves the changes count at 0 and the key empty.
        menu.textColourEditor.setLabelValue ("ff474747");

        // A synchronous notification makes the label's result checkable straight away.
        menu.textColourEditor.hexLabel.setText (row.typed, juce::sendNotificationSync);

        EXPECT_EQ (menu.textColourEditor.hexLabel.getText(), row.accepted ? "#12AB9F" : "#474747");
        EXPECT_EQ (changes, row.accepted ? 1 : 0);
        EXPECT_EQ (prefs.getValue (Prefs::customTextKey), row.accepted ? "ff12ab9f" : "");
        EXPECT_EQ (menu.customColours.text.getARGB(), row.accepted ? 0xff12ab9f : 0xff474747) << "the colour shown is the colour kept";
    }
}

// Only the accent is edited, yet after the store closes all four keys are in the file, the other
// three holding their defaults.
TEST_F (CustomColours, OneEditWritesAllFourColoursToTheFile)
{
    {
        Prefs prefs (file());
        CV::CustomThemeMenu menu (40.0f, 70.0f, 1.0f, 1.0f, prefs, {}, true);
        menu.accentColourEditor.hexLabel.setText ("#00ff80", juce::sendNotificationSync);
    }

    const Prefs reread (file());
    EXPECT_EQ (reread.getValue (Prefs::customBackgroundKey), "ff000000");
    EXPECT_EQ (reread.getValue (Prefs::customTextKey), "ffffffff");
    EXPECT_EQ (reread.getValue (Prefs::customDimmedKey), "ff474747");
    EXPECT_EQ (reread.getValue (Prefs::customAccentKey), "ff00ff80");
}

//==============================================================================
using Overlay = PictureTest;

// Uses the same size as the panel tests, so the centred area is again 275, 130, 330, 326.
TEST_F (Overlay, DimsTheWindowAroundACentredPanelThatAClickOutsideCloses)
{
    CV::OverlayPanel overlay;
    overlay.panelColour = juce::Colours::white;
    overlay.outlineThickness = 0.0f;
    overlay.setBounds (0, 0, 880, 586);
    EXPECT_EQ (overlay.panelArea, juce::Rectangle<int> (275, 130, 330, 326));
    EXPECT_FALSE (overlay.isVisible());

    const auto picture = paint (overlay, 880, 586);
    EXPECT_PIXEL (picture, 100, 100, juce::Colour (CV::OverlayPanel::veilColour));
    EXPECT_PIXEL (picture, 440, 293, juce::Colours::white);

    // Builds a press at (x, y) with the overlay as both event and originating component and calls
    // mouseDown directly, so no message loop is involved.
    const auto click = [&] (int x, int y)
    {
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), juce::Point<float> ((float) x, (float) y),
            {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &overlay, &overlay, juce::Time::getCurrentTime(),
            juce::Point<float> ((float) x, (float) y), juce::Time::getCurrentTime(), 1, false);
        overlay.mouseDown (event);
    };

    // A click inside the panel area keeps the overlay open; one outside it closes it.
    overlay.open();
    click (440, 293);
    EXPECT_TRUE (overlay.isVisible());

    click (10, 10);
    EXPECT_FALSE (overlay.isVisible());

    // Once closed, neither the overlay nor its children intercept clicks, so the window below gets
    // them.
    bool takesClicks = true, childrenTakeClicks = true;
    overlay.getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    EXPECT_FALSE (takesClicks);
    EXPECT_FALSE (childrenTakeClicks);
}
