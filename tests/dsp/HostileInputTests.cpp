/*
 * Feeds the engine inputs and states it should never see, through EngineFixture at 48 kHz with
 * 512-sample blocks. Each case of the first suite plays half a second of noise, one hostile block
 * and a second of noise, under one stress setting and one playback mode. It compares the last half
 * second with a twin fixture that got silence instead of the hostile block. Both twins get the
 * same random seed, so they differ only by that block. A second suite writes NaN, infinities or
 * 1e30 into delay lines and filter states, expecting silence and then normal levels to follow. Two
 * further checks cover a buffer flush and parameters set to NaN or infinity.
 */
#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace HostileInputTests
{
using TestSignals::noise;
namespace
{
using Signal = EngineFixture::Signal;

constexpr double sampleRate = 48000.0;
constexpr size_t blockSize = 512;

/** What a broken neighbour sends for one block. */
struct HostileBlock
{
    const char* name;
    // Builds a fresh block of blockSize samples on each call.
    Signal (*make)();
};

Signal filled (float value) { return Signal (blockSize, value); }

// The sign flips on every sample, so the block is a tone at half the sample rate with peaks of
// ±value.
Signal alternating (float value)
{
    Signal signal (blockSize);

    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = i % 2 == 0 ? value : -value;

    return signal;
}

// One sample in the middle (index 256) carries the value, and the rest of the block is 0.1.
Signal withOne (float value)
{
    auto signal = filled (0.1f);
    signal[blockSize / 2] = value;
    return signal;
}

// Six blocks, each selected by its index in the test parameters. denorm_min × 7 is still
// subnormal.
const HostileBlock hostileInputs[] = {
    { "huge", []
        { return alternating (1.0e30f); } },
    { "nearTheFloatLimit", []
        { return alternating (3.0e38f); } },
    { "floatLimit", []
        { return alternating (std::numeric_limits<float>::max()); } },
    { "oneInfinity", []
        { return withOne (std::numeric_limits<float>::infinity()); } },
    { "oneNaN", []
        { return withOne (std::numeric_limits<float>::quiet_NaN()); } },
    { "subnormals", []
        { return alternating (std::numeric_limits<float>::denorm_min() * 7.0f); } },
};

/** Settings that drive the engine hardest, each with every playback mode. */
struct StressSetting
{
    const char* name;
    std::vector<std::pair<const char*, float>> values;
};

// Each entry lists IDs and values that apply sets after the mode and a time of 0.3; "everything"
// combines most of them with duck at 0.5.
const StressSetting stressSettings[] = {
    { "input24dB", { { ParamIDs::in, 1.0f } } },
    { "fullFeedback", { { ParamIDs::feedback, 1.0f } } },
    { "preDistortion", { { ParamIDs::distortion, 1.0f }, { ParamIDs::postDist, 0.0f } } },
    { "postDistortion", { { ParamIDs::distortion, 1.0f }, { ParamIDs::postDist, 1.0f } } },
    { "fullDiffusion", { { ParamIDs::diffAmt, 1.0f }, { ParamIDs::diffSize, 1.0f } } },
    { "everything", { { ParamIDs::in, 1.0f }, { ParamIDs::out, 1.0f }, { ParamIDs::feedback, 1.0f }, { ParamIDs::distortion, 1.0f }, { ParamIDs::diffAmt, 1.0f }, { ParamIDs::lowCutQ, 1.0f }, { ParamIDs::fdbFil, 1.0f }, { ParamIDs::duck, 0.5f } } },
};

// Root mean square from index `from` to the end. `from` must be below the size, or the division is
// by zero.
double rms (const Signal& signal, size_t from)
{
    double sum = 0.0;

    for (auto i = from; i < signal.size(); ++i)
        sum += (double) signal[i] * signal[i];

    return std::sqrt (sum / (double) (signal.size() - from));
}

/** Index of the first sample that is not finite or beyond full scale, or the signal's size. */
size_t firstOutOfRange (const Signal& signal)
{
    // Written as !(abs <= 1) so that NaN, whose comparisons are all false, also counts as out of
    // range.
    for (size_t i = 0; i < signal.size(); ++i)
        if (!(std::abs (signal[i]) <= 1.0f))
            return i;

    return signal.size();
}

void apply (EngineFixture& fixture, const StressSetting& setting, int mode)
{
    // Mode and time are set first, so a setting that names either of them would override it.
    fixture.set (ParamIDs::mode, (float) mode);
    fixture.set (ParamIDs::timeMs, 0.3f);

    for (const auto& [id, value] : setting.values)
        fixture.set (id, value);
}

/** Noise, then `disturbance` in place of one block, then a second of noise: the output. */
EngineFixture::StereoSignal playThrough (EngineFixture& fixture, const Signal& disturbance)
{
    // Seeds 1 and 2 are the same on every call, so hit and spared get identical noise around the
    // disturbance.
    const auto before = noise ((size_t) sampleRate / 2, 1);
    const auto after = noise ((size_t) sampleRate, 2);
    Signal input (before);
    input.insert (input.end(), disturbance.begin(), disturbance.end());
    input.insert (input.end(), after.begin(), after.end());
    return fixture.process (input);
}
}

class HostileInput : public ::testing::TestWithParam<std::tuple<size_t, size_t, int>>
{
};

TEST_P (HostileInput, KeepsTheOutputFiniteAndWithinFullScaleAndLeavesNoTrace)
{
    const auto& input = hostileInputs[std::get<0> (GetParam())];
    const auto& setting = stressSettings[std::get<1> (GetParam())];
    const auto mode = std::get<2> (GetParam());

    EngineFixture hit (sampleRate, 2, (int) blockSize), spared (sampleRate, 2, (int) blockSize);

    for (auto* fixture : { &hit, &spared })
    {
        apply (*fixture, setting, mode);
        // Both twins get seed 5 after their parameters are applied and before they settle, so
        // their random sources run in step.
        fixture->engine().seedRandomSources (5);
        fixture->settle (0.5);
    }

    const auto output = playThrough (hit, input.make());
    const auto reference = playThrough (spared, Signal (blockSize, 0.0f));

    ASSERT_EQ (firstOutOfRange (output.left), output.left.size()) << input.name;
    ASSERT_EQ (firstOutOfRange (output.right), output.right.size()) << input.name;

    // A second after ordinary input returns, the level is that of an engine never hit.
    const auto lastHalfSecond = output.left.size() - (size_t) sampleRate / 2;
    const auto level = rms (output.left, lastHalfSecond), expected = rms (reference.left, lastHalfSecond);
    EXPECT_GT (level, 0.5 * expected);
    EXPECT_LT (level, 2.0 * expected);
}

// Every hostile block is combined with every stress setting and every mode from firstMode to
// lastMode, and each test is named after all three.
INSTANTIATE_TEST_SUITE_P (InputsSettingsAndModes,
    HostileInput,
    ::testing::Combine (::testing::Range<size_t> (0, std::size (hostileInputs)),
        ::testing::Range<size_t> (0, std::size (stressSettings)),
        ::testing::Range (ParamRanges::firstMode, ParamRanges::lastMode + 1)),
    [] (const auto& info)
    {
        return std::string (hostileInputs[std::get<0> (info.param)].name) + "_" + stressSettings[std::get<1> (info.param)].name
            + "_mode" + std::to_string (std::get<2> (info.param));
    });

//==============================================================================
namespace
{
/** A state the engine can only reach by a fault: what it holds is not audio any more. */
struct Corruption
{
    const char* name;
    void (*corrupt) (Delay&);
};

// Four faults, each written straight into engine members after the engine has settled.
const Corruption corruptions[] = {
    { "linesNotANumber", [] (Delay& engine)
        {
            for (auto& line : engine.lines)
                std::fill (line.data.begin(), line.data.end(), std::numeric_limits<float>::quiet_NaN());
        } },
    { "linesRunAway", [] (Delay& engine)
        {
            for (auto& line : engine.lines)
                std::fill (line.data.begin(), line.data.end(), 1.0e30f);
        } },
    { "feedbackFilterNotANumber", [] (Delay& engine)
        { engine.feedbackFilters.lowPass.state[0].fill (std::numeric_limits<float>::quiet_NaN()); } },
    { "inputFilterInfinite", [] (Delay& engine)
        { engine.inputFilters.highPass.state[1].fill (std::numeric_limits<float>::infinity()); } },
};
}

class CorruptedState : public ::testing::TestWithParam<size_t>
{
};

// fdbFil at 1 and dry at 0 so the wet path alone reaches the output. Half a second of silence must
// then stay within full scale, and its second half must hold no sample above the peaks threshold.
// After that, a second of noise with seed 4 must give an RMS level between 0.02 and 0.5 over its
// second half.
TEST_P (CorruptedState, IsFlushedOnceItReachesTheEchoesAndTheEchoesReturn)
{
    const auto& corruption = corruptions[GetParam()];
    EngineFixture fixture (sampleRate, 2, (int) blockSize);
    fixture.set (ParamIDs::fdbFil, 1.0f);
    fixture.set (ParamIDs::timeMs, 0.2f);
    fixture.set (ParamIDs::dry, 0.0f);
    fixture.settle (1.0);

    corruption.corrupt (fixture.engine());

    // Whatever it reaches within a delay time is flushed after that block: then silence in
    // gives silence out.
    const auto silence = fixture.process (Signal ((size_t) sampleRate / 2, 0.0f));
    EXPECT_EQ (firstOutOfRange (silence.left), silence.left.size()) << corruption.name;
    EXPECT_EQ (firstOutOfRange (silence.right), silence.right.size()) << corruption.name;
    // Builds a new signal from the second half of the silent output, from sample 12000.
    EXPECT_EQ (EngineFixture::peaks (Signal (silence.left.begin() + (long) silence.left.size() / 2, silence.left.end())), std::vector<size_t> {}) << corruption.name;

    const auto output = fixture.process (noise ((size_t) sampleRate, 4));
    EXPECT_EQ (firstOutOfRange (output.left), output.left.size());
    EXPECT_GT (rms (output.left, output.left.size() / 2), 0.02) << corruption.name;
    EXPECT_LT (rms (output.left, output.left.size() / 2), 0.5) << corruption.name;
}

INSTANTIATE_TEST_SUITE_P (States, CorruptedState, ::testing::Range<size_t> (0, std::size (corruptions)), [] (const auto& info)
    { return std::string (corruptions[info.param].name); });

// lowCut 200 with lowCutQ 1 sets up the resonant input filter, and duck 1 loads the duck envelope
// during a second of noise at 0.8. After flushAllBuffers, four silent blocks must produce no
// sample above the peaks threshold, and channel 0's envelope must be exactly 0.
TEST (ResetRequest, SilencesTheFilterStatesAndEnvelopesAsWellAsTheLines)
{
    EngineFixture fixture (sampleRate, 2, (int) blockSize);
    fixture.set (ParamIDs::fdbFil, 1.0f);
    fixture.set (ParamIDs::lowCut, 200.0f);
    fixture.set (ParamIDs::lowCutQ, 1.0f);
    fixture.set (ParamIDs::duck, 1.0f);
    fixture.set (ParamIDs::dry, 0.0f);
    fixture.process (noise ((size_t) sampleRate, 6, 0.8f));

    fixture.engine().flushAllBuffers();

    // A resonant filter or a loaded envelope would ring on, or duck the next echo.
    EXPECT_EQ (EngineFixture::peaks (fixture.process (Signal (4 * blockSize, 0.0f)).left), std::vector<size_t> {});
    EXPECT_EQ (fixture.engine().channels[0].duckFollower.envelope, 0.0f);
}

//==============================================================================
class ParameterNotANumber : public ::testing::TestWithParam<std::tuple<size_t, float>>
{
};

// Sets one parameter to NaN or infinity in broken and leaves intact at its defaults. Both get seed
// 3, and neither is settled, so their glides start alike. For the same half second of noise the
// left outputs must match sample for sample. A NaN in the output would also fail the == check, but
// firstOutOfRange reports it first.
TEST_P (ParameterNotANumber, ReadsAsTheDefault)
{
    const auto id = ParamIDs::all[std::get<0> (GetParam())];
    EngineFixture broken (sampleRate, 2, (int) blockSize), intact (sampleRate, 2, (int) blockSize);
    broken.set (id, std::get<1> (GetParam()));

    for (auto* fixture : { &broken, &intact })
        fixture->engine().seedRandomSources (3);

    const auto input = noise ((size_t) sampleRate / 2, 7);
    const auto output = broken.process (input);
    EXPECT_EQ (firstOutOfRange (output.left), output.left.size()) << id;
    EXPECT_TRUE (output.left == intact.process (input).left) << id;
}

// Every parameter ID is paired with both NaN and infinity, and each test is named by the ID with a
// "_NaN" or "_Inf" suffix.
INSTANTIATE_TEST_SUITE_P (EveryParameter,
    ParameterNotANumber,
    ::testing::Combine (::testing::Range<size_t> (0, ParamIDs::all.size()),
        ::testing::Values (std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity())),
    [] (const auto& info)
    { return std::string (ParamIDs::all[std::get<0> (info.param)]) + (std::isnan (std::get<1> (info.param)) ? "_NaN" : "_Inf"); });
} // namespace HostileInputTests
