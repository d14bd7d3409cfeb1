/*
 * Tests for the editor's parameter menu. They cover which parameter each control maps to and which
 * items the menu offers, with and without a host context. They also check that "Default value" and
 * Ctrl-click reset a parameter in one gesture, that right clicks leave values alone, and how typed
 * values are read. The Menus fixture builds a data home, settings, a processor and an editor.
 * textsOf and choose walk a PopupMenu's items, listing their texts or running an item's action in
 * place of a user's click. GestureCounter counts gesture begins and ends on one parameter, so each
 * change can be checked to be a single gesture.
 */
#include "Controls.h"
#include "EditorFixture.h"
#include "GestureCounter.h"

namespace
{
using Editor = VantrelDelayAudioProcessorEditor;

/** A host that offers its own items for every parameter. */
struct HostWithMenu : public juce::AudioProcessorEditorHostContext
{
    // The host's menu: two items whose actions do nothing. Their texts are all the tests look at.
    struct Menu : public juce::HostProvidedContextMenu
    {
        juce::PopupMenu getEquivalentPopupMenu() const override
        {
            juce::PopupMenu menu;
            menu.addItem ("Show automation", [] {});
            menu.addItem ("Learn MIDI controller", [] {});
            return menu;
        }

        // Does nothing, so no native menu appears during a test.
        void showNativeMenu (juce::Point<int>) const override {}
    };

    // Returns a new menu for any parameter, ignoring which one is asked for.
    std::unique_ptr<juce::HostProvidedContextMenu> getContextMenuForParameter (const juce::AudioProcessorParameter*) const override
    {
        return std::make_unique<Menu>();
    }
};

// Separators are skipped, so expectations list only item texts. The iterator's default covers the
// top level only, not submenus.
juce::StringArray textsOf (const juce::PopupMenu& menu)
{
    juce::StringArray texts;

    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
        if (!item.getItem().isSeparator)
            texts.add (item.getItem().text);

    return texts;
}

// Runs the action of every item whose text matches and which has an action. If nothing matches,
// nothing happens, and the failure shows later as an unchanged value or gesture count.
void choose (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
        if (item.getItem().text == text && item.getItem().action)
            item.getItem().action();
}

// Derives from PictureTest, so its TearDown also checks that all text was drawn with the embedded
// typeface.
class Menus : public PictureTest
{
protected:
    // Looks the parameter up by ID in the processor's parameter tree and returns it by reference.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }
    // The parameter's text for its current normalised value, at most 128 characters. The
    // typed-entry test compares against this.
    juce::String shown (const char* id) { return parameter (id).getText (parameter (id).getValue(), 128); }

    // Members are built in declaration order, so the data home and settings exist before the
    // processor, and the editor is built last from that processor.
    ScopedDataHome dataHome;
    FreshSettings settings;
    VantrelDelayAudioProcessor processor;
    std::unique_ptr<Editor> editor = std::make_unique<Editor> (processor);
};
}

TEST_F (Menus, EveryControlHasTheMenuWithTheHostsItemsWhereOffered)
{
    auto& controls = mainControlsOf (*editor);
    auto& titleBar = titleBarOf (*editor);
    auto& modeBar = modeSelectBarOf (*editor);
    auto& topBar = topBarOf (*editor);

    // For an arc knob the inner slider is the component that must map to the parameter. For
    // DistFunction the box's first child stands in for it, as the trailing comment says. The
    // "trip" button maps to the shared timeMode parameter.
    const std::pair<juce::Component*, const char*> bound[] = {
        { &controlIn<CV::ArcSlider> (controls, ParamIDs::feedback).slider, ParamIDs::feedback },
        { &controlIn<CV::ArcSlider> (controls, ParamIDs::timeDot).slider, ParamIDs::timeDot },
        { &controlIn<CV::ParameterSlider> (controls, ParamIDs::pan), ParamIDs::pan },
        { &controlIn<CV::ParameterSlider> (controls, ParamIDs::in), ParamIDs::in },
        { &controlIn (titleBar, "PitchShift"), ParamIDs::pitchShift },
        { &controlIn (titleBar, "DiffQuality"), ParamIDs::diffQuality },
        { &controlIn<CV::ParameterButton> (controls, "PiPo"), ParamIDs::pipo },
        { &controlIn<CV::ParameterButton> (controls, "Mono"), ParamIDs::mono },
        { &controlIn<CV::ParameterButton> (controls, ParamIDs::midSideMode), ParamIDs::midSideMode },
        { &controlIn<CV::ParameterButton> (controls, "trip"), ParamIDs::timeMode },
        { &controlIn (modeBar, "Mode"), ParamIDs::mode },
        { controlIn (modeBar, "DistFunction").getChildComponent (0), ParamIDs::distFunction }, // the box's text, which takes its clicks
        { &controlIn (modeBar, "Fdb Fil"), ParamIDs::fdbFil },
        { &controlIn (modeBar, "Post Dist"), ParamIDs::postDist },
        { &controlIn<juce::Button> (topBar, "B"), ParamIDs::splitTestingSide },
    };

    for (const auto& [control, id] : bound)
        EXPECT_EQ (editor->getParameterMenu().parameterOf (control), &parameter (id)) << id;

    // The help line is bound to no parameter, so the lookup gives null for it.
    EXPECT_EQ (editor->getParameterMenu().parameterOf (&helpLineOf (*editor)), nullptr);
    // The knob's inner slider must resolve to the same parameter as the knob it belongs to.
    EXPECT_EQ (editor->getParameterMenu().parameterOf (&controlIn<CV::ArcSlider> (controls, ParamIDs::feedback).slider), &parameter (ParamIDs::feedback)) << "the knob the slider is part of";

    // The editor's own two items, in this order. Host items must come after them.
    const juce::StringArray own { "Enter value\xe2\x80\xa6", "Default value" };
    EXPECT_EQ (textsOf (editor->getParameterMenu().createMenu (controlIn<CV::ArcSlider> (controls, ParamIDs::feedback), parameter (ParamIDs::feedback), nullptr)), own);

    // With a host context, its two items are appended after the editor's own, in the host's order.
    HostWithMenu host;
    auto withHost = own;
    withHost.addArray ({ "Show automation", "Learn MIDI controller" });
    EXPECT_EQ (textsOf (editor->getParameterMenu().createMenu (controlIn<CV::ArcSlider> (controls, ParamIDs::feedback), parameter (ParamIDs::feedback), &host)), withHost);
}

// Both reset paths must return feedback to its default while wrapping the change in exactly one
// begin/end gesture each. The counter therefore rises by one per path.
TEST_F (Menus, DefaultValueAndCtrlClickResetInOneGesture)
{
    auto& feedback = parameter (ParamIDs::feedback);
    // Moves the value away from the default first, so the reset is observable.
    processor.setParamValue (ParamIDs::feedback, 0.9f);
    GestureCounter gestures (feedback);

    choose (editor->getParameterMenu().createMenu (controlIn<CV::ArcSlider> (mainControlsOf (*editor), ParamIDs::feedback), feedback, nullptr), "Default value");
    EXPECT_EQ (feedback.getValue(), feedback.getDefaultValue());
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);

    processor.setParamValue (ParamIDs::feedback, 0.9f);
    auto& slider = controlIn<CV::ArcSlider> (mainControlsOf (*editor), ParamIDs::feedback).slider;
    // The event is delivered by calling mouseDown and mouseUp directly, with Ctrl held together
    // with the left button.
    const auto ctrlClick = mouseOn (slider, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier));
    slider.mouseDown (ctrlClick);
    slider.mouseUp (ctrlClick);
    EXPECT_NEAR (feedback.getValue(), feedback.getDefaultValue(), 1.0e-6f);
    EXPECT_EQ (gestures.begun, 2);
    EXPECT_EQ (gestures.ended, 2);

    // A right-click is the menu's: it moves nothing.
    processor.setParamValue (ParamIDs::feedback, 0.9f);
    // A right press at (5, 90), dragged up to (5, 0), is the kind of vertical drag that would turn
    // the knob with the left button.
    const auto rightClick = mouseOn (slider, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), { 5.0f, 90.0f });
    slider.mouseDown (rightClick);
    slider.mouseDrag (rightClick.withNewPosition (juce::Point<float> (5.0f, 0.0f)));
    slider.mouseUp (rightClick);
    // Reads the stored raw value, not the normalised getValue, to show that nothing was written.
    EXPECT_NEAR (processor.parameters.getRawParameterValue (ParamIDs::feedback)->load(), 0.9f, 1.0e-6f);
    EXPECT_EQ (gestures.begun, 2);
}

// For each button or box: Ctrl-click returns it to the default in one gesture, and a right-click
// changes nothing. For a box, a right-click must also open no list; for a button, a plain click
// must still change the value.
TEST_F (Menus, ButtonsAndBoxesResetOnCtrlClickInOneGestureAndLeaveTheRightClickToTheMenu)
{
    auto& controls = mainControlsOf (*editor);
    auto& modeBar = modeSelectBarOf (*editor);

    const struct
    {
        juce::Component* control;
        const char* id;
        float otherValue; // in the parameter's own units, not its default
        bool isBox;
    } cases[] = {
        { &controlIn<CV::ParameterButton> (controls, "PiPo"), ParamIDs::pipo, 1.0f, false },
        { &controlIn<CV::ParameterButton> (controls, ParamIDs::midSideMode), ParamIDs::midSideMode, 1.0f, false },
        { &controlIn<CV::ParameterButton> (controls, "ms"), ParamIDs::timeMode, 3.0f, false }, // a radio button: the plain click lights it
        { &controlIn (modeBar, "Fdb Fil"), ParamIDs::fdbFil, 1.0f, false },
        { &controlIn<juce::Button> (topBarOf (*editor), "A"), ParamIDs::splitTestingSide, 1.0f, false },
        { &controlIn (modeBar, "Mode"), ParamIDs::mode, 5.0f, true },
        { &controlIn (modeBar, "DistFunction"), ParamIDs::distFunction, 9.0f, true },
    };

    // Sends a press and a release at the same spot, with the given modifiers.
    const auto click = [] (juce::Component& control, juce::ModifierKeys::Flags flags)
    {
        const auto e = mouseOn (control, juce::ModifierKeys (flags));
        control.mouseDown (e);
        control.mouseUp (e);
    };

    for (const auto& [control, id, otherValue, isBox] : cases)
    {
        auto& p = parameter (id);
        // otherValue is given in the parameter's own units, for example 5 for the mode box.
        processor.setParamValue (id, otherValue);
        const auto other = p.getValue();
        // If otherValue happened to be the default, the reset check would prove nothing. The
        // assertion stops the test instead.
        ASSERT_NE (other, p.getDefaultValue()) << id;
        GestureCounter gestures (p);

        // The cast turns the combined flags back into the Flags type that the lambda takes.
        click (*control, (juce::ModifierKeys::Flags) (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier));
        EXPECT_EQ (p.getValue(), p.getDefaultValue()) << id << ": Ctrl-click returns to the default";
        EXPECT_EQ (gestures.begun, 1) << id;
        EXPECT_EQ (gestures.ended, 1) << id;

        processor.setParamValue (id, otherValue);
        click (*control, juce::ModifierKeys::rightButtonModifier);
        EXPECT_EQ (p.getValue(), other) << id << ": a right-click changes nothing";
        EXPECT_EQ (gestures.begun, 1) << id;

        // The static_cast relies on every isBox row being a combo box.
        if (isBox)
            EXPECT_FALSE (static_cast<juce::ComboBox*> (control)->isPopupActive()) << id << ": a right-click opens no list";
        else
        {
            click (*control, juce::ModifierKeys::leftButtonModifier);
            EXPECT_NE (p.getValue(), other) << id << ": a plain click still works";
        }
    }
}

// Each accepted text must be read exactly as the parameter's own getValueForText reads it, in one
// gesture. Text that cannot be read must leave the value alone and put a message on the help line.
TEST_F (Menus, TypedValuesAreReadAsTheHostReadsThemAndNonsenseIsSaid)
{
    const struct
    {
        const char* id;
        const char* typed;
    } accepted[] = {
        { ParamIDs::timeMs, "350 ms" },
        { ParamIDs::feedback, "75%" },
        { ParamIDs::out, "\xe2\x88\x92"
                         "3 dB" },
        { ParamIDs::highCut, "1.2k" },
        { ParamIDs::mode, "Rev Chaos" },
    };

    auto& menu = editor->getParameterMenu();

    for (const auto& [id, typed] : accepted)
    {
        auto& p = parameter (id);
        // The expected value replaces that multi-byte sequence with an ASCII hyphen before
        // parsing, so getValueForText sees plain text.
        const auto expected = p.getValueForText (juce::String (juce::CharPointer_UTF8 (typed)).replace (juce::CharPointer_UTF8 ("\xe2\x88\x92"), "-"));
        GestureCounter gestures (p);

        // The feedback knob is used as the anchor control for every parameter. The menu is still
        // built for p, so the entry applies to p.
        choose (menu.createMenu (controlIn<CV::ArcSlider> (mainControlsOf (*editor), ParamIDs::feedback), p, nullptr), "Enter value\xe2\x80\xa6");
        ASSERT_TRUE (menu.textEntry.isVisible()) << typed;
        // The entry box opens with the same text as shown() produces for the current value.
        EXPECT_EQ (menu.textEntry.getText(), shown (id)) << "it starts from the value shown";
        menu.textEntry.setText (juce::CharPointer_UTF8 (typed));
        // The return handler is called directly, as pressing Return would do.
        menu.textEntry.onReturnKey();

        EXPECT_FALSE (menu.textEntry.isVisible());
        EXPECT_NEAR (p.getValue(), expected, 1.0e-6f) << typed << " gives " << shown (id);
        EXPECT_EQ (gestures.begun, 1) << typed;
        EXPECT_EQ (gestures.ended, 1) << typed;
    }

    // The mode parameter, set last by name, reads back as that same name.
    EXPECT_EQ (shown (ParamIDs::mode), "Rev Chaos");

    auto& feedback = parameter (ParamIDs::feedback);
    const auto before = feedback.getValue();
    // Opens the entry directly, without going through the menu item.
    menu.showTextEntry (*editor, controlIn<CV::ArcSlider> (mainControlsOf (*editor), ParamIDs::feedback), feedback);
    menu.textEntry.setText ("loud");
    menu.textEntry.onReturnKey();
    EXPECT_EQ (feedback.getValue(), before);
    // The value stays put, and the help line quotes the parameter's name and the rejected text.
    EXPECT_EQ (helpLineOf (*editor).getText(), "Not a value for " + feedback.getName (128).quoted() + ": \"loud\".");

    menu.showTextEntry (*editor, controlIn<CV::ArcSlider> (mainControlsOf (*editor), ParamIDs::feedback), feedback);
    menu.textEntry.setText ("10%");
    // Escape closes the entry without applying "10%".
    menu.textEntry.onEscapeKey();
    EXPECT_EQ (feedback.getValue(), before) << "Escape keeps the value";
}
