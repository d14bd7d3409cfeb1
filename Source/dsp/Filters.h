#pragma once

#include "SimdLanes.h"

#include <array>
#include <cmath>
#include <limits>

/** The biquad's coefficients b0, b1, b2, a1, a2 (a0 normalised to 1) and its state x[n-1],
    x[n-2], y[n-1], y[n-2], in one value type: a float for one channel, or a Simd::Pair for
    channels (or filters) side by side in its lanes. */
template <typename Value>
using BiquadCoefficients = std::array<Value, 5>;
template <typename Value>
using BiquadState = std::array<Value, 4>;

/** One sample through the biquad in direct form I: the arithmetic of every form of the filters,
    written once. The output is flushed as well, so a decaying tail never turns subnormal even
    without FTZ. */
template <typename Value>
Value processBiquad (const BiquadCoefficients<Value>& c, BiquadState<Value>& s, Value x) noexcept
{
    const auto y = Simd::flushSubnormals (c[0] * x + c[1] * s[0] + c[2] * s[1] - c[3] * s[2] - c[4] * s[3]);
    s[1] = s[0];
    s[0] = x;
    s[3] = s[2];
    s[2] = y;
    return y;
}

/** A cut of a filter set: the filtered share of the biquad's output plus the unfiltered share of
    its input, so that the cut fades in with its blend. */
template <typename Value>
Value processBlendedBiquad (const BiquadCoefficients<Value>& c, BiquadState<Value>& s, Value filtered, Value unfiltered, Value x) noexcept
{
    return filtered * processBiquad (c, s, x) + unfiltered * x;
}

/** A filter set's work on one sample in one value type: the high-pass, then the low-pass, each
    blended with its input. The coefficients and blends hold for a block; the states are a
    channel's (or lanes'). */
template <typename Value>
struct FilterSetForm
{
    /** The same form in another value type, each value through convert. */
    template <typename Other, typename Convert>
    static FilterSetForm from (const FilterSetForm<Other>& other, Convert&& convert) noexcept
    {
        FilterSetForm form;

        for (size_t k = 0; k < other.highPass.size(); ++k)
        {
            form.highPass[k] = convert (other.highPass[k]);
            form.lowPass[k] = convert (other.lowPass[k]);
        }

        form.lowFiltered = convert (other.lowFiltered);
        form.lowUnfiltered = convert (other.lowUnfiltered);
        form.highFiltered = convert (other.highFiltered);
        form.highUnfiltered = convert (other.highUnfiltered);
        return form;
    }

    Value process (Value x, BiquadState<Value>& highPassState, BiquadState<Value>& lowPassState) const noexcept
    {
        x = processBlendedBiquad (highPass, highPassState, lowFiltered, lowUnfiltered, x);
        return processBlendedBiquad (lowPass, lowPassState, highFiltered, highUnfiltered, x);
    }

    BiquadCoefficients<Value> highPass, lowPass;
    Value lowFiltered, lowUnfiltered, highFiltered, highUnfiltered;
};

/** A two-channel second-order low-pass or high-pass (the normalised Audio EQ Cookbook shapes,
    12 dB per octave, resonance set by Q) in direct form I. Coefficients change once per block,
    and only when the cutoff or Q changed. */
class Filters
{
public:
    enum Type
    {
        lowPass = 0,
        highPass = 1
    };

    /** Stores the rate, zeroes coefficients and states and forces the next update. Not real-time. */
    void reset (float newSampleRate);

    /** Recomputes the coefficients when frequency (Hz) or q differ from the cached ones; audio thread. */
    void updateCoefficients (float frequency, float q) noexcept;

    float sampleRate = 44100.0f;
    int type = lowPass;
    float cachedFrequency = 0.0f;
    float cachedQ = 0.0f;
    bool needsUpdate = true;
    BiquadCoefficients<float> coefficients {};
    std::array<BiquadState<float>, 2> state {};
};
