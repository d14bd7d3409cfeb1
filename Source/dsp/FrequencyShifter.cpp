/*
 * Per-sample path of the single-sideband shifter. The constructor loads each path's four all-pass
 * sections with fixed coefficients, and prepare resets the rate, the oscillator and the filters.
 * setShift turns a shift in Hz into an oscillator increment and a sign. process runs both paths,
 * delays path B by one sample, steps the oscillator and mixes. setShift reads the rate stored by
 * prepare, and prepare zeroes the increment, so setShift must follow every prepare.
 */
#include "FrequencyShifter.h"
#include "FloatingPointGuard.h"

#include <cmath>
#include <juce_core/juce_core.h>

namespace
{
// Squared coefficients of Olli Niemitalo's eighth-order 90-degree phase-difference network:
// the two paths stay 90 degrees apart over nearly the whole audio band.
constexpr std::array<float, FrequencyShifter::numSections> pathACoefficients { 0.16175849735736847f, 0.7330289483070374f, 0.9453496932983398f, 0.9905991554260254f };
constexpr std::array<float, FrequencyShifter::numSections> pathBCoefficients { 0.4794008731842041f, 0.8762184977531433f, 0.9765976071357727f, 0.9974992275238037f };

// The sections run in series, each output feeding the next, so the section order changes the
// result.
float processPath (std::array<FrequencyShifter::AllPass, FrequencyShifter::numSections>& path, float x) noexcept
{
    for (auto& section : path)
        x = section.process (x);

    return x;
}
}

FrequencyShifter::FrequencyShifter()
{
    for (int i = 0; i < numSections; ++i)
    {
        pathA[(size_t) i].coefficient = pathACoefficients[(size_t) i];
        pathB[(size_t) i].coefficient = pathBCoefficients[(size_t) i];
    }
}

void FrequencyShifter::prepare (double newSampleRate) noexcept
{
    sampleRate = (float) newSampleRate;
    sampleRateD = newSampleRate;
    // Phase 0: sine 0 and cosine 1. With increment 0 the oscillator stands still until setShift.
    sine = 0.0;
    cosine = 1.0;
    increment = 0.0;
    direction = 1.0f;
    flush();
}

void FrequencyShifter::setShift (float shiftHz) noexcept
{
    // Zero counts as upward. The increment uses the magnitude, so the sign only flips the sine
    // term in mix. At 100 Hz and 48 kHz, 2 sin(pi * 100 / 48000) is about 0.01309.
    direction = shiftHz < 0.0f ? -1.0f : 1.0f;
    // 2 sin (pi f / fs) makes the coupled-form oscillator below run at exactly f.
    increment = 2.0 * std::sin (juce::MathConstants<double>::pi * std::abs ((double) shiftHz) / sampleRateD);
}

float FrequencyShifter::process (float x) noexcept
{
    const auto a = processPath (pathA, x);
    // b is path B's output from the previous sample; lastB carries it across calls.
    const auto b = lastB;
    lastB = processPath (pathB, x);

    stepOscillator (sine, cosine, increment);
    return mix (sine, cosine, a, b, direction);
}

void FrequencyShifter::flush() noexcept
{
    // Only the filter histories and lastB are cleared; sine, cosine and increment stay.
    for (auto* path : { &pathA, &pathB })
        for (auto& section : *path)
            section.inputHistory = section.outputHistory = {};

    lastB = 0.0f;
}
