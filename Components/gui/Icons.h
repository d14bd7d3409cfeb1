#pragma once

#include "PathDatas.h"

#include <juce_graphics/juce_graphics.h>

namespace CV
{

/** Builds a path from one of the icons of CV::PathDatas. */
template <size_t size>
juce::Path loadIcon (const unsigned char (&data)[size])
{
    juce::Path path;
    path.loadPathFromData (data, size);
    return path;
}

/** Fills a path scaled to fit the area with its proportions kept, centred. Nothing is drawn
    into an empty area. */
void fillFitted (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area);

/** Shortens text in place until it is no wider than maxWidth in font: a text that fits is
    kept; otherwise its first n - 3, then n - 4, ... characters followed by "...", and "..."
    alone when no character is left, even if that is still too wide. */
void fitTextToWidth (int maxWidth, const juce::Font& font, juce::String& text);

}
