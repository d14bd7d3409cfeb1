/*
 * Tests the editor's top bar. The A/B split-testing buttons and the host parameter decide which of
 * two preset browsers is shown. Every load requests a processor reset and saving does not. The
 * browsers' excluded-parameter list is honoured, randomising marks the shown preset, and the gear
 * opens the settings panel. Layout and painting are checked at 880 by 42. The Bar fixture writes
 * two presets into a "Bass" folder under a scoped preset root, then builds the bar over a
 * processor and an overlay panel. Many actions post work to the message loop, so tests deliver
 * pending messages before checking.
 */
#include "Controls.h"
#include "MessageLoop.h"
#include "PictureTest.h"

#include "PluginProcessor.h"
#include "ScopedDataHome.h"
#include "editor/ColourAccent.h"
#include "editor/TopBar.h"

#include <thread>

namespace
{
using Side = SplitTestRecords::Side;

/** A top bar at its default size over a preset folder of the test's own with two presets. */
class Bar : public PictureTest
{
protected:
    Bar()
    {
        // Deep holds feedback 0.2 and dry 0.6, and Round holds 0.3 and 0.3. Later tests show box
        // id 1 as -init-, id 2 as Deep and id 3 as Round.
        for (const auto& [name, feedback, dry] : { std::tuple { "Deep", "0.2", "0.6" }, std::tuple { "Round", "0.3", "0.3" } })
        {
            // The browser reads this root tag and these "preset_"-prefixed attributes when it
            // loads a file.
            juce::XmlElement preset ("xmlToSave");
            preset.setAttribute ("preset_feedback", feedback);
            preset.setAttribute ("preset_dry", dry);
            const auto file = root.getChildFile ("Bass").getChildFile (juce::String (name) + ".cvpreset");
            // The Bass folder must exist before the file can be written into it.
            file.getParentDirectory().createDirectory();
            EXPECT_TRUE (preset.writeTo (file));
        }

        topBar = std::make_unique<TopBar> (processor, settingsPanel);
        // 880 by 42 is the size every bounds and pixel check below assumes.
        topBar->setBounds (0, 0, 880, 42);
    }

    // This reads the current value in parameter units rather than the normalised value.
    float value (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }

    /** The browser shown, checking that exactly one is shown and that only it takes clicks. */
    CV::PresetSelector* shownSelector()
    {
        auto& a = browserIn (*topBar, "A");
        auto& b = browserIn (*topBar, "B");
        EXPECT_EQ (a.isVisible(), takesClicks (a));
        EXPECT_EQ (b.isVisible(), takesClicks (b));
        // This returns nullptr when both or neither browser is visible, so any comparison with a
        // browser's address then fails.
        return a.isVisible() == b.isVisible() ? nullptr : (a.isVisible() ? &a : &b);
    }

    // The data home is declared before root, so the preset root resolves inside the scoped home.
    // The top bar is declared last, so it is destroyed before the processor and panel it refers
    // to.
    ScopedDataHome dataHome;
    const juce::File root = CV::PresetLibrary::getPresetsRoot ("Quello");
    VantrelDelayAudioProcessor processor;
    CV::OverlayPanel settingsPanel;
    std::unique_ptr<TopBar> topBar;
};
}

TEST_F (Bar, TheLiveSidesBrowserIsShownWhetherTheButtonsOrTheHostSwitchTheSide)
{
    auto& a = browserIn (*topBar, "A");
    auto& b = browserIn (*topBar, "B");
    EXPECT_EQ (shownSelector(), &a);
    EXPECT_TRUE (controlIn<juce::Button> (*topBar, "A").getToggleState());

    processor.splitTestRecords.setLoadedPreset (Side::b, { "Round", root.getChildFile ("Bass/Round.cvpreset").getFullPathName(), 3 });
    // initialize() reads side B's record, so B shows Round while A keeps -init-.
    b.initialize();

    controlIn<juce::Button> (*topBar, "B").triggerClick();
    deliverPendingMessages();
    // A side value of 1 means B.
    EXPECT_EQ (value (ParamIDs::splitTestingSide), 1.0f);
    EXPECT_EQ (shownSelector(), &b);
    EXPECT_EQ (b.getShownName(), "Round");
    EXPECT_EQ (a.getShownName(), "-init-");

    controlIn<juce::Button> (*topBar, "A").triggerClick();
    deliverPendingMessages();
    EXPECT_EQ (shownSelector(), &a);

    // Host automation, on the message thread and from another thread.
    processor.setParamValue (ParamIDs::splitTestingSide, 1.0f);
    // On the message thread the switch shows at once, with no message delivery.
    EXPECT_EQ (shownSelector(), &b);

    std::thread host ([this]
        { processor.parameters.getParameter (ParamIDs::splitTestingSide)->setValueNotifyingHost (0.0f); });
    host.join();
    // A change from another thread reaches the browsers only once pending messages are delivered.
    deliverPendingMessages();
    EXPECT_EQ (shownSelector(), &a);

    // A new top bar starts with the live side's browser.
    processor.setParamValue (ParamIDs::splitTestingSide, 1.0f);
    // A new bar picks the browser from the side parameter when it is built.
    TopBar another (processor, settingsPanel);
    EXPECT_TRUE (browserIn (another, "B").isVisible());
    EXPECT_FALSE (browserIn (another, "A").isVisible());
}

TEST_F (Bar, EveryLoadOfEitherBrowserRequestsAResetButSavingDoesNot)
{
    for (auto* selector : { &browserIn (*topBar, "A"), &browserIn (*topBar, "B") })
    {
        // Reselecting the same id and choosing -init- count as loads too. Each action must raise
        // the reset flag.
        const std::pair<const char*, std::function<void()>> actions[] = {
            { "box", [selector]
                { selector->presetBox.setSelectedId (2, juce::sendNotificationAsync); } },
            { "same again", [selector]
                { selector->presetBox.setSelectedId (2, juce::sendNotificationAsync); } },
            { "next", [selector]
                { selector->nextPresetButton.triggerClick(); } },
            { "previous", [selector]
                { selector->prevPresetButton.triggerClick(); } },
            { "-init-", [selector]
                { selector->presetBox.setSelectedId (1, juce::sendNotificationAsync); } },
        };

        for (const auto& [what, action] : actions)
        {
            // The flag is cleared before each action, so each result is judged on its own.
            processor.resetRequest.store (false);
            action();
            deliverPendingMessages();
            EXPECT_TRUE (processor.resetRequest.load()) << what;
        }

        processor.resetRequest.store (false);
        // Each side saves under its own name in the library's user folder. The files are checked
        // after the loop.
        selector->savePresetTo (selector->getLibrary().userFolder.getChildFile (selector == &browserIn (*topBar, "A") ? "A" : "B"));
        EXPECT_FALSE (processor.resetRequest.load()) << "saving";
    }

    EXPECT_TRUE (root.getChildFile ("User/A.cvpreset").existsAsFile());
    EXPECT_TRUE (root.getChildFile ("User/B.cvpreset").existsAsFile());
}

TEST_F (Bar, TheDryWetLockWrittenIntoBothBrowsersKeepsDryAndWetOnFileLoadsOnly)
{
    // With dry and wet excluded, a file load leaves those two parameters alone.
    for (auto* selector : { &browserIn (*topBar, "A"), &browserIn (*topBar, "B") })
        selector->excludedParameterIDs = juce::StringArray { "dry", "wet" };

    for (auto* selector : { &browserIn (*topBar, "A"), &browserIn (*topBar, "B") })
    {
        processor.setParamValue (ParamIDs::dry, 0.25f);
        selector->presetBox.setSelectedId (2, juce::sendNotificationAsync);
        deliverPendingMessages();
        EXPECT_FLOAT_EQ (value (ParamIDs::feedback), 0.2f);
        EXPECT_FLOAT_EQ (value (ParamIDs::dry), 0.25f);
        // The library reports a modified state because the kept dry of 0.25 differs from the
        // file's 0.6.
        EXPECT_TRUE (selector->getLibrary().isModified()) << "the kept dry differs from the file";

        selector->presetBox.setSelectedId (1, juce::sendNotificationAsync);
        deliverPendingMessages();
        EXPECT_FLOAT_EQ (value (ParamIDs::dry), 1.0f) << "-init- resets dry all the same";
    }

    // With A's list cleared, loading Round applies its dry of 0.3.
    browserIn (*topBar, "A").excludedParameterIDs.clear();
    browserIn (*topBar, "A").presetBox.setSelectedId (3, juce::sendNotificationAsync);
    deliverPendingMessages();
    EXPECT_FLOAT_EQ (value (ParamIDs::dry), 0.3f);
}

TEST_F (Bar, RandomizeMarksTheShownPresetAsModifiedButNotTheHiddenSidesPreset)
{
    auto& shown = browserIn (*topBar, "A");
    ASSERT_EQ (shown.getShownName(), "-init-");

    controlIn<juce::Button> (*topBar, "Randomize!").triggerClick();
    deliverPendingMessages();

    // The mark is a trailing "*" on the shown name. It may appear after some delay, so the wait is
    // bounded at 2000 ms.
    EXPECT_TRUE (deliverMessagesUntil ([&shown]
        { return shown.getShownName() == "-init-*"; },
        2000))
        << shown.getShownName();
    EXPECT_FALSE (processor.resetRequest.load()) << "randomising flushes no echoes";

    // Side B keeps its own values in its record: its name gets no mark while it is hidden.
    browserIn (*topBar, "B").timerCallback();
    EXPECT_EQ (processor.splitTestRecords.getLoadedPreset (Side::b).name, "-init-");
    EXPECT_EQ (browserIn (*topBar, "B").getShownName(), "-init-");
}

TEST_F (Bar, TheGearOpensTheSettingsPanel)
{
    ASSERT_FALSE (settingsPanel.isVisible());
    controlIn<juce::Button> (*topBar, "Settings").triggerClick();
    deliverPendingMessages();
    EXPECT_TRUE (settingsPanel.isVisible());
    EXPECT_TRUE (takesClicks (settingsPanel));
}

TEST_F (Bar, BoundsAtTheDefaultSizeAndTheHelpTexts)
{
    // Child bounds are relative to their parents, so the save button and the arrows are placed
    // within their browser.
    const std::pair<juce::Component*, juce::Rectangle<int>> rows[] = {
        { &controlIn<juce::Button> (*topBar, "Randomize!"), { 36, 8, 146, 26 } },
        { &controlIn<juce::Button> (*topBar, "A"), { 211, 8, 40, 26 } },
        { &controlIn<juce::Button> (*topBar, "B"), { 251, 8, 40, 26 } },
        { &browserIn (*topBar, "A"), { 306, 8, 480, 26 } },
        { &browserIn (*topBar, "B"), { 306, 8, 480, 26 } },
        { &controlIn<juce::Button> (*topBar, "Settings"), { 814, 7, 32, 28 } },
        { &browserIn (*topBar, "A").saveButton, { 400, 0, 80, 26 } },
        { &browserIn (*topBar, "A").presetBox, { 17, 0, 366, 26 } },
        { &browserIn (*topBar, "A").prevPresetButton, { 321, 7, 28, 12 } },
        { &browserIn (*topBar, "B").nextPresetButton, { 349, 7, 28, 12 } },
    };

    for (const auto& [component, bounds] : rows)
        EXPECT_EQ (component->getBounds(), bounds) << component->getComponentID() << component->getName();

    // The band (22, 0, 836, 42), filled with the text colour, its rounded corners left aside.
    const auto picture = paint (*topBar, 880, 42);
    const auto text = processor.themeManager.getCurrentTheme().text;
    // The band spans x 22 to 857, so x 21 and x 858 fall outside. At x 200 it covers the full
    // height from row 0 to row 41.
    for (const auto& [x, y, inside] : { std::tuple { 21, 21, false }, { 22, 21, true }, { 857, 21, true }, { 858, 21, false }, { 200, 0, true }, { 200, 41, true } })
        EXPECT_EQ (picture.getPixelAt (x, y) == text, inside) << x << ", " << y;

    // The browser font scales with the bar, giving about 17.93 at the default size.
    EXPECT_NEAR (browserIn (*topBar, "B").font.getHeight(), 17.93f, 0.01f);
    EXPECT_EQ (controlIn<juce::Button> (*topBar, "Randomize!").getButtonText(), "Randomize!");

    const auto description = [] (juce::Component& c)
    { return c.getProperties()["description"].toString(); };
    EXPECT_EQ (description (controlIn<juce::Button> (*topBar, "B")), "Switch to split testing side B. With split testing you can quickly listen for differences between two sounds.");
    EXPECT_EQ (description (browserIn (*topBar, "B").presetBox), "Browse presets or reset the plugin state with the -init- preset.");
    EXPECT_EQ (description (browserIn (*topBar, "A").prevPresetButton), "Load previous preset.");
    EXPECT_EQ (description (browserIn (*topBar, "A").saveButton), "Save current plugin state as a preset.");
}

TEST_F (Bar, PaintingDrawsTheDarkBandAndPushesTheThemeIntoTheChildren)
{
    // Theme 0 takes its accent from the mode while theme 3 keeps its own, so both accent paths are
    // checked.
    for (const auto themeIndex : { 0, 3 })
    {
        processor.themeManager.setCurrentThemeIndex (themeIndex);
        processor.setParamValue (ParamIDs::mode, 3.0f);
        const auto& theme = processor.themeManager.getCurrentTheme();
        const auto accent = getColourAccent (theme.accent, themeIndex, processor.parameters);

        const auto image = paint (*topBar, 880, 42);
        EXPECT_PIXEL (image, 200, 3, theme.text);
        // Left of the band the bar paints nothing.
        EXPECT_PIXEL (image, 5, 20, juce::Colours::transparentBlack);

        auto& selector = browserIn (*topBar, "A");
        EXPECT_EQ (selector.selectorColours.arrow, theme.text);
        EXPECT_EQ (selector.selectorColours.arrowPressed, accent);
        EXPECT_EQ (selector.dropdownLook.backgroundColour, theme.background);
        // A dynamic_cast to a reference throws std::bad_cast if the gear uses another look type.
        auto& gearLook = dynamic_cast<CV::SimplePathButtonLook&> (controlIn (*topBar, "Settings").getLookAndFeel());
        EXPECT_EQ (gearLook.iconColour, theme.background);
        EXPECT_EQ (gearLook.iconColourDown, accent);
    }
}
