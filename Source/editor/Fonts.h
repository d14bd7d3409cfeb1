#pragma once

#include <juce_graphics/juce_graphics.h>

/** The plug-in's fonts: every text of the editor is set in the one embedded typeface. */
namespace Fonts
{
/** The embedded "Days One" at the given height. */
juce::Font getMainFont (float height);
}
