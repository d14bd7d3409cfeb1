#pragma once

#include "Diffusion.h"
#include "EnvelopeFollower.h"
#include "Filters.h"
#include "FrequencyShifter.h"

#include <algorithm>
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

    /** EnvelopeFollower::track on both channels. Both products are formed before the choice
        between them, which equals choosing the coefficient first but does not wait for the
        comparison; and the envelope is never negative (it moves between itself and the power),
        so the flush compares it as it is. Together they shorten the path from one sample's
        envelope to the next. */
    void track (Pair x) noexcept
    {
        const auto power = x * x;
        const auto difference = envelope - power;
        const auto attacking = difference * attack;
        const auto releasing = difference * release;
        const auto moved = (power > envelope ? attacking : releasing) + power;
        envelope = moved < broadcast (std::numeric_limits<float>::min()) ? broadcast (0.0f) : moved;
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

/** The two channels' diffusers of one path, stage by stage side by side: the stage LFOs run two
    at a time in double precision, the lengths and the all-pass arithmetic in a pair of floats,
    each lane with the operations of Diffusion::processAPFCascaded in their order. The smoothed
    values the diffusers read through their pointers are passed in per sample instead. Both
    diffusers have the same quality, as the engine sets it. */
struct DiffusionPair
{
    using Floats = float __attribute__ ((vector_size (8)));
    using Doubles = double __attribute__ ((vector_size (16)));
    using DoubleMask = std::int64_t __attribute__ ((vector_size (16)));

    struct Stage
    {
        std::array<float*, 2> samples;
        std::array<int, 2> mask, writeIndex;
        Floats lengthShare, depth;
        Doubles coefficient, y1, y2, cosOmega;
        Floats value, previous;
    };

    /** Loads the stages of both diffusers when the block diffuses (active), none otherwise. */
    DiffusionPair (Diffusion& diffuser0, Diffusion& diffuser1, bool active) noexcept
        : numStages (active ? std::min (diffuser0.numStages, diffuser1.numStages) : 0)
    {
        const std::array<Diffusion*, 2> diffusers { &diffuser0, &diffuser1 };

        for (size_t i = 0; i < (size_t) numStages; ++i)
        {
            auto& stage = stages[i];

            for (size_t lane = 0; lane < 2; ++lane)
            {
                auto& diffuser = *diffusers[lane];
                auto& buffer = diffuser.stages[i];
                const auto& lfo = diffuser.stageLfos[i];
                stage.samples[lane] = buffer.data.data();
                stage.mask[lane] = buffer.mask;
                stage.writeIndex[lane] = buffer.writeIndex;
                stage.lengthShare[lane] = diffuser.tables->length[i] + diffuser.extraLength;
                stage.depth[lane] = diffuser.tables->depth[i];
                stage.coefficient[lane] = lfo.coefficient;
                stage.y1[lane] = lfo.y1;
                stage.y2[lane] = lfo.y2;
                stage.cosOmega[lane] = lfo.cosOmega;
                stage.value[lane] = lfo.value;
                // Stands for the value before the last, so that an empty block keeps `rising`.
                stage.previous[lane] = lfo.rising ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
            }
        }
    }

    /** Diffusion::processAPFCascaded on both channels, in place. Out of line: the sample loop
        keeps its registers for the stages every block runs. */
    __attribute__ ((noinline)) void process (float& channel0, float& channel1, float delayTime, float amount, float size, float modulationFactor) noexcept
    {
        const auto sizeShare = size;
        const auto lengthScale = delayTime * sizeShare * modulationFactor;
        const auto gain = Diffusion::maximumGain * amount;
        auto x = Floats { channel0, channel1 };

        for (size_t i = 0; i < (size_t) numStages; ++i)
        {
            auto& stage = stages[i];
            const auto lfo = nextLfo (stage);
            const auto length = stage.lengthShare * lengthScale * (1.0f + stage.depth * lfo * sizeShare);
            const auto delayed = Floats { read (stage, 0, length[0]), read (stage, 1, length[1]) };
            const auto v = x + gain * delayed;
            x = delayed - gain * v;
            const auto stored = flush (v);

            for (size_t lane = 0; lane < 2; ++lane)
            {
                stage.samples[lane][stage.writeIndex[lane]] = stored[lane];
                stage.writeIndex[lane] = (stage.writeIndex[lane] + 1) & stage.mask[lane];
            }
        }

        x = flush (x);
        channel0 = x[0];
        channel1 = x[1];
    }

    void storeTo (Diffusion& diffuser0, Diffusion& diffuser1) const noexcept
    {
        const std::array<Diffusion*, 2> diffusers { &diffuser0, &diffuser1 };

        for (size_t i = 0; i < (size_t) numStages; ++i)
        {
            const auto& stage = stages[i];

            for (size_t lane = 0; lane < 2; ++lane)
            {
                auto& diffuser = *diffusers[lane];
                auto& lfo = diffuser.stageLfos[i];
                diffuser.stages[i].writeIndex = stage.writeIndex[lane];
                lfo.y1 = stage.y1[lane];
                lfo.y2 = stage.y2[lane];
                lfo.value = stage.value[lane];
                lfo.rising = lfo.y1 > (double) stage.previous[lane];
            }
        }
    }

    int numStages;
    std::array<Stage, Diffusion::maxStages> stages;

private:
    /** Modulation::next on both lanes. At a peak the output is 1 or -1 with the sign of the
        overshoot and the history restarts at cosOmega with that sign, so both follow from the
        sign bit; a NaN is no peak, as in the comparisons of the one-channel code. */
    static Floats nextLfo (Stage& stage) noexcept
    {
        static constexpr std::int64_t signBit = std::numeric_limits<std::int64_t>::min();
        const auto y = stage.coefficient * stage.y1 - stage.y2;
        const auto sign = (DoubleMask) y & signBit;
        const auto peak = (Doubles) ((DoubleMask) y & ~signBit) >= Doubles { 1.0, 1.0 };
        const auto unit = (DoubleMask) Doubles { 1.0, 1.0 } | sign;
        const auto restart = (DoubleMask) stage.cosOmega ^ sign;
        stage.y2 = (Doubles) ((peak & restart) | (~peak & (DoubleMask) stage.y1));
        stage.y1 = (Doubles) ((peak & unit) | (~peak & (DoubleMask) y));
        stage.previous = stage.value;
        stage.value = __builtin_convertvector(stage.y1, Floats);
        return stage.value;
    }

    /** CircularBuffer::read of one lane's stage. */
    static float read (const Stage& stage, size_t lane, float delayInSamples) noexcept
    {
        return CV::CircularBuffer<float>::readFrom (stage.samples[lane], stage.mask[lane], stage.writeIndex[lane], delayInSamples);
    }

    /** Diffusion's flush of values below the smallest normal float, on both lanes. */
    static Floats flush (Floats x) noexcept
    {
        using FloatMask = std::int32_t __attribute__ ((vector_size (8)));
        static constexpr std::int32_t magnitudeBits = 0x7fffffff;
        const auto magnitude = (Floats) ((FloatMask) x & magnitudeBits);
        return magnitude < std::numeric_limits<float>::min() ? Floats {} : x;
    }
};
}
