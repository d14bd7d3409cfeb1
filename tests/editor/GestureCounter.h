#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Counts the change gestures a parameter announces to the host, while it lives. */
struct GestureCounter : private juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessorParameter& parameterToWatch)
        : parameter (parameterToWatch)
    {
        parameter.addListener (this);
    }

    ~GestureCounter() override { parameter.removeListener (this); }

    juce::AudioProcessorParameter& parameter;
    int begun = 0, ended = 0;

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }
};
