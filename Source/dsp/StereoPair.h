#pragma once

#include "EnvelopeFollower.h"
#include "Filters.h"

#include <cstdint>
#include <limits>

/** Two channels side by side in lanes 0 and 1 of one vector register (lanes 2 and 3 carry
    zeros). Every lane runs exactly the operations of the one-channel code in the same order,
    without fused multiply-adds, so the results are identical to the bit; the two channels just
    cost one instruction instead of two. Plain values for the sample loop, loaded from the
    stages once per block and stored back after it. */
namespace StereoPair
{
using Pair = float __attribute__ ((vector_size (16)));
using Mask = std::int32_t __attribute__ ((vector_size (16)));

inline Pair make (float channel0, float channel1) noexcept { return Pair { channel0, channel1, 0.0f, 0.0f }; }
inline Pair broadcast (float x) noexcept { return Pair { x, x, x, x }; }

/** Zero where |x| is below the smallest normal float, as the one-channel stages flush. */
inline Pair flushSubnormals (Pair x) noexcept
{
    static constexpr std::int32_t magnitudeBits = 0x7fffffff;
    const auto magnitude = (Pair) ((Mask) x & magnitudeBits);
    return magnitude < broadcast (std::numeric_limits<float>::min()) ? broadcast (0.0f) : x;
}

/** One Filters object's two channels. */
struct FilterPair
{
    explicit FilterPair (const Filters& filter) noexcept
        : b0 (broadcast (filter.coefficients[0]))
        , b1 (broadcast (filter.coefficients[1]))
        , b2 (broadcast (filter.coefficients[2]))
        , a1 (broadcast (filter.coefficients[3]))
        , a2 (broadcast (filter.coefficients[4]))
        , x1 (make (filter.state[0][0], filter.state[1][0]))
        , x2 (make (filter.state[0][1], filter.state[1][1]))
        , y1 (make (filter.state[0][2], filter.state[1][2]))
        , y2 (make (filter.state[0][3], filter.state[1][3]))
    {
    }

    /** Filters::process on both channels. */
    Pair process (Pair x) noexcept
    {
        const auto y = flushSubnormals (b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void storeTo (Filters& filter) const noexcept
    {
        for (int channel = 0; channel < 2; ++channel)
            filter.state[(size_t) channel] = { x1[channel], x2[channel], y1[channel], y2[channel] };
    }

    Pair b0, b1, b2, a1, a2;
    Pair x1, x2, y1, y2;
};

/** Two EnvelopeFollowers. */
struct EnvelopePair
{
    EnvelopePair (const EnvelopeFollower& follower0, const EnvelopeFollower& follower1) noexcept
        : attack (make (follower0.attackCoefficient, follower1.attackCoefficient))
        , release (make (follower0.releaseCoefficient, follower1.releaseCoefficient))
        , envelope (make (follower0.envelope, follower1.envelope))
    {
    }

    /** EnvelopeFollower::track on both channels. */
    void track (Pair x) noexcept
    {
        const auto power = x * x;
        const auto coefficient = power > envelope ? attack : release;
        envelope = flushSubnormals ((envelope - power) * coefficient + power);
    }

    void storeTo (EnvelopeFollower& follower0, EnvelopeFollower& follower1) const noexcept
    {
        follower0.envelope = envelope[0];
        follower1.envelope = envelope[1];
    }

    Pair attack, release, envelope;
};
}
