/*
 * Tests of the editor's three panels (main controls, mode select bar, title bar), driven the way a
 * user or host would drive them: synthetic mouse events, key presses, wheel moves, button clicks
 * and parameter values set straight on the processor. The Panels fixture builds one processor and
 * the three panels at their default sizes. Each test finds controls by name through controlIn and
 * labelIn, acts on them, then reads back parameter values, captions, visibility, GestureCounter
 * counts or painted pixels. Button clicks reach their listeners only when deliverPendingMessages
 * runs, so that call follows each triggerClick before anything is checked.
 */
#include "Controls.h"
#include "GestureCounter.h"
#include "MessageLoop.h"
#include "PictureTest.h"

#include "PluginProcessor.h"
#include "editor/MainControls.h"
#include "editor/ModeSelectBar.h"
#include "editor/TitleBar.h"

namespace
{
// Builds an event aimed at the component, with the main mouse source, pressure 1 and zero
// orientation, rotation and tilt. The position serves as both the current and the mouse-down
// position, and the current time as both event and down time. The trailing false marks the event
// as not dragged, and clicks is the click count, which the double-click test sets to 2.
juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods = {}, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
        &component, &component, now, position, now, clicks, false };
}

// The knob's look fills the string in place through labelFunction, so the result is the caption
// the knob would draw at that moment.
juce::String captionOf (CV::ArcSlider& knob)
{
    juce::String text;
    knob.look.labelFunction (text);
    return text;
}

/** A processor with the three panels on it, at their default sizes. */
class Panels : public PictureTest
{
protected:
    // setBounds lays out each panel's children, so controls have their positions before any test
    // reads bounds or paints. The paint calls below use these same sizes.
    Panels()
    {
        mainControls.setBounds (0, 0, 836, 302);
        modeSelectBar.setBounds (0, 0, 880, 42);
        titleBar.setBounds (0, 0, 852, 90);
    }

    // parameter returns the object whose getValue is normalised to 0..1. value reads the raw
    // stored value (3 for the dotted time mode, for example). textOf is the parameter's own text
    // for its current value, which captions are compared against.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }
    float value (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }
    juce::String textOf (const char* id) { return parameter (id).getCurrentValueAsText(); }

    // The processor is declared before the panels, so it is built before them and destroyed after
    // them; each panel is constructed with a reference to it.
    VantrelDelayAudioProcessor processor;
    MainControls mainControls { processor };
    ModeSelectBar modeSelectBar { processor };
    TitleBar titleBar { processor };
};
}

//==============================================================================
TEST_F (Panels, KnobCaptionsShowTheValueOnlyWhileHoveredOrDragged)
{
    // Each row holds the knob, its parameter id and the caption it shows at rest, when it is
    // neither hovered nor dragged.
    const std::tuple<CV::ArcSlider*, const char*, const char*> knobs[] = {
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::diffAmt), ParamIDs::diffAmt, "Diff Amt" },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::diffSize), ParamIDs::diffSize, "Diff Size" },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::duckAttack), ParamIDs::duckAttack, "Duck Att" },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::duck), ParamIDs::duck, "Duck" },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::duckRelease), ParamIDs::duckRelease, "Duck Rel" },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::modAmt), ParamIDs::modAmt, "Mod Amt" },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::modRate), ParamIDs::modRate, "Mod Rate" },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::feedback), ParamIDs::feedback, "Feedback" },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::spread), ParamIDs::spread, "Spread" },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::tape), ParamIDs::tape, "Tape" },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::distortion), ParamIDs::distortion, "Distortion" },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::dry), ParamIDs::dry, "Dry" },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::wet), ParamIDs::wet, "Wet" },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::lowCut), ParamIDs::lowCut, "Low Cut" },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::highCut), ParamIDs::highCut, "High Cut" },
    };

    // Both filters are set to 1000 so neither sits at a limit, where the hovered caption would
    // read "Off" instead of the value text (see the next test).
    processor.setParamValue (ParamIDs::lowCut, 1000.0f);
    processor.setParamValue (ParamIDs::highCut, 1000.0f);

    for (const auto& [knob, id, caption] : knobs)
    {
        // Tags any failure inside this iteration with the parameter id.
        SCOPED_TRACE (id);
        EXPECT_EQ (captionOf (*knob), caption);

        // Hovering swaps the caption for the value text and leaving brings the name back; pressing
        // and releasing must do the same, independently of hovering.
        knob->mouseEnter (mouseAt (knob->slider, { 5.0f, 5.0f }));
        EXPECT_EQ (captionOf (*knob), textOf (id));
        knob->mouseExit (mouseAt (knob->slider, { 5.0f, 5.0f }));
        EXPECT_EQ (captionOf (*knob), caption);

        knob->mouseDown (mouseAt (knob->slider, { 5.0f, 5.0f }));
        EXPECT_EQ (captionOf (*knob), textOf (id)) << "while dragged";
        knob->mouseUp (mouseAt (knob->slider, { 5.0f, 5.0f }));
        EXPECT_EQ (captionOf (*knob), caption);
    }
}

// The filter knobs treat their limits as a special case: low cut at 20 and high cut at 20000 read
// "Off" when hovered, not the value text.
TEST_F (Panels, FiltersAtTheirLimitsShowOffAndTimeKnobsAlwaysTheirValue)
{
    processor.setParamValue (ParamIDs::lowCut, 20.0f);
    processor.setParamValue (ParamIDs::highCut, 20000.0f);

    // Only a hover is sent here, so the "Off" text is the hovered caption, not the resting one.
    for (auto* knob : { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::lowCut), &controlIn<CV::ArcSlider> (mainControls, ParamIDs::highCut) })
    {
        knob->mouseEnter (mouseAt (knob->slider, { 5.0f, 5.0f }));
        EXPECT_EQ (captionOf (*knob), "Off");
    }

    // The four time knobs, one per time mode, each paired with its own parameter.
    const std::pair<CV::ArcSlider*, const char*> timeKnobs[] = {
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::timeMs), ParamIDs::timeMs }, { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::timeNrm), ParamIDs::timeNrm },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::timeTrip), ParamIDs::timeTrip }, { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::timeDot), ParamIDs::timeDot }
    };

    for (const auto& [knob, id] : timeKnobs)
    {
        // No hover is sent to these knobs, yet they already show their value; the divisor checked
        // next is 30 for each of them.
        EXPECT_EQ (captionOf (*knob), textOf (id)) << id;
        EXPECT_FLOAT_EQ (knob->look.textOffsetDivisor, 30.0f);
    }
}

// Time-mode values map onto the knobs and buttons in the order ms, nrm, trip, dot for the values
// checked here: 0 is ms, 2 is trip and 3 is dot.
TEST_F (Panels, TimeModeShowsOneKnobAndItsButtonIsARadioGroupWithOneGesturePerClick)
{
    // Each knob must be visible exactly when it takes clicks. The lambda returns the single
    // visible knob, or nullptr when none or several are shown, so a comparison against one knob
    // also fails if a second knob is showing.
    const auto shownKnob = [this]
    {
        std::vector<CV::ArcSlider*> shown;
        for (auto* knob : { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::timeMs), &controlIn<CV::ArcSlider> (mainControls, ParamIDs::timeNrm), &controlIn<CV::ArcSlider> (mainControls, ParamIDs::timeTrip), &controlIn<CV::ArcSlider> (mainControls, ParamIDs::timeDot) })
        {
            EXPECT_EQ (knob->isVisible(), takesClicks (*knob)) << "only the shown knob takes clicks";
            if (knob->isVisible())
                shown.push_back (knob);
        }
        return shown.size() == 1 ? shown.front() : nullptr;
    };
    // Same idea for the buttons: the single lit button, or nullptr when no button or more than one
    // is lit.
    const auto litButton = [this]
    {
        std::vector<juce::ToggleButton*> lit;
        for (auto* button : { &controlIn<CV::ParameterButton> (mainControls, "ms"), &controlIn<CV::ParameterButton> (mainControls, "nrm"), &controlIn<CV::ParameterButton> (mainControls, "trip"), &controlIn<CV::ParameterButton> (mainControls, "dot") })
            if (button->getToggleState())
                lit.push_back (button);
        return lit.size() == 1 ? lit.front() : nullptr;
    };

    // Set straight on the processor, so the panel has to follow a change it did not start itself.
    processor.setParamValue (ParamIDs::timeMode, 2.0f);
    EXPECT_EQ (shownKnob(), &controlIn<CV::ArcSlider> (mainControls, ParamIDs::timeTrip));
    EXPECT_EQ (litButton(), &controlIn<CV::ParameterButton> (mainControls, "trip"));

    // The counter is attached after the setup change, so it counts only the click below.
    GestureCounter gestures (parameter (ParamIDs::timeMode));
    controlIn<CV::ParameterButton> (mainControls, "dot").triggerClick();
    // triggerClick reaches its listener through the message queue; until the messages are
    // delivered, the parameter still holds 2.
    deliverPendingMessages();
    EXPECT_FLOAT_EQ (value (ParamIDs::timeMode), 3.0f);
    // A click is wrapped in exactly one begin and one end gesture, so a host records it as a
    // single undoable change.
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
    EXPECT_EQ (litButton(), &controlIn<CV::ParameterButton> (mainControls, "dot"));
    EXPECT_EQ (shownKnob(), &controlIn<CV::ArcSlider> (mainControls, ParamIDs::timeDot));

    // A second click on the lit button keeps it lit.
    controlIn<CV::ParameterButton> (mainControls, "dot").triggerClick();
    // A second click on the lit button must not switch it off; the four buttons behave as a radio
    // group.
    deliverPendingMessages();
    EXPECT_EQ (litButton(), &controlIn<CV::ParameterButton> (mainControls, "dot"));

    // No messages are delivered before the checks, so the panel must update during the parameter
    // change itself.
    processor.setParamValue (ParamIDs::timeMode, 0.0f); // as host automation does
    EXPECT_EQ (shownKnob(), &controlIn<CV::ArcSlider> (mainControls, ParamIDs::timeMs));
    EXPECT_EQ (litButton(), &controlIn<CV::ParameterButton> (mainControls, "ms"));

    // Out-of-range indices, negative or beyond the last knob, all leave the ms knob as the single
    // shown knob. Because shownKnob also checks that visibility matches click-taking, none of
    // these calls may leave two knobs shown or none.
    for (const auto outside : { -1, 4, 100 })
    {
        mainControls.showTimeKnob (outside);
        EXPECT_EQ (shownKnob(), &controlIn<CV::ArcSlider> (mainControls, ParamIDs::timeMs)) << outside;
    }
}

// The pan letters follow the mid/side parameter whether it is changed by a click or set on the
// processor; the "L" and "R" checks after the reset run with no message delivery.
TEST_F (Panels, SwitchesToggleTheirOwnParameterAndMidSideRenamesThePanLetters)
{
    EXPECT_EQ (controlIn<juce::Label> (mainControls, "PanLeftLabel").getText(), "L");
    EXPECT_EQ (controlIn<juce::Label> (mainControls, "PanRightLabel").getText(), "R");

    controlIn<CV::ParameterButton> (mainControls, ParamIDs::midSideMode).triggerClick();
    deliverPendingMessages();
    EXPECT_FLOAT_EQ (value (ParamIDs::midSideMode), 1.0f);
    EXPECT_EQ (controlIn<juce::Label> (mainControls, "PanLeftLabel").getText(), "M");
    EXPECT_EQ (controlIn<juce::Label> (mainControls, "PanRightLabel").getText(), "S");

    processor.setParamValue (ParamIDs::midSideMode, 0.0f);
    EXPECT_EQ (controlIn<juce::Label> (mainControls, "PanLeftLabel").getText(), "L");
    EXPECT_EQ (controlIn<juce::Label> (mainControls, "PanRightLabel").getText(), "R");

    // The PiPo click sets pipo to 1 and leaves mono at 0.
    controlIn<CV::ParameterButton> (mainControls, "PiPo").triggerClick();
    deliverPendingMessages();
    EXPECT_FLOAT_EQ (value (ParamIDs::pipo), 1.0f);
    EXPECT_FLOAT_EQ (value (ParamIDs::mono), 0.0f);

    // The two switches on the mode select bar are plain toggle buttons, each flipping its own
    // parameter from 0 to 1.
    for (auto [button, id] : { std::pair<juce::ToggleButton*, const char*> { &controlIn<juce::ToggleButton> (modeSelectBar, "Fdb Fil"), ParamIDs::fdbFil }, { &controlIn<juce::ToggleButton> (modeSelectBar, "Post Dist"), ParamIDs::postDist } })
    {
        button->triggerClick();
        deliverPendingMessages();
        EXPECT_FLOAT_EQ (value (id), 1.0f) << id;
    }
}

TEST_F (Panels, DoubleClickReturnsToTheDefaultAsOneGesture)
{
    // Covers knob sliders, the in and pan sliders of the main panel and two sliders of the title
    // bar, each with the parameter it drives.
    const std::pair<CV::ParameterSlider*, const char*> sliders[] = {
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::feedback).slider, ParamIDs::feedback },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::lowCut).slider, ParamIDs::lowCut },
        { &controlIn<CV::ParameterSlider> (mainControls, ParamIDs::in), ParamIDs::in },
        { &controlIn<CV::ParameterSlider> (mainControls, ParamIDs::pan), ParamIDs::pan },
        { &controlIn<CV::ParameterSlider> (titleBar, "DiffQuality"), ParamIDs::diffQuality },
        { &controlIn<CV::ParameterSlider> (titleBar, "EchoOffset"), ParamIDs::echoOffset },
    };

    for (const auto& [slider, id] : sliders)
    {
        SCOPED_TRACE (id);
        auto& p = parameter (id);
        // 0.8 is normalised. The ASSERT returns from the whole test body, so if 0.8 happens to be
        // a default, the remaining sliders are skipped rather than passing vacuously.
        p.setValueNotifyingHost (0.8f);
        ASSERT_NE (p.getValue(), p.getDefaultValue());

        GestureCounter gestures (p);
        // The 2 in the click count is what marks this as a double click.
        slider->mouseDoubleClick (mouseAt (*slider, { 3.0f, 3.0f }, {}, 2));
        EXPECT_FLOAT_EQ (p.getValue(), p.getDefaultValue());
        // The reset to the default is wrapped in one gesture, not one per intermediate value.
        EXPECT_EQ (gestures.begun, 1);
        EXPECT_EQ (gestures.ended, 1);
    }
}

TEST_F (Panels, ShiftDragIsTenTimesFinerWithoutAJump)
{
    auto& knob = controlIn<CV::ArcSlider> (mainControls, ParamIDs::feedback).slider;
    auto& p = parameter (ParamIDs::feedback);
    // Starting at 0.2 leaves room upward for three 20-pixel drags without hitting the top of the
    // range.
    p.setValueNotifyingHost (0.2f);
    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys plain (juce::ModifierKeys::leftButtonModifier);

    GestureCounter gestures (p);
    // A plain 20-pixel drag upward sets the size of a coarse step, which has to be positive for
    // the ratio below to mean anything.
    knob.mouseDown (mouseAt (knob, { 50.0f, 50.0f }, plain));
    knob.mouseDrag (mouseAt (knob, { 50.0f, 30.0f }, plain)); // 20 pixels up
    const auto coarse = p.getValue() - 0.2f;
    ASSERT_GT (coarse, 0.0f);

    // With Shift held, the same 20 pixels move the value by coarse times fineDragFactor, to within
    // 1e-4.
    knob.mouseDrag (mouseAt (knob, { 50.0f, 10.0f }, shift)); // 20 more, Shift held
    const auto fine = p.getValue() - 0.2f - coarse;
    EXPECT_NEAR (fine, coarse * CV::ParameterSlider::fineDragFactor, 1e-4f);

    const auto beforeRelease = p.getValue();
    // Releasing Shift without moving the mouse leaves the value unchanged, so the slider does not
    // recompute from the original press point at the coarse rate.
    knob.mouseDrag (mouseAt (knob, { 50.0f, 10.0f }, plain)); // Shift released, mouse still
    EXPECT_FLOAT_EQ (p.getValue(), beforeRelease) << "no jump when Shift is released";

    // A further plain 20 pixels adds a full coarse step again, measured from where the fine drag
    // stopped.
    knob.mouseDrag (mouseAt (knob, { 50.0f, -10.0f }, plain));
    EXPECT_NEAR (p.getValue() - beforeRelease, coarse, 1e-4f);
    knob.mouseUp (mouseAt (knob, { 50.0f, -10.0f }, {}));
    // The whole press, the drags with and without Shift, and the release together count as one
    // gesture.
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
}

TEST_F (Panels, ArrowKeysAndWheelStepAsGesturesAndControlsTellTheirNameAndValue)
{
    auto& knob = controlIn<CV::ArcSlider> (mainControls, ParamIDs::modAmt).slider;
    auto& p = parameter (ParamIDs::modAmt);
    GestureCounter gestures (p);
    const auto before = p.getValue();

    EXPECT_TRUE (knob.getWantsKeyboardFocus());
    // Down after up brings the value back to within 1e-6, so both arrow keys step by the same
    // amount.
    EXPECT_TRUE (knob.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_GT (p.getValue(), before);
    EXPECT_TRUE (knob.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_NEAR (p.getValue(), before, 1e-6f);

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.1f;
    knob.mouseWheelMove (mouseAt (knob, { 5.0f, 5.0f }), wheel);
    EXPECT_GT (p.getValue(), before);
    // Each key press and the wheel move is its own gesture: two keys plus one wheel move give 3
    // begins and 3 ends.
    EXPECT_EQ (gestures.begun, 3);
    EXPECT_EQ (gestures.ended, 3);

    // An unhandled key returns false so it can propagate, and it must not open a gesture.
    EXPECT_FALSE (knob.keyPressed (juce::KeyPress ('a'))) << "other keys are left to the host";
    EXPECT_EQ (gestures.begun, 3);

    // Each control's title is the parameter's name, truncated to at most 128 characters, which
    // covers sliders, a button and the mode box.
    const std::pair<juce::Component*, const char*> titled[] = {
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::modAmt).slider, ParamIDs::modAmt },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::timeMs).slider, ParamIDs::timeMs },
        { &controlIn<CV::ParameterSlider> (mainControls, ParamIDs::pan), ParamIDs::pan },
        { &controlIn<CV::ParameterButton> (mainControls, "PiPo"), ParamIDs::pipo },
        { &controlIn (modeSelectBar, "Mode"), ParamIDs::mode },
        { &controlIn (titleBar, "PitchShift"), ParamIDs::pitchShift },
    };

    for (const auto& [component, id] : titled)
        EXPECT_EQ (component->getTitle(), parameter (id).getName (128)) << id;

    // The framework's accessibility value of a slider is this text; its handler itself only
    // exists for a component on a window.
    auto& feedback = controlIn<CV::ArcSlider> (mainControls, ParamIDs::feedback).slider;
    // The slider's text for its own value matches the parameter's text, so what is read out
    // matches what the host shows.
    EXPECT_EQ (feedback.getTextFromValue (feedback.getValue()), textOf (ParamIDs::feedback));
}

TEST_F (Panels, EveryHelpTextExactlyAsWritten)
{
    // Each text is compared character for character, including the escaped quotes that name other
    // controls.
    const std::pair<juce::Component*, const char*> texts[] = {
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::diffAmt), "Diffusion amount controls the buildup in echo density making the delayed sound more diffused." },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::diffSize), "Diffusion size controls the apparent size of the space the echoes are diffused in." },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::lowCut), "Low cut controls the cutoff of a high pass filter for the wet signal." },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::highCut), "High cut controls the cutoff of a low pass filter for the wet signal." },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::duck), "Duck makes space for the dry signal by sidechaining the wet signal." },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::duckAttack), "Duck attack controls the speed in which the wet signal ducks the dry signal." },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::duckRelease), "Duck release controls the speed in which the wet signal fades back in after a duck." },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::feedback), "Feedback controls the number of echoes. No feedback results in a single echo." },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::timeMs), "Control how much the dry signal is delayed." },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::timeNrm), "Control how much the dry signal is delayed." },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::timeTrip), "Control how much the dry signal is delayed." },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::timeDot), "Control how much the dry signal is delayed." },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::dry), "Change the gain of the dry signal." },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::wet), "Change the gain of the wet signal." },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::modAmt), "Modulation amount controls the amount of sinusoidal modulation added to the delay time." },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::modRate), "Modulation rate controls how fast the delay time modulator is oscillating." },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::spread), "Spread makes the wet signal wider using the Haas effect. When ping pong mode is enabled, this controls the panning." },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::distortion), "Controls the amount of distortion added to the wet signal using the selected type in the \"Dist\" dropdown menu." },
        { &controlIn<CV::ParameterButton> (mainControls, "ms"), "Switch to millisecond mode." },
        { &controlIn<CV::ParameterButton> (mainControls, "nrm"), "Switch to normal sync mode." },
        { &controlIn<CV::ParameterButton> (mainControls, "trip"), "Switch to triplet sync mode." },
        { &controlIn<CV::ParameterButton> (mainControls, "dot"), "Switch to dotted sync mode." },
        { &controlIn<CV::ArcSlider> (mainControls, ParamIDs::tape), "Add random flutter and constant wow characteristic of an analog tape delay." },
        { &controlIn<CV::ParameterButton> (mainControls, "PiPo"), "PiPo toggles ping pong mode. Use the \"Spread\" slider to control stereo separation." },
        { &controlIn<CV::ParameterButton> (mainControls, "Mono"), "Mono folds the wet signal to the center of the stereo field." },
        { &controlIn<CV::ParameterButton> (mainControls, ParamIDs::midSideMode), "Switch between Left/Right and Mid/Side modes." },
        { &controlIn<CV::ParameterSlider> (mainControls, ParamIDs::lowCutQ), "Control the resonance of the low cut filter." },
        { &controlIn<CV::ParameterSlider> (mainControls, ParamIDs::highCutQ), "Control the resonance of the high cut filter." },
        { &controlIn<CV::ParameterSlider> (mainControls, ParamIDs::in), "Adjust input volume." },
        { &controlIn<CV::ParameterSlider> (mainControls, ParamIDs::out), "Adjust output volume." },
        { &controlIn<CV::ParameterSlider> (mainControls, ParamIDs::pan), "Control panning of the wet signal." },
        { &labelIn (modeSelectBar, "Mode"), "Change the way the delayed signal is played back." },
        { &controlIn (modeSelectBar, "Mode"), "Change the way the delayed signal is played back." },
        { &labelIn (modeSelectBar, "Dist"), "Change the distortion sound that is controlled with the \"Distortion\" slider." },
        { &controlIn (modeSelectBar, "DistFunction"), "Change the distortion sound that is controlled with the \"Distortion\" slider." },
        { &controlIn (modeSelectBar, "Fdb Fil"), "When this is enabled, the high and low cut are processed on the delayed signal. By default, the filtering is done on the input signal." },
        { &controlIn (modeSelectBar, "Post Dist"), "When this is enabled, the distortion is done just before the output. By default the distortion is done on the input signal." },
        { &labelIn (titleBar, "Diff Quality"), "Move to the left to save CPU or to the right to make the diffusion more \"smeared\"." },
        { &controlIn (titleBar, "DiffQuality"), "Move to the left to save CPU or to the right to make the diffusion more \"smeared\"." },
        { &controlIn (titleBar, "EchoOffset"), "Change the offset of the echoes in reverse and chaos modes relative to the delay time." },
        { &controlIn (titleBar, "FrequencyShift"), "Change the amount of frequency shifting." },
        { &controlIn (titleBar, "PitchShift"), "Change the amount of pitch shifting." },
    };

    // Help texts are kept in the component's "description" property, not in a tooltip.
    for (const auto& [component, text] : texts)
        EXPECT_EQ (component->getProperties()["description"].toString(), juce::String (text));

    // Labels and meters have none, so the help line falls back to the panel's, then the mode's.
    for (juce::Component* silent : std::initializer_list<juce::Component*> { &controlIn<dBMeter> (mainControls, "LeftMeter"), &controlIn<dBMeter> (mainControls, "RightMeter"), &controlIn<juce::Label> (mainControls, "ResonanceLabel"),
             &controlIn<juce::Label> (mainControls, "InOutLabel"), &controlIn<juce::Label> (mainControls, "LeftRightLabel"), &controlIn<juce::Label> (mainControls, "MidSideLabel"), &controlIn<juce::Label> (mainControls, "PanLeftLabel"),
             &controlIn<juce::Label> (mainControls, "PanRightLabel"), &mainControls, &labelIn (titleBar, "Quello"), &controlIn (titleBar, "Caption") })
        EXPECT_FALSE (silent->getProperties().contains ("description")) << mainControls.getIndexOfChildComponent (silent);
}

TEST_F (Panels, ModeBoxesListTheParametersOptionsAndTheTitleBarSliderFollowsTheMode)
{
    // The mode box lists 7 modes ending with "Pitch". The distortion box lists 15 types, where
    // index 14 has ID 15, one above its index.
    auto& modeBox = controlIn<juce::ComboBox> (modeSelectBar, "Mode");
    auto& distFunctionBox = controlIn<juce::ComboBox> (modeSelectBar, "DistFunction");
    ASSERT_EQ (modeBox.getNumItems(), 7);
    EXPECT_EQ (modeBox.getItemText (6), "Pitch");
    ASSERT_EQ (distFunctionBox.getNumItems(), 15);
    EXPECT_EQ (distFunctionBox.getItemText (0), "Saturation");
    EXPECT_EQ (distFunctionBox.getItemId (14), 15);
    EXPECT_EQ (distFunctionBox.getItemText (14), "Fresh");

    // For each mode: which title-bar slider should be the only one shown, the caption text and the
    // caption's expected alpha.
    struct Case
    {
        int mode;
        juce::Slider* shown;
        const char* caption;
        float alpha;
    };

    auto& echoOffsetSlider = controlIn<juce::Slider> (titleBar, "EchoOffset");
    auto& frequencyShiftSlider = controlIn<juce::Slider> (titleBar, "FrequencyShift");
    auto& pitchShiftSlider = controlIn<juce::Slider> (titleBar, "PitchShift");
    auto& caption = controlIn<juce::Label> (titleBar, "Caption");

    // Modes 1 and 4 both show the echo offset slider, but in mode 1 its caption is drawn at 0.3
    // alpha, dimmed rather than hidden.
    const Case cases[] = {
        { 7, &pitchShiftSlider, "Pitch Shift", 1.0f },
        { 6, &frequencyShiftSlider, "Frequency Shift", 1.0f },
        { 1, &echoOffsetSlider, "Echo Offset", 0.3f },
        { 4, &echoOffsetSlider, "Echo Offset", 1.0f },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.mode);
        // The synchronous notification makes the box write the parameter within this call, so no
        // message delivery is needed before the checks.
        modeBox.setSelectedId (row.mode, juce::sendNotificationSync); // item IDs are the mode values
        EXPECT_FLOAT_EQ (value (ParamIDs::mode), (float) row.mode);
        EXPECT_EQ (caption.getText(), row.caption);
        // The tolerance is one step of 8-bit alpha.
        EXPECT_NEAR (caption.findColour (juce::Label::textColourId).getFloatAlpha(), row.alpha, 1.0f / 255.0f);

        // Hidden sliders must also refuse clicks, so a click cannot reach a slider that is not
        // drawn.
        for (auto* slider : { &echoOffsetSlider, &frequencyShiftSlider, &pitchShiftSlider })
        {
            EXPECT_EQ (slider->isVisible(), slider == row.shown);
            EXPECT_EQ (takesClicks (*slider), slider == row.shown);
        }
    }
}

TEST_F (Panels, OnlyAClickOnTheProductNameTogglesBypass)
{
    // Sends the press and release to the title bar itself at a point in its coordinates, so the
    // bar has to test where the click landed.
    const auto clickAt = [this] (juce::Point<int> point)
    {
        titleBar.mouseDown (mouseAt (titleBar, point.toFloat()));
        titleBar.mouseUp (mouseAt (titleBar, point.toFloat()));
    };

    // The area is the bounds of the label holding the product name.
    const auto nameArea = labelIn (titleBar, "Quello").getBounds();
    GestureCounter gestures (parameter (ParamIDs::bypassAll));
    clickAt (nameArea.getCentre());
    EXPECT_FLOAT_EQ (value (ParamIDs::bypassAll), 1.0f);
    clickAt (nameArea.getCentre());
    EXPECT_FLOAT_EQ (value (ParamIDs::bypassAll), 0.0f);
    // The bypass is flipped twice with no begin gesture.
    EXPECT_EQ (gestures.begun, 0) << "the bypass click is a plain change, without a gesture";

    // The top-right corner lies just outside the area, because the right edge of a rectangle is
    // excluded. The point (5, bottom) lies just below the name, so these points check the edges as
    // well as other controls.
    for (const auto outside : { controlIn (titleBar, "Logo").getBounds().getCentre(), nameArea.getTopRight(), controlIn (titleBar, "EchoOffset").getBounds().getCentre(),
             juce::Point<int> (5, nameArea.getBottom()) })
    {
        clickAt (outside);
        // Bypass was 0 before the loop, so any stray toggle shows up as 1.
        EXPECT_FLOAT_EQ (value (ParamIDs::bypassAll), 0.0f) << outside.toString();
    }
}

//==============================================================================
TEST_F (Panels, PicturesShowTheModeAccentAndTheBandInTheTextColour)
{
    const auto& theme = processor.themeManager.getCurrentTheme();
    // At full feedback the value arc runs its whole sweep, passing the top of the knob.
    processor.setParamValue (ParamIDs::feedback, 1.0f);

    // Mode 1 uses the theme's accent. Mode 4 uses the fixed colour 0xffffa400, the same colour the
    // meter test uses for the chaos accent.
    for (const auto& [mode, accent] : { std::pair<int, juce::Colour> { 1, theme.accent }, { 4, juce::Colour (0xffffa400) } })
    {
        SCOPED_TRACE (mode);
        processor.setParamValue (ParamIDs::mode, (float) mode);

        const auto controls = paint (mainControls, 836, 302);
        const auto knob = controlIn<CV::ArcSlider> (mainControls, ParamIDs::feedback).getBounds().toFloat();
        // The arc's top point follows the knob's drawing: diameter d is the shorter side over 1.8,
        // and the point is (h / 2) / 1.15 down from the top, less d / 2. For a 90 x 90 knob, d =
        // 50 and the point is 14.13 below the knob's top.
        const auto d = juce::jmin (knob.getWidth(), knob.getHeight()) / 1.8f;
        const juce::Point<float> top (knob.getCentreX(), knob.getY() + (knob.getHeight() / 2.0f) / 1.15f - d / 2.0f);
        EXPECT_PIXEL (controls, top.x, top.y, accent); // the full value arc passes 12 o'clock

        // Sampled an eighth of the way in from the left edge at mid height: the lit ms button
        // fills in the accent, while the unlit nrm button shows the text colour.
        const auto ms = controlIn<CV::ParameterButton> (mainControls, "ms").getBounds(); // lit at the default time mode
        EXPECT_PIXEL (controls, ms.getX() + ms.getWidth() / 8, ms.getCentreY(), accent);
        const auto nrm = controlIn<CV::ParameterButton> (mainControls, "nrm").getBounds();
        EXPECT_PIXEL (controls, nrm.getX() + nrm.getWidth() / 8, nrm.getCentreY(), theme.text);

        const auto bar = paint (modeSelectBar, 880, 42);
        // 880 / 40 = 22 on each side leaves 836. The band is drawn from 6 pixels inside its left
        // edge to just left of the Fdb Fil switch, and nothing is drawn at x = 3, outside it.
        const juce::Rectangle<int> band (22, 0, 836, 42); // the bar less a fortieth of its width on each side
        EXPECT_PIXEL (bar, band.getX() + 6, band.getCentreY(), theme.text);
        EXPECT_PIXEL (bar, controlIn (modeSelectBar, "Fdb Fil").getX() - 4, band.getCentreY(), theme.text);
        EXPECT_PIXEL (bar, 3, band.getCentreY(), juce::Colours::transparentBlack);

        const auto title = paint (titleBar, 852, 90);
        const auto logoArea = controlIn (titleBar, "Logo").getBounds();
        // Samples every second pixel in both directions over the logo's area and counts those near
        // the text colour; more than 50 shows the logo is painted in it.
        auto logoPixels = 0;
        for (auto y = logoArea.getY(); y < logoArea.getBottom(); y += 2)
            for (auto x = logoArea.getX(); x < logoArea.getRight(); x += 2)
                logoPixels += near (title, (float) x, (float) y, theme.text) ? 1 : 0;
        EXPECT_GT (logoPixels, 50) << "the logo is filled in the text colour";
    }
}
