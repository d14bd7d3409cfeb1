#pragma once

#include "ParameterSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace CV
{

/** Sets a parameter as one complete change gesture, so that a host records one undo step. */
void setAsCompleteGesture (juce::RangedAudioParameter& parameter, float normalisedValue);

/** A button or box bound to a parameter, with the handling of ParameterSlider: a click with Ctrl
    held returns the parameter to its default as one complete gesture, and a right-click leaves
    the control alone (it belongs to the owner's menu). It uses no keys, so it never takes the
    keyboard focus away from the host. */
template <typename Control>
class ParameterControl : public Control
{
public:
    ParameterControl()
    {
        this->setWantsKeyboardFocus (false);
        this->setMouseClickGrabsKeyboardFocus (false);
    }

    /** Makes a Ctrl-click return to the parameter's default and gives the control the
        parameter's name as its title, for keyboard and assistive tools. */
    void describeParameter (juce::RangedAudioParameter& parameterToUse)
    {
        parameter = &parameterToUse;
        this->setTitle (parameterToUse.getName (ParameterSlider::maximumTitleLength));
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (isCtrlClick (e))
            setAsCompleteGesture (*parameter, parameter->getDefaultValue());

        if (!isLeftToOthers (e))
            Control::mouseDown (e);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (!isLeftToOthers (e))
            Control::mouseDrag (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (!isLeftToOthers (e))
            Control::mouseUp (e);
    }

private:
    bool isCtrlClick (const juce::MouseEvent& e) const { return parameter != nullptr && e.mods.isCtrlDown() && !e.mods.isPopupMenu(); }
    bool isLeftToOthers (const juce::MouseEvent& e) const { return e.mods.isPopupMenu() || isCtrlClick (e); }

    juce::RangedAudioParameter* parameter = nullptr;
};

using ParameterButton = ParameterControl<juce::ToggleButton>;
using ParameterComboBox = ParameterControl<juce::ComboBox>;

}
