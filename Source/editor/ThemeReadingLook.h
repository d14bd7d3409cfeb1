#pragma once

#include "gui/Fonts.h"
#include "gui/ThemeManager.h"

class VantrelDelayAudioProcessor;

/** Base of the renderers that take their colours from the processor's current theme at
    every draw and never keep them. Given the processor it reads when it is made, so that it is
    never half set up. */
class ThemeReadingLook : public CV::EmbeddedFontLook
{
public:
    explicit ThemeReadingLook (VantrelDelayAudioProcessor& processorToRead)
        : processor (processorToRead)
    {
    }

protected:
    VantrelDelayAudioProcessor& processor;

    const CV::ThemeManager::Theme& theme() const;

    /** The theme's accent, or the playback mode's in the first theme. */
    juce::Colour modeAccent() const;

    /** The current value of the "mode" parameter. */
    int mode() const;
};
