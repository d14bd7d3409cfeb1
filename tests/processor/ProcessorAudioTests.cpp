#include "ProcessorFixture.h"

#include <gtest/gtest.h>

// What the processor adds around the engine: nothing before preparation, the play head,
// the reset request and the meter levels.
namespace
{
using Signal = TestSignals::Signal;
using TestSignals::impulse;
using TestSignals::peaks;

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
    EXPECT_EQ (fixture.process (Signal (512, 1.5f)).left.back(), 0.0f);
    EXPECT_FALSE (fixture.processor.resetRequest.load());
}

TEST (ResetRequest, SilencesTheBlockAndEmptiesTheEchoes)
{
    ProcessorFixture fixture;
    fixture.set (ParamIDs::timeMs, 0.1f);
    fixture.set (ParamIDs::feedback, 0.9f);
    fixture.set (ParamIDs::dry, 1.0f);
    fixture.settle();
    fixture.process (impulse (512, 10));

    fixture.processor.resetRequest = true;
    const auto flushed = fixture.process (Signal (512, 0.25f));
    EXPECT_EQ (peaks (flushed.left, 0.0f), std::vector<size_t>());
    EXPECT_FALSE (fixture.processor.resetRequest.load());

    const auto after = fixture.process (Signal (48000, 0.0f));
    EXPECT_EQ (peaks (after.left, 0.0f), std::vector<size_t>());
}

struct MeterCase
{
    float lastSample;
    bool bypass;
    float expectedMeter;
};

class Meters : public ::testing::TestWithParam<MeterCase>
{
};

TEST_P (Meters, ShowTheMagnitudeOfTheLastOutputSampleCappedForPositiveSamples)
{
    ProcessorFixture fixture;
    fixture.set (ParamIDs::wet, 0.0f);
    fixture.set (ParamIDs::bypassAll, GetParam().bypass ? 1.0f : 0.0f);
    fixture.settle (0.5);
    fixture.process (Signal (512, GetParam().lastSample), Signal (512, -0.125f));

    EXPECT_EQ (fixture.processor.meterLevelLeft.load(), GetParam().expectedMeter);
    EXPECT_EQ (fixture.processor.meterLevelRight.load(), 0.125f);
}

INSTANTIATE_TEST_SUITE_P (Samples, Meters, ::testing::Values (MeterCase { 0.5f, false, 0.5f }, MeterCase { -0.25f, false, 0.25f }, MeterCase { 1.5f, true, 1.0f }, MeterCase { -1.5f, true, 1.5f }));
}
