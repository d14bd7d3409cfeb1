#pragma once

#include "gui/Fonts.h"
#include "gui/ThemeManager.h"

class VantrelDelayAudioProcessor;

/** Base of the renderers that take their colours from the processor's current theme at
    every draw and never keep them. The owner sets processor before the first draw. */
class ThemeReadingLook : public CV::EmbeddedFontLook
{
public:
    VantrelDelayAudioProcessor* processor = nullptr;

protected:
    const CV::ThemeManager::Theme& theme() const;

    /** The theme's accent, or the playback mode's in the first theme. */
    juce::Colour modeAccent() const;

    /** The current value of the "mode" parameter. */
    int mode() const;
};
