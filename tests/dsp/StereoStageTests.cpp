/*
 * Tests the engine's stereo and output stages through EngineFixture: ducking, the mono wet signal,
 * the linear pan of the wet signal, mid-side at zero wet, clipping against bypass, the one-channel
 * output layout, the state just after preparing, and non-finite input. Most cases set a 0.1 ms
 * delay, no feedback and no dry signal. The single echo of an impulse then lands at the smoothed
 * delay time, truncated to a whole sample, plus readLatency. Tests change parameters and call
 * settle() before processing, so the smoothed values have reached their targets.
 */
#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace StereoStageTests
{
namespace
{
using Signal = EngineFixture::Signal;

// Leaves room before the impulse, so the dry sample and its echo fall at known, separate indices.
constexpr size_t impulseAt = 100;
constexpr size_t readLatency = 2;

/** A fixture with short echoes that plays only the wet signal unless told otherwise. */
class ShortEcho : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixture.set (ParamIDs::timeMs, 0.1f);
        fixture.set (ParamIDs::feedback, 0.0f);
        fixture.set (ParamIDs::dry, 0.0f);
    }

    // Truncates the smoothed delay time to whole samples before adding the read latency; the tests
    // look up the echo at exactly this index.
    size_t echoDelay() { return (size_t) fixture.engine().getSmoothedValue (Delay::delayTime) + readLatency; }

    EngineFixture fixture;
};

//==============================================================================
struct DuckCase
{
    float duck;
    float inputLevel;
    float expectedGain;
};

class Ducking : public ::testing::TestWithParam<DuckCase>
{
};

TEST_P (Ducking, AttenuatesTheWetSignalByTheInputLevel)
{
    const auto& c = GetParam();
    EngineFixture fixture;
    fixture.set (ParamIDs::timeMs, 0.1f);
    fixture.set (ParamIDs::feedback, 0.0f);
    fixture.set (ParamIDs::dry, 0.0f);
    fixture.set (ParamIDs::duck, c.duck);
    // Zero attack and release make the ducking follow the input level at once, so the gain is
    // steady by the block's last sample.
    fixture.set (ParamIDs::duckAttack, 0.0f);
    fixture.set (ParamIDs::duckRelease, 0.0f);
    fixture.settle();

    // A steady input: its echo arrives while the same level is still coming in.
    const auto output = fixture.process (Signal (4800, c.inputLevel));
    // Reads the block's last sample, long after the echo has started while the input is still at
    // the same level.
    EXPECT_NEAR (output.left.back(), c.inputLevel * c.expectedGain, 1.0e-6f);
}

// Full ducking silences the wet signal at input levels 0.2 and 1/15 and leaves gain 0.7 at 0.02.
// Half ducking goes halfway there: 1 − 0.5 × (1 − 0.7) = 0.85.
INSTANTIATE_TEST_SUITE_P (Levels, Ducking, ::testing::Values (DuckCase { 0.0f, 0.5f, 1.0f }, DuckCase { 1.0f, 0.2f, 0.0f }, DuckCase { 1.0f, 0.02f, 0.7f }, DuckCase { 0.5f, 0.02f, 0.85f }, DuckCase { 1.0f, 1.0f / 15.0f, 0.0f }));

TEST_F (ShortEcho, MonoMakesTheWetSignalIdenticalAndKeepsTheDryImage)
{
    fixture.set (ParamIDs::mono, 1.0f);
    fixture.set (ParamIDs::dry, 1.0f);
    fixture.settle();

    // The impulse is on the left only, so the dry image stays on the left.
    const auto output = fixture.process (EngineFixture::impulse (6000, impulseAt), Signal (6000, 0.0f));
    EXPECT_EQ (output.left[impulseAt], 1.0f);
    EXPECT_EQ (output.right[impulseAt], 0.0f);
    // An echo of 1 from the left alone comes out at 0.5 on each side.
    EXPECT_EQ (output.left[impulseAt + echoDelay()], 0.5f);
    EXPECT_EQ (output.right[impulseAt + echoDelay()], 0.5f);
}

struct PanCase
{
    float pan;
    float leftWet, rightWet;
};

class PanLaw : public ::testing::TestWithParam<PanCase>
{
};

TEST_P (PanLaw, BalancesOnlyTheWetSignalLinearly)
{
    EngineFixture fixture;
    fixture.set (ParamIDs::timeMs, 0.1f);
    fixture.set (ParamIDs::feedback, 0.0f);
    fixture.set (ParamIDs::pan, GetParam().pan);
    fixture.settle();
    const auto delay = (size_t) fixture.engine().getSmoothedValue (Delay::delayTime) + readLatency;

    // An impulse of 0.5 on both channels. The dry samples stay at 0.5 whatever the pan, which
    // shows that only the wet signal is balanced.
    const auto output = fixture.process (EngineFixture::impulse (6000, impulseAt, 0.5f));
    EXPECT_EQ (output.left[impulseAt], 0.5f);
    EXPECT_EQ (output.right[impulseAt], 0.5f);
    EXPECT_FLOAT_EQ (output.left[impulseAt + delay], 0.5f * GetParam().leftWet);
    EXPECT_FLOAT_EQ (output.right[impulseAt + delay], 0.5f * GetParam().rightWet);
}

// Linear: pan 0.5 keeps the right at full and halves the left, and −1 silences the right.
INSTANTIATE_TEST_SUITE_P (Positions, PanLaw, ::testing::Values (PanCase { 0.0f, 1.0f, 1.0f }, PanCase { -1.0f, 1.0f, 0.0f }, PanCase { 1.0f, 0.0f, 1.0f }, PanCase { 0.5f, 0.5f, 1.0f }));

TEST (MidSide, WithWetZeroTheOutputEqualsTheInputExactly)
{
    EngineFixture fixture;
    fixture.set (ParamIDs::midSideMode, 1.0f);
    fixture.set (ParamIDs::wet, 0.0f);
    fixture.settle (0.5);

    juce::Random random (7);
    Signal left (9600), right (9600);

    for (size_t i = 0; i < left.size(); ++i)
    {
        // Whole multiples of 1/32768 in [−1, 1), so the exact comparison below gets inputs a
        // mid-side round trip can hand back unchanged.
        left[i] = (float) (random.nextInt (65536) - 32768) / 32768.0f;
        right[i] = (float) (random.nextInt (65536) - 32768) / 32768.0f;
    }

    const auto output = fixture.process (left, right);
    // Whole vectors compared with ==, so any sample changed by the tiniest amount fails.
    EXPECT_EQ (output.left, left);
    EXPECT_EQ (output.right, right);
}

TEST (OutputStage, BypassPassesLoudSamplesUnclippedAndProcessingClipsThem)
{
    EngineFixture fixture;
    fixture.set (ParamIDs::wet, 0.0f);
    fixture.settle (0.5);
    // With the wet signal at zero, an input of ±1.5 comes out clipped to ±1 by the end of 512
    // samples.
    EXPECT_EQ (fixture.process (Signal (512, 1.5f)).left.back(), 1.0f);
    EXPECT_EQ (fixture.process (Signal (512, -1.5f)).left.back(), -1.0f);

    // No settle() after bypassing: the 1.5 passes through unclipped within the very next block.
    fixture.set (ParamIDs::bypassAll, 1.0f);
    EXPECT_EQ (fixture.process (Signal (512, 1.5f)).left.back(), 1.5f);
}

TEST (OutputStage, MonoLayoutCarriesTheRightHandPath)
{
    // With full spread the right path echoes 10 ms later than the left one.
    EngineFixture fixture (48000.0, 1);
    fixture.set (ParamIDs::timeMs, 0.1f);
    fixture.set (ParamIDs::feedback, 0.0f);
    fixture.set (ParamIDs::dry, 0.0f);
    fixture.set (ParamIDs::spread, 1.0f);
    fixture.settle();
    const auto delay = (size_t) fixture.engine().getSmoothedValue (Delay::delayTime) + readLatency;

    const auto output = fixture.process (EngineFixture::impulse (12000, impulseAt));
    // The only peak is 480 samples (10 ms at 48 kHz) after the plain echo, so the single output
    // carries the right-hand path alone.
    EXPECT_EQ (EngineFixture::peaks (output.left), (std::vector<size_t> { impulseAt + delay + 480 }));
}

TEST (Lifecycle, AfterPrepareTheCutsStartOpenAndTheGainsFadeIn)
{
    EngineFixture fixture;
    // Straight after the fixture is made the cuts sit at 20 and 20000 and the smoothed dry gain is
    // 0.
    EXPECT_EQ (fixture.engine().getSmoothedValue (Delay::lowCutFrequency), 20.0f);
    EXPECT_EQ (fixture.engine().getSmoothedValue (Delay::highCutFrequency), 20000.0f);
    EXPECT_EQ (fixture.engine().getSmoothedValue (Delay::dry), 0.0f);

    const auto output = fixture.process (Signal (64, 0.5f));
    // The first output sample is near silent and the last is louder, so the gains ramp up from
    // zero.
    EXPECT_LT (output.left.front(), 0.01f);
    EXPECT_GT (output.left.back(), output.left.front());
}

TEST_F (ShortEcho, NonFiniteInputIsSilenceAndNeverPoisonsTheEchoes)
{
    fixture.set (ParamIDs::feedback, 0.5f);
    fixture.set (ParamIDs::dry, 1.0f);
    fixture.settle();

    Signal input (24000, 0.0f);
    // NaN, +inf and −inf at samples 10 to 12, ahead of a real impulse at 200, with feedback 0.5
    // keeping the echoes circulating.
    input[10] = std::numeric_limits<float>::quiet_NaN();
    input[11] = std::numeric_limits<float>::infinity();
    input[12] = -std::numeric_limits<float>::infinity();
    input[200] = 0.5f;
    const auto output = fixture.process (input);

    // All 24000 samples of both channels must be finite, so non-finite values never reach the
    // feedback loop.
    for (size_t i = 0; i < output.left.size(); ++i)
        ASSERT_TRUE (std::isfinite (output.left[i]) && std::isfinite (output.right[i])) << i;

    // The non-finite input comes out as silence on the dry path.
    EXPECT_EQ (output.left[10], 0.0f);
    // The impulse's echo still comes out at exactly 0.5, untouched by the earlier non-finite
    // samples.
    EXPECT_EQ (output.left[200 + echoDelay()], 0.5f);
}
}
} // namespace StereoStageTests
