#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace CV
{

/** A slider with the handling musicians expect of every plug-in control: dragging with Shift
    held moves ten times finer, and pressing or releasing Shift mid-drag does not make the
    value jump; a step with the arrow keys is one complete change gesture, like a wheel step
    or a double-click or Ctrl-click back to the default. A right-click leaves the value alone:
    it belongs to the owner's menu. Escape gives the keyboard focus back; every other key but
    the arrows is left to the host. */
class ParameterSlider : public juce::Slider
{
public:
    ParameterSlider();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** Makes a double-click or a Ctrl-click return to the parameter's default and gives the slider the
        parameter's name as its title, for keyboard and assistive tools. Call it after the
        slider was attached, so that the value is in the slider's own units. */
    void describeParameter (const juce::RangedAudioParameter& parameter);

    /** Share of the mouse's movement that reaches the value while Shift is held. */
    static constexpr float fineDragFactor = 0.1f;

    /** Room for the longest parameter name a host shows. */
    static constexpr int maximumTitleLength = 128;

private:
    /** The position the framework's drag sees: the real one, with the movement made while
        Shift was held scaled down. */
    juce::MouseEvent withDragPosition (const juce::MouseEvent& e);

    juce::Point<float> lastMousePosition, dragPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterSlider)
};

}
