#include "StereoPair.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace DiffusionPairTests
{
namespace
{
// A low rate brings the stage LFOs to their peaks within a short test.
constexpr float sampleRate = 8000.0f;
// Longer than any stage buffer at this rate: the reads of a single stage wrap around its ring.
constexpr float longestDelay = 40000.0f;
constexpr int numSamples = 40000;
// Odd lengths, runs longer than the pair's own runs, single samples and an empty block.
constexpr int blockLengths[] = { 1, 7, 64, 0, 65, 300, 2, 129 };

/** Medium delays, then delays so short that the stages read the samples written just before
    (a whole part of 0), then delays whose reads wrap around a stage's whole ring. */
float delayAt (float t)
{
    if (t < 0.4f * numSamples)
        return 2000.0f + 1500.0f * std::sin (0.0003f * t);

    if (t < 0.55f * numSamples)
        return 4.0f + 3.0f * std::sin (0.001f * t);

    return longestDelay;
}

/** The ways the engine can drive the pair. */
enum class Path
{
    perSample,
    settledBlocks,
    glidingBlocks,
    // Sample by sample, then a block entry, then sample by sample again within one block: the
    // LFOs run ahead sample by sample, and the block entry must start from where they stood.
    mixed,
    // The AVX-512 kernel, two samples at a time where the second's reads stay behind the
    // first's writes, one otherwise; a block entry between two such loops in every third block.
    wideLanes,
    // The same with the portable kernel.
    portableLanes
};

/** The smoothed values of every sample: they glide in some blocks and stand still in others. */
struct Values
{
    std::vector<float> delayTime, amount, size, modulationFactor;

    explicit Values (bool glideWithinBlocks)
    {
        int start = 0;

        for (int block = 0; start < numSamples; ++block)
        {
            const auto length = std::min (blockLengths[(size_t) block % std::size (blockLengths)], numSamples - start);
            const auto gliding = glideWithinBlocks && block % 3 != 0;

            for (int n = start; n < start + length; ++n)
            {
                const auto t = (float) (gliding ? n : start);
                delayTime.push_back (delayAt (t));
                amount.push_back (0.5f + 0.5f * std::sin (0.0011f * t));
                size.push_back (0.5f + 0.5f * std::sin (0.0007f * t));
                modulationFactor.push_back (1.0f + 0.0025f * std::sin (0.01f * t));
            }

            start += length;
        }
    }
};

std::vector<std::uint32_t> bitsOf (const std::vector<float>& samples)
{
    std::vector<std::uint32_t> bits (samples.size());
    std::memcpy (bits.data(), samples.data(), samples.size() * sizeof (float));
    return bits;
}

/** Both channels' diffusers, bound to values the test sets per sample. */
struct DiffuserPair
{
    explicit DiffuserPair (int quality)
    {
        for (int side = 0; side < 2; ++side)
        {
            diffusers[(size_t) side].reset (sampleRate, side, &delayTime, &amount, &size, &modulationFactor);
            diffusers[(size_t) side].setQuality (quality);
        }
    }

    float delayTime = 0.0f, amount = 0.0f, size = 0.0f, modulationFactor = 0.0f;
    std::array<Diffusion, 2> diffusers;
};

/** The one-channel diffusers, sample by sample: the reference. */
std::array<std::vector<float>, 2> referenceRun (DiffuserPair& reference, const std::array<std::vector<float>, 2>& input, const Values& values)
{
    auto output = input;

    for (size_t n = 0; n < (size_t) numSamples; ++n)
    {
        reference.delayTime = values.delayTime[n];
        reference.amount = values.amount[n];
        reference.size = values.size[n];
        reference.modulationFactor = values.modulationFactor[n];

        for (size_t channel = 0; channel < 2; ++channel)
            output[channel][n] = reference.diffusers[channel].processAPFCascaded (input[channel][n]);
    }

    return output;
}

/** Samples [from, to) through a diffusion kernel's Step, as the engine's sample loop runs it:
    with inTwos, two samples at a time where the second's reads stay behind the first's writes,
    otherwise one at a time. */
template <typename Step>
void kernelRun (StereoPair::DiffusionPair& pair, std::array<std::vector<float>, 2>& output, const Values& values, size_t from, size_t to, bool inTwos)
{
    auto& lanes = pair.enterLanes();
    Step step (lanes, lanes);
    const auto valuesAt = [&values] (size_t n)
    { return WideDiffusion::Values (values.delayTime[n], values.amount[n], values.size[n], values.modulationFactor[n]); };

    for (auto n = from; n < to;)
    {
        StereoPair::DiffusionPair::Extremes both (Diffusion::lengthScaleOf (values.delayTime[n], values.size[n], values.modulationFactor[n]));

        if (n + 1 < to)
            both.include (Diffusion::lengthScaleOf (values.delayTime[n + 1], values.size[n + 1], values.modulationFactor[n + 1]), values.size[n + 1]);

        if (inTwos && n + 1 < to && pair.readsStayBehind (both))
        {
            const auto x = step.two (valuesAt (n), valuesAt (n + 1), StereoPair::Pair { output[0][n], output[1][n], output[0][n + 1], output[1][n + 1] });
            output[0][n] = x[0];
            output[1][n] = x[1];
            output[0][n + 1] = x[2];
            output[1][n + 1] = x[3];
            n += 2;
        }
        else
        {
            step.one (valuesAt (n), output[0][n], output[1][n]);
            ++n;
        }
    }

    step.store();
}

/** The kernel the engine runs at this quality: the AVX-512 one (wide), or the portable one. */
void kernelRunOfQuality (int quality, bool wide, StereoPair::DiffusionPair& pair, std::array<std::vector<float>, 2>& output, const Values& values, size_t from, size_t to, bool inTwos)
{
#if QUELLO_SIMD_X86
    if (wide)
    {
        if (quality == Diffusion::maxStages)
            kernelRun<WideKernel::DiffusionStep<true, false>> (pair, output, values, from, to, inTwos);
        else
            kernelRun<WideKernel::DiffusionStep<false, false>> (pair, output, values, from, to, inTwos);

        return;
    }
#endif
    juce::ignoreUnused (quality, wide);
    kernelRun<PortableKernel::DiffusionStep<false, false>> (pair, output, values, from, to, inTwos);
}

/** The stereo pair over the engine's blocks, loaded and stored per block as the engine does. */
std::array<std::vector<float>, 2> pairRun (DiffuserPair& tested, const std::array<std::vector<float>, 2>& input, const Values& values, Path path, int quality)
{
    auto output = input;
    int start = 0;

    for (int block = 0; start < numSamples; ++block)
    {
        const auto length = std::min (blockLengths[(size_t) block % std::size (blockLengths)], numSamples - start);
        const auto n = (size_t) start;
        StereoPair::DiffusionPair pair (tested.diffusers[0], tested.diffusers[1], true);

        const auto eachSample = [&] (size_t from, size_t to)
        { kernelRunOfQuality (quality, false, pair, output, values, from, to, false); };
        const auto glidingBlock = [&] (size_t from, size_t to)
        {
            pair.process (output[0].data() + from, output[1].data() + from, (int) (to - from), values.delayTime.data() + from, values.amount.data() + from, values.size.data() + from, values.modulationFactor.data() + from);
        };
        const auto end = n + (size_t) length;

        if (path == Path::perSample)
        {
            eachSample (n, end);
        }
        else if (path == Path::settledBlocks)
        {
            // Settled blocks only: the values of the block's first sample hold for all of it.
            pair.process (output[0].data() + n, output[1].data() + n, length, values.delayTime[n], values.amount[n], values.size[n], values.modulationFactor[n]);
        }
        else if (path == Path::glidingBlocks)
        {
            glidingBlock (n, end);
        }
        else if (path == Path::wideLanes || path == Path::portableLanes)
        {
            const auto half = block % 3 == 0 ? (size_t) length / 2 : (size_t) length;
            kernelRunOfQuality (quality, path == Path::wideLanes, pair, output, values, n, n + half, true);
            glidingBlock (n + half, end);
        }
        else
        {
            const auto third = (size_t) length / 3;
            eachSample (n, n + third);
            glidingBlock (n + third, end - third);
            eachSample (end - third, end);
        }

        pair.storeTo (tested.diffusers[0], tested.diffusers[1]);
        start += length;
    }

    return output;
}

struct PairCase
{
    int quality;
    Path path;
};

std::string caseName (const ::testing::TestParamInfo<PairCase>& info)
{
    static constexpr const char* pathNames[] = { "PerSample", "SettledBlocks", "GlidingBlocks", "Mixed", "WideLanes", "PortableLanes" };
    return "Quality" + std::to_string (info.param.quality) + pathNames[(size_t) info.param.path];
}

class StereoDiffusion : public ::testing::TestWithParam<PairCase>
{
};
}

TEST_P (StereoDiffusion, MatchesTwoOneChannelDiffusersToTheBit)
{
    const auto [quality, path] = GetParam();

    if (path == Path::wideLanes && !WideDiffusion::available())
        GTEST_SKIP() << "the AVX-512 kernel is not available here";

    const Values values (path != Path::settledBlocks);
    juce::Random random (quality);
    std::array<std::vector<float>, 2> input;

    for (auto& channel : input)
        for (int n = 0; n < numSamples; ++n)
            channel.push_back (n < numSamples * 3 / 4 ? random.nextFloat() - 0.5f : 0.0f);

    DiffuserPair reference (quality), tested (quality);
    const auto expected = referenceRun (reference, input, values);
    const auto actual = pairRun (tested, input, values, path, quality);

    for (size_t channel = 0; channel < 2; ++channel)
    {
        EXPECT_EQ (bitsOf (actual[channel]), bitsOf (expected[channel])) << "channel " << channel;

        // The state the next block starts from, the LFOs' direction included.
        const auto& want = reference.diffusers[channel];
        const auto& got = tested.diffusers[channel];

        for (size_t stage = 0; stage < (size_t) quality; ++stage)
        {
            EXPECT_EQ (got.stages[stage].writeIndex, want.stages[stage].writeIndex) << "stage " << stage;
            EXPECT_EQ (got.stages[stage].data, want.stages[stage].data) << "stage " << stage;
            EXPECT_EQ (got.stageLfos[stage].y1, want.stageLfos[stage].y1) << "stage " << stage;
            EXPECT_EQ (got.stageLfos[stage].y2, want.stageLfos[stage].y2) << "stage " << stage;
            EXPECT_EQ (got.stageLfos[stage].value, want.stageLfos[stage].value) << "stage " << stage;
            EXPECT_EQ (got.stageLfos[stage].rising, want.stageLfos[stage].rising) << "stage " << stage;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (QualitiesAndPaths,
    StereoDiffusion,
    ::testing::Values (PairCase { 1, Path::perSample },
        PairCase { 1, Path::settledBlocks },
        PairCase { 1, Path::glidingBlocks },
        PairCase { 4, Path::perSample },
        PairCase { 5, Path::settledBlocks },
        PairCase { 6, Path::glidingBlocks },
        PairCase { 7, Path::perSample },
        PairCase { 3, Path::mixed },
        PairCase { 8, Path::mixed },
        PairCase { 8, Path::perSample },
        PairCase { 8, Path::settledBlocks },
        PairCase { 8, Path::glidingBlocks },
        PairCase { 1, Path::wideLanes },
        PairCase { 3, Path::wideLanes },
        PairCase { 8, Path::wideLanes },
        PairCase { 1, Path::portableLanes },
        PairCase { 3, Path::portableLanes },
        PairCase { 8, Path::portableLanes }),
    caseName);
} // namespace DiffusionPairTests
