/*
 * Keeps a map from controls to parameter IDs and builds each control's right-click menu from it.
 * The menu offers typed entry, reset to default, and the host's own items for that parameter. The
 * menu shares one text box, moved into the control's top-level window and tied to one remembered
 * parameter at a time. Return applies the typed text, while Escape or lost focus discards it. All
 * value changes go through `CV::setAsCompleteGesture`.
 */
#include "ParameterMenu.h"

#include "Fonts.h"
#include "gui/ParameterControl.h"

#include <optional>

namespace
{
constexpr float entryFontShare = 0.6f; // of the text box's height
constexpr int entryMinimumHeight = 24; // a box on a small control still takes a readable line
constexpr int maximumValueTextLength = 128;
constexpr int mostNamedChoices = 64; // a parameter with more steps than this is a number, not a list of names

/** The normalised value of the step whose text is this one, ignoring case. */
std::optional<float> choiceNamed (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto steps = parameter.getNumSteps();

    // A parameter with fewer than 2 or more than 64 steps is never matched by name. For 3 steps,
    // the candidates are the normalised values 0, 0.5 and 1.
    if (steps < 2 || steps > mostNamedChoices)
        return {};

    for (int step = 0; step < steps; ++step)
    {
        const auto value = (float) step / (float) (steps - 1);

        if (parameter.getText (value, maximumValueTextLength).equalsIgnoreCase (text))
            return value;
    }

    return {};
}
}

ParameterMenu::ParameterMenu (juce::AudioProcessorValueTreeState& parametersToUse, std::function<void (const juce::String&)> reportProblemToUse)
    : parameters (parametersToUse)
    , reportProblem (std::move (reportProblemToUse))
{
    textEntry.setSelectAllWhenFocused (true);
    // Losing focus cancels rather than applies, so clicking elsewhere leaves the value as it was.
    textEntry.onReturnKey = [this]
    { finishTextEntry (true); };
    textEntry.onEscapeKey = [this]
    { finishTextEntry (false); };
    textEntry.onFocusLost = [this]
    { finishTextEntry (false); };
}

void ParameterMenu::bind (juce::Component& control, const juce::String& parameterID)
{
    // Binding the same control again replaces its earlier parameter ID.
    boundControls[&control] = parameterID;
}

juce::RangedAudioParameter* ParameterMenu::parameterOf (const juce::Component* component) const
{
    // Walking up through the parents lets a click on a part of a bound control find that control's
    // binding. The nearest bound ancestor wins, and an ID the tree does not know gives nullptr.
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (const auto found = boundControls.find (c); found != boundControls.end())
            return parameters.getParameter (found->second);

    return nullptr;
}

juce::PopupMenu ParameterMenu::createMenu (juce::Component& control, juce::RangedAudioParameter& parameter,
    const juce::AudioProcessorEditorHostContext* hostContext)
{
    juce::PopupMenu menu;
    // The item checks the safe pointer, so choosing it after the control has been deleted does
    // nothing.
    juce::Component::SafePointer<juce::Component> safeControl (&control);

    menu.addItem (enterValueText, [this, safeControl, &parameter]
        {
            if (auto* c = safeControl.getComponent())
                if (auto* window = c->getTopLevelComponent())
                    showTextEntry (*window, *c, parameter); });
    menu.addItem (defaultValueText, [&parameter]
        { resetToDefault (parameter); });

    if (hostContext != nullptr)
    {
        if (const auto hostMenu = hostContext->getContextMenuForParameter (&parameter))
        {
            menu.addSeparator();
            const auto hostItems = hostMenu->getEquivalentPopupMenu();

            // Each host item is copied together with its action, after a separator from the
            // plugin's own items.
            for (juce::PopupMenu::MenuItemIterator item (hostItems); item.next();)
                menu.addItem (item.getItem());
        }
    }

    return menu;
}

void ParameterMenu::showTextEntry (juce::Component& window, juce::Component& control, juce::RangedAudioParameter& parameter)
{
    enteredParameter = &parameter;
    // The control's bounds are converted into the window's coordinates, since the box becomes a
    // child of the window.
    const auto area = window.getLocalArea (&control, control.getLocalBounds());
    const auto height = juce::jmax (entryMinimumHeight, area.getHeight() / 3);

    window.addAndMakeVisible (textEntry);
    // For a control area of 60 by 90, the height is max(24, 30), which is 30, and the width is
    // max(60, 90), which is 90. The box is centred on the control, and its font is then 18.
    textEntry.setBounds (area.withSizeKeepingCentre (juce::jmax (area.getWidth(), 3 * height), height));
    textEntry.setFont (Fonts::getMainFont ((float) height * entryFontShare));
    textEntry.setText (parameter.getCurrentValueAsText(), false);
    textEntry.setWantsKeyboardFocus (true);
    textEntry.grabKeyboardFocus();
    textEntry.selectAll();
}

void ParameterMenu::finishTextEntry (bool apply)
{
    // Clearing the parameter first makes the call run once: removing the box after Return makes it
    // lose focus, and that second call finds nullptr and returns.
    auto* parameter = std::exchange (enteredParameter, nullptr);

    if (parameter == nullptr)
        return;

    // The text is read before the box is hidden and removed.
    const auto text = textEntry.getText();
    textEntry.setVisible (false);

    if (auto* parent = textEntry.getParentComponent())
        parent->removeChildComponent (&textEntry);

    // A problem is reported only when the text was meant to be applied and could not be read.
    if (apply && !setFromText (*parameter, text) && reportProblem)
        reportProblem ("Not a value for " + parameter->getName (maximumValueTextLength).quoted() + ": " + text.trim().quoted() + ".");
}

bool ParameterMenu::setFromText (juce::RangedAudioParameter& parameter, const juce::String& text)
{
    // Typographic minus signs, as some texts write them, read as the plain one.
    const auto trimmed = text.trim().replace (juce::CharPointer_UTF8 ("\xe2\x88\x92"), "-");
    // Choice names are tried first, so a name that contains digits is matched by name rather than
    // read as a number.
    if (const auto choice = choiceNamed (parameter, trimmed))
    {
        CV::setAsCompleteGesture (parameter, *choice);
        return true;
    }

    // A text with no digit that is not a choice is rejected, instead of being passed on to be read
    // as a number.
    if (!trimmed.containsAnyOf ("0123456789"))
        return false;

    CV::setAsCompleteGesture (parameter, parameter.getValueForText (trimmed));
    return true;
}

void ParameterMenu::resetToDefault (juce::RangedAudioParameter& parameter)
{
    // The default comes from `getDefaultValue`, which is normalised, the same as the values given
    // from `choiceNamed`.
    CV::setAsCompleteGesture (parameter, parameter.getDefaultValue());
}
