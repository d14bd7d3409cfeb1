/*
 * Handles the meter's ballistics and drawing. Each update() call is one frame: level follows the
 * input and falls by release, and peak holds and then falls ever faster; a repaint happens only if
 * either one changed. setRefreshRate rescales the per-frame values, so motion per second stays the
 * same whatever the rate at which update() is called.
 */
#include "PeakValueMeter.h"

namespace CV
{

void FrameRateValue::setRefreshRate (double framesPerSecond)
{
    // The negated test also rejects NaN.
    if (!(framesPerSecond > 0.0))
        return;

    const auto ratio = referenceRate / framesPerSecond;

    switch (rule)
    {
        case frameCount:
            // For example, at 30 fps the 60-frame hold becomes 30 frames: one second either way.
            current = (float) (int) ((double) base * framesPerSecond / referenceRate);
            break;
        case perFrameStep:
            // For example, a step of 0.01 at 120 fps becomes 0.005, the same amount per second.
            current = (float) ((double) base * ratio);
            break;
        case perFrameFactor:
            // For example, a factor of 1.2 at 30 fps becomes 1.44: two 60 fps frames of growth in
            // one.
            current = (float) std::pow ((double) base, ratio);
            break;
    }
}

PeakValueMeter::~PeakValueMeter() = default;

void PeakValueMeter::setRefreshRate (double framesPerSecond)
{
    for (auto* value : { &release, &holdFrames, &initialFallSpeed, &fallAcceleration })
        value->setRefreshRate (framesPerSecond);
}

void PeakValueMeter::update()
{
    const auto input = getValue();
    // Any non-finite input reads as silence, so the level never stores NaN.
    const auto x = std::isfinite (input) ? juce::jlimit (0.0f, 1.0f, input) : 0.0f;
    const auto previousLevel = level;
    const auto previousPeak = peak;

    if (x > level)
        level = x;
    else if (level > 0.0f)
        level = juce::jlimit (0.0f, 1.0f, level - release.current);

    auto falls = false;

    if (level > peak)
    {
        fallSpeed = initialFallSpeed.current;
        peak = level;
        holdCounter = 0;
        // With a hold of zero frames, a new peak starts falling in the same frame.
        falls = (int) holdFrames.current <= 0;
    }
    else
    {
        // The hold counts only while a peak is shown, so an empty meter's counter stays at 0.
        if (peak != 0.0f)
            ++holdCounter;

        falls = holdCounter >= (int) holdFrames.current;
    }

    if (falls)
    {
        peak -= fallSpeed;
        // The speed grows each falling frame: at 60 fps it goes 0.001, 0.0012, 0.00144 and so on.
        fallSpeed *= fallAcceleration.current;

        if (peak <= 0.0f)
        {
            peak = 0.0f;
            // Resetting the counter makes the next peak wait its full hold.
            holdCounter = 0;
        }
    }

    if (level != previousLevel || peak != previousPeak)
        repaint();
}

void PeakValueMeter::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    area = { 0.0f, 0.0f, w, h };
    peakLineThickness = h / peakLineDivisor;
    peakLineHalf = peakLineThickness * 0.5f;
    cornerSize = w / cornerDivisor;
}

void PeakValueMeter::paint (juce::Graphics& g)
{
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    juce::Graphics::ScopedSaveState state (g);

    juce::Path clip;
    clip.addRoundedRectangle (area, cornerSize);
    g.reduceClipRegion (clip);

    g.setColour (barColour);
    g.fillRect (0.0f, (1.0f - level) * h, w, level * h);
    // The line is centred on the peak's height, with the thickness set in resized().
    g.fillRect (0.0f, (1.0f - peak) * h - peakLineHalf, w, peakLineThickness);
}

}
