/*
 * Checks where echoes land in time, running the engine through EngineFixture. It covers
 * tempo-synced note values and millisecond times at 44.1, 48 and 96 kHz, feedback repeats, tempo
 * handling, ping-pong and the spread offset. Each test sets parameters, lets the glides settle and
 * reads the engine's smoothed delay time in samples. It then sends an impulse at sample 100 and
 * compares the indices returned by peaks with the expected dry and echo positions. An echo appears
 * readLatency samples after the delay time, or one sample after it in ping-pong. The play head
 * starts at 120 bpm.
 */
#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace EngineTests
{
namespace
{
using Signal = EngineFixture::Signal;

constexpr size_t impulseAt = 100;

/** The read is one sample behind the delay time and the Haas stage adds one more. */
constexpr size_t readLatency = 2;

//==============================================================================
/** The rates the echo placement is checked at: every length below is a whole number of samples at each. */
const auto everyRate = ::testing::Values (44100.0, 48000.0, 96000.0);

// Gives the rate as a whole number for test names, for example "44100".
std::string rateName (double rate) { return std::to_string ((int) rate); }

struct EchoCase
{
    const char* name;
    // Each case pairs a time mode with the note parameter that mode reads: 1 with timeNrm, 2 with
    // timeTrip, 3 with timeDot.
    int timeMode;
    const char* noteParameter;
    int noteIndex;
    double expectedSeconds;
};

class TempoSyncedEcho : public ::testing::TestWithParam<std::tuple<EchoCase, double>>
{
};

// The settled delay must equal the note length in whole samples. For example, a quarter at 120 bpm
// is 0.5 s, which is 22050 samples at 44.1 kHz, so the echo peak sits at 100 + 22050 + 2 = 22152.
// With feedback at 0 no second echo follows.
TEST_P (TempoSyncedEcho, LandsOnTheNoteLengthAt120Bpm)
{
    const auto& [c, rate] = GetParam();
    const auto expectedDelay = (size_t) std::lround (c.expectedSeconds * rate);
    EngineFixture fixture (rate);
    fixture.set (ParamIDs::feedback, 0.0f);
    fixture.set (ParamIDs::timeMode, (float) c.timeMode);
    fixture.set (c.noteParameter, (float) c.noteIndex);
    fixture.settle();

    EXPECT_EQ (fixture.engine().getSmoothedValue (Delay::delayTime), (float) expectedDelay);

    // The extra 1000 samples leave room after the echo, so a stray later peak would show up.
    const auto output = fixture.process (EngineFixture::impulse (expectedDelay + 1000, impulseAt));
    EXPECT_EQ (EngineFixture::peaks (output.left), (std::vector<size_t> { impulseAt, impulseAt + expectedDelay + readLatency }));
}

// At 120 bpm, timeNrm index 0 is expected at 2 s, index 2 at 0.5 s and index 3 at 0.25 s; the
// triplet and dotted quarters are expected at 1/3 s and 0.75 s. Every case runs at every rate.
INSTANTIATE_TEST_SUITE_P (NoteValues, TempoSyncedEcho, ::testing::Combine (::testing::Values (EchoCase { "quarter", 1, ParamIDs::timeNrm, 2, 0.5 }, EchoCase { "quarterTriplet", 2, ParamIDs::timeTrip, 2, 1.0 / 3.0 }, EchoCase { "dottedQuarter", 3, ParamIDs::timeDot, 2, 0.75 }, EchoCase { "eighth", 1, ParamIDs::timeNrm, 3, 0.25 }, EchoCase { "wholeNote", 1, ParamIDs::timeNrm, 0, 2.0 }), everyRate), [] (const auto& info)
    { return std::string (std::get<0> (info.param).name) + "_" + rateName (std::get<1> (info.param)); });

class MillisecondEchoAtRate : public ::testing::TestWithParam<double>
{
};

// timeMs at 1.0 must give a delay of exactly one second of samples. The echo must also have height
// exactly 1, so once the glide has settled the impulse reaches the output with no loss.
TEST_P (MillisecondEchoAtRate, SettledGlideGivesTheSampleExactEchoAtOneSecond)
{
    const auto rate = GetParam();
    const auto oneSecond = (size_t) rate;
    EngineFixture fixture (rate);
    fixture.set (ParamIDs::feedback, 0.0f);
    fixture.set (ParamIDs::timeMs, 1.0f);
    fixture.settle();

    const auto output = fixture.process (EngineFixture::impulse (oneSecond + 2000, impulseAt));
    EXPECT_EQ (EngineFixture::peaks (output.left), (std::vector<size_t> { impulseAt, impulseAt + oneSecond + readLatency }));
    EXPECT_EQ (output.left[impulseAt + oneSecond + readLatency], 1.0f);
}

INSTANTIATE_TEST_SUITE_P (Rates, MillisecondEchoAtRate, everyRate, [] (const auto& info)
    { return rateName (info.param); });

TEST (MillisecondEcho, HalfTheRangeIsTwoHundredMillisecondsTruncatedToSamples)
{
    EngineFixture fixture;
    fixture.set (ParamIDs::feedback, 0.0f);
    fixture.set (ParamIDs::timeMs, 0.5f);
    fixture.settle();

    // Half the range is 200 ms, which is 9600 samples at 48 kHz. The conversion may truncate to
    // 9599, so either value is accepted, and the peak check then uses whichever value was read.
    const auto delay = (size_t) fixture.engine().getSmoothedValue (Delay::delayTime);
    EXPECT_TRUE (delay == 9599 || delay == 9600) << delay;

    const auto output = fixture.process (EngineFixture::impulse (12000, impulseAt));
    EXPECT_EQ (EngineFixture::peaks (output.left), (std::vector<size_t> { impulseAt, impulseAt + delay + readLatency }));
}

// A delay of 0 leaves only readLatency, so the echo lands two samples after the impulse.
TEST (MillisecondEcho, ZeroTimeEchoesTwoSamplesLater)
{
    EngineFixture fixture;
    fixture.set (ParamIDs::feedback, 0.0f);
    fixture.set (ParamIDs::timeMs, 0.0f);
    fixture.settle();

    const auto output = fixture.process (EngineFixture::impulse (1000, impulseAt));
    EXPECT_EQ (EngineFixture::peaks (output.left), (std::vector<size_t> { impulseAt, impulseAt + readLatency }));
}

// Feedback stays at its default. The test expects each repeat to be half the one before it (0.5 at
// the second, 0.25 at the third), with repeats spaced by the delay time plus the two latency
// samples.
TEST (Feedback, RepeatsAtTheDelayTimeWithTheFeedbackGain)
{
    EngineFixture fixture;
    fixture.set (ParamIDs::timeMs, 0.5f);
    fixture.settle();
    const auto period = (size_t) fixture.engine().getSmoothedValue (Delay::delayTime) + readLatency;

    const auto output = fixture.process (EngineFixture::impulse (4 * period, impulseAt));
    EXPECT_EQ (EngineFixture::peaks (output.left), (std::vector<size_t> { impulseAt, impulseAt + period, impulseAt + 2 * period, impulseAt + 3 * period }));
    EXPECT_FLOAT_EQ (output.left[impulseAt + 2 * period], 0.5f);
    EXPECT_FLOAT_EQ (output.left[impulseAt + 3 * period], 0.25f);
}

// At 120.12 bpm a quarter is 60 / 120.12 s ≈ 0.49950 s, or 23976.02 samples at 48 kHz, which is
// 23976 in whole samples. After a single block the smoothed value must already equal this, so a
// synced change this small skips the glide.
TEST (TempoSync, ATempoChangeOfOneThousandthIsAppliedAtOnce)
{
    EngineFixture fixture;
    fixture.set (ParamIDs::timeMode, 1.0f);
    fixture.set (ParamIDs::timeNrm, 2.0f);
    fixture.settle();

    fixture.setBpm (120.12);
    fixture.process (Signal (512, 0.0f));
    EXPECT_EQ (fixture.engine().getSmoothedValue (Delay::delayTime), 23976.0f);
}

// 0.99957 puts the target just under 48000 samples. After one block the current value is still
// above the target, so a millisecond change of about the same size glides instead of jumping.
TEST (TempoSync, TheSameChangeInMillisecondsGlides)
{
    EngineFixture fixture;
    fixture.set (ParamIDs::timeMs, 1.0f);
    fixture.settle();

    // About 0.1 % shorter than 1000 ms.
    fixture.set (ParamIDs::timeMs, 0.99957f);
    fixture.process (Signal (512, 0.0f));
    const auto& time = fixture.engine().smoothers[Delay::delayTime];
    EXPECT_LT (time.target, 48000.0f);
    EXPECT_GT (time.current, time.target);
}

// At 90 bpm a quarter is 2/3 s, 32000 samples. A PositionInfo with no bpm must give the 24000
// samples of 120 bpm. With supplied false the fixture skips transport.update, so the 60 bpm set
// afterwards is never seen and the target stays at 24000. Targets are checked rather than smoothed
// values because nothing is settled.
TEST (TempoSync, APositionWithoutTempoMeans120BpmAndNoPositionKeepsTheLastTempo)
{
    EngineFixture fixture;
    fixture.set (ParamIDs::timeMode, 1.0f);
    fixture.set (ParamIDs::timeNrm, 2.0f);
    fixture.setBpm (90.0);
    fixture.process (Signal (512, 0.0f));
    EXPECT_EQ (fixture.engine().smoothers[Delay::delayTime].target, 32000.0f);

    fixture.playHead.position = juce::AudioPlayHead::PositionInfo();
    fixture.process (Signal (512, 0.0f));
    EXPECT_EQ (fixture.engine().smoothers[Delay::delayTime].target, 24000.0f);

    fixture.setBpm (60.0);
    fixture.playHead.supplied = false;
    fixture.process (Signal (512, 0.0f));
    EXPECT_EQ (fixture.engine().smoothers[Delay::delayTime].target, 24000.0f);
}

// At 30 bpm, timeDot index 0 asks for more than the line holds, so after one block the target must
// equal lines[0].getMaximumDelay().
TEST (TempoSync, SlowTemposAreHeldAtTheLineCapacityInsteadOfWrapping)
{
    EngineFixture fixture;
    fixture.setBpm (30.0);
    fixture.set (ParamIDs::timeMode, 3.0f);
    fixture.set (ParamIDs::timeDot, 0.0f);
    fixture.process (Signal (512, 0.0f));

    EXPECT_EQ (fixture.engine().smoothers[Delay::delayTime].target, fixture.engine().lines[0].getMaximumDelay());
}

//==============================================================================
struct PingPongCase
{
    float spread;
    bool firstEchoOnRight;
};

class PingPong : public ::testing::TestWithParam<PingPongCase>
{
};

// With pipo on, feedback at its default and dry at 0, the echoes alternate sides with a period of
// the delay time plus one sample. Spread +1 puts the first echo on the right and −1 puts it on the
// left. The other side then receives the second echo at half height.
TEST_P (PingPong, FullSpreadStartsTheEchoesOnOneSideAndAlternates)
{
    EngineFixture fixture;
    fixture.set (ParamIDs::timeMs, 0.5f);
    fixture.set (ParamIDs::pipo, 1.0f);
    fixture.set (ParamIDs::spread, GetParam().spread);
    fixture.set (ParamIDs::dry, 0.0f);
    fixture.settle();
    const auto period = (size_t) fixture.engine().getSmoothedValue (Delay::delayTime) + 1; // no Haas sample

    const auto output = fixture.process (EngineFixture::impulse (4 * period, impulseAt));
    const auto& first = GetParam().firstEchoOnRight ? output.right : output.left;
    const auto& second = GetParam().firstEchoOnRight ? output.left : output.right;

    EXPECT_EQ (EngineFixture::peaks (first), (std::vector<size_t> { impulseAt + period, impulseAt + 3 * period }));
    EXPECT_EQ (EngineFixture::peaks (second), (std::vector<size_t> { impulseAt + 2 * period }));
    EXPECT_FLOAT_EQ (second[impulseAt + 2 * period], 0.5f);
}

INSTANTIATE_TEST_SUITE_P (Spread, PingPong, ::testing::Values (PingPongCase { 1.0f, true }, PingPongCase { -1.0f, false }));

class SpreadAtRate : public ::testing::TestWithParam<double>
{
};

// Without ping-pong, spread 1 keeps the left echo at the delay time + 2 samples and moves the
// right echo rate / 100 samples later: 441, 480 and 960 samples at the three rates.
TEST_P (SpreadAtRate, PositiveSpreadDelaysTheRightWetByTenMilliseconds)
{
    const auto rate = GetParam();
    EngineFixture fixture (rate);
    fixture.set (ParamIDs::timeMs, 0.5f);
    fixture.set (ParamIDs::feedback, 0.0f);
    fixture.set (ParamIDs::spread, 1.0f);
    fixture.set (ParamIDs::dry, 0.0f);
    fixture.settle();
    const auto delay = (size_t) fixture.engine().getSmoothedValue (Delay::delayTime) + readLatency;
    const auto tenMilliseconds = (size_t) std::lround (rate / 100.0);

    // Half a second of input covers the echo near 200 ms plus the 10 ms offset.
    const auto output = fixture.process (EngineFixture::impulse ((size_t) (rate / 2.0), impulseAt));
    EXPECT_EQ (EngineFixture::peaks (output.left), (std::vector<size_t> { impulseAt + delay }));
    EXPECT_EQ (EngineFixture::peaks (output.right), (std::vector<size_t> { impulseAt + delay + tenMilliseconds }));
}

INSTANTIATE_TEST_SUITE_P (Rates, SpreadAtRate, everyRate, [] (const auto& info)
    { return rateName (info.param); });
}
} // namespace EngineTests
