#pragma once

#include "EnvelopeFollower.h"
#include "Filters.h"
#include "FrequencyShifter.h"

#include <array>
#include <cstdint>
#include <limits>
#include <utility>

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

/** Two FrequencyShifters: both channels' all-pass paths run in the four lanes of one register
    (path A of channel 0 and 1, then path B of channel 0 and 1), their oscillators side by side
    in double precision. */
struct FrequencyShifterPair
{
    using Doubles = double __attribute__ ((vector_size (16)));
    static constexpr int numSections = FrequencyShifter::numSections;

    FrequencyShifterPair (const FrequencyShifter& shifter0, const FrequencyShifter& shifter1) noexcept
        : increment { shifter0.increment, shifter1.increment }
        , sine { shifter0.sine, shifter1.sine }
        , cosine { shifter0.cosine, shifter1.cosine }
        , lastB { shifter0.lastB, shifter1.lastB }
        , direction { shifter0.direction, shifter1.direction }
    {
        for (size_t k = 0; k < (size_t) numSections; ++k)
        {
            const auto lanes = [&] (auto member)
            { return Pair { member (shifter0.pathA[k]), member (shifter1.pathA[k]), member (shifter0.pathB[k]), member (shifter1.pathB[k]) }; };

            coefficient[k] = lanes ([] (const auto& section)
                { return section.coefficient; });
            input1[k] = lanes ([] (const auto& section)
                { return section.inputHistory[0]; });
            input2[k] = lanes ([] (const auto& section)
                { return section.inputHistory[1]; });
            output1[k] = lanes ([] (const auto& section)
                { return section.outputHistory[0]; });
            output2[k] = lanes ([] (const auto& section)
                { return section.outputHistory[1]; });
        }
    }

    /** FrequencyShifter::process on both channels, in place. */
    void process (float& channel0, float& channel1) noexcept
    {
        auto x = Pair { channel0, channel1, channel0, channel1 };

        for (size_t k = 0; k < (size_t) numSections; ++k)
        {
            // FrequencyShifter::AllPass::process.
            const auto y = coefficient[k] * (x + output2[k]) - input2[k];
            input2[k] = input1[k];
            input1[k] = x;
            output2[k] = output1[k];
            output1[k] = y;
            x = y;
        }

        const float b[] = { lastB[0], lastB[1] };
        lastB = { x[2], x[3] };
        sine += increment * cosine;
        cosine -= increment * sine;
        channel0 = (float) sine[0] * x[0] * direction[0] + (float) cosine[0] * b[0];
        channel1 = (float) sine[1] * x[1] * direction[1] + (float) cosine[1] * b[1];
    }

    void storeTo (FrequencyShifter& shifter0, FrequencyShifter& shifter1) const noexcept
    {
        FrequencyShifter* targets[] = { &shifter0, &shifter1 };

        for (size_t channel = 0; channel < 2; ++channel)
        {
            auto& shifter = *targets[channel];
            shifter.sine = sine[channel];
            shifter.cosine = cosine[channel];
            shifter.lastB = lastB[channel];

            for (size_t k = 0; k < (size_t) numSections; ++k)
            {
                for (auto [section, lane] : { std::pair { &shifter.pathA[k], channel }, std::pair { &shifter.pathB[k], channel + 2 } })
                {
                    section->inputHistory = { input1[k][lane], input2[k][lane] };
                    section->outputHistory = { output1[k][lane], output2[k][lane] };
                }
            }
        }
    }

    std::array<Pair, numSections> coefficient, input1, input2, output1, output2;
    Doubles increment, sine, cosine;
    std::array<float, 2> lastB, direction;
};
}
