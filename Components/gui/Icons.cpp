/*
 * Draws icon paths scaled into a rectangle, and shortens labels with a trailing "..." so that they
 * fit a pixel width.
 */
#include "Icons.h"

namespace CV
{

void fillFitted (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area)
{
    if (area.isEmpty() || path.isEmpty())
        return;

    g.fillPath (path, path.getTransformToScaleToFit (area, true, juce::Justification::centred));
}

void fitTextToWidth (int maxWidth, const juce::Font& font, juce::String& text)
{
    static const juce::String ellipsis ("...");
    const auto fits = [&] (const juce::String& candidate)
    { return font.getStringWidthFloat (candidate) <= (float) maxWidth; };

    if (fits (text))
        return;

    const auto original = text;

    // Starting at length - 3 means a shortened text is never longer in characters than the
    // original. A text of three characters or fewer skips the loop and becomes "..." at once.
    for (auto kept = original.length() - ellipsis.length(); kept > 0; --kept)
    {
        text = original.substring (0, kept) + ellipsis;

        if (fits (text))
            return;
    }

    text = ellipsis;
}

}
