/*
 * Tests which editor components take the keyboard focus and which keys they consume, so that the
 * host keeps its own keys. usesKeys picks out sliders and text editors. forEachDescendant walks
 * the whole component tree below the editor. hostKeys lists presses every slider and the editor
 * must pass on. KeysOnTheDesktop runs only when its environment variable is set. It puts the
 * editor in a real window and sends mouse and key events through the window's peer, to check that
 * focus is taken and given back.
 */
#include "Controls.h"
#include "EditorFixture.h"
#include "MessageLoop.h"

namespace
{
using Editor = VantrelDelayAudioProcessorEditor;

// Decided by dynamic type, so subclasses of Slider or TextEditor count too.
bool usesKeys (const juce::Component& component)
{
    return dynamic_cast<const juce::Slider*> (&component) != nullptr || dynamic_cast<const juce::TextEditor*> (&component) != nullptr;
}

// Visits each child before its own children; the component passed in is not visited itself.
void forEachDescendant (juce::Component& component, const std::function<void (juce::Component&)>& visit)
{
    for (auto* child : component.getChildren())
    {
        visit (*child);
        forEachDescendant (*child, visit);
    }
}

/** Keys a host keeps for itself: its transport and its own shortcuts. */
const juce::KeyPress hostKeys[] = {
    juce::KeyPress (juce::KeyPress::spaceKey),
    juce::KeyPress (juce::KeyPress::returnKey),
    juce::KeyPress (juce::KeyPress::homeKey),
    juce::KeyPress (juce::KeyPress::endKey),
    juce::KeyPress (juce::KeyPress::tabKey),
    juce::KeyPress ('r'),
    juce::KeyPress ('1'),
    juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0),
    juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::ctrlModifier, 0),
};

class Keys : public PictureTest
{
protected:
    ScopedDataHome dataHome;
    FreshSettings settings;
    VantrelDelayAudioProcessor processor;
    std::unique_ptr<Editor> editor = std::make_unique<Editor> (processor);
};
}

TEST_F (Keys, OnlySlidersAndTextBoxesTakeTheFocusWhenClicked)
{
    int focusable = 0;

    // Key users return early, so only components that use no keys are checked for focus flags.
    forEachDescendant (*editor, [&] (juce::Component& component)
        {
            if (usesKeys (component))
            {
                ++focusable;
                return;
            }

            EXPECT_FALSE (component.getWantsKeyboardFocus()) << component.getComponentID() << " " << component.getTitle();
            EXPECT_FALSE (component.getMouseClickGrabsKeyboardFocus()) << component.getComponentID() << " " << component.getTitle(); });

    EXPECT_FALSE (editor->getWantsKeyboardFocus());
    EXPECT_FALSE (editor->getMouseClickGrabsKeyboardFocus());

    auto& feedback = controlIn<CV::ArcSlider> (mainControlsOf (*editor), ParamIDs::feedback).slider;
    EXPECT_TRUE (feedback.getWantsKeyboardFocus()) << "a knob steps with the arrow keys";
    // At least 28 components use keys.
    EXPECT_GE (focusable, 28) << "every knob and slider keeps its keys";
}

TEST_F (Keys, EveryKeyButTheArrowsAndEscapeIsLeftToTheHost)
{
    // Covers a knob's inner slider, a ParameterSlider and the title bar's "DiffQuality" slider.
    for (auto* slider : std::initializer_list<juce::Slider*> { &controlIn<CV::ArcSlider> (mainControlsOf (*editor), ParamIDs::feedback).slider, &controlIn<CV::ParameterSlider> (mainControlsOf (*editor), ParamIDs::pan),
             &controlIn<juce::Slider> (titleBarOf (*editor), "DiffQuality") })
    {
        // The value is kept to show that no host key moved the slider, even if it reported the key
        // unused.
        const auto before = slider->getValue();

        for (const auto& key : hostKeys)
            EXPECT_FALSE (slider->keyPressed (key)) << key.getTextDescription() << " on " << slider->getTitle();

        EXPECT_EQ (slider->getValue(), before) << slider->getTitle();
        // Escape is the one key here a slider must consume.
        EXPECT_TRUE (slider->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << "Escape gives the focus back";
    }

    for (const auto& key : hostKeys)
        EXPECT_FALSE (editor->keyPressed (key)) << key.getTextDescription();
}

/** The window on a real (private, virtual) display: the focus only exists for a window that shows.
    Runs where the suite's display entry gives it one; skipped elsewhere. */
class KeysOnTheDesktop : public Keys
{
protected:
    // The base SetUp runs first, so the skip happens after the editor is built.
    void SetUp() override
    {
        Keys::SetUp();

        if (juce::SystemStats::getEnvironmentVariable ("QUELLO_DESKTOP_TESTS", {}).isEmpty())
            GTEST_SKIP() << "needs the display the suite's desktop entry starts";

        // With no style flags, the editor becomes its own top-level window; the wait is bounded by
        // MessageLoopDetail::boundMilliseconds.
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (deliverMessagesUntil ([this]
            { return editor->isShowing(); },
            MessageLoopDetail::boundMilliseconds));
    }

    void TearDown() override
    {
        // The editor and its window are destroyed before the base TearDown runs.
        editor.reset();
        Keys::TearDown();
    }

    /** A press and release of the left button on the component's centre, as the window gets it. */
    void click (juce::Component& component)
    {
        // The peer's mouse positions are relative to the editor, so the centre is converted from
        // the component's coordinates.
        const auto centre = editor->getLocalPoint (&component, component.getLocalBounds().getCentre()).toFloat();
        mouseTo (centre, juce::ModifierKeys::leftButtonModifier);
        mouseTo (centre, {});
    }

    void mouseTo (juce::Point<float> position, juce::ModifierKeys buttons)
    {
        // Each event gets a timestamp one millisecond later than the last, starting from the
        // current time.
        editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons, 0.0f, 0.0f, ++eventTime);
    }

    static bool focusIsIn (juce::Component& component)
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        // True when the focused component is the given one or lies anywhere inside it.
        return focused != nullptr && (focused == &component || component.isParentOf (focused));
    }

    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

TEST_F (KeysOnTheDesktop, AKnobTakesTheKeysUntilEscapeOrTheMouseLeavesAndButtonsNever)
{
    auto& controls = mainControlsOf (*editor);

    // Buttons, a toggle and the help line are clicked; none may move the focus into the editor.
    for (auto* control : std::initializer_list<juce::Component*> { &controlIn<CV::ParameterButton> (controls, "PiPo"), &controlIn<CV::ParameterButton> (controls, "ms"), &controlIn (*editor, "Fdb Fil"),
             &controlIn<juce::Button> (topBarOf (*editor), "B"), &lockButtonOf (*editor), &helpLineOf (*editor) })
    {
        click (*control);
        EXPECT_FALSE (focusIsIn (*editor)) << control->getComponentID() << ": a click there leaves the keys with the host";
    }

    auto& knob = controlIn<CV::ArcSlider> (controls, ParamIDs::feedback);
    click (knob);
    ASSERT_TRUE (focusIsIn (knob)) << "a knob takes the keys for its arrow steps";
    // Space is sent through the peer as the host would send it; it must go unused and leave the
    // focus on the knob.
    EXPECT_FALSE (editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey))) << "Space goes on to the host";
    EXPECT_TRUE (focusIsIn (knob));

    EXPECT_TRUE (editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (focusIsIn (*editor)) << "Escape gives the keys back";

    click (knob);
    ASSERT_TRUE (focusIsIn (knob));
    // The point (-10, -10) is outside the window, so this move leaves it.
    mouseTo ({ -10.0f, -10.0f }, {});
    EXPECT_FALSE (focusIsIn (*editor)) << "leaving the window gives the keys back";
}
