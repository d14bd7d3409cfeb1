#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

/** Test signals and the block loop shared by the engine's and the processor's fixtures. */
namespace TestSignals
{
using Signal = std::vector<float>;

struct StereoSignal
{
    Signal left, right;
};

inline Signal impulse (size_t length, size_t position = 0, float height = 1.0f)
{
    Signal signal (length, 0.0f);
    signal[position] = height;
    return signal;
}

/** Indices of samples whose magnitude exceeds threshold. */
inline std::vector<size_t> peaks (const Signal& signal, float threshold = 1.0e-6f)
{
    std::vector<size_t> positions;

    for (size_t i = 0; i < signal.size(); ++i)
        if (std::abs (signal[i]) > threshold)
            positions.push_back (i);

    return positions;
}

/** Seeded white noise, uniform in [-level, level]. */
inline Signal noise (size_t length, unsigned seed, float level = 0.25f)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-level, level);
    Signal signal (length);

    for (auto& sample : signal)
        sample = distribution (generator);

    return signal;
}

/** A sample's bits, for comparisons that must tell -0 from +0 and one NaN from another. */
inline std::uint32_t bitsOf (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

/** Runs the signals (the right one is ignored in mono) through processBlock (channel0,
    channel1, numSamples) in blocks, in place on a copy, and returns the output; in mono both
    pointers are the same and the output's right channel repeats the left. */
template <typename ProcessBlock>
StereoSignal processInBlocks (const Signal& left, const Signal& right, int numChannels, int blockSize, ProcessBlock&& processBlock)
{
    StereoSignal output { left, numChannels > 1 ? right : left };

    for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
    {
        const auto count = (int) std::min ((size_t) blockSize, left.size() - start);
        auto* channel0 = output.left.data() + start;
        processBlock (channel0, numChannels > 1 ? output.right.data() + start : channel0, count);
    }

    if (numChannels == 1)
        output.right = output.left;

    return output;
}
}
