/*
 * Drives the processor through ProcessorFixture, which prepares it and processes whole signals as
 * blocks, then checks the output buffers and meters. Tests set parameters and let them settle
 * before the signal under test. Meter levels are read with take, which returns the peak since the
 * last take and starts a new period, or with peek, which reads without clearing.
 */
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

// What the processor adds around the engine: nothing before preparation, the play head,
// the reset request and the meter levels.
namespace
{
using Signal = TestSignals::Signal;
using TestSignals::impulse;
using TestSignals::peaks;

// The processor is never prepared. Samples of 3.0 come back exactly, so processBlock leaves the
// buffer untouched.
TEST (Lifecycle, NothingHappensBeforePrepareToPlay)
{
    VantrelDelayAudioProcessor processor;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 256; ++i)
            buffer.setSample (channel, i, 3.0f);

    processor.processBlock (buffer, midi);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (channel, i), 3.0f);
}

TEST (Lifecycle, WithoutAPlayHeadTheBlockPassesUntouchedButAResetRequestIsHonoured)
{
    ProcessorFixture fixture;
    fixture.processor.setPlayHead (nullptr);
    EXPECT_EQ (fixture.process (Signal (512, 1.5f)).left.back(), 1.5f);

    fixture.processor.resetRequest = true;
    // Even with no play head, a pending reset request zeroes the block and clears the flag.
    EXPECT_EQ (fixture.process (Signal (512, 1.5f)).left.back(), 0.0f);
    EXPECT_FALSE (fixture.processor.resetRequest.load());
}

TEST (ResetRequest, SilencesTheBlockAndEmptiesTheEchoes)
{
    ProcessorFixture fixture;
    // With feedback at 0.9, the impulse leaves echoes still circulating when the reset arrives.
    fixture.set (ParamIDs::timeMs, 0.1f);
    fixture.set (ParamIDs::feedback, 0.9f);
    fixture.set (ParamIDs::dry, 1.0f);
    fixture.settle();
    fixture.process (impulse (512, 10));

    fixture.processor.resetRequest = true;
    // Dry is 1, so a constant 0.25 input would reach the output; finding no nonzero peak shows the
    // whole block is silenced.
    const auto flushed = fixture.process (Signal (512, 0.25f));
    EXPECT_EQ (peaks (flushed.left, 0.0f), std::vector<size_t>());
    EXPECT_FALSE (fixture.processor.resetRequest.load());

    // A further second of silence shows no echo survived the reset.
    const auto after = fixture.process (Signal (48000, 0.0f));
    EXPECT_EQ (peaks (after.left, 0.0f), std::vector<size_t>());
}

struct MeterCase
{
    float sample;
    bool bypass;
    float expectedMeter;
};

class Meters : public ::testing::TestWithParam<MeterCase>
{
};

// Wet is 0, so the meters see only the dry path. Without bypass, each case reads the sample's
// magnitude. With bypass, +1.5 reads 1.0, while -1.5 reads 1.5. The right channel's -0.125 always
// reads 0.125.
TEST_P (Meters, ShowTheMagnitudeOfTheOutputCappedForPositiveSamples)
{
    ProcessorFixture fixture;
    fixture.set (ParamIDs::wet, 0.0f);
    fixture.set (ParamIDs::bypassAll, GetParam().bypass ? 1.0f : 0.0f);
    fixture.settle (0.5);
    // These takes discard the peaks gathered while settling.
    fixture.processor.meterLevelLeft.take();
    fixture.processor.meterLevelRight.take();
    fixture.process (Signal (512, GetParam().sample), Signal (512, -0.125f));

    EXPECT_EQ (fixture.processor.meterLevelLeft.take(), GetParam().expectedMeter);
    EXPECT_EQ (fixture.processor.meterLevelRight.take(), 0.125f);
}

INSTANTIATE_TEST_SUITE_P (Samples, Meters, ::testing::Values (MeterCase { 0.5f, false, 0.5f }, MeterCase { -0.25f, false, 0.25f }, MeterCase { 1.5f, true, 1.0f }, MeterCase { -1.5f, true, 1.5f }));

TEST (PeakMeters, ASteadySineReadsItsPeakAtEveryFrameWhereverTheBlocksEnd)
{
    ProcessorFixture fixture;
    fixture.set (ParamIDs::wet, 0.0f);
    fixture.settle (0.5);
    fixture.processor.meterLevelLeft.take();

    // -6 dBFS at 1 kHz: one cycle is 48 samples, so any block of 512 holds several crests.
    constexpr float amplitude = 0.5f;
    constexpr double frequency = 1000.0;
    const auto sine = [&] (size_t length, size_t offset)
    {
        Signal signal (length);
        for (size_t i = 0; i < length; ++i)
            signal[i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) (i + offset) / fixture.sampleRate);
        return signal;
    };

    float lowestLastSample = 1.0f;

    for (size_t frame = 0; frame < 20; ++frame)
    {
        // Each block's offset continues the sine's phase across blocks, so the signal is one
        // unbroken tone.
        const auto output = fixture.process (sine (512, frame * 512));
        lowestLastSample = std::min (lowestLastSample, std::abs (output.left.back()));
        // The meter reads 0.5 every frame, even though some blocks end near a zero crossing, so
        // the meter must use the whole block's peak, not its last sample.
        EXPECT_NEAR (fixture.processor.meterLevelLeft.take(), amplitude, 1.0e-3f) << "frame " << frame;
    }

    EXPECT_LT (lowestLastSample, 0.4f) << "the last sample of a block alone would have read lower";
}

// take keeps the largest magnitude over every block since the previous take, then restarts at 0.
// peek reports the current period without ending it.
TEST (PeakMeters, ATakeStartsAFreshPeriodThatKeepsTheLargestOfSeveralBlocks)
{
    ProcessorFixture fixture;
    fixture.set (ParamIDs::wet, 0.0f);
    fixture.settle (0.5);
    auto& meter = fixture.processor.meterLevelLeft;
    meter.take();

    Signal loudThenQuiet (512, 0.1f);
    loudThenQuiet[100] = -0.8f;
    fixture.process (loudThenQuiet);
    fixture.process (Signal (512, 0.2f));
    EXPECT_EQ (meter.take(), 0.8f) << "two blocks between frames: the louder one";
    EXPECT_EQ (meter.take(), 0.0f) << "nothing since the last take";

    fixture.process (Signal (512, 0.2f));
    EXPECT_EQ (meter.peek(), 0.2f);
}
}
