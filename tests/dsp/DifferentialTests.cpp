// The fast engine against the plain one: random automation of every parameter and the
// transport, random block sizes, every rate, mono and stereo, with the AVX-512 lanes allowed
// and forbidden. Every output sample must be equal to the bit; the first one that is not is
// reported with everything needed to run its case again.
#include "ReferenceEngine.h"
#include "TestSignals.h"

#include "Delay.h"
#include "DelayParams.h"
#include "ParamRanges.h"
#include "TransportInfo.h"
#include "WideDiffusion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace DifferentialTests
{
using TestSignals::bitsOf;
namespace
{
// Seeds of the run in the suite; QUELLO_DIFFERENTIAL_SEEDS=N runs N seeds instead.
constexpr int suiteSeeds = 6;
// The tape flutter's seed, the same for both engines.
constexpr std::int64_t tapeSeed = 0x5eed;
constexpr std::array<float, 3> sampleRates { 44100.0f, 48000.0f, 96000.0f };
constexpr int longestBlock = 4096;
// Segments of one case: each starts with new automation and lasts a random stretch.
constexpr int segmentsPerCase = 48;
// The first segments of a case keep the glided values where they settled.
constexpr int settledSegments = 24;
constexpr float longestSegmentSeconds = 0.35f;
// A case starts by holding its first settings this long, in the longest blocks, so that the
// glides of 0.3 s come to rest and later segments that only switch run settled.
constexpr float settleSeconds = 4.0f;
// Blocks of the longest length that settle the values that glide for at most 0.05 s.
constexpr int quickSettleBlocks = 3;

int numSeeds()
{
    if (const auto* text = std::getenv ("QUELLO_DIFFERENTIAL_SEEDS"))
        if (const auto requested = std::atoi (text); requested > 0)
            return requested;

    return suiteSeeds;
}

/** Random settings, automation, transport, block sizes and input of one case. */
class Automation
{
public:
    explicit Automation (std::uint32_t seed)
        : random (seed)
    {
    }

    bool chance (double probability) { return std::bernoulli_distribution (probability) (random); }
    float uniform (float low, float high) { return std::uniform_real_distribution<float> (low, high) (random); }
    int integer (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); }

    /** 0 often (the stages at rest), else anywhere in [low, high]. */
    float oftenZero (float low, float high) { return chance (0.4) ? 0.0f : uniform (low, high); }

    /** Every parameter anew. */
    void randomiseAll (DelayParams& params, float sampleRate)
    {
        params.diffSize = chance (0.2) ? uniform (0.9f, 1.0f) : uniform (0.0f, 1.0f);
        params.feedback = chance (0.2) ? 1.0f : uniform (0.0f, 1.0f);
        params.timeMs = delayTime();
        params.noteIndex = integer (0, ParamRanges::numNoteValues - 1);
        params.timeMode = chance (0.5) ? ParamRanges::TimeMode::ms : (ParamRanges::TimeMode) integer (0, ParamRanges::numTimeModes - 1);
        params.duckAttack = uniform (0.0f, 1.0f);
        params.duckRelease = uniform (0.0f, 1.0f);
        params.modRate = uniform (0.0f, 1.0f);
        randomiseQuickValues (params, sampleRate);
        randomiseSwitches (params);
    }

    /** Every value that glides for at most 0.05 s anew. */
    void randomiseQuickValues (DelayParams& params, float sampleRate)
    {
        params.tape = oftenZero (0.0f, 1.0f);
        params.diffAmt = chance (0.1) ? 0.000005f : oftenZero (0.0f, 1.0f);
        params.duck = oftenZero (0.0f, 1.0f);
        params.modAmt = oftenZero (0.0f, 1.0f);
        params.dry = uniform (0.0f, 1.0f);
        params.wet = uniform (0.0f, 1.0f);
        params.distortion = oftenZero (0.0f, 1.0f);
        params.setCutoffs (cutoff(), cutoff(), sampleRate);
        params.spread = oftenZero (-1.0f, 1.0f);
        params.echoOffset = oftenZero (0.0f, 1.0f);
        params.frequencyShift = uniform (-1.0f, 1.0f);
        params.in = uniform (-1.0f, 1.0f);
        params.out = uniform (-1.0f, 1.0f);
        params.lowCutQ = oftenZero (0.0f, 1.0f);
        params.highCutQ = oftenZero (0.0f, 1.0f);
        params.pan = oftenZero (-1.0f, 1.0f);
    }

    /** Tape and LFO at rest together: where the read positions take their shortcuts. */
    static void rest (DelayParams& params) { params.tape = params.modAmt = 0.0f; }

    /** Only what switches without a glide: mode, options, quality, curve, shift. The modes
        take turns, so that each meets every state the values can be in. */
    void randomiseSwitches (DelayParams& params)
    {
        static constexpr int numModes = ParamRanges::lastMode - ParamRanges::firstMode + 1;
        modeTurn = (modeTurn + integer (1, 2)) % numModes;
        params.mode = (ParamRanges::PlaybackMode) (ParamRanges::firstMode + modeTurn);
        params.fdbFil = chance (0.5);
        params.postDist = chance (0.5);
        params.pipo = chance (0.3);
        params.mono = chance (0.2);
        params.midSideMode = chance (0.2);
        params.bypassAll = chance (0.05);
        params.diffQuality = integer (ParamRanges::lowestDiffQuality, ParamRanges::highestDiffQuality);
        params.distFunction = integer (ParamRanges::firstDistFunction, ParamRanges::lastDistFunction);
        params.pitchShift = integer (-ParamRanges::maximumPitchShiftSemitones, ParamRanges::maximumPitchShiftSemitones);
    }

    /** A few values glide to new targets. */
    void nudge (DelayParams& params, float sampleRate)
    {
        float* values[] = { &params.tape, &params.diffAmt, &params.diffSize, &params.duck, &params.feedback, &params.modAmt,
            &params.timeMs, &params.dry, &params.wet, &params.distortion, &params.echoOffset, &params.lowCutQ, &params.highCutQ };
        float* bipolar[] = { &params.spread, &params.frequencyShift, &params.in, &params.out, &params.pan };

        for (auto count = integer (1, 3); count > 0; --count)
        {
            if (chance (0.7))
                *values[(size_t) integer (0, (int) std::size (values) - 1)] = oftenZero (0.0f, 1.0f);
            else
                *bipolar[(size_t) integer (0, (int) std::size (bipolar) - 1)] = oftenZero (-1.0f, 1.0f);
        }

        if (chance (0.2))
            params.setCutoffs (cutoff(), cutoff(), sampleRate);

        if (chance (0.2))
            params.timeMs = delayTime();
    }

    /** Mostly the host's steady run, sometimes a tempo change, a stop or a jump (also before
        the song's start). */
    void moveTransport (TransportInfo& transport, int blockLength)
    {
        transport.timeInSamples += blockLength;

        if (chance (0.02))
            transport.timeInSamples = integer (-200000, 2000000);

        if (chance (0.02))
            transport.isPlaying = !transport.isPlaying;

        if (chance (0.01))
            transport.bpm = uniform (40.0f, 240.0f);
    }

    int blockLength()
    {
        static constexpr int edges[] = { 1, 2, 3, 127, 128, 129, 255, 256, 257, longestBlock };

        if (chance (0.2))
            return edges[(size_t) integer (0, (int) std::size (edges) - 1)];

        // Spread evenly over the powers of two, from 1 to the longest.
        return std::min (longestBlock, (int) std::exp2 (uniform (0.0f, 12.0f)));
    }

    /** Noise, a tone, silence or a click, with now and then what a broken neighbour sends. */
    void fillInput (std::vector<float>& left, std::vector<float>& right, int length)
    {
        const auto kind = integer (0, 4);
        const auto level = uniform (0.0f, 1.0f);
        const auto step = uniform (0.001f, 0.3f);

        for (auto i = 0; i < length; ++i)
        {
            auto& a = left[(size_t) i];
            auto& b = right[(size_t) i];

            switch (kind)
            {
                case 0:
                    a = level * uniform (-1.0f, 1.0f);
                    b = level * uniform (-1.0f, 1.0f);
                    break;
                case 1:
                    phase += step;
                    a = level * std::sin (phase);
                    b = level * std::cos (phase);
                    break;
                case 2:
                    a = b = 0.0f;
                    break;
                case 3:
                    a = b = i == 0 ? level : 0.0f;
                    break;
                default:
                    a = level * uniform (-1.0f, 1.0f);
                    b = a;
                    break;
            }
        }

        if (length > 0 && chance (0.01))
            left[(size_t) integer (0, length - 1)] = chance (0.5) ? std::numeric_limits<float>::infinity() : 1.0e30f;
    }

private:
    /** The delay time's normalised value: often so short (up to a few ms) that the reads reach
        what the same chunk, run or sample pair writes, which decides most of the fast engine's
        paths; sometimes 0. */
    float delayTime()
    {
        static constexpr float shortDelays = 0.12f;

        if (chance (0.15))
            return 0.0f;

        return chance (0.4) ? uniform (0.0f, shortDelays) : uniform (0.0f, 1.0f);
    }

    /** A raw cutoff in Hz over the whole range and a little beyond, evenly on a log scale. */
    float cutoff() { return std::exp2 (uniform (3.0f, 14.6f)); }

    std::mt19937 random;
    float phase = 0.0f;
    int modeTurn = 0;
};

/** How many blocks of each playback mode ran gliding, settled, and settled with the tape and
    the LFO at rest (where the fast engine takes its shortcuts): the automation must reach them
    all, or bit equality proves little. Settled here means settled as the block ends. */
struct Coverage
{
    static constexpr int numModes = ParamRanges::lastMode - ParamRanges::firstMode + 1;

    void count (const Delay& engine, const DelayParams& params)
    {
        const auto mode = (size_t) ((int) params.mode - ParamRanges::firstMode);
        const auto settled = std::all_of (engine.smoothers.begin(), engine.smoothers.end(), [] (const auto& smoother)
            { return smoother.isSettled(); });

        if (!settled)
            ++gliding[mode];
        else if (params.tape == 0.0f && params.modAmt == 0.0f)
            ++atRest[mode];
        else
            ++moving[mode];
    }

    std::array<int, numModes> gliding {}, moving {}, atRest {};
};

std::string describe (std::uint32_t seed, float sampleRate, int numChannels, bool wideLanes, const DelayParams& params, const TransportInfo& transport, int block, int blockLength)
{
    std::ostringstream text;
    text << "seed " << seed << ", " << sampleRate << " Hz, " << (numChannels == 2 ? "stereo" : "mono")
         << ", AVX-512 lanes " << (wideLanes ? "allowed" : "forbidden") << ", block " << block << " of " << blockLength
         << " samples; mode " << (int) params.mode << ", time mode " << (int) params.timeMode << ", tape " << params.tape
         << ", diffusion " << params.diffAmt << " (quality " << params.diffQuality << "), mod " << params.modAmt
         << ", spread " << params.spread << ", duck " << params.duck << ", distortion " << params.distortion
         << (params.postDist ? " post" : " pre") << ", feedback filter " << params.fdbFil << ", ping-pong " << params.pipo
         << ", mono " << params.mono << ", mid/side " << params.midSideMode << ", bypass " << params.bypassAll
         << ", transport at " << transport.timeInSamples << (transport.isPlaying ? " playing" : " stopped");
    return text.str();
}

/** One case: both engines through the same automation; false at the first differing sample. */
bool runCase (std::uint32_t seed, bool wideLanes, Coverage& coverage)
{
    Automation automation (seed);
    const auto sampleRate = sampleRates[(size_t) automation.integer (0, (int) sampleRates.size() - 1)];
    const auto numChannels = automation.chance (0.7) ? 2 : 1;

    auto fast = std::make_unique<Delay>();
    auto reference = std::make_unique<ReferenceEngine>();
    fast->prepare (sampleRate, numChannels);
    reference->prepare (sampleRate, numChannels);
    fast->seedRandomSources (tapeSeed);
    reference->seedRandomSources (tapeSeed);

    DelayParams params;
    TransportInfo transport;
    transport.isPlaying = automation.chance (0.5);
    automation.randomiseAll (params, sampleRate);

    std::vector<float> fastLeft (longestBlock), fastRight (longestBlock), plainLeft (longestBlock), plainRight (longestBlock);
    auto block = 0;
    auto quickChanges = 0;

    const auto runBlock = [&] (int length)
    {
        automation.fillInput (fastLeft, fastRight, length);
        plainLeft = fastLeft;
        plainRight = fastRight;
        // Mono hosts hand the engine one buffer for both channels.
        auto* fastSecond = numChannels == 2 ? fastRight.data() : fastLeft.data();
        auto* plainSecond = numChannels == 2 ? plainRight.data() : plainLeft.data();
        fast->process (fastLeft.data(), fastSecond, length, params, transport);
        reference->process (plainLeft.data(), plainSecond, length, params, transport);

        for (auto i = 0; i < length; ++i)
        {
            for (auto channel = 0; channel < numChannels; ++channel)
            {
                const auto fastSample = (channel == 0 ? fastLeft : fastRight)[(size_t) i];
                const auto plainSample = (channel == 0 ? plainLeft : plainRight)[(size_t) i];

                if (bitsOf (fastSample) != bitsOf (plainSample))
                {
                    ADD_FAILURE() << "first difference at sample " << i << ", channel " << channel << ": fast " << fastSample
                                  << ", reference " << plainSample << "; " << describe (seed, sampleRate, numChannels, wideLanes, params, transport, block, length);
                    return false;
                }
            }
        }

        coverage.count (*fast, params);
        automation.moveTransport (transport, length);
        ++block;
        return true;
    };

    for (auto settled = 0; settled < (int) (settleSeconds * sampleRate); settled += longestBlock)
        if (!runBlock (longestBlock))
            return false;

    for (auto segment = 0; segment < segmentsPerCase; ++segment)
    {
        // Settled first: switches, and the quick values anew every so often, with tape and LFO at
        // rest every other time; then glides.
        const auto settledPart = segment < settledSegments;
        const auto kind = automation.integer (0, 9);

        if (settledPart ? kind < 3 : kind == 0)
        {
            automation.randomiseQuickValues (params, sampleRate);

            if (settledPart && (++quickChanges % 2) == 0)
                Automation::rest (params);

            for (auto quick = 0; quick < quickSettleBlocks; ++quick)
                if (!runBlock (longestBlock))
                    return false;
        }
        else if (settledPart || kind < 4)
        {
            automation.randomiseSwitches (params);
        }
        else if (kind < 9)
        {
            automation.nudge (params, sampleRate);
        }
        else
        {
            automation.randomiseAll (params, sampleRate);
        }

        const auto segmentLength = (int) (automation.uniform (0.0f, longestSegmentSeconds) * sampleRate);

        for (auto done = 0; done < segmentLength;)
        {
            const auto length = std::min (automation.blockLength(), segmentLength - done);

            if (!runBlock (length))
                return false;

            done += length;
        }
    }

    return true;
}

class DifferentialTest : public testing::TestWithParam<bool>
{
protected:
    void TearDown() override { WideDiffusion::allow (true); }
};

TEST_P (DifferentialTest, FastEngineEqualsThePlainOneToTheBit)
{
    const auto wideLanes = GetParam();
    WideDiffusion::allow (wideLanes);

    Coverage coverage;

    for (auto seed = 1; seed <= numSeeds(); ++seed)
        if (!runCase ((std::uint32_t) seed, wideLanes, coverage))
            return;

    for (auto mode = 0; mode < Coverage::numModes; ++mode)
    {
        SCOPED_TRACE ("mode " + std::to_string (mode + ParamRanges::firstMode));
        EXPECT_GT (coverage.gliding[(size_t) mode], 0);
        EXPECT_GT (coverage.moving[(size_t) mode], 0);
        EXPECT_GT (coverage.atRest[(size_t) mode], 0);
    }
}

INSTANTIATE_TEST_SUITE_P (AvxLanes, DifferentialTest, testing::Values (true, false), [] (const auto& info)
    { return info.param ? "LanesAllowed" : "LanesForbidden"; });
}
} // namespace DifferentialTests
