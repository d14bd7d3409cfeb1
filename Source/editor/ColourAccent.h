#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The accent of the first theme follows the playback mode, so the mode shows at a glance;
    every other theme keeps its own accent. */
juce::Colour getModeAccent (const juce::Colour& themeAccent, int themeIndex, int mode);

/** The accent to draw with: getModeAccent with the current value of the "mode" parameter.
    Message thread; reads the parameter's atomic value without locking. */
juce::Colour getColourAccent (const juce::Colour& themeAccent, int themeIndex, juce::AudioProcessorValueTreeState& parameters);
