/*
 * Checks PitchShifter by measuring what comes out of it. A faded-in sine is shifted and its
 * frequency is measured from rising zero crossings. Long runs are checked for steps steeper than
 * the output sine's own slope. An impulse at unison shows the latency. Fields such as channels,
 * history, phase and ring are read directly to check the restart at block ends and the effect of
 * flush. Two bit-exact tests make any change in the arithmetic show: one compares stored FNV-1a
 * hashes, the other compares per-sample calls against block calls while the shift changes and a
 * flush happens. Every test sets the shift before prepare.
 */
#include "PitchShifter.h"
#include "TestSignals.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <vector>

namespace PitchShifterTests
{
using TestSignals::bitsOf;
namespace
{
// All the sine tests run at this rate, so 480 samples are 10 ms and 3552 samples are 74 ms.
constexpr float sampleRate = 48000.0f;
constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr float amplitude = 0.5f;

/** Runs a sine (faded in over 10 ms) through a fresh shifter; returns both output channels interleaved as left only. */
std::vector<float> shiftSine (int semitones, double frequency, int length)
{
    PitchShifter shifter;
    shifter.setSemitones (semitones);
    shifter.prepare (sampleRate);
    std::vector<float> out;
    out.reserve ((size_t) length);

    for (int n = 0; n < length; ++n)
    {
        // The ramp reaches full level at sample 480 and avoids a step at the start, which would
        // otherwise show up as a transient in the shifted output.
        const auto fadeIn = std::min (1.0f, (float) n / 480.0f);
        auto left = fadeIn * amplitude * (float) std::sin (twoPi * frequency * n / sampleRate);
        auto right = left;
        shifter.process (left, right);
        // Only the left output is kept; the right input is identical, so the test compares one
        // channel.
        out.push_back (left);
    }

    return out;
}

/** Frequency from the first and last rising zero crossing after `from`, interpolated. */
double measureFrequency (const std::vector<float>& signal, size_t from)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (auto n = from + 1; n < signal.size(); ++n)
    {
        if (signal[n - 1] < 0.0f && signal[n] >= 0.0f)
        {
            // Linear interpolation between the two samples around the crossing: for -0.1 then 0.3
            // the fraction is 0.1 / 0.4 = 0.25, so the position is n - 1 + 0.25.
            const auto position = (double) (n - 1) + signal[n - 1] / (double) (signal[n - 1] - signal[n]);
            if (first < 0.0)
                first = position;
            last = position;
            ++crossings;
        }
    }

    // There are crossings - 1 whole periods between the first and last crossing: 11 crossings
    // spanning 1000 samples give 10 * 48000 / 1000 = 480 Hz.
    return (crossings - 1) * (double) sampleRate / (last - first);
}

class PitchShifterRatio : public ::testing::TestWithParam<int>
{
};
}

TEST_P (PitchShifterRatio, ShiftsASineToTheRatiosFrequency)
{
    const auto semitones = GetParam();
    constexpr double input = 440.0;
    // Two seconds of input; measuring starts at 0.3 s (sample 14400) so the fade-in and the
    // latency are skipped.
    const auto out = shiftSine (semitones, input, (int) (2.0f * sampleRate));
    const auto expected = input * std::pow (2.0, semitones / 12.0);

    // The tolerance is 0.5 %: at +7 semitones the expected 440 * 2^(7/12) ≈ 659.3 Hz may be off by
    // about 3.3 Hz.
    EXPECT_NEAR (measureFrequency (out, (size_t) (0.3f * sampleRate)), expected, 0.005 * expected);
}

INSTANTIATE_TEST_SUITE_P (OctavesFifthsAndUnison, PitchShifterRatio, ::testing::Values (-12, -7, 0, 7, 12));

class PitchShifterContinuity : public ::testing::TestWithParam<int>
{
};

TEST_P (PitchShifterContinuity, StaysContinuousOverLongRuns)
{
    const auto semitones = GetParam();
    constexpr double input = 220.0;
    const auto out = shiftSine (semitones, input, (int) (3.0f * sampleRate));
    const auto outputFrequency = input * std::pow (2.0, semitones / 12.0);
    // A sine's largest step between samples; splices and carry fades may add a little.
    const auto ownSlope = twoPi * outputFrequency * amplitude / sampleRate;

    float largestStep = 0.0f;
    // Starts at 0.2 s (sample 9600), after the fade-in and the latency.
    for (auto n = (size_t) (0.2f * sampleRate); n < out.size(); ++n)
        largestStep = std::max (largestStep, std::abs (out[n] - out[n - 1]));

    // A step up to 25 % steeper than the sine itself is allowed for splices and fades.
    EXPECT_LE (largestStep, 1.25 * ownSlope);
}

// Range excludes its end, so this covers every whole semitone from -12 to 12, 25 cases.
INSTANTIATE_TEST_SUITE_P (EveryRatio, PitchShifterContinuity, ::testing::Range (-12, 13));

TEST (PitchShifter, UnisonDelaysByTheLatency)
{
    PitchShifter shifter;
    shifter.setSemitones (0);
    shifter.prepare (sampleRate);
    EXPECT_EQ (shifter.getLatency(), 3552); // 74 ms at 48 kHz

    int echoAt = -1;
    for (int n = 0; n < 3 * shifter.getLatency(); ++n)
    {
        // A single full-scale impulse at sample 5000. The loop runs 3 × 3552 samples, which is
        // long enough to see it come back.
        auto left = n == 5000 ? 1.0f : 0.0f;
        auto right = left;
        shifter.process (left, right);
        if (left > 0.5f)
            echoAt = n - 5000;
    }

    // The last output above 0.5 sets echoAt, and it must come exactly one sample after the
    // reported latency.
    EXPECT_EQ (echoAt, shifter.getLatency() + 1);
}

TEST (PitchShifter, ChangingTheShiftRestartsTheResamplersAtTheNextBlock)
{
    PitchShifter shifter;
    shifter.setSemitones (7);
    shifter.prepare (sampleRate);

    const auto run = [&shifter] (int samples)
    {
        for (int n = 0; n < samples; ++n)
        {
            auto left = std::sin (0.01f * (float) n);
            auto right = left;
            shifter.process (left, right);
        }
    };

    // Stops 100 samples into the fourth block, so the change below falls in the middle of a block.
    run (3 * shifter.blockLength + 100);
    shifter.setSemitones (-5);
    EXPECT_NE (shifter.channels[0].history[0], 0.0f) << "nothing restarts before the block ends";

    // This brings the total to exactly 4 × blockLength, so processing ends on a block boundary.
    // Every channel must then show the restart state: phase 1, history index 0 and cleared
    // history.
    run (shifter.blockLength - 100);
    for (const auto& channel : shifter.channels)
    {
        EXPECT_EQ (channel.phase, 1.0);
        EXPECT_EQ (channel.historyIndex, 0);
        EXPECT_EQ (channel.history[0], 0.0f);
        EXPECT_EQ (channel.history[1], 0.0f);
    }
}

TEST (PitchShifter, FlushSilencesTheOutput)
{
    PitchShifter shifter;
    shifter.setSemitones (12);
    shifter.prepare (sampleRate);
    for (int n = 0; n < 20000; ++n)
    {
        auto left = std::sin (0.02f * (float) n);
        auto right = left;
        shifter.process (left, right);
    }

    // After flush, five blocks of silent input must stay below 1e-4 on both channels; ASSERT stops
    // at the first sample that does not.
    shifter.flush();
    for (int n = 0; n < 5 * shifter.blockLength; ++n)
    {
        auto left = 0.0f, right = 0.0f;
        shifter.process (left, right);
        ASSERT_LT (std::abs (left) + std::abs (right), 1.0e-4f) << "sample " << n;
    }
}

namespace
{
/** Deterministic stereo input without library maths: noise on the left, a square wave under
    half the noise on the right. */
struct TestSignal
{
    std::uint32_t state = 12345u;
    int n = 0;

    void next (float& left, float& right)
    {
        // A linear congruential step; unsigned arithmetic wraps modulo 2^32, so the sequence is
        // the same on every platform.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 give [0, 1), so the noise lies in [-0.5, 0.5).
        left = (float) (state >> 8) / 16777216.0f - 0.5f;
        // The square part toggles between 0 and 0.25 every 100 samples.
        right = 0.5f * left + 0.25f * (float) ((n++ / 100) % 2);
    }
};
}

TEST (PitchShifter, OutputStaysTheSameToTheBit)
{
    // FNV-1a hashes of the output until a second past the point where the output rings wrap:
    // any change in the arithmetic or its order shows. Should the sound change on purpose, the
    // failure prints the new hash.
    struct Case
    {
        float sampleRate;
        int semitones;
        std::uint64_t hash;
    };

    static constexpr Case cases[] = {
        { 48000.0f, -12, 0xe62832b3f3d72a26ull },
        { 48000.0f, 0, 0x694b362a1d725c17ull },
        { 48000.0f, 12, 0x0b1ea7e62399ba6cull },
        { 44100.0f, -5, 0xa746d8ffb48c2ab3ull },
        { 44100.0f, 7, 0x206822fca60a5539ull },
    };

    for (const auto& c : cases)
    {
        PitchShifter shifter;
        shifter.setSemitones (c.semitones);
        shifter.prepare (c.sampleRate);
        TestSignal signal;
        // The 64-bit FNV-1a offset basis; the multiplier below is the FNV-1a prime. Both channels
        // are hashed byte pattern by byte pattern, left first.
        std::uint64_t hash = 14695981039346656037ull;
        // The run covers the whole output ring plus one second of the case's rate.
        const auto length = shifter.channels[0].ring.size + (int) c.sampleRate;

        for (int n = 0; n < length; ++n)
        {
            float left, right;
            signal.next (left, right);
            shifter.process (left, right);

            for (auto x : { left, right })
                hash = (hash ^ bitsOf (x)) * 1099511628211ull;
        }

        EXPECT_EQ (hash, c.hash) << c.sampleRate << " Hz, " << c.semitones << " semitones: 0x" << std::hex << hash;
    }
}

TEST (PitchShifter, BlockCallsMatchSampleCallsToTheBit)
{
    // Call sizes cycle through the pattern; every 20000 samples the shift changes at the next
    // call, once the shifter is flushed there too.
    struct Case
    {
        float sampleRate;
        int semitones;
        std::vector<int> callSizes;
    };

    const Case cases[] = {
        { 48000.0f, 0, { 512 } },
        { 44100.0f, 12, { 64, 1, 0, 333 } },
        { 44100.0f, -12, { 2000, 7, 4096 } },
        { 96000.0f, 7, { 1, 1, 31, 3000 } },
    };

    constexpr int changeInterval = 20000;
    // At the fifth change (sample 100000) both shifters are also flushed.
    constexpr int flushAt = 5 * changeInterval;

    for (const auto& c : cases)
    {
        PitchShifter bySample, byBlock;

        for (auto* shifter : { &bySample, &byBlock })
        {
            shifter->setSemitones (c.semitones);
            shifter->prepare (c.sampleRate);
        }

        TestSignal signal;
        std::vector<float> left, right;
        // Until the output is read across the end of its ring with sound in it (the first time
        // is in the silence of the latency).
        const auto length = bySample.channels[0].ring.size + bySample.getLatency() + changeInterval;
        auto semitones = c.semitones;
        auto nextChange = changeInterval;

        for (int start = 0, call = 0; start < length; ++call)
        {
            // Changes are only checked at the start of a call, so a shift change takes effect at
            // the first call that starts at or after nextChange.
            if (start >= nextChange)
            {
                // Maps -12..12 back into -12..12: 0 becomes 17 - 12 = 5, and 12 becomes 29 % 25 -
                // 12 = -8.
                semitones = (semitones + 17) % 25 - 12;

                for (auto* shifter : { &bySample, &byBlock })
                {
                    shifter->setSemitones (semitones);

                    if (nextChange == flushAt)
                        shifter->flush();
                }

                nextChange += changeInterval;
            }

            // Call sizes cycle with the call index. A zero size processes nothing but still moves
            // to the next size. The min keeps the last call inside length.
            const auto size = std::min (c.callSizes[(size_t) call % c.callSizes.size()], length - start);
            left.resize ((size_t) size);
            right.resize ((size_t) size);

            for (int i = 0; i < size; ++i)
                signal.next (left[(size_t) i], right[(size_t) i]);

            // Copies of the same input go through the per-sample path, so both shifters see
            // identical samples.
            auto expectedLeft = left, expectedRight = right;

            for (int i = 0; i < size; ++i)
                bySample.process (expectedLeft[(size_t) i], expectedRight[(size_t) i]);

            byBlock.process (left.data(), right.data(), size);

            for (int i = 0; i < size; ++i)
            {
                // Comparing bit patterns demands exact equality; float == would treat +0 and -0 as
                // the same value.
                ASSERT_EQ (bitsOf (left[(size_t) i]), bitsOf (expectedLeft[(size_t) i])) << c.semitones << " semitones, sample " << start + i;
                ASSERT_EQ (bitsOf (right[(size_t) i]), bitsOf (expectedRight[(size_t) i])) << c.semitones << " semitones, sample " << start + i;
            }

            start += size;
        }
    }
}
} // namespace PitchShifterTests
