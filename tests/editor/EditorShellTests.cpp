/*
 * Tests the plug-in window on a real processor: layout at the default and the largest size, the
 * resize constraints and the stored width, the help line and the value captions shown on hover,
 * the reset and lock buttons, the frame-rate and theme settings, the bypass veil, the custom theme
 * read from the settings file, repeated creation and destruction, and that theme and mode changes
 * restyle controls without a repaint. EditorShell's members are built in declaration order: the
 * data folder and the fresh settings folder exist before the processor and the editor, so every
 * test opens a window on a clean installation.
 */
#include "Controls.h"
#include "EditorFixture.h"
#include "MessageLoop.h"
#include "editor/ColourAccent.h"
#include "gui/ComponentSearch.h"

namespace
{
using Editor = VantrelDelayAudioProcessorEditor;

/** Writes a width into the settings file as another program would, while no window is open. */
void storeWidth (int width)
{
    // A store of its own on the default file, apart from the shared store the window uses, stands
    // in for another program writing the file.
    CV::PreferencesManager store (CV::PreferencesManager::getDefaultFile());
    store.setValue (CV::PreferencesManager::widthKey, width);
    // Saved to disk, so the next window reads the width from the file.
    store.save();
}

/** The width the next window will read. */
int storedWidth() { return CV::PreferencesManager::getShared()->getValue (CV::PreferencesManager::widthKey).getIntValue(); }

/** A processor with an editor on it, its settings in a fresh folder. */
class EditorShell : public PictureTest
{
protected:
    // Sets parameters through the processor, as the host or a control would.
    void setValue (const char* id, float value) { processor.setParamValue (id, value); }

    juce::String helpLine() const { return helpLineOf (*editor).getText(); }

    // Declared before the processor and the editor, and so built before them and destroyed after
    // them.
    ScopedDataHome dataHome; // the preset browsers' folders
    FreshSettings settings;
    VantrelDelayAudioProcessor processor;
    // Each test starts with a window already open on the processor.
    std::unique_ptr<Editor> editor = std::make_unique<Editor> (processor);
};

struct Bounds
{
    const char* child;
    juce::Rectangle<int> expected;
};

// Listed in the same order as each table row below; the test asserts the names match, so a
// reordering is caught before any bounds are compared.
std::vector<std::pair<const char*, juce::Rectangle<int>>> placedChildren (Editor& editor)
{
    return {
        { "topBar", topBarOf (editor).getBounds() },
        { "titleBar", titleBarOf (editor).getBounds() },
        { "mainControls", mainControlsOf (editor).getBounds() },
        { "modeSelectBar", modeSelectBarOf (editor).getBounds() },
        { "descriptionLabel", helpLineOf (editor).getBounds() },
        { "lockButton", lockButtonOf (editor).getBounds() },
        { "resetButton", resetButtonOf (editor).getBounds() },
        { "settingsPanel", settingsPanelOf (editor).getBounds() },
    };
}
}

//==============================================================================
TEST_F (EditorShell, LayoutFollowsBothTablesOfTheWindow)
{
    // The help line's font is its height over 2.2: 48 / 2.2 and 83 / 2.2, worked out by hand.
    const struct
    {
        // The default size and the largest size.
        int width, height;
        float helpLineFontHeight;
        std::vector<Bounds> table;
    } sizes[] = {
        { 880, 586, 21.8182f, { { "topBar", { 0, 15, 880, 42 } }, { "titleBar", { 14, 72, 852, 90 } }, { "mainControls", { 22, 160, 836, 302 } }, { "modeSelectBar", { 0, 484, 880, 42 } }, { "descriptionLabel", { 16, 532, 732, 48 } }, { "lockButton", { 776, 544, 58, 24 } }, { "resetButton", { 839, 544, 24, 24 } }, { "settingsPanel", { 0, 0, 880, 586 } } } },
        { 1500, 1000, 37.7273f, { { "topBar", { 0, 26, 1500, 71 } }, { "titleBar", { 25, 123, 1450, 152 } }, { "mainControls", { 38, 273, 1424, 514 } }, { "modeSelectBar", { 0, 825, 1500, 72 } }, { "descriptionLabel", { 27, 907, 1246, 83 } }, { "lockButton", { 1320, 928, 100, 41 } }, { "resetButton", { 1429, 928, 41, 41 } }, { "settingsPanel", { 0, 0, 1500, 1000 } } } },
    };

    for (const auto& size : sizes)
    {
        // Resizing lays the children out again and also passes the width to the processor (checked
        // below).
        editor->setSize (size.width, size.height);
        const auto placed = placedChildren (*editor);

        for (size_t i = 0; i < placed.size(); ++i)
        {
            // ASSERT, so a table that has drifted out of step stops the test.
            ASSERT_STREQ (placed[i].first, size.table[i].child);
            EXPECT_EQ (placed[i].second, size.table[i].expected) << size.width << " wide: " << placed[i].first;
        }

        // processor.editorWidth follows every resize.
        EXPECT_EQ (processor.editorWidth.load(), size.width);
        EXPECT_NEAR (helpLineOf (*editor).getFont().getHeight(), size.helpLineFontHeight, 1.0e-4f) << size.width << " wide";
    }
}

TEST_F (EditorShell, ResizesKeepTheRatioWithinTheLimitsTruncatingTheHeight)
{
    EXPECT_TRUE (editor->isResizable());
    EXPECT_NE (editor->resizableCorner, nullptr);
    // The constrainer, which both the corner and the host go through.
    auto* limits = editor->getConstrainer();
    ASSERT_NE (limits, nullptr);

    // Tells checkBounds which edges are being dragged, as its stretching flags.
    enum Edges
    {
        corner, // the bottom-right corner, as the window's own resizer drags it
        right,
        bottom,
        left,
        none // a host's new size for the whole window
    };

    // The height is always the width over 1.5, truncated. For a requested height the widest such
    // width is kept: 587 gives 881, since 881 / 1.5 = 587.33 and 882 / 1.5 = 588. 700 gives 1051,
    // since 1051 / 1.5 = 700.67. A drag below the minimum gives 550 × 366, and dragging the right
    // edge to 1200 gives 800.
    const struct
    {
        juce::Rectangle<int> asked;
        Edges edges;
        juce::Rectangle<int> given;
    } cases[] = {
        { { 0, 0, 880, 586 }, none, { 0, 0, 880, 586 } }, // the shape of the window: taken as it is
        { { 0, 0, 879, 586 }, none, { 0, 0, 879, 586 } },
        { { 0, 0, 1000, 666 }, corner, { 0, 0, 1000, 666 } },
        { { 0, 0, 880, 587 }, none, { 0, 0, 881, 587 } },     // a little too tall: the widest width of that height
        { { 0, 0, 1000, 500 }, corner, { 0, 0, 1000, 666 } }, // too flat: the height follows the width
        { { 0, 0, 300, 200 }, corner, { 0, 0, 550, 366 } },   // below the smallest width
        { { 0, 0, 2400, 1600 }, corner, { 0, 0, 1500, 1000 } },
        { { 0, 0, 1500, 2000 }, corner, { 0, 0, 1500, 1000 } },
        { { 0, 0, 1200, 586 }, right, { 0, 0, 1200, 800 } },
        { { 0, 0, 880, 700 }, bottom, { 0, 0, 1051, 700 } },
        { { -120, 0, 1000, 586 }, left, { -120, 0, 1000, 666 } }, // the right edge stays
    };

    for (const auto& [asked, edges, given] : cases)
    {
        auto bounds = asked;
        // The arguments after the limits are top, left, bottom and right. The top is never
        // dragged, and 4000 × 4000 limits keep the screen out of the way.
        limits->checkBounds (bounds, editor->getBounds(), { 0, 0, 4000, 4000 }, false, edges == left, edges == corner || edges == bottom,
            edges == corner || edges == right);
        EXPECT_EQ (bounds, given) << asked.toString();
        // The invariant every case must keep, checked directly.
        EXPECT_EQ (bounds.getHeight(), (int) (bounds.getWidth() / 1.5)) << asked.toString();
    }

    EXPECT_EQ (limits->getFixedAspectRatio(), 1.5);
    EXPECT_EQ (limits->getMinimumWidth(), 550);
    EXPECT_EQ (limits->getMaximumWidth(), 1500);
    EXPECT_EQ (limits->getMinimumHeight(), 366);
    EXPECT_EQ (limits->getMaximumHeight(), 1000);

    // The framework resizes through the constrainer as a host or the corner would.
    editor->setBoundsConstrained ({ 0, 0, 1000, 667 });
    // 667 is too tall for 1000, so the width becomes 1001, the widest whose truncated height is
    // 667.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1001, 667));
    editor->setBoundsConstrained ({ 0, 0, 880, 586 });
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 880, 586));
}

TEST_F (EditorShell, OpensAtTheStoredWidthAndStoresEveryResize)
{
    // A fresh installation opens at 880 × 586.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 880, 586)) << "a fresh installation";
    EXPECT_FALSE (settings.settingsFile().exists()) << "opening at the default writes nothing";

    editor->setSize (1000, 666);
    EXPECT_EQ (storedWidth(), 1000);
    // A new window opens at the stored 1000, with height 1000 / 1.5 truncated to 666.
    editor = std::make_unique<Editor> (processor);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1000, 666));

    // Widths written by hand outside the limits open a usable window.
    for (const auto& [stored, expectedWidth] : { std::pair { 100, 550 }, std::pair { 90000, 1500 } })
    {
        // The old window is closed before the file changes, as storeWidth's comment requires.
        editor.reset();
        storeWidth (stored);
        editor = std::make_unique<Editor> (processor);
        EXPECT_EQ (editor->getWidth(), expectedWidth) << stored;
    }

    editor.reset();
    // A file that cannot be read falls back to the default size.
    settings.settingsFile().replaceWithText ("not a settings file");
    editor = std::make_unique<Editor> (processor);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 880, 586)) << "an unreadable file";
}

//==============================================================================
TEST_F (EditorShell, HelpLineDescribesTheControlItsParentOrTheMode)
{
    // The editor handles the move; the event names the slider, and the help line takes the
    // slider's "description" property.
    editor->mouseMove (mouseOn (controlIn<CV::ArcSlider> (mainControlsOf (*editor), ParamIDs::feedback)));
    EXPECT_EQ (helpLine(), controlIn<CV::ArcSlider> (mainControlsOf (*editor), ParamIDs::feedback).getProperties()["description"].toString());
    EXPECT_TRUE (helpLine().isNotEmpty());

    editor->mouseMove (mouseOn (resetButtonOf (*editor)));
    EXPECT_EQ (helpLine(), "Reset sound.");
    editor->mouseMove (mouseOn (lockButtonOf (*editor)));
    EXPECT_EQ (helpLine(), "Lock \"Dry\" and \"Wet\" values for browsing presets.");

    // A child without text under the lock button. Moving to reset first changes the line, so the
    // lock text has to be set again, from the parent.
    juce::Component partOfTheLock;
    lockButtonOf (*editor).addAndMakeVisible (partOfTheLock);
    editor->mouseMove (mouseOn (resetButtonOf (*editor)));
    editor->mouseMove (mouseOn (partOfTheLock));
    EXPECT_EQ (helpLine(), "Lock \"Dry\" and \"Wet\" values for browsing presets.") << "the parent's text";

    const std::pair<int, const char*> modes[] = {
        { 1, "The normal mode simply plays back the dry signal." },
        { 2, "The reverse forward mode reverses the delayed signal so that every other echo will be played in reverse." },
        { 3, "The pure reverse mode plays all echoes in reverse." },
        { 4, "The chaos mode plays the echoes in varying intervals and pitches. Especially cool with large amounts of diffusion." },
        { 5, "The reverse chaos mode plays the echoes in reverse with varying intervals and pitches. Especially cool with large amounts of diffusion." },
        { 6, "The frequency mode adds a frequency shifter to the feedback loop." },
        { 7, "The pitch mode adds a pitch shifter to the feedback loop. The shortest possible delay time is 74 milliseconds." },
    };

    for (const auto& [mode, text] : modes)
    {
        setValue (ParamIDs::mode, (float) mode);
        // Hovering the feedback knob first puts other text on the line, so the mode's text has to
        // come back each time.
        editor->mouseMove (mouseOn (controlIn<CV::ArcSlider> (mainControlsOf (*editor), ParamIDs::feedback)));
        editor->mouseMove (mouseOn (*editor)); // the window itself has no text, nor a parent
        EXPECT_EQ (helpLine(), text) << "mode " << mode;
        editor->mouseMove (mouseOn (modeSelectBarOf (*editor))); // a panel without text, in a window without text
        EXPECT_EQ (helpLine(), text) << "mode " << mode;
    }

    setValue (ParamIDs::mode, 4.0f);
    // A second window opened while the first is still open.
    auto fresh = std::make_unique<Editor> (processor);
    EXPECT_EQ (helpLineOf (*fresh).getText(), modes[3].second) << "a new window starts with the mode's text";
}

TEST_F (EditorShell, ValueLabelsShowTheValueWhileTheirControlIsUnderTheMouse)
{
    auto& titleBar = titleBarOf (*editor);
    auto& caption = controlIn<juce::Label> (titleBar, "Caption");
    // The parameter's own text for its current value, with at most 128 characters.
    const auto textOf = [this] (const char* id)
    {
        auto* parameter = processor.parameters.getParameter (id);
        return parameter->getText (parameter->getValue(), 128);
    };

    // Values away from the defaults for the two shifters' captions to show.
    setValue (ParamIDs::frequencyShift, 125.0f);
    setValue (ParamIDs::pitchShift, -5.0f);

    const struct
    {
        int mode;
        juce::Component* hovered;
        juce::String shown, restored;
    } captions[] = {
        { 6, &controlIn (titleBar, "FrequencyShift"), textOf (ParamIDs::frequencyShift), "Frequency Shift" },
        { 6, &caption, textOf (ParamIDs::frequencyShift), "Frequency Shift" },
        { 7, &controlIn (titleBar, "PitchShift"), textOf (ParamIDs::pitchShift), "Pitch Shift" },
        { 1, &caption, "Echo Offset", "Echo Offset" }, // nothing to show in the normal mode
    };

    for (const auto& [mode, hovered, shown, restored] : captions)
    {
        setValue (ParamIDs::mode, (float) mode);
        // Hovering shows the value on the caption, and moving to the main controls restores the
        // label.
        editor->mouseMove (mouseOn (*hovered));
        EXPECT_EQ (caption.getText(), shown) << "mode " << mode;
        editor->mouseMove (mouseOn (mainControlsOf (*editor)));
        EXPECT_EQ (caption.getText(), restored) << "mode " << mode;
    }

    setValue (ParamIDs::in, -6.0f);
    setValue (ParamIDs::out, 3.0f);
    setValue (ParamIDs::lowCutQ, 2.0f);
    setValue (ParamIDs::highCutQ, 4.0f);
    auto& controls = mainControlsOf (*editor);

    const struct
    {
        juce::Component* control;
        juce::Label* label;
        juce::String shown, restored;
    } labels[] = {
        { &controlIn<CV::ParameterSlider> (controls, ParamIDs::in), &controlIn<juce::Label> (controls, "InOutLabel"), textOf (ParamIDs::in), "I/O" },
        { &controlIn<CV::ParameterSlider> (controls, ParamIDs::out), &controlIn<juce::Label> (controls, "InOutLabel"), textOf (ParamIDs::out), "I/O" },
        { &controlIn<CV::ParameterSlider> (controls, ParamIDs::lowCutQ), &controlIn<juce::Label> (controls, "ResonanceLabel"), textOf (ParamIDs::lowCutQ), "Q" },
        { &controlIn<CV::ParameterSlider> (controls, ParamIDs::highCutQ), &controlIn<juce::Label> (controls, "ResonanceLabel"), textOf (ParamIDs::highCutQ), "Q" },
    };

    for (const auto& [control, label, shown, restored] : labels)
    {
        editor->mouseMove (mouseOn (*control));
        EXPECT_EQ (label->getText(), shown);
        editor->mouseMove (mouseOn (helpLineOf (*editor)));
        EXPECT_EQ (label->getText(), restored);
        // A mouse-down and a drag keep the value shown. Pressing another control brings the label
        // back.
        editor->mouseDown (mouseOn (*control));
        EXPECT_EQ (label->getText(), shown) << "while dragged";
        editor->mouseDrag (mouseOn (*control));
        EXPECT_EQ (label->getText(), shown) << "while dragged";
        editor->mouseDown (mouseOn (controlIn<CV::ArcSlider> (controls, ParamIDs::feedback)));
        EXPECT_EQ (label->getText(), restored);
    }

    // The two sliders share one label; moving straight from one to the other shows the second
    // slider's value.
    editor->mouseMove (mouseOn (controlIn<CV::ParameterSlider> (controls, ParamIDs::in)));
    editor->mouseMove (mouseOn (controlIn<CV::ParameterSlider> (controls, ParamIDs::out)));
    EXPECT_EQ (controlIn<juce::Label> (controls, "InOutLabel").getText(), textOf (ParamIDs::out)) << "from one slider straight to the other";
}

//==============================================================================
TEST_F (EditorShell, ResetAndLockButtonsReachTheProcessor)
{
    // triggerClick works through the message loop, so pending messages must be delivered before
    // the request is visible.
    resetButtonOf (*editor).triggerClick();
    deliverPendingMessages();
    EXPECT_TRUE (processor.resetRequest.load());

    // The toggle is set quietly and onClick is called by hand, doing what a click would do.
    lockButtonOf (*editor).setToggleState (true, juce::dontSendNotification);
    lockButtonOf (*editor).onClick();
    EXPECT_TRUE (processor.splitTestRecords.isDryWetLocked());
    lockButtonOf (*editor).setToggleState (false, juce::dontSendNotification);
    lockButtonOf (*editor).onClick();
    EXPECT_FALSE (processor.splitTestRecords.isDryWetLocked());

    // A window opened before the host prepares the plug-in shows a lock restored meanwhile
    // once the plug-in is prepared.
    processor.splitTestRecords.setDryWetLocked (true);
    // Before prepareToPlay, a timer tick leaves the button off even though the lock is set.
    editor->timerCallback();
    EXPECT_FALSE (lockButtonOf (*editor).getToggleState());
    processor.prepareToPlay (48000.0, 512);
    editor->timerCallback();
    EXPECT_TRUE (lockButtonOf (*editor).getToggleState());
    EXPECT_TRUE (processor.splitTestRecords.isDryWetLocked());
}

TEST_F (EditorShell, LockKeepsDryAndWetOnFileLoadsButNotOnInit)
{
    setValue (ParamIDs::dry, 0.2f);
    setValue (ParamIDs::wet, 0.3f);
    setValue (ParamIDs::feedback, 0.9f);
    auto& selector = browserIn (topBarOf (*editor), "A");
    // The file keeps dry 0.2, wet 0.3 and feedback 0.9.
    const auto file = selector.getLibrary().userFolder.getChildFile ("Saved.cvpreset");
    selector.savePresetTo (file);
    ASSERT_TRUE (file.existsAsFile());

    const auto loadAfterChanging = [&]
    {
        setValue (ParamIDs::dry, 0.7f);
        setValue (ParamIDs::wet, 0.8f);
        setValue (ParamIDs::feedback, 0.1f);
        return selector.getLibrary().loadPresetFile (file);
    };

    lockButtonOf (*editor).setToggleState (true, juce::dontSendNotification);
    lockButtonOf (*editor).onClick();
    // Locking from the window excludes dry and wet from browser B as well.
    EXPECT_EQ (browserIn (topBarOf (*editor), "B").excludedParameterIDs, juce::StringArray ("dry", "wet"));
    ASSERT_TRUE (loadAfterChanging());
    // Feedback comes back from the file, while the locked dry and wet keep the values set just
    // before loading.
    EXPECT_NEAR (processor.parameters.getRawParameterValue (ParamIDs::feedback)->load(), 0.9f, 1.0e-6f);
    EXPECT_NEAR (processor.parameters.getRawParameterValue (ParamIDs::dry)->load(), 0.7f, 1.0e-6f) << "locked";
    EXPECT_NEAR (processor.parameters.getRawParameterValue (ParamIDs::wet)->load(), 0.8f, 1.0e-6f) << "locked";

    // The init preset still sets dry and wet to their defaults while locked.
    ASSERT_TRUE (selector.getLibrary().selectPreset (1)); // "-init-"
    for (const auto* id : { ParamIDs::dry, ParamIDs::wet })
        EXPECT_EQ (processor.parameters.getRawParameterValue (id)->load(), ParamRanges::defaultValueOf (id)) << id << " reset by -init-";

    lockButtonOf (*editor).setToggleState (false, juce::dontSendNotification);
    lockButtonOf (*editor).onClick();
    EXPECT_TRUE (browserIn (topBarOf (*editor), "A").excludedParameterIDs.isEmpty());
    ASSERT_TRUE (loadAfterChanging());
    // Once unlocked, loading the file brings back the saved dry and wet.
    EXPECT_NEAR (processor.parameters.getRawParameterValue (ParamIDs::dry)->load(), 0.2f, 1.0e-6f) << "unlocked";
    EXPECT_NEAR (processor.parameters.getRawParameterValue (ParamIDs::wet)->load(), 0.3f, 1.0e-6f) << "unlocked";
}

TEST_F (EditorShell, TimerFollowsTheChosenRateAndTheMetersKeepTheirSpeedInSeconds)
{
    auto& meter = controlIn<dBMeter> (mainControlsOf (*editor), "LeftMeter").meter;
    // Per-frame values at the default 60 frames turned into per-second values, to compare with
    // after the rate changes.
    const auto releasePerSecond = meter.release.current * 60.0f;
    const auto holdSeconds = meter.holdFrames.current / 60.0f;

    editor->timerCallback();
    // 16 is 1000 / 60 truncated.
    EXPECT_EQ (editor->getTimerInterval(), 16) << "60, the default, changes nothing";

    controlIn<juce::ComboBox> (settingsPanelOf (*editor), "FpsBox").setSelectedId (3, juce::sendNotificationSync); // 144
    editor->timerCallback();
    // 1000 / 144 truncates to 6.
    EXPECT_EQ (editor->getTimerInterval(), 1000 / 144);
    // The per-frame release is rescaled so the meter falls as fast per second. Hold frames are
    // rounded, so the hold time is allowed to be off by up to one frame.
    EXPECT_NEAR (meter.release.current * 144.0f, releasePerSecond, 1.0e-6f);
    EXPECT_NEAR (meter.holdFrames.current / 144.0f, holdSeconds, 1.0f / 144.0f);
    EXPECT_NEAR (controlIn<dBMeter> (mainControlsOf (*editor), "RightMeter").meter.release.current, meter.release.current, 1.0e-9f);

    // A new window takes the stored rate on its first tick.
    editor = std::make_unique<Editor> (processor);
    // The new window picks up the stored rate only through its timer, so messages are delivered
    // until the interval changes or the limit passes.
    EXPECT_TRUE (deliverMessagesUntil ([this]
        { return editor->getTimerInterval() == 1000 / 144; },
        5000));
}

TEST_F (EditorShell, ThemeChoiceComesBackInANewWindow)
{
    // Box ID 3 is theme index 2, since the IDs start at 1.
    controlIn<juce::ComboBox> (settingsPanelOf (*editor), "ThemeBox").setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (processor.themeManager.getCurrentThemeIndex(), 2);
    editor.reset();

    // The processor is set back to theme 0, so the new window must restore index 2 from the
    // settings.
    processor.themeManager.setCurrentThemeIndex (0);
    editor = std::make_unique<Editor> (processor);
    EXPECT_TRUE (deliverMessagesUntil ([this]
        { return processor.themeManager.getCurrentThemeIndex() == 2; },
        5000));
    EXPECT_EQ (controlIn<juce::ComboBox> (settingsPanelOf (*editor), "ThemeBox").getSelectedId(), 3);
}

TEST_F (EditorShell, BypassVeilsTheWindowAtHalfStrengthButNotTheName)
{
    const auto& theme = processor.themeManager.getCurrentTheme();
    const auto plain = paint (*editor, 880, 586);
    setValue (ParamIDs::bypassAll, 1.0f);
    const auto veiled = paint (*editor, 880, 586);

    const auto& nameLabel = labelIn (titleBarOf (*editor), "Quello");
    // The name label's bounds moved into the window's coordinates: the title bar's position plus
    // the label's left border.
    const auto name = nameLabel.getBounds().translated (titleBarOf (*editor).getX() + nameLabel.getBorderSize().getLeft(), titleBarOf (*editor).getY());
    int nameTextPixels = 0, dimmedPixels = 0;

    // Only every third pixel in each direction is checked.
    for (int y = 0; y < plain.getHeight(); y += 3)
    {
        for (int x = 0; x < plain.getWidth(); x += 3)
        {
            const auto before = plain.getPixelAt (x, y);

            if (name.contains (x, y))
            {
                // Inside the name, only pixels in the text colour count, and they must keep that
                // colour under the veil.
                if (near (plain, (float) x, (float) y, theme.text))
                {
                    ++nameTextPixels;
                    EXPECT_PIXEL (veiled, x, y, theme.text);
                }
                continue;
            }

            // Counts pixels that differ from the background, to show that there is something to
            // dim.
            if (before.getPerceivedBrightness() != theme.background.getPerceivedBrightness())
                ++dimmedPixels;
            // Every other pixel must sit halfway between its old colour and the background.
            EXPECT_PIXEL (veiled, x, y, before.interpolatedWith (theme.background, 0.5f));
            // Stops at the first failing pixel rather than reporting thousands.
            if (HasFailure())
                return;
        }
    }

    EXPECT_GT (nameTextPixels, 20) << "the name is drawn";
    EXPECT_GT (dimmedPixels, 1000) << "the window has something to dim";

    setValue (ParamIDs::bypassAll, 0.0f);
    const auto again = paint (*editor, 880, 586);
    int stillVeiled = 0;

    // After the bypass is switched off, every sampled pixel must match the first picture again.
    for (int y = 0; y < plain.getHeight(); y += 3)
        for (int x = 0; x < plain.getWidth(); x += 3)
            if (again.getPixelAt (x, y) != plain.getPixelAt (x, y))
                ++stillVeiled;

    EXPECT_EQ (stillVeiled, 0) << "the veil goes with the bypass";
}

TEST_F (EditorShell, CustomThemeComesFromTheSettingsFile)
{
    // The custom theme is the last in the list; with nothing stored it holds these colours.
    const auto& custom = processor.themeManager.getThemes().back();
    EXPECT_EQ (custom.background, juce::Colour (0xff000000));
    EXPECT_EQ (custom.text, juce::Colour (0xffffffff));
    EXPECT_EQ (custom.dimmed, juce::Colour (0xff474747));
    EXPECT_EQ (custom.accent, juce::Colour (0xff999999));

    // Written into the store the window shares, which closes with it, so the next window reads the file.
    CV::PreferencesManager::getShared()->setValue (CV::PreferencesManager::customBackgroundKey, "ff102030");
    // Not a colour, so the accent keeps its default.
    CV::PreferencesManager::getShared()->setValue (CV::PreferencesManager::customAccentKey, "no colour");
    // The returned colours are read by index: 0 is the background and 3 the accent.
    const auto colours = editor->updateCustomTheme();
    editor = std::make_unique<Editor> (processor);
    // The new window's editor shows the stored background as #102030, without the alpha.
    EXPECT_EQ (controlIn<CV::CustomThemeMenu> (settingsPanelOf (*editor), "CustomThemeMenu").bgColourEditor.hexLabel.getText(), "#102030") << "shown in the new window's colour editor";

    EXPECT_EQ (custom.background, juce::Colour (0xff102030));
    EXPECT_EQ (custom.accent, juce::Colour (0xff999999)) << "an unreadable colour gives the default";
    EXPECT_EQ (colours[0], custom.background);
    EXPECT_EQ (colours[3], custom.accent);
}

TEST_F (EditorShell, SurvivesBeingCreatedAndDestroyedAgainAndAgain)
{
    editor.reset();

    for (int round = 0; round < 20; ++round)
    {
        // Windows are made before preparing, while prepared (from round 5), and after release
        // (from round 15).
        if (round == 5)
            processor.prepareToPlay (44100.0, 256);
        if (round == 15)
            processor.releaseResources();

        std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditor());
        ASSERT_NE (dynamic_cast<Editor*> (window.get()), nullptr);
        // Widths from 550 to 1310 in steps of 40, each with a height of the width over 1.5.
        window->setSize (550 + round * 40, (int) ((550 + round * 40) / 1.5));
        // The bypass alternates from round to round, so the veil comes and goes.
        processor.setParamValue (ParamIDs::bypassAll, (float) (round % 2));
        runMessageLoopFor (20.0);
        // A snapshot with a non-zero width shows that the window paints.
        ASSERT_NE (window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f).getWidth(), 0);
    }

    // Once every window is gone, the processor has no active editor left.
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

TEST_F (EditorShell, AThemeChangeReachesEveryLabelWithoutAPaint)
{
    auto& themes = processor.themeManager;
    const auto colourOf = [] (const juce::Label& label)
    { return label.findColour (juce::Label::textColourId); };

    const auto expectLabelsIn = [&] (const CV::ThemeManager::Theme& theme, const juce::String& situation)
    {
        SCOPED_TRACE (situation);
        EXPECT_EQ (colourOf (helpLineOf (*editor)), theme.text);
        EXPECT_EQ (colourOf (labelIn (*editor, "Mode")), theme.background) << "on the bar, filled with the text colour";
        EXPECT_EQ (colourOf (labelIn (titleBarOf (*editor), "Quello")), theme.text);
        EXPECT_EQ (colourOf (labelIn (titleBarOf (*editor), "Diff Quality")), theme.text);
        EXPECT_EQ (colourOf (controlIn<juce::Label> (mainControlsOf (*editor), "InOutLabel")), theme.text);
        EXPECT_EQ (colourOf (controlIn<juce::Label> (settingsPanelOf (*editor), "GuiLabel")), theme.text);
        EXPECT_EQ (colourOf (controlIn<juce::Label> (settingsPanelOf (*editor), "VersionLabel")), theme.dimmed);

        // The settings' boxes write their choice in the theme's text colour, without being laid out again.
        for (const auto* id : { "ThemeBox", "FpsBox" })
        {
            // The box's text label is the child label found with an empty ID.
            const auto* text = CV::findComponent<juce::Label> (controlIn<juce::ComboBox> (settingsPanelOf (*editor), id), juce::String());
            ASSERT_NE (text, nullptr) << id;
            EXPECT_EQ (colourOf (*text), theme.text) << id;
        }
    };

    for (const auto index : { 2, 5, 0 })
    {
        // Themes 2, 5 and 0, checked one after another without a repaint.
        themes.setCurrentThemeIndex (index);
        expectLabelsIn (themes.getCurrentTheme(), "theme " + juce::String (index));
    }

    themes.setCurrentThemeIndex (CV::ThemeManager::customThemeIndex);
    // The second colour is the text colour, as the check below confirms.
    themes.setCustomColours (juce::Colour (0xff102030), juce::Colour (0xffa0b0c0), juce::Colour (0xff405060), juce::Colour (0xffff8000));
    expectLabelsIn (themes.getCurrentTheme(), "custom colours changed");
    EXPECT_EQ (themes.getCurrentTheme().text, juce::Colour (0xffa0b0c0));
}

TEST_F (EditorShell, AModeChangeReachesEveryAccentWithoutAPaint)
{
    using Role = CV::ArcSlider::SliderLook::ColourRole;
    auto& themes = processor.themeManager;
    // The slider named Feedback sits inside an ArcSlider, which holds the look whose colours are
    // checked.
    auto* feedback = CV::findComponent<CV::ParameterSlider> (*editor, "Feedback");
    auto* gear = CV::findComponent<juce::Button> (*editor, "Settings");
    const auto meters = CV::findAllComponents<CV::PeakValueMeter> (*editor);
    ASSERT_NE (feedback, nullptr);
    ASSERT_NE (gear, nullptr);
    ASSERT_EQ (meters.size(), 2u);
    auto* knob = dynamic_cast<CV::ArcSlider*> (feedback->getParentComponent());
    auto* gearLook = dynamic_cast<CV::SimplePathButtonLook*> (&gear->getLookAndFeel());
    ASSERT_NE (knob, nullptr);
    ASSERT_NE (gearLook, nullptr);

    const auto expectAccent = [&] (juce::Colour accent, const juce::String& situation)
    {
        SCOPED_TRACE (situation);
        EXPECT_EQ (knob->look.colours[Role::valueColour], accent);
        EXPECT_EQ (gearLook->iconColourDown, accent) << "the gear while pressed";

        for (auto* meter : meters)
            EXPECT_EQ (meter->barColour, accent);
    };

    // Every mode but the first has its own accent in the first theme; the others keep theirs.
    for (const auto& [themeIndex, mode] : { std::pair { 0, 4 }, { 0, 7 }, { 0, 1 }, { 3, 4 }, { 0, 2 } })
    {
        themes.setCurrentThemeIndex (themeIndex);
        setValue (ParamIDs::mode, (float) mode);
        const auto& theme = themes.getCurrentTheme();
        // The expected accent comes from getModeAccent for the theme's accent, its index and the
        // mode.
        expectAccent (getModeAccent (theme.accent, themeIndex, mode), "theme " + juce::String (themeIndex) + ", mode " + juce::String (mode));
    }

    // Modes 2 and 4 have different accents, so the loop's step from mode 4 to mode 2 really
    // changes the colour.
    EXPECT_NE (getModeAccent ({}, 0, 2), getModeAccent ({}, 0, 4)) << "the modes checked differ in their accents";
}
