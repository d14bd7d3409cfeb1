#pragma once

// What both benchmark programs measure with: the clock, the input and the settings.
#include "DelayParams.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <sched.h>
#include <string>
#include <vector>

namespace Bench
{
inline constexpr int blockSize = 512;
inline constexpr int numRuns = 5;
inline constexpr double secondsPerRun = 30.0;

/** CPU time of this thread only: other processes on the machine do not count. Reading it is a
    system call, which costs over a microsecond on virtual machines with page-table isolation,
    more than a block's work: read it around whole runs, never per block. */
inline double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

/** Monotonic wall-clock time, read without a system call: for timing single blocks. */
inline double wallSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_MONOTONIC, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

/** Keeps the calling thread on the processor it runs on now. The processors of a shared
    virtual machine can differ in speed by a third (measured on this project's machines), so a
    thread the scheduler moves between them mid-run times some runs on the slower one: each run
    would measure where it landed as much as what it ran. On one processor the alternating runs
    of every contender meet the same one. Returns that processor, or -1 if the thread cannot be
    kept there (it then runs wherever the scheduler puts it). */
inline int stayOnThisProcessor()
{
    const auto processor = sched_getcpu();

    if (processor < 0)
        return -1;

    cpu_set_t set;
    CPU_ZERO (&set);
    CPU_SET (processor, &set);
    return sched_setaffinity (0, sizeof (set), &set) == 0 ? processor : -1;
}

/** Where the runs ran, for the programs' headings: what stayOnThisProcessor returned. */
inline std::string processorNote (int processor)
{
    return processor >= 0 ? "all on processor " + std::to_string (processor) : "on whichever processor the scheduler chose";
}

inline double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

/** Stereo noise blocks, reused over and over so that generating them costs nothing per run. */
struct NoiseInput
{
    static constexpr int numBlocks = 64;

    NoiseInput()
    {
        juce::Random random (1);

        for (auto& channel : samples)
        {
            channel.resize ((size_t) (numBlocks * blockSize));

            for (auto& x : channel)
                x = 0.5f * (random.nextFloat() * 2.0f - 1.0f);
        }
    }

    const float* block (int channel, int index) const
    {
        return samples[(size_t) channel].data() + (size_t) ((index % numBlocks) * blockSize);
    }

    std::array<std::vector<float>, 2> samples;
};

/** Realtime factor (audio seconds per CPU second) of one run of secondsPerRun of audio through
    processBlockFunction (left, right, numSamples). The whole run is timed at once, including
    the copy of each input block into place (a few nanoseconds per block, the same for every
    setting and plug-in). */
template <typename ProcessBlockFunction>
double measureOnce (double sampleRate, const NoiseInput& input, ProcessBlockFunction&& processBlockFunction)
{
    const auto numBlocks = (int) (secondsPerRun * sampleRate / blockSize);
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    const auto start = threadCpuSeconds();

    for (int block = 0; block < numBlocks; ++block)
    {
        std::copy_n (input.block (0, block), blockSize, left.begin());
        std::copy_n (input.block (1, block), blockSize, right.begin());
        processBlockFunction (left.data(), right.data(), blockSize);
    }

    return numBlocks * blockSize / sampleRate / (threadCpuSeconds() - start);
}

/** Every stage of the engine switched on. */
inline DelayParams everythingOn (float sampleRate)
{
    DelayParams params;
    params.setCutoffs (150.0f, 6000.0f, sampleRate);
    params.lowCutQ = 0.4f;
    params.highCutQ = 0.4f;
    params.fdbFil = true;
    params.distortion = 0.6f;
    params.duck = 0.5f;
    params.duckAttack = 0.1f;
    params.duckRelease = 0.3f;
    params.tape = 1.0f;
    params.modAmt = 1.0f;
    params.modRate = 0.4f;
    params.pipo = true;
    params.spread = 0.5f;
    params.midSideMode = true;
    return params;
}

/** The heaviest setting of all: pitch +12 and the richest diffusion on top of everything. */
inline DelayParams worstCase (float sampleRate)
{
    auto params = everythingOn (sampleRate);
    params.mode = ParamRanges::PlaybackMode::pitch;
    params.pitchShift = ParamRanges::maximumPitchShiftSemitones;
    params.diffAmt = 1.0f;
    params.diffSize = 1.0f;
    params.diffQuality = ParamRanges::highestDiffQuality;
    return params;
}

/** Diffusion at full amount and size with every stage. */
inline DelayParams richestDiffusion()
{
    DelayParams params;
    params.diffAmt = 1.0f;
    params.diffSize = 1.0f;
    params.diffQuality = ParamRanges::highestDiffQuality;
    return params;
}

/** Distortion before the delay and after it cannot run at once: alternate between them. */
inline void automate (DelayParams& params, int block)
{
    params.timeMs = 0.5f + 0.1f * std::sin (0.01f * (float) block);
    params.feedback = 0.5f + 0.3f * std::sin (0.013f * (float) block);
    params.postDist = (block / 100) % 2 == 1;
}
}
