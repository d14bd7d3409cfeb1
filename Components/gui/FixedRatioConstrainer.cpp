/*
 * Keeps a resized window at a fixed ratio with heights truncated to whole pixels. The constructor
 * gives the base class the ratio and size limits, with each height limit taken from heightFor.
 * checkBounds lets either the width or the height drive the size, clamps the width, derives the
 * height with heightFor, and keeps the edges that are not dragged where they were.
 */
#include "FixedRatioConstrainer.h"

namespace CV
{

FixedRatioConstrainer::FixedRatioConstrainer (double widthOverHeight, int minimumWidth, int maximumWidth)
    : ratio (widthOverHeight)
{
    setFixedAspectRatio (ratio);
    setSizeLimits (minimumWidth, heightFor (minimumWidth), maximumWidth, heightFor (maximumWidth));
}

// Example at ratio 1.5: 880 wide gives 586.67, truncated to 586.
int FixedRatioConstrainer::heightFor (int width) const { return (int) (width / ratio); }

int FixedRatioConstrainer::widestWidthFor (int height) const
{
    // Every width below (height + 1) x ratio truncates to this height.
    return (int) std::ceil ((height + 1) * ratio) - 1;
}

void FixedRatioConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds, const juce::Rectangle<int>&,
    bool isStretchingTop, bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight)
{
    const auto movesVertically = isStretchingTop || isStretchingBottom;
    const auto movesHorizontally = isStretchingLeft || isStretchingRight;
    const auto requestedHeight = juce::jlimit (getMinimumHeight(), getMaximumHeight(), bounds.getHeight());
    // width < height x ratio means the requested shape is taller than the ratio allows, so the
    // height leads.
    const auto heightDecides = (movesVertically && !movesHorizontally)
        || (movesVertically == movesHorizontally && bounds.getWidth() < requestedHeight * ratio);

    // The width is clamped after the conversion, so the height always comes from heightFor and
    // always matches it.
    const auto width = juce::jlimit (getMinimumWidth(), getMaximumWidth(), heightDecides ? widestWidthFor (requestedHeight) : bounds.getWidth());
    const auto height = heightFor (width);

    // The edges that do not move stay where they were.
    const auto x = isStretchingLeft ? previousBounds.getRight() - width : bounds.getX();
    const auto y = isStretchingTop ? previousBounds.getBottom() - height : bounds.getY();
    bounds = { x, y, width, height };
}

}
