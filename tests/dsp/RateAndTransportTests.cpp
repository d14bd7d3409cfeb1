/*
 * Checks engine behaviour that depends on the sample rate and the song position, all through
 * EngineFixture. It tests that a re-prepared engine matches a freshly built one bit for bit, that
 * reversed playback stays inside its window gain under pre-roll, locates and loops, that reverse
 * segments last the delay and fade in over 30 ms, and that a glide of the delay time ends without
 * a click. playThrough sets the playhead before each block from a position function. prepareAt
 * reseeds the random sources so that two engines can produce identical output.
 */
#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <random>

namespace RateAndTransportTests
{
using TestSignals::noise;
namespace
{
using Signal = EngineFixture::Signal;
using StereoSignal = EngineFixture::StereoSignal;

void append (StereoSignal& to, const StereoSignal& part)
{
    to.left.insert (to.left.end(), part.left.begin(), part.left.end());
    to.right.insert (to.right.end(), part.right.begin(), part.right.end());
}

/** Processes the input block by block with the transport playing, each block at the song
    position positionAt (index of its first sample in the input). */
StereoSignal playThrough (EngineFixture& fixture, const Signal& left, const Signal& right, const std::function<std::int64_t (std::int64_t)>& positionAt)
{
    StereoSignal output;
    const auto blockSize = (size_t) fixture.blockSize;

    for (size_t start = 0; start < left.size(); start += blockSize)
    {
        const auto end = std::min (left.size(), start + blockSize);
        // The transport is marked as playing and placed again before every block, so a position
        // function can jump anywhere between blocks.
        fixture.playHead.position.setIsPlaying (true);
        fixture.playHead.position.setTimeInSamples (positionAt ((std::int64_t) start));
        // Each block is a copy of its slice of the input; the last block may be shorter than
        // blockSize.
        append (output, fixture.process (Signal (left.begin() + (long) start, left.begin() + (long) end), Signal (right.begin() + (long) start, right.begin() + (long) end)));
    }

    return output;
}

//==============================================================================
/** Settings that exercise every rate-dependent part of the engine. */
struct RateCase
{
    const char* name;
    std::vector<std::pair<const char*, float>> values;
};

const RateCase rateCases[] = {
    { "tapeModulationDuckingSpread", { { ParamIDs::tape, 1.0f }, { ParamIDs::modAmt, 1.0f }, { ParamIDs::modRate, 0.7f }, { ParamIDs::duck, 0.5f }, { ParamIDs::duckAttack, 0.3f }, { ParamIDs::spread, 0.5f } } },
    { "reverseChaosDiffused", { { ParamIDs::mode, 5.0f }, { ParamIDs::diffAmt, 0.6f }, { ParamIDs::echoOffset, 0.3f }, { ParamIDs::tape, 0.3f } } },
    { "pitchAndFilters", { { ParamIDs::mode, 7.0f }, { ParamIDs::pitchShift, 7.0f }, { ParamIDs::fdbFil, 1.0f }, { ParamIDs::lowCut, 300.0f } } },
    { "frequencyPingPong", { { ParamIDs::mode, 6.0f }, { ParamIDs::frequencyShift, 0.3f }, { ParamIDs::pipo, 1.0f }, { ParamIDs::spread, -0.4f } } },
    { "tempoReverseForward", { { ParamIDs::mode, 2.0f }, { ParamIDs::timeMode, 3.0f }, { ParamIDs::timeDot, 3.0f }, { ParamIDs::diffAmt, 1.0f } } },
};

// Both engines get this seed so their random tape modulation matches.
constexpr std::int64_t tapeSeed = 11;

/** Two seconds of noise at the fixture's rate, played from the song start. */
StereoSignal playedNoise (EngineFixture& fixture)
{
    const auto length = (size_t) (2.0 * fixture.sampleRate);
    // Different noise seeds for left and right; the song position equals the input index, so
    // playback starts at the song start.
    return playThrough (fixture, noise (length, 1), noise (length, 2), [] (std::int64_t start)
        { return start; });
}

void prepareAt (EngineFixture& fixture, double rate)
{
    fixture.sampleRate = rate;
    // The engine is prepared for two channels and then reseeded, in the same order for both
    // engines being compared.
    fixture.engine().prepare ((float) rate, 2);
    fixture.engine().seedRandomSources (tapeSeed);
}
}

class RateChange : public ::testing::TestWithParam<size_t>
{
};

TEST_P (RateChange, AReprepatedEngineSoundsLikeAFreshOneAtTheNewRate)
{
    const auto& settings = rateCases[GetParam()];
    EngineFixture moved (48000.0);

    for (const auto& [id, value] : settings.values)
        moved.set (id, value);

    // The list ends back at 48 kHz, so the moved engine has been through 96 kHz and 44.1 kHz
    // before it must match a fresh 48 kHz engine.
    for (const auto rate : { 48000.0, 96000.0, 44100.0, 48000.0 })
    {
        // The moved engine keeps its settings and everything it has processed so far; only prepare
        // separates it from the fresh one.
        prepareAt (moved, rate);

        EngineFixture fresh (rate);
        for (const auto& [id, value] : settings.values)
            fresh.set (id, value);
        prepareAt (fresh, rate);

        const auto expected = playedNoise (fresh);
        const auto output = playedNoise (moved);
        // Exact vector equality with no tolerance. ASSERT stops the rate sequence at the first
        // mismatch.
        ASSERT_TRUE (output.left == expected.left && output.right == expected.right) << settings.name << " at " << rate;
    }
}

// Each instance is named after its settings case.
INSTANTIATE_TEST_SUITE_P (Settings, RateChange, ::testing::Range<size_t> (0, std::size (rateCases)), [] (const auto& info)
    { return std::string (rateCases[info.param].name); });

//==============================================================================
namespace
{
constexpr double transportRate = 48000.0;
constexpr float steadyLevel = 0.5f;
constexpr float levelTolerance = 1.0e-5f;

/** How the song position moves under the played input. */
struct TransportCase
{
    const char* name;
    std::int64_t (*positionAt) (std::int64_t start);
};

// One second in samples, 48000; the position functions below are written in these units.
constexpr auto second = (std::int64_t) transportRate;

// Each function maps a block's first input index to a song position. The first case is negative
// for two seconds. The locate case jumps from -1 s to +3 s at half a second. The loop case returns
// to 10 s every 1.3 s (62400 samples). The last case wraps every second between -0.5 s and +0.5 s.
const TransportCase transportCases[] = {
    { "preRollFromMinusTwoSeconds", [] (std::int64_t start)
        { return start - 2 * second; } },
    { "preRollFromMinusOneSample", [] (std::int64_t start)
        { return start - 1; } },
    { "locateFromPreRollIntoTheSong", [] (std::int64_t start)
        { return start < second / 2 ? start - second : start + 3 * second; } },
    { "loopJumpingBack", [] (std::int64_t start)
        { return 10 * second + start % (13 * second / 10); } },
    { "loopAcrossTheSongStart", [] (std::int64_t start)
        { return start % second - second / 2; } },
};
}

class ReverseUnderTransport : public ::testing::TestWithParam<std::tuple<size_t, int>>
{
};

TEST_P (ReverseUnderTransport, WindowsStayBetweenSilenceAndFullLevelAndEchoesSound)
{
    const auto& transport = transportCases[std::get<0> (GetParam())];
    EngineFixture fixture (transportRate);
    fixture.set (ParamIDs::mode, (float) std::get<1> (GetParam()));
    fixture.set (ParamIDs::feedback, 0.0f);
    fixture.set (ParamIDs::dry, 0.0f);
    fixture.set (ParamIDs::timeMs, 0.6f);

    // A steady input: every reversed read is the steady level times the window's gain.
    fixture.playHead.position.setIsPlaying (false);
    // Three seconds with the transport stopped fill the buffers with the steady level before any
    // position is played.
    fixture.process (Signal ((size_t) (3 * second), steadyLevel));

    const Signal input ((size_t) (4 * second), steadyLevel);
    const auto output = playThrough (fixture, input, input, transport.positionAt);

    for (size_t i = 0; i < output.left.size(); ++i)
    {
        // The output must stay between silence and the steady level, with 1e-5 allowed either
        // side.
        ASSERT_GE (output.left[i], -levelTolerance) << transport.name << " at " << i;
        ASSERT_LE (output.left[i], steadyLevel + levelTolerance) << transport.name << " at " << i;
    }

    // A window at full level in every half second: the echoes never go away.
    const auto halfSecond = (size_t) second / 2;

    // Each full half-second (24000 samples) must peak above 0.45; a trailing partial window is not
    // checked.
    for (size_t start = 0; start + halfSecond <= output.left.size(); start += halfSecond)
    {
        const auto loudest = *std::max_element (output.left.begin() + (long) start, output.left.begin() + (long) (start + halfSecond));
        EXPECT_GT (loudest, 0.9f * steadyLevel) << transport.name << " from " << start;
    }
}

// Five transport cases times two reverse modes give ten tests, named after the case and the mode
// number.
INSTANTIATE_TEST_SUITE_P (PositionsAndModes,
    ReverseUnderTransport,
    ::testing::Combine (::testing::Range<size_t> (0, std::size (transportCases)),
        ::testing::Values ((int) ParamRanges::PlaybackMode::pureRev, (int) ParamRanges::PlaybackMode::revChaos)),
    [] (const auto& info)
    { return std::string (transportCases[std::get<0> (info.param)].name) + "_mode" + std::to_string (std::get<1> (info.param)); });

//==============================================================================
class ReverseFadesAtRate : public ::testing::TestWithParam<double>
{
};

TEST_P (ReverseFadesAtRate, SegmentsLastTheDelayAndFadeInOverThirtyMilliseconds)
{
    const auto rate = GetParam();
    EngineFixture fixture (rate);
    fixture.set (ParamIDs::mode, (float) ParamRanges::PlaybackMode::pureRev);
    fixture.set (ParamIDs::feedback, 0.0f);
    fixture.set (ParamIDs::dry, 0.0f);
    fixture.set (ParamIDs::timeMs, 0.7f);
    fixture.process (Signal ((size_t) (3 * rate), steadyLevel));

    // The delay in samples once it has settled over three seconds, truncated to a whole sample.
    const auto delay = (size_t) fixture.engine().getSmoothedValue (Delay::delayTime);
    const auto output = fixture.process (Signal ((size_t) (2 * rate), steadyLevel)).left;

    // Each segment starts at silence; its gain rises to full over the fade.
    std::vector<size_t> starts;
    // A segment start is an exact zero right after a positive sample.
    for (size_t i = 1; i < output.size(); ++i)
        if (output[i] == 0.0f && output[i - 1] > 0.0f)
            starts.push_back (i);

    // A segment ends on silence and the next starts on it.
    ASSERT_GE (starts.size(), 2u);
    // The first two starts must be exactly one delay apart.
    EXPECT_EQ (starts[1] - starts[0], delay);

    const auto segmentStart = (long) starts[0] + 1;
    const auto fullAt = std::find_if (output.begin() + segmentStart, output.end(), [] (float x)
        { return x >= steadyLevel * (1.0f - levelTolerance); });
    // 30 ms is 1323 samples at 44.1 kHz, 1440 at 48 kHz and 2880 at 96 kHz; one sample either way
    // is allowed.
    const auto expectedFade = 30.0 * rate / 1000.0;
    EXPECT_NEAR ((double) (fullAt - output.begin() - segmentStart), expectedFade, 1.0) << rate;
}

INSTANTIATE_TEST_SUITE_P (Rates, ReverseFadesAtRate, ::testing::Values (44100.0, 48000.0, 96000.0));

//==============================================================================
class DelayGlide : public ::testing::TestWithParam<double>
{
};

/** A steady sine read through a delay that glides from 200 to 1000 ms: once the glide is within
    a few milliseconds of its target the read moves too slowly to bend the sine, so anything the
    sine's own recursion (y[n+1] = 2 cos w y[n] - y[n-1]) does not explain is a click. */
TEST_P (DelayGlide, EndsWithoutAClick)
{
    static constexpr float frequency = 1000.0f, amplitude = 0.5f;
    static constexpr double clickLimitDb = -60.0;
    const auto rate = GetParam();
    // Radians per sample of the test sine.
    const auto omega = juce::MathConstants<double>::twoPi * frequency / rate;

    Signal sine ((size_t) (6.0 * rate));
    for (size_t n = 0; n < sine.size(); ++n)
        sine[n] = amplitude * (float) std::sin (omega * (double) n);

    EngineFixture fixture (rate);
    fixture.set (ParamIDs::feedback, 0.0f);
    fixture.set (ParamIDs::dry, 0.0f);
    fixture.set (ParamIDs::timeMs, 0.5f);
    // Two seconds at the 0.5 setting let the delay settle before the glide starts.
    const auto settled = (size_t) (2.0 * rate);
    fixture.process (Signal (sine.begin(), sine.begin() + (long) settled));

    fixture.set (ParamIDs::timeMs, 1.0f);
    // The 1.0 setting must glide to one second of delay, which in samples equals the rate;
    // nearTarget is 0.4 % of that, 4 ms.
    const auto target = (float) (rate); // one second
    const auto nearTarget = 0.004f * target;
    Signal output;
    auto measureFrom = sine.size();

    for (auto start = settled; start < sine.size(); start += (size_t) fixture.blockSize)
    {
        // Set once, at the first block that starts with the smoothed delay within 4 ms of the
        // target. The value is stored as an index into output, which begins at sample settled.
        if (measureFrom == sine.size() && target - fixture.engine().getSmoothedValue (Delay::delayTime) < nearTarget)
            measureFrom = start - settled;

        const auto end = std::min (sine.size(), start + (size_t) fixture.blockSize);
        const auto block = fixture.process (Signal (sine.begin() + (long) start, sine.begin() + (long) end)).left;
        output.insert (output.end(), block.begin(), block.end());
    }

    // The glide must end exactly on the target, and at least one second of output must follow the
    // point where measuring starts.
    ASSERT_EQ (fixture.engine().getSmoothedValue (Delay::delayTime), target);
    ASSERT_LT (measureFrom + (size_t) rate, output.size());

    auto worst = 0.0;
    for (auto n = measureFrom + 1; n + 1 < output.size(); ++n)
        worst = std::max (worst, std::abs ((double) output[n + 1] - 2.0 * std::cos (omega) * output[n] + output[n - 1]));

    // The result is in dB relative to the 0.5 amplitude, so a residual of 0.0005 is exactly -60
    // dB. The 1e-12 floor keeps log10 away from zero.
    const auto clickDb = 20.0 * std::log10 (std::max (worst, 1.0e-12) / amplitude);
    std::cout << "[ measured ] glide end at " << rate << " Hz: largest click " << clickDb << " dB relative to the sine\n";
    RecordProperty ("clickDb", std::to_string (clickDb));
    EXPECT_LT (clickDb, clickLimitDb);
}

INSTANTIATE_TEST_SUITE_P (Rates, DelayGlide, ::testing::Values (48000.0, 192000.0));
} // namespace RateAndTransportTests
