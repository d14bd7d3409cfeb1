#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace CV
{

/** A speed of the meter defined per frame at 60 frames a second and rescaled for another
    refresh rate, so that the motion in seconds stays the same. */
struct FrameRateValue
{
    enum Rule
    {
        frameCount,    // a number of frames: scaled by rate / 60 and truncated
        perFrameStep,  // an amount per frame: scaled by 60 / rate
        perFrameFactor // a factor per frame: raised to the power 60 / rate
    };

    float base;
    float current;
    Rule rule;

    static constexpr double referenceRate = 60.0;

    FrameRateValue (float baseValue, Rule ruleToUse)
        : base (baseValue)
        , current (baseValue)
        , rule (ruleToUse)
    {
    }

    /** Sets current for a refresh rate in frames per second; a rate that is not positive is ignored. */
    void setRefreshRate (double framesPerSecond);
};

/** A vertical level bar with a peak-hold line: instant rise, linear fall, and a line that
    waits, then falls ever faster. update() is one frame; it repaints only when something moved,
    so an idle meter costs nothing. Message thread only. */
class PeakValueMeter : public juce::Component
{
public:
    ~PeakValueMeter() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** One frame of ballistics from getValue(): clamped to 0..1, and 0 when not a number. */
    void update();

    /** Rescales the four speeds for a refresh rate in frames per second. */
    void setRefreshRate (double framesPerSecond);

    std::function<float()> getValue;
    juce::Colour barColour { juce::Colours::black };
    juce::Rectangle<float> area;
    float peakLineThickness = 1.0f;
    float peakLineHalf = 0.5f;
    float peakLineDivisor = 100.0f;
    float cornerSize = 0.0f;
    float cornerDivisor = 100.0f;
    float level = 0.0f;
    FrameRateValue release { 0.01f, FrameRateValue::perFrameStep };
    float peak = 0.0f;
    float fallSpeed = 0.0f;
    FrameRateValue holdFrames { 60.0f, FrameRateValue::frameCount };
    int holdCounter = 0;
    FrameRateValue initialFallSpeed { 0.001f, FrameRateValue::perFrameStep };
    FrameRateValue fallAcceleration { 1.2f, FrameRateValue::perFrameFactor };
};

}
