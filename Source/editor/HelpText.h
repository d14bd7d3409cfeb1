#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A control's line of help, kept in its properties, where the editor's help line looks for it
    under the mouse. */
inline void describe (juce::Component& component, const juce::String& text)
{
    component.getProperties().set ("description", text);
}
