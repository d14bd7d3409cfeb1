#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace CV
{

/** Keeps a window at a fixed width-to-height ratio within width limits, with the height
    truncated to whole pixels: a width w always gets the height floor (w / ratio), and a size
    of that shape is taken exactly as it comes. The framework's own constrainer rounds instead
    (880 wide at 1.5 gives 587), so a window would not open at the size its layout assumes.

    The ratio is also set on the base class, where format wrappers that ask for it find it. */
class FixedRatioConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    FixedRatioConstrainer (double widthOverHeight, int minimumWidth, int maximumWidth);

    /** The height of a window of this width. */
    int heightFor (int width) const;

    /** The widest width whose height is this one. */
    int widestWidthFor (int height) const;

    /** Width decides, except when only the top or bottom edge moves, or when the requested
        size is taller than the ratio (a corner dragged mostly downwards). */
    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds, const juce::Rectangle<int>& limits,
        bool isStretchingTop, bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight) override;

private:
    const double ratio;
};

}
