#pragma once

#include "SampleMath.h"

#include <array>
#include <cmath>
#include <cstddef>

/** The small steps of the signal path that are no stage of their own: mid/side, where the
    reverse buffers read, the ping-pong crossing, ducking, the mono wet signal and the output mix. One definition per
    step, each as the one-sample arithmetic every form of the engine runs. */
namespace SignalPath
{
using Stereo = std::array<float, 2>;

/** Left and right as mid and side (at the input). */
inline Stereo toMidSide (float left, float right) noexcept
{
    return { (left + right) * 0.5f, (left - right) * 0.5f };
}

/** Mid and side as left and right (at the output, before the limiter). */
inline Stereo fromMidSide (float mid, float side) noexcept
{
    return { mid + side, mid - side };
}

/** Where the reverse buffers read, before the Haas delay: the modulation, tape and chaos
    shares of the main lines' read length, taken off the segment start. */
inline float reverseOffset (float modulationFactor, float delay, float tapeOffset, float chaosCursor) noexcept
{
    return (1.0f - modulationFactor) * delay - tapeOffset - chaosCursor;
}

/** Which channel's feedback a line takes: its own, or the other one's in ping-pong. */
inline size_t feedbackSource (size_t line, bool pingPong) noexcept
{
    return pingPong ? 1 - line : line;
}

/** What the two lines take of one sample's feedback (after the ramps), in line order. */
inline Stereo lineWrites (Stereo feedback, bool pingPong) noexcept
{
    return { feedback[feedbackSource (0, pingPong)], feedback[feedbackSource (1, pingPong)] };
}

/** The wet signal's gain under ducking (duck 0..1) at an envelope (mean square): silent
    from an input RMS of 1 / (SampleMath::duckSensitivity * duck) up. */
inline float duckGain (float duck, float envelope) noexcept
{
    const auto duckAmount = SampleMath::duckSensitivity * duck;
    return 1.0f - SampleMath::unitClamp (duckAmount * std::sqrt (envelope));
}

/** The wet signal in both channels, or all in the mid channel in mid/side. */
inline Stereo monoWet (Stereo wet, bool midSide) noexcept
{
    if (midSide)
        return { wet[0] + wet[1], 0.0f };

    const auto both = (wet[0] + wet[1]) * 0.5f;
    return { both, both };
}

/** A channel's share of the wet signal at a pan (-1..1): the left channel (0) gives way to a
    pan to the right and vice versa. */
inline float panShare (int channel, float pan) noexcept
{
    const auto panSign = channel == 0 ? 1.0f : -1.0f;
    return 1.0f - SampleMath::unitClamp (panSign * pan);
}

/** One channel's output before its ramp and the limiter. */
inline float outputMix (float drySample, float wetSample, float dryGain, float outputGain, float wetGain, float share) noexcept
{
    return dryGain * drySample + wetSample * outputGain * wetGain * share;
}
} // namespace SignalPath
