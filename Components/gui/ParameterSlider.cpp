/*
 * Gives sliders their parameter handling. Mouse drags pass through withDragPosition, which adds
 * each movement to a position the base Slider sees, scaled by fineDragFactor while Shift is held.
 * mouseDown must reset both stored positions before a drag, or the first drag event would jump.
 * Bare arrow keys are bracketed as one drag.
 */
#include "ParameterSlider.h"

namespace CV
{

ParameterSlider::ParameterSlider()
{
    // Takes the focus so that the arrow keys reach keyPressed; Escape gives it up again.
    setWantsKeyboardFocus (true);
}

void ParameterSlider::mouseDown (const juce::MouseEvent& e)
{
    // A right-click neither resets the drag positions nor reaches the slider.
    if (e.mods.isPopupMenu())
        return;

    lastMousePosition = dragPosition = e.position;
    juce::Slider::mouseDown (e);
}

void ParameterSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        juce::Slider::mouseDrag (withDragPosition (e));
}

void ParameterSlider::mouseUp (const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        juce::Slider::mouseUp (withDragPosition (e));
}

bool ParameterSlider::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        giveAwayKeyboardFocus();
        return true;
    }

    // Only arrows without modifiers count as steps; every other key goes to Slider unchanged.
    const auto isStep = !key.getModifiers().isAnyModifierKeyDown()
        && (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey || key == juce::KeyPress::leftKey || key == juce::KeyPress::rightKey);

    if (!isStep)
        return juce::Slider::keyPressed (key);

    // The scoped drag notification brackets the step with a drag start and end, so it reaches the
    // host as one gesture.
    const ScopedDragNotification gesture (*this);
    return juce::Slider::keyPressed (key);
}

void ParameterSlider::describeParameter (const juce::RangedAudioParameter& parameter)
{
    // A click with Ctrl held returns to the default too, as one gesture (the framework's
    // single-click modifier of the double-click value).
    setDoubleClickReturnValue (true, (double) parameter.convertFrom0to1 (parameter.getDefaultValue()), juce::ModifierKeys::ctrlModifier);
    setTitle (parameter.getName (maximumTitleLength));
}

juce::MouseEvent ParameterSlider::withDragPosition (const juce::MouseEvent& e)
{
    const auto movement = e.position - lastMousePosition;
    lastMousePosition = e.position;
    // For example, moving 10 pixels with Shift held adds 1 pixel. After Shift is released, full
    // movements add on from that point, so the value goes on without a jump.
    dragPosition += e.mods.isShiftDown() ? movement * fineDragFactor : movement;
    return e.withNewPosition (dragPosition);
}

}
