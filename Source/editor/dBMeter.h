#pragma once

#include "ColourAccent.h"
#include "PeakLevel.h"
#include "gui/PeakValueMeter.h"

class VantrelDelayAudioProcessor;

/** A framed level meter with its dB scale cut out in the background colour, showing one of
    the processor's meter levels; the bar takes the accent, which follows the mode in the
    first theme. The editor's timer calls meter.update(). */
class dBMeter : public juce::Component
{
public:
    dBMeter (VantrelDelayAudioProcessor& processor, PeakLevel& level);
    ~dBMeter() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    VantrelDelayAudioProcessor* audioProcessor;
    juce::Rectangle<float> innerArea;
    float outlineCorner = 0.0f;
    juce::Point<float> margin;
    juce::Rectangle<int> innerBounds;
    PeakLevel* levelSource;
    CV::PeakValueMeter meter;

private:
    /** After the meter, whose bar it colours. */
    AccentFollower accentFollower;
};
