#pragma once

#include "Diffusion.h"
#include "EnvelopeFollower.h"
#include "Filters.h"
#include "FrequencyShifter.h"
#include "WideDiffusion.h"

#include <algorithm>
#include <array>
#include <cmath>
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
using Pair = Simd::Pair;
using Mask = Simd::Mask;
using Doubles = Simd::Doubles;

inline Pair make (float channel0, float channel1) noexcept { return Pair { channel0, channel1, 0.0f, 0.0f }; }
inline Pair broadcast (float x) noexcept { return Pair { x, x, x, x }; }

using Simd::flushSubnormals;

/** Channel 0's values in lane 0, channel 1's in lane 1: a one-channel state in the pair's form. */
template <size_t n>
std::array<Pair, n> pairEach (const std::array<float, n>& channel0, const std::array<float, n>& channel1) noexcept
{
    std::array<Pair, n> pairs;

    for (size_t k = 0; k < n; ++k)
        pairs[k] = make (channel0[k], channel1[k]);

    return pairs;
}

/** The pair's state back into the two one-channel states. */
template <size_t n>
void storeEach (const std::array<Pair, n>& pairs, std::array<float, n>& channel0, std::array<float, n>& channel1) noexcept
{
    for (size_t k = 0; k < n; ++k)
    {
        channel0[k] = pairs[k][0];
        channel1[k] = pairs[k][1];
    }
}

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
    void track (Pair x) noexcept { envelope = EnvelopeFollower::nextEnvelope (envelope, x, attack, release); }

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
    static constexpr int numSections = FrequencyShifter::numSections;

    FrequencyShifterPair (const FrequencyShifter& shifter0, const FrequencyShifter& shifter1) noexcept
        : increment { shifter0.increment, shifter1.increment }
        , sine { shifter0.sine, shifter1.sine }
        , cosine { shifter0.cosine, shifter1.cosine }
        , lastB { shifter0.lastB, shifter1.lastB }
        , direction { shifter0.direction, shifter1.direction }
    {
        forEachLane (shifter0, shifter1, [] (const FrequencyShifter::AllPass& section, FrequencyShifter::AllPassSection<Pair>& lanes, size_t lane)
            {
                lanes.coefficient[lane] = section.coefficient;

                for (size_t h = 0; h < 2; ++h)
                {
                    lanes.inputHistory[h][lane] = section.inputHistory[h];
                    lanes.outputHistory[h][lane] = section.outputHistory[h];
                } });
    }

    /** FrequencyShifter::process on both channels, in place. */
    void process (float& channel0, float& channel1) noexcept
    {
        auto x = Pair { channel0, channel1, channel0, channel1 };

        for (auto& section : sections)
            x = section.process (x);

        const float b[] = { lastB[0], lastB[1] };
        lastB = { x[2], x[3] };
        FrequencyShifter::stepOscillator (sine, cosine, increment);
        channel0 = FrequencyShifter::mix (sine[0], cosine[0], x[0], b[0], direction[0]);
        channel1 = FrequencyShifter::mix (sine[1], cosine[1], x[1], b[1], direction[1]);
    }

    void storeTo (FrequencyShifter& shifter0, FrequencyShifter& shifter1) noexcept
    {
        FrequencyShifter* targets[] = { &shifter0, &shifter1 };

        for (size_t channel = 0; channel < 2; ++channel)
        {
            targets[channel]->sine = sine[channel];
            targets[channel]->cosine = cosine[channel];
            targets[channel]->lastB = lastB[channel];
        }

        forEachLane (shifter0, shifter1, [] (FrequencyShifter::AllPass& section, const FrequencyShifter::AllPassSection<Pair>& lanes, size_t lane)
            {
                for (size_t h = 0; h < 2; ++h)
                {
                    section.inputHistory[h] = lanes.inputHistory[h][lane];
                    section.outputHistory[h] = lanes.outputHistory[h][lane];
                } });
    }

    std::array<FrequencyShifter::AllPassSection<Pair>, numSections> sections;
    Doubles increment, sine, cosine;
    std::array<float, 2> lastB, direction;

private:
    /** function (section, sections[k], lane) for each one-channel section and its lane: path A
        of channel 0 and 1 in lanes 0 and 1, path B in lanes 2 and 3. */
    template <typename Shifter, typename Function>
    void forEachLane (Shifter& shifter0, Shifter& shifter1, Function&& function) noexcept
    {
        for (size_t k = 0; k < (size_t) numSections; ++k)
        {
            function (shifter0.pathA[k], sections[k], 0);
            function (shifter1.pathA[k], sections[k], 1);
            function (shifter0.pathB[k], sections[k], 2);
            function (shifter1.pathB[k], sections[k], 3);
        }
    }
};

/** The two channels' diffusers of one path, stage by stage side by side: the stage LFOs run two
    at a time in double precision, the lengths and the all-pass arithmetic in lanes 0 and 1 of a
    Pair, each lane with the operations of Diffusion::processAPFCascaded in their order. The
    smoothed values the diffusers read through their pointers are passed in instead. Both
    diffusers have the same quality, as the engine sets it.

    A run of samples goes through the cascade stage by stage: each stage takes the whole run
    before the next one starts, with its state in registers. The results are those of running
    sample by sample, because a stage depends only on its own earlier samples and on the stage
    before it at the same sample. Within a stage two samples go side by side in all four lanes
    where the reads of the second cannot meet the write of the first, and the LFO leaves out its
    peak check over a run that cannot reach a peak.

    Sample by sample (when each input waits for the output before it) a DiffusionKernel runs the
    stages in WideDiffusion's lanes, which enterLanes() loads. */
struct DiffusionPair
{
    using Doubles = Simd::Doubles;
    using DoubleMask = Simd::DoubleMask;
    // Ring positions wrap modulo the power-of-two buffer size, as the one-channel reads do.
    using Ring = std::uint32_t __attribute__ ((vector_size (16)));

    /** The longest run the block entry points take stage by stage: its values stay on the stack. */
    static constexpr int maximumRun = 64;

    /** One stage of both diffusers. The ring positions, lengths and depths of lanes 0 and 1
        repeat in lanes 2 and 3, for the older samples of a read and for a second sample. */
    struct Stage
    {
        std::array<float*, 2> samples;
        Ring mask, writeIndex;
        Pair lengthShare, depth;
        Doubles coefficient, y1, y2, cosOmega;
        Pair value, previous;
    };

    /** Loads the stages of both diffusers when the block diffuses (active), none otherwise. */
    DiffusionPair (Diffusion& diffuser0, Diffusion& diffuser1, bool active) noexcept
        : numStages (active ? std::min (diffuser0.numStages, diffuser1.numStages) : 0)
    {
        const std::array<Diffusion*, 2> diffusers { &diffuser0, &diffuser1 };

        for (size_t i = 0; i < (size_t) numStages; ++i)
        {
            auto& stage = stages[i];
            stage.lengthShare = stage.depth = stage.value = stage.previous = Pair {};

            for (size_t lane = 0; lane < 2; ++lane)
            {
                auto& diffuser = *diffusers[lane];
                auto& buffer = diffuser.stages[i];
                const auto& lfo = diffuser.stageLfos[i];
                stage.samples[lane] = buffer.data.data();
                stage.mask[lane] = stage.mask[lane + 2] = (std::uint32_t) buffer.mask;
                stage.writeIndex[lane] = stage.writeIndex[lane + 2] = (std::uint32_t) buffer.writeIndex;
                stage.lengthShare[lane] = stage.lengthShare[lane + 2] = diffuser.tables->length[i] + diffuser.extraLength;
                stage.depth[lane] = stage.depth[lane + 2] = diffuser.tables->depth[i];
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

    /** numSamples samples of both channels in place while the smoothed values stand still: the
        results of Diffusion::processAPFCascaded on each sample with these values. channel1
        may equal channel0 (its second result is written last). Audio thread, no allocation. */
    __attribute__ ((noinline)) void process (float* channel0, float* channel1, int numSamples, float delayTime, float amount, float size, float modulationFactor) noexcept
    {
        toStages();
        const SettledValues values (SampleValues (delayTime, amount, size, modulationFactor));
        processRuns (channel0, channel1, numSamples, [&] (Pair* x, int, int length)
            { runStages (x, length, values); });
    }

    /** The same with the smoothed values given per sample (numSamples of each), as they glide:
        the results of Diffusion::processAPFCascaded with delayTime[i], amount[i], size[i] and
        modulationFactor[i] for each sample i. */
    __attribute__ ((noinline)) void process (float* channel0, float* channel1, int numSamples, const float* delayTime, const float* amount, const float* size, const float* modulationFactor) noexcept
    {
        toStages();
        processRuns (channel0, channel1, numSamples, [&] (Pair* x, int start, int length)
            {
                std::array<SampleValues, maximumRun> values;

                for (int n = 0; n < length; ++n)
                    values[(size_t) n] = SampleValues (delayTime[start + n], amount[start + n], size[start + n], modulationFactor[start + n]);

                runStages (x, length, GlidingValues (values.data(), length)); });
    }

    /** The extremes of a run's smoothed values that bound its stage lengths. Written so that a
        NaN, once met, stays: then no bound on the lengths holds. */
    struct Extremes
    {
        explicit Extremes (float firstLengthScale) noexcept
            : lowestScale (firstLengthScale)
            , highestScale (firstLengthScale)
        {
        }

        void include (float lengthScale, float size) noexcept
        {
            const auto magnitude = std::abs (size);
            lowestScale = lengthScale < lowestScale || std::isnan (lengthScale) ? lengthScale : lowestScale;
            highestScale = lengthScale > highestScale || std::isnan (lengthScale) ? lengthScale : highestScale;
            largestSize = magnitude > largestSize || std::isnan (magnitude) ? magnitude : largestSize;
        }

        float lowestScale, highestScale, largestSize = 0.0f;
    };

    /** True when, over a run with these extremes, every stage reads at least one sample
        behind its last write and less than its whole ring: no read of a sample meets the write
        of the sample before it. */
    bool readsStayBehind (const Extremes& run) const noexcept
    {
        for (size_t i = 0; i < (size_t) numStages; ++i)
            if (!StageRun::readsClearOfWrites (stages[i], run))
                return false;

        return true;
    }

    /** The stages in WideDiffusion's form, for a DiffusionKernel; they stay there until the
        pair is used otherwise. */
    WideDiffusion& enterLanes() noexcept
    {
        if (form != Form::lanes)
        {
            toStages();
            loadLanes();
            form = Form::lanes;
        }

        return lanes;
    }

    /** Hands the state back to the diffusers; the pair may go on afterwards. */
    void storeTo (Diffusion& diffuser0, Diffusion& diffuser1) noexcept
    {
        toStages();
        const std::array<Diffusion*, 2> diffusers { &diffuser0, &diffuser1 };

        for (size_t i = 0; i < (size_t) numStages; ++i)
        {
            const auto& stage = stages[i];

            for (size_t lane = 0; lane < 2; ++lane)
            {
                auto& diffuser = *diffusers[lane];
                auto& lfo = diffuser.stageLfos[i];
                diffuser.stages[i].writeIndex = (int) stage.writeIndex[lane];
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
    /** Where the state is: in the stages (block entries) or in WideDiffusion's lanes (sample
        by sample). */
    enum class Form
    {
        stages,
        lanes
    };

    /** What Diffusion::processAPFCascaded derives from the smoothed values of one sample, in
        every lane. */
    struct SampleValues
    {
        SampleValues() = default;

        SampleValues (float delayTime, float amount, float size, float modulationFactor) noexcept
            : lengthScale (broadcast (Diffusion::lengthScaleOf (delayTime, size, modulationFactor)))
            , sizeShare (broadcast (size))
            , gain (broadcast (Diffusion::gainOf (amount)))
        {
        }

        Pair lengthScale, sizeShare, gain;
    };

    /** The same values for every sample of a run. */
    struct SettledValues
    {
        explicit SettledValues (const SampleValues& settled) noexcept
            : values (settled)
            , lowestScale (settled.lengthScale[0])
            , highestScale (settled.lengthScale[0])
            , largestSize (std::abs (settled.sizeShare[0]))
        {
        }

        const SampleValues& operator[] (int) const noexcept { return values; }
        const SampleValues& twoAt (int) const noexcept { return values; }

        SampleValues values;
        float lowestScale, highestScale, largestSize;
    };

    /** Each sample's own values, derived once for all the stages, with their extremes. */
    struct GlidingValues : Extremes
    {
        GlidingValues (const SampleValues* runValues, int numSamples) noexcept
            : Extremes (runValues[0].lengthScale[0])
            , values (runValues)
        {
            for (int n = 0; n < numSamples; ++n)
                include (values[n].lengthScale[0], values[n].sizeShare[0]);
        }

        const SampleValues& operator[] (int n) const noexcept { return values[n]; }

        /** Sample n in lanes 0 and 1, sample n + 1 in lanes 2 and 3. */
        SampleValues twoAt (int n) const noexcept
        {
            const auto& first = values[n];
            const auto& second = values[n + 1];
            SampleValues both;
            both.lengthScale = __builtin_shufflevector (first.lengthScale, second.lengthScale, 0, 1, 4, 5);
            both.sizeShare = __builtin_shufflevector (first.sizeShare, second.sizeShare, 0, 1, 4, 5);
            both.gain = __builtin_shufflevector (first.gain, second.gain, 0, 1, 4, 5);
            return both;
        }

        const SampleValues* values;
    };

    /** Both channels' samples paired in runs of at most maximumRun, each run through
        runStagesOn (x, start, length), the flushed results written back. */
    template <typename RunStages>
    static void processRuns (float* channel0, float* channel1, int numSamples, RunStages&& runStagesOn) noexcept
    {
        for (int start = 0; start < numSamples; start += maximumRun)
        {
            const auto length = std::min (maximumRun, numSamples - start);
            std::array<Pair, maximumRun> x;

            for (int n = 0; n < length; ++n)
                x[(size_t) n] = make (channel0[start + n], channel1[start + n]);

            runStagesOn (x.data(), start, length);

            for (int n = 0; n < length; ++n)
            {
                const auto y = flushSubnormals (x[(size_t) n]);
                channel0[start + n] = y[0];
                channel1[start + n] = y[1];
            }
        }
    }

    template <typename Values>
    void runStages (Pair* x, int numSamples, Values values) noexcept
    {
        for (size_t i = 0; i < (size_t) numStages; ++i)
        {
            // A single sample checks its step rather than bound a run.
            if (numSamples > 1 && StageLfo::staysBelowPeaks (stages[i], numSamples))
                runStage<false> (stages[i], x, numSamples, values);
            else
                runStage<true> (stages[i], x, numSamples, values);
        }
    }

    /** Four samples in the lanes in order. */
    static Pair quadOf (float sample0, float sample1, float sample2, float sample3) noexcept
    {
        return __builtin_shufflevector (Simd::pairOf (sample0, sample1), Simd::pairOf (sample2, sample3), 0, 1, 4, 5);
    }

    /** Modulation::next on both lanes, the history in locals of the stage loop. */
    struct StageLfo
    {
        /** One step without the peak check. */
        Pair step() noexcept
        {
            const auto y = coefficient * y1 - y2;
            y2 = y1;
            y1 = y;
            return toPair (y);
        }

        Pair next() noexcept
        {
            const auto y = coefficient * y1 - y2;

            if (__builtin_expect (Simd::anyLane ((DoubleMask) isPeak (y)), 0))
            {
                restartAtPeak (y);
            }
            else
            {
                y2 = y1;
                y1 = y;
            }

            return toPair (y1);
        }

        /** True when neither lane can reach a peak within numSteps steps. While |y| < 1 a step
            changes y by the last change plus at most |2 - coefficient| and its rounding, so
            after numSteps steps |y| is at most |y1| + numSteps * |y1 - y2|
            + numSteps * (numSteps + 1) / 2 * (|2 - coefficient| + rounding). */
        static bool staysBelowPeaks (const Stage& stage, int numSteps) noexcept
        {
            // Above the rounding of one step (a few units in the last place of 1)...
            static constexpr double stepRounding = 1.0e-15;
            // ...and of this estimate itself, many times over.
            static constexpr double margin = 1.0e-9;
            const auto steps = (double) numSteps;
            const auto bend = magnitude (2.0 - stage.coefficient) + stepRounding;
            const auto reach = magnitude (stage.y1) + steps * magnitude (stage.y1 - stage.y2) + 0.5 * steps * (steps + 1.0) * bend;
            // Both lanes below; a NaN anywhere is not.
            return Simd::allLanes (reach < 1.0 - margin);
        }

        /** A peak where the magnitude reaches 1; a NaN is no peak, as in the comparisons of
            the one-channel code. */
        static Doubles isPeak (Doubles y) noexcept
        {
            return (Doubles) (magnitude (y) >= 1.0);
        }

        /** At a peak the output is 1 or -1 with the sign of the overshoot and the history
            restarts at cosOmega with that sign, so both follow from the sign bit; a lane
            without a peak moves on as usual. */
        void restartAtPeak (Doubles y) noexcept
        {
            const auto peak = (DoubleMask) isPeak (y);
            const auto sign = (DoubleMask) y & signBit;
            const auto unit = (DoubleMask) Doubles { 1.0, 1.0 } | sign;
            const auto restart = (DoubleMask) cosOmega ^ sign;
            y2 = (Doubles) ((peak & restart) | (~peak & (DoubleMask) y1));
            y1 = (Doubles) ((peak & unit) | (~peak & (DoubleMask) y));
        }

        static Doubles magnitude (Doubles x) noexcept { return (Doubles) ((DoubleMask) x & ~signBit); }

        /** (float) of both lanes into lanes 0 and 1, zeros above. */
        static Pair toPair (Doubles x) noexcept { return Simd::narrow (x); }

        static constexpr std::int64_t signBit = std::numeric_limits<std::int64_t>::min();
        Doubles coefficient, cosOmega, y1, y2;
    };

    /** A stage LFO with the last two values it gave, which tell its direction. */
    struct TrackedLfo
    {
        explicit TrackedLfo (const Stage& stage) noexcept
            : lfo { stage.coefficient, stage.cosOmega, stage.y1, stage.y2 }
            , value (stage.value)
            , previous (stage.previous)
        {
        }

        /** The next value in lanes 0 and 1. Without mayPeak the step skips the peak check, which
            staysBelowPeaks has ruled out, and leaves the last values to storeTo. */
        template <bool mayPeak>
        Pair next() noexcept
        {
            if constexpr (mayPeak)
            {
                previous = value;
                value = lfo.next();
                return value;
            }
            else
            {
                return lfo.step();
            }
        }

        template <bool mayPeak>
        void storeTo (Stage& stage) noexcept
        {
            if constexpr (!mayPeak)
            {
                // Without a peak the history holds the last two outputs.
                value = StageLfo::toPair (lfo.y1);
                previous = StageLfo::toPair (lfo.y2);
            }

            stage.y1 = lfo.y1;
            stage.y2 = lfo.y2;
            stage.value = value;
            stage.previous = previous;
        }

        StageLfo lfo;
        Pair value, previous;
    };

    /** One stage over a run. Without mayPeak the LFO skips its peak check, which
        staysBelowPeaks has ruled out for the run, and where the reads stay clear of the writes
        two samples go through side by side. */
    template <bool mayPeak, typename Values>
    static void runStage (Stage& stage, Pair* x, int numSamples, Values values) noexcept
    {
        StageRun run (stage);
        int n = 0;

        if constexpr (!mayPeak)
        {
            if (StageRun::readsClearOfWrites (stage, values) && StageRun::sharesItsRing (stage))
            {
                auto position = stage.writeIndex[0];

#pragma GCC unroll 2
                for (; n + 1 < numSamples; n += 2)
                    run.processTwo (x + n, values.twoAt (n), position);

                run.writeIndex = Ring { position, position, position, position };
            }
        }

#pragma GCC unroll 2
        for (; n < numSamples; ++n)
            run.processOne<mayPeak> (x[n], values[n]);

        run.storeTo<mayPeak> (stage);
    }

    /** A stage's state in locals for a run: neither the samples nor the stage buffers can alias
        a local, so nothing is reloaded after the stores. */
    struct StageRun
    {
        explicit StageRun (const Stage& stage) noexcept
            : lfo (stage)
            , writeIndex (stage.writeIndex)
            , mask (stage.mask)
            , lengthShare (stage.lengthShare)
            , depth (stage.depth)
            , samples0 (stage.samples[0])
            , samples1 (stage.samples[1])
        {
        }

        /** One sample of both channels in lanes 0 and 1. */
        template <bool mayPeak>
        void processOne (Pair& x, const SampleValues& sample) noexcept
        {
            const auto length = lengthOf (lfo.next<mayPeak>(), sample);

            // CircularBuffer::readFrom on both lanes: lanes 0 and 1 read the newer samples of
            // both channels, lanes 2 and 3 the older ones.
            const auto whole = __builtin_convertvector(length, Mask);
            const auto fraction = length - __builtin_convertvector(whole, Pair);
            const auto positions = (writeIndex - Ring { 1, 1, 2, 2 } - (Ring) __builtin_shufflevector (whole, whole, 0, 1, 0, 1)) & mask;
            const auto newer = Simd::pairOf (samples0[positions[0]], samples1[positions[1]]);
            const auto older = Simd::pairOf (samples0[positions[2]], samples1[positions[3]]);
            const auto stored = allPass (x, (1.0f - fraction) * newer + fraction * older, sample.gain);
            samples0[writeIndex[0]] = stored[0];
            samples1[writeIndex[1]] = stored[1];
            writeIndex = (writeIndex + 1) & mask;
        }

        /** Two samples at once, the first in lanes 0 and 1, the second in lanes 2 and 3: both
            read before either writes, as readsClearOfWrites allows. Both channels write at
            position, as sharesItsRing requires. */
        void processTwo (Pair* x, const SampleValues& samples, std::uint32_t& position) noexcept
        {
            const auto first = lfo.next<false>();
            const auto second = lfo.next<false>();
            const auto length = lengthOf (__builtin_shufflevector (first, second, 0, 1, 4, 5), samples);

            const auto whole = __builtin_convertvector(length, Mask);
            const auto fraction = length - __builtin_convertvector(whole, Pair);
            const auto at = Ring { position, position, position + 1, position + 1 };
            const auto newerAt = (at - 1 - (Ring) whole) & mask;
            const auto olderAt = (at - 2 - (Ring) whole) & mask;
            const auto newer = quadOf (samples0[newerAt[0]], samples1[newerAt[1]], samples0[newerAt[2]], samples1[newerAt[3]]);
            const auto older = quadOf (samples0[olderAt[0]], samples1[olderAt[1]], samples0[olderAt[2]], samples1[olderAt[3]]);

            auto both = __builtin_shufflevector (x[0], x[1], 0, 1, 4, 5);
            const auto stored = allPass (both, (1.0f - fraction) * newer + fraction * older, samples.gain);
            x[0] = both;
            // The second sample's lanes into the second element, whose upper lanes are unused.
            Simd::storeUpperTwo ((float*) &x[1], both);

            const auto ringMask = mask[0];
            const auto nextPosition = (position + 1) & ringMask;
            samples0[position] = stored[0];
            samples1[position] = stored[1];
            samples0[nextPosition] = stored[2];
            samples1[nextPosition] = stored[3];
            position = (position + 2) & ringMask;
        }

        /** True when both channels' rings have the same size and write position, as they do
            when both diffusers were reset at one rate and have always run together. */
        static bool sharesItsRing (const Stage& stage) noexcept
        {
            return stage.mask[0] == stage.mask[1] && stage.writeIndex[0] == stage.writeIndex[1];
        }

        /** True when every read of the run lies at least one sample and less than a whole ring
            behind the write before it, so that it never meets the sample written just before:
            the lengths of the run lie between the extremes of its values, the LFO within +-1,
            with a margin for the rounding of the four operations of a length. */
        template <typename Values>
        static bool readsClearOfWrites (const Stage& stage, const Values& values) noexcept
        {
            // Far above four roundings of 2^-24 each, while the swing is below one half.
            static constexpr float rounding = 1.0e-5f;
            static constexpr float largestSwing = 0.5f;
            const auto swing = magnitude (stage.depth) * values.largestSize;
            const auto shortest = stage.lengthShare * values.lowestScale * (1.0f - swing) * (1.0f - rounding);
            const auto longest = stage.lengthShare * values.highestScale * (1.0f + swing) * (1.0f + rounding);
            const auto ringLength = __builtin_convertvector((Mask) stage.mask, Pair);
            const auto clear = (stage.lengthShare > 0.0f) & (shortest >= 1.0f) & (longest < ringLength) & (swing < largestSwing);
            return Simd::allLanes (clear);
        }

        template <bool mayPeak>
        void storeTo (Stage& stage) noexcept
        {
            lfo.storeTo<mayPeak> (stage);
            stage.writeIndex = writeIndex;
        }

        /** The stage length, as Diffusion::processAPFCascaded computes it. */
        Pair lengthOf (Pair lfoValue, const SampleValues& sample) const noexcept
        {
            return lengthShare * sample.lengthScale * (1.0f + depth * lfoValue * sample.sizeShare);
        }

        /** The all-pass step on x in place; returns what the stage stores. */
        static Pair allPass (Pair& x, Pair delayed, Pair gain) noexcept
        {
            const auto v = x + gain * delayed;
            x = delayed - gain * v;
            return flushSubnormals (v);
        }

        static Pair magnitude (Pair x) noexcept { return (Pair) ((Mask) x & std::numeric_limits<std::int32_t>::max()); }

        TrackedLfo lfo;
        Ring writeIndex;
        const Ring mask;
        const Pair lengthShare, depth;
        float* const samples0;
        float* const samples1;
    };

    /** Back to the stages: the write positions and the LFOs, their last values settled. */
    void toStages() noexcept
    {
        if (form == Form::lanes)
            leaveLanes();

        form = Form::stages;
    }

    /** Stage i goes into lanes 2 * i and 2 * i + 1 of WideDiffusion. */
    void loadLanes() noexcept
    {
        // The lanes past the stages in use stay still at zero, reading and writing the spare
        // samples.
        lanes = {};
        lanes.numStages = numStages;
        lanes.ringAddress.fill ((std::int64_t) (std::uintptr_t) (lanes.spare.data() + 1));

        for (size_t lane = 0; lane < 2 * (size_t) numStages; ++lane)
        {
            const auto& stage = stages[lane / 2];
            const auto channel = lane % 2;
            lanes.ringAddress[lane] = (std::int64_t) (std::uintptr_t) stage.samples[channel];
            lanes.coefficient[lane] = stage.coefficient[channel];
            lanes.cosOmega[lane] = stage.cosOmega[channel];
            lanes.y1[lane] = stage.y1[channel];
            lanes.y2[lane] = stage.y2[channel];
            lanes.lengthShare[lane] = stage.lengthShare[channel];
            lanes.depth[lane] = stage.depth[channel];
            lanes.value[lane] = stage.value[channel];
            lanes.previous[lane] = stage.previous[channel];
            lanes.mask[lane] = stage.mask[channel];
            lanes.newest[lane] = (stage.writeIndex[channel] - 1u) & stage.mask[channel];
        }
    }

    void leaveLanes() noexcept
    {
        lanes.settleLfoValues();

        for (size_t lane = 0; lane < 2 * (size_t) numStages; ++lane)
        {
            auto& stage = stages[lane / 2];
            const auto channel = lane % 2;
            stage.y1[channel] = lanes.y1[lane];
            stage.y2[channel] = lanes.y2[lane];
            stage.value[channel] = lanes.value[lane];
            stage.previous[channel] = lanes.previous[lane];
            stage.writeIndex[channel] = stage.writeIndex[channel + 2] = (lanes.newest[lane] + 1u) & lanes.mask[lane];
        }
    }

    Form form = Form::stages;
    WideDiffusion lanes;
};
}
