#include "CircularBuffer.h"
#include "LinearSmoother.h"
#include "Modulation.h"
#include "TapeModulator.h"
#include "TransitionRamp.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace DspHelperTests
{
namespace
{
struct SizingCase
{
    int requested;
    int expectedSize;
};

class CircularBufferSizing : public ::testing::TestWithParam<SizingCase>
{
};

TEST_P (CircularBufferSizing, RoundsUpToAPowerOfTwo)
{
    CV::CircularBuffer<float> buffer;
    buffer.resize (GetParam().requested);
    EXPECT_EQ (buffer.size, GetParam().expectedSize);
    EXPECT_EQ (buffer.mask, GetParam().expectedSize - 1);
    EXPECT_EQ ((int) buffer.data.size(), GetParam().expectedSize);
}

// Four seconds at the common rates, and the edges of the rounding.
INSTANTIATE_TEST_SUITE_P (Rates, CircularBufferSizing, ::testing::Values (SizingCase { 4 * 44100, 262144 }, SizingCase { 4 * 48000, 262144 }, SizingCase { 4 * 88200, 524288 }, SizingCase { 4 * 96000, 524288 }, SizingCase { 1024, 1024 }, SizingCase { 1025, 2048 }, SizingCase { 1, 1 }));

TEST (CircularBuffer, ReadOfZeroReturnsTheSampleWrittenLast)
{
    CV::CircularBuffer<float> buffer;
    buffer.resize (8);

    for (float x : { 1.0f, 2.0f, 3.0f })
        buffer.write (x);

    EXPECT_EQ (buffer.read (0.0f), 3.0f);
    EXPECT_EQ (buffer.read (2.0f), 1.0f);
}

TEST (CircularBuffer, FractionalReadInterpolatesTowardsTheOlderSample)
{
    CV::CircularBuffer<float> buffer;
    buffer.resize (8);
    buffer.write (4.0f);
    buffer.write (8.0f);

    EXPECT_FLOAT_EQ (buffer.read (0.25f), 0.75f * 8.0f + 0.25f * 4.0f);
}

TEST (CircularBuffer, PositionsWrapAroundTheRing)
{
    CV::CircularBuffer<float> buffer;
    buffer.resize (4);

    for (int i = 1; i <= 10; ++i)
        buffer.write ((float) i);

    EXPECT_EQ (buffer.writeIndex, 10 & 3);
    EXPECT_EQ (buffer.read (0.0f), 10.0f);
    EXPECT_EQ (buffer.read (buffer.getMaximumDelay()), 8.0f);
}

// A run of reads and a run of writes across the ring's wrap give what one read and one write
// per sample give, to the bit, for every start position of the run.
TEST (CircularBuffer, RunsReadAndWriteAsSingleSamplesDoAcrossTheWrap)
{
    // A run may only be as long as the reads never reach a sample the run writes: whole delay + 1.
    static constexpr int ringSize = 16, runLength = 10;
    static constexpr float delay = 9.25f;

    for (int start = 0; start < ringSize; ++start)
    {
        CV::CircularBuffer<float> single, runs;
        single.resize (ringSize);
        runs.resize (ringSize);

        for (int i = 0; i < ringSize + start; ++i)
        {
            single.write (0.1f * (float) i);
            runs.write (0.1f * (float) i);
        }

        std::array<float, runLength> expected {}, read {}, written {};

        for (int k = 0; k < runLength; ++k)
        {
            expected[(size_t) k] = single.read (delay);
            written[(size_t) k] = -0.3f * (float) k;
            single.write (written[(size_t) k]);
        }

        CV::CircularBuffer<float>::readRun (runs.data.data(), runs.mask, runs.writeIndex, delay, read.data(), runLength);
        CV::CircularBuffer<float>::writeRun (runs.data.data(), runs.mask, runs.writeIndex, written.data(), runLength);

        EXPECT_EQ (read, expected) << "run starting at " << runs.writeIndex;
        EXPECT_EQ (runs.data, single.data) << "run starting at " << runs.writeIndex;
    }
}

TEST (CircularBuffer, ClearKeepsThePosition)
{
    CV::CircularBuffer<float> buffer;
    buffer.resize (4);
    buffer.write (1.0f);
    buffer.clear();

    EXPECT_EQ (buffer.writeIndex, 1);
    EXPECT_EQ (buffer.read (0.0f), 0.0f);
}

TEST (LinearSmoother, ReachesTheTargetInTheGivenTime)
{
    LinearSmoother smoother;
    smoother.setTarget (1.0f, 100.0f);

    for (int i = 0; i < 99; ++i)
        smoother.next();

    EXPECT_NEAR (smoother.current, 0.99f, 1.0e-5f);

    // Rounding of the repeated steps may leave the last one for the next sample.
    smoother.next();
    smoother.next();
    EXPECT_EQ (smoother.current, 1.0f);
}

TEST (LinearSmoother, CreepsByTheFloatResolutionWhenItsStepFallsBelowIt)
{
    // 28 samples short of a 48000-sample delay, a 0.3 s glide step is below half a float's
    // resolution there (1/256): the value moves 1/256 per sample, never more, and lands exactly.
    static constexpr float resolution = 1.0f / 256.0f;
    LinearSmoother smoother;
    smoother.current = 47972.0f;
    smoother.setTarget (48000.0f, 0.3f * 48000.0f);

    auto steps = 0;

    for (auto before = smoother.current; !smoother.isSettled() && steps < 10000; before = smoother.current, ++steps)
    {
        smoother.next();
        ASSERT_GT (smoother.current, before);
        ASSERT_LE (smoother.current - before, resolution);
    }

    EXPECT_EQ (smoother.current, 48000.0f);
    EXPECT_EQ (steps, 28 * 256);
}

TEST (Modulation, StaysWithinUnitAmplitude)
{
    Modulation lfo;
    lfo.setFrequency (10.0f, 48000.0f);
    float largest = 0.0f;

    for (int i = 0; i < 48000; ++i)
        largest = std::max (largest, std::abs (lfo.next()));

    EXPECT_LE (largest, 1.0f);
    EXPECT_GT (largest, 0.99f);
}

TEST (Modulation, ChangesFrequencyWithoutAPhaseJump)
{
    Modulation lfo;
    lfo.setFrequency (2.0f, 48000.0f);

    for (int i = 0; i < 3000; ++i)
        lfo.next();

    const auto before = lfo.value;
    lfo.setFrequency (7.0f, 48000.0f);
    const auto after = lfo.next();
    const auto largestStepAt7Hz = 6.2832f * 7.0f / 48000.0f;

    EXPECT_LT (std::abs (after - before), largestStepAt7Hz * 1.01f);
    EXPECT_NE (after, before);
}

TEST (Modulation, HoldsItsValueAtZeroHertz)
{
    Modulation lfo;
    lfo.setFrequency (3.0f, 48000.0f);

    for (int i = 0; i < 1000; ++i)
        lfo.next();

    lfo.setFrequency (0.0f, 48000.0f);
    const auto held = lfo.next();

    for (int i = 0; i < 1000; ++i)
        EXPECT_NEAR (lfo.next(), held, 1.0e-6f);
}

// Skipping the values must leave exactly the state that taking them would, through peaks and
// frequency changes; runs of one sample compare with the last value before a change.
TEST (Modulation, AdvanceLeavesTheStateThatItsValuesWould)
{
    Modulation stepped, advanced;
    stepped.setFrequency (9.0f, 48000.0f);
    advanced.setFrequency (9.0f, 48000.0f);

    for (const auto run : { 1, 7, 128, 2500, 1, 1, 333, 6000 })
    {
        for (int i = 0; i < run; ++i)
            stepped.next();

        advanced.advance (run);

        ASSERT_EQ (advanced.y1, stepped.y1) << "after a run of " << run;
        ASSERT_EQ (advanced.y2, stepped.y2);
        ASSERT_EQ (advanced.value, stepped.value);
        ASSERT_EQ (advanced.rising, stepped.rising);

        const auto frequency = 0.5f + (float) run / 100.0f;
        stepped.setFrequency (frequency, 48000.0f);
        advanced.setFrequency (frequency, 48000.0f);
    }
}

// The same for tape wow and flutter, at rest and in use, over many excursions and wow cycles
// at the rates that give their steps different roundings.
TEST (TapeModulator, AdvanceLeavesTheStateThatItsOffsetsWould)
{
    for (const auto& [tape, sampleRate] : { std::pair { 0.0f, 48000.0f }, { 0.0f, 44100.0f }, { 0.0f, 192000.0f }, { 0.4f, 48000.0f }, { 1.0f, 96000.0f } })
    {
        TapeModulator stepped, advanced;

        for (auto* modulator : { &stepped, &advanced })
        {
            modulator->seed (12345);
            modulator->prepare (sampleRate);
        }

        for (int block = 0; block < 20000; ++block)
        {
            const auto run = block % 3 == 0 ? 1 : 37 * (block % 11) + 128;

            for (int i = 0; i < run; ++i)
                stepped.next (tape);

            advanced.advance (tape, run);

            ASSERT_EQ (advanced.randomSeed, stepped.randomSeed) << "tape " << tape << " at " << sampleRate << " Hz, block " << block;
            ASSERT_EQ (advanced.flutterState, stepped.flutterState);
            ASSERT_EQ (advanced.flutterValue, stepped.flutterValue);
            ASSERT_EQ (advanced.flutterTarget, stepped.flutterTarget);
            ASSERT_EQ (advanced.flutterSpeed, stepped.flutterSpeed);
            ASSERT_EQ (advanced.wowState, stepped.wowState);
            ASSERT_EQ (advanced.wowValue, stepped.wowValue);
            ASSERT_EQ (advanced.wowActive, stepped.wowActive);
            ASSERT_EQ (advanced.wowCounter, stepped.wowCounter);
        }
    }
}

TEST (TransitionRamp, CrossfadesFromTheHeldValueOverThreeMilliseconds)
{
    static constexpr float sampleRate = 48000.0f;
    static constexpr int rampSamples = 144; // 3 ms at 48 kHz
    TransitionRamp ramp;
    ramp.prepare (sampleRate);
    ramp.process (0.0f);
    ramp.restart();

    int samplesUntilDone = 0;
    float previous = 0.0f;

    while (ramp.active && samplesUntilDone < 10 * rampSamples)
    {
        const auto y = ramp.process (1.0f);
        EXPECT_GE (y, previous - 1.0e-6f);
        previous = y;
        ++samplesUntilDone;
    }

    EXPECT_NEAR (samplesUntilDone, rampSamples, 2);
    EXPECT_EQ (ramp.process (1.0f), 1.0f);
}

TEST (TransitionRamp, PassesItsInputWhileInactive)
{
    TransitionRamp ramp;
    ramp.prepare (48000.0f);
    EXPECT_EQ (ramp.process (0.25f), 0.25f);
    EXPECT_EQ (ramp.held, 0.25f);
}
}
} // namespace DspHelperTests
