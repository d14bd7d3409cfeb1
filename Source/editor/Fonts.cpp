#include "Fonts.h"

#include "gui/Fonts.h"

namespace Fonts
{
// The library builds the typeface once; sharing it keeps one copy of the face in memory.
juce::Font getMainFont (float height) { return CV::getFontDaysOne (height); }
}
