#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

/** The right-click menu of every control bound to a parameter: "Enter value…" (a text box over
    the control that reads the text as the host's own text entry does), "Default value", and the
    host's own items for the parameter where the host offers them (automation, MIDI learn).
    Every change made here is one complete gesture, one undo step for the host.
    Message thread only. */
class ParameterMenu
{
public:
    /** reportProblem is told, in one line for the user, of a typed text that means nothing. */
    ParameterMenu (juce::AudioProcessorValueTreeState& parameters, std::function<void (const juce::String&)> reportProblem);

    /** Binds a control, and whatever it is made of, to a parameter. */
    void bind (juce::Component& control, const juce::String& parameterID);

    /** The parameter of a control or of the control it is part of; nullptr for none. */
    juce::RangedAudioParameter* parameterOf (const juce::Component* component) const;

    /** The menu for a control's parameter; the host's items only when hostContext is given. */
    juce::PopupMenu createMenu (juce::Component& control, juce::RangedAudioParameter& parameter,
        const juce::AudioProcessorEditorHostContext* hostContext);

    /** Opens the text box over the control, in window, with the value's text selected. */
    void showTextEntry (juce::Component& window, juce::Component& control, juce::RangedAudioParameter& parameter);

    /** Sets the parameter from a typed text; false, leaving the value as it is, when the text
        names neither a number nor one of the parameter's choices. */
    static bool setFromText (juce::RangedAudioParameter& parameter, const juce::String& text);

    static void resetToDefault (juce::RangedAudioParameter& parameter);

    juce::TextEditor textEntry;

    static constexpr const char* enterValueText = "Enter value\xe2\x80\xa6";
    static constexpr const char* defaultValueText = "Default value";

private:
    void finishTextEntry (bool apply);

    juce::AudioProcessorValueTreeState& parameters;
    std::function<void (const juce::String&)> reportProblem;
    std::map<const juce::Component*, juce::String> boundControls;
    juce::RangedAudioParameter* enteredParameter = nullptr;
};
