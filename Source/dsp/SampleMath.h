#pragma once

#include "TransitionRamp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

/** The per-sample arithmetic the engine's loops share: guards against what is no audio, clamps,
    the read length and the feedback value. */
namespace SampleMath
{
// Diffusion and distortion switch in above this amount.
constexpr float stageOnThreshold = 0.00001f;

// Ducking silences the wet signal above an input RMS of 1/15.
constexpr float duckSensitivity = 15.0f;

// Input beyond this is no audio (2^16, about +96 dBFS, where a converter's full scale is 1) but
// what a neighbour that blew up sends: it enters as silence, so that no gain of the wet path
// can carry it past the float range.
constexpr std::uint32_t inputCeilingBits = 0x47800000;
// A mix beyond this (2^40, about +240 dBFS) comes from a state that ran away, not an echo: far
// above what the loudest input can build up, far below where the float range ends.
constexpr float runawayLevel = 1099511627776.0f;

inline std::uint32_t magnitudeBits (float x) noexcept
{
    static constexpr std::uint32_t signBit = 0x80000000;
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits & ~signBit;
}

/** std::isfinite (x) ? x : 0 on the bits, which vectorises: a float is not finite exactly
    when all its exponent bits are set. */
inline float finiteOrSilence (float x) noexcept
{
    static constexpr std::uint32_t exponentBits = 0x7f800000;
    return magnitudeBits (x) < exponentBits ? x : 0.0f;
}

/** x, or silence where x is not finite or beyond the input ceiling; on the bits, which vectorises. */
inline float audioOrSilence (float x) noexcept
{
    return magnitudeBits (x) <= inputCeilingBits ? x : 0.0f;
}

/** 1 where x is not finite or beyond the runaway level, else 0: summed over a chunk with `|`. */
inline int isRunaway (float x) noexcept
{
    return std::abs (x) <= runawayLevel ? 0 : 1;
}

/** Clipped to [-1, 1]; written so that what is not a number comes out as -1, never passed on
    (std::clamp would pass it on), at the cost of a plain clamp: the block that carries it is
    flushed after. */
inline float limit (float x) noexcept
{
    return std::min (1.0f, std::max (-1.0f, x));
}

inline float unitClamp (float x) noexcept
{
    return std::min (1.0f, std::max (0.0f, x));
}

/** Each channel's share of the spread (0..1) and its Haas delay in samples. */
struct SpreadShares
{
    SpreadShares (float spreadValue, bool pingPong, float haasSamplesPerSpread) noexcept
        : amount { unitClamp (-spreadValue), unitClamp (spreadValue) }
        , haas { pingPong ? 0.0f : 1.0f + amount[0] * haasSamplesPerSpread,
            pingPong ? 0.0f : 1.0f + amount[1] * haasSamplesPerSpread }
    {
    }

    std::array<float, 2> amount, haas;
};

/** The main lines' read length before the Haas delay: while diffusing, the diffuser supplies
    its share of the delay time. */
inline float lineLength (float lineShare, float delayTime, float modulation, float tapeOffset, float chaosCursor, float latency) noexcept
{
    return std::max (0.0f, lineShare * delayTime * modulation + tapeOffset + chaosCursor - latency);
}

/** What a channel writes back into its line before its ramp: the repeats plus the fresh signal
    (the reversed one in the all-reversed modes), weighted for ping-pong. */
inline float feedbackValue (float gain, float delayed, float reversed, float input, float spreadAmount, bool pingPong, bool allReversed) noexcept
{
    const auto weight = pingPong ? 1.0f - spreadAmount : 1.0f;
    const auto source = allReversed ? gain * reversed : input;
    return gain * delayed + weight * source;
}

/** TransitionRamp::process on a run of samples in place: sample by sample while it fades, then
    the pass-through it has become, which only remembers the last value. */
inline void applyRamp (TransitionRamp& ramp, float* samples, int numSamples) noexcept
{
    auto i = 0;

    for (; i < numSamples && ramp.active; ++i)
        samples[i] = ramp.process (samples[i]);

    if (i < numSamples)
        ramp.held = samples[numSamples - 1];
}
} // namespace SampleMath
