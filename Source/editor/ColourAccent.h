#pragma once

#include "gui/ThemeManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The accent of the first theme follows the playback mode, so the mode shows at a glance;
    every other theme keeps its own accent. */
juce::Colour getModeAccent (const juce::Colour& themeAccent, int themeIndex, int mode);

/** The accent to draw with: getModeAccent with the current value of the "mode" parameter.
    Message thread; reads the parameter's atomic value without locking. */
juce::Colour getColourAccent (const juce::Colour& themeAccent, int themeIndex, juce::AudioProcessorValueTreeState& parameters);

/** Tells its owner the current theme and the accent to draw with: once when made, then every
    time the theme or the playback mode changes. Components keep the colours they are told, so
    that painting only paints. A mode changed on another thread arrives a message later.
    Message thread only. */
class AccentFollower : private CV::ThemeManager::Listener
{
public:
    using Callback = std::function<void (const CV::ThemeManager::Theme& theme, juce::Colour accent)>;

    AccentFollower (CV::ThemeManager& themes, juce::AudioProcessorValueTreeState& parameters, Callback onChange);
    ~AccentFollower() override;

private:
    void themeChanged() override;

    CV::ThemeManager& themes;
    juce::RangedAudioParameter& mode;
    Callback onChange;
    juce::ParameterAttachment modeAttachment;

    JUCE_DECLARE_NON_COPYABLE (AccentFollower)
};
