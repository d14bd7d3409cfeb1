// Prints the engine's realtime factors (audio seconds per CPU second) against a minimal
// reference feedback delay measured in the same run, and checks that silent tails stay cheap.
#include "BenchCommon.h"
#include "Delay.h"
#include "ParamRanges.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
using Bench::blockSize;
using Bench::NoiseInput;
using Bench::numRuns;
using Bench::secondsPerRun;

/** The bare minimum of a stereo feedback delay: one interpolated read, one write, feedback, mix. */
struct ReferenceDelay
{
    explicit ReferenceDelay (float sampleRate)
    {
        for (auto& line : lines)
            line.resize ((int) (4.0f * sampleRate));

        // Half a second plus a quarter sample, 24000.25 samples at 48 kHz, so every read falls
        // between two stored samples and the interpolation does real work on every sample.
        delaySamples = 0.5f * sampleRate + 0.25f;
    }

    // Works in place on both channels, one sample at a time with the channels alternating. The
    // read comes before the write, so the output and the feedback both use what was written
    // delaySamples ago, never the sample just stored.
    void process (float* left, float* right, int numSamples)
    {
        float* channels[] = { left, right };

        for (int i = 0; i < numSamples; ++i)
        {
            for (size_t c = 0; c < 2; ++c)
            {
                const auto x = channels[c][i];
                const auto delayed = lines[c].read (delaySamples);
                lines[c].write (x + feedback * delayed);
                channels[c][i] = dry * x + wet * delayed;
            }
        }
    }

    // Four seconds per channel, 192000 samples at 48 kHz, well beyond the half-second read.
    std::array<CV::CircularBuffer<float>, 2> lines;
    float delaySamples = 0.0f;
    // With feedback 0.5 each repeat is half as loud as the one before. The output is the dry input
    // plus half the delayed signal.
    float feedback = 0.5f, dry = 1.0f, wet = 0.5f;
};

/** Realtime factor of processBlockFunction over secondsPerRun of audio, median of numRuns. */
double measure (double sampleRate, const NoiseInput& input, const std::function<void (float*, float*, int)>& processBlockFunction)
{
    std::vector<double> factors;

    for (int run = 0; run < numRuns; ++run)
        factors.push_back (Bench::measureOnce (sampleRate, input, processBlockFunction));

    return Bench::median (factors);
}

// Sets flush-to-zero around each block, as a host would, so the engine's speed on very small
// decaying values does not depend on how the benchmark calls it.
void runEngine (Delay& engine, DelayParams& params, const TransportInfo& transport, float* left, float* right, int numSamples)
{
    juce::ScopedNoDenormals noDenormals;
    engine.process (left, right, numSamples, params, transport);
}

// Realtime factors at one sample rate: (a) the engine at defaults, (b) with everything on and
// automated, (c) the reference delay.
struct Row
{
    double defaults, everything, reference;
};

// Each contender is built in its own scope, so its buffers are freed before the next one is
// measured and no state carries over from one contender to the next.
Row measureRate (double sampleRate, const NoiseInput& input)
{
    const TransportInfo transport;
    Row row {};

    {
        Delay engine;
        engine.prepare ((float) sampleRate, 2);
        DelayParams params;
        row.defaults = measure (sampleRate, input, [&] (float* left, float* right, int n)
            { runEngine (engine, params, transport, left, right, n); });
    }

    {
        Delay engine;
        engine.prepare ((float) sampleRate, 2);
        // The block counter keeps counting across all five runs, so each run starts at a different
        // point of the automation. Distortion switches sides every 100 blocks, about 1.07 s at 48
        // kHz with 512-sample blocks.
        auto params = Bench::everythingOn ((float) sampleRate);
        int block = 0;
        row.everything = measure (sampleRate, input, [&] (float* left, float* right, int n)
            {
                                      Bench::automate (params, block++);
                                      runEngine (engine, params, transport, left, right, n); });
    }

    {
        ReferenceDelay reference ((float) sampleRate);
        row.reference = measure (sampleRate, input, [&] (float* left, float* right, int n)
            { reference.process (left, right, n); });
    }

    return row;
}

/** One row per playback mode at defaults, diffusion at its richest, and the heaviest setting
    of all, at 48 kHz against the reference kernel of the same run. */
void characterRows (const NoiseInput& input)
{
    constexpr double sampleRate = 48000.0;
    const TransportInfo transport;
    // The parameters are taken by value, so each row starts from its own copy, and each row gets
    // its own newly prepared engine.
    const auto measureParams = [&] (DelayParams params, bool automated)
    {
        Delay engine;
        engine.prepare ((float) sampleRate, 2);
        int block = 0;
        return measure (sampleRate, input, [&] (float* left, float* right, int n)
            {
                if (automated)
                    Bench::automate (params, block++);
                runEngine (engine, params, transport, left, right, n); });
    };

    ReferenceDelay reference ((float) sampleRate);
    const auto referenceFactor = measure (sampleRate, input, [&] (float* left, float* right, int n)
        { reference.process (left, right, n); });
    // The cost column is the reference factor over the row's factor: a reference at 200x and a
    // mode at 50x prints 4.00, four times the reference's cost.
    const auto printRow = [referenceFactor] (const char* name, double factor)
    { std::printf ("%-46s %9.0fx %9.2f\n", name, factor, referenceFactor / factor); };

    std::printf ("\ncharacter modes at 48 kHz, reference kernel (c) %.0fx:\n%-46s %10s %9s\n", referenceFactor, "setting", "realtime", "cost/(c)");
    static constexpr const char* modeRows[] = { "mode 1 Normal, defaults", "mode 2 Rev Forw, defaults", "mode 3 Pure Rev, defaults", "mode 4 Chaos, defaults", "mode 5 Rev Chaos, defaults", "mode 6 Frequency, defaults", "mode 7 Pitch, defaults" };

    for (int mode = 1; mode <= 7; ++mode)
    {
        DelayParams params;
        // The cast relies on the mode numbers 1 to 7 lining up with the labels in modeRows, whose
        // index is mode - 1.
        params.mode = (ParamRanges::PlaybackMode) mode;
        printRow (modeRows[mode - 1], measureParams (params, false));
    }

    printRow ("diffusion quality 8, full size", measureParams (Bench::richestDiffusion(), false));
    // Only the worst case is automated, as in column (b) of the rate table.
    printRow ("worst: pitch +12, diffusion 8, everything on", measureParams (Bench::worstCase ((float) sampleRate), true));
}

/** The pitch shifter works once per 60 ms block: the costliest host block against the median one.
    The same input runs several times and each block keeps its cheapest time, so that what
    remains is the block's own work, not the machine's other load; mode 1 shows the floor. */
void pitchBlockSpread (const NoiseInput& input)
{
    constexpr double sampleRate = 48000.0;
    constexpr double seconds = 10.0;
    constexpr double warmUpSeconds = 5.0;
    constexpr int repeats = 5;
    const TransportInfo transport;

    std::printf ("\nblock times at 48 kHz (wall clock), %.0f s of noise after %.0f s untimed, cheapest of %d runs per block:\n%-8s %-14s %12s %12s %12s %10s\n", seconds,
        warmUpSeconds, repeats, "block", "setting", "median us", "p99 us", "worst us", "worst/med");

    // With 512-sample blocks, 10 s at 48 kHz is 937 timed blocks after 468 untimed ones; with
    // 64-sample blocks it is 7500 after 3750.
    const auto measureBlocks = [&] (int hostBlock, int mode, int semitones)
    {
        const auto numBlocks = (int) (seconds * sampleRate / hostBlock);
        const auto numWarmUpBlocks = (int) (warmUpSeconds * sampleRate / hostBlock);
        // Starting every entry at a billion microseconds means the first run's time always
        // replaces it.
        std::vector<double> cheapest ((size_t) numBlocks, 1.0e9);
        std::vector<float> left ((size_t) hostBlock), right ((size_t) hostBlock);

        for (int run = 0; run < repeats; ++run)
        {
            // A new engine for each repeat, fed the same offsets, puts block i in the same state
            // every time, so keeping the cheapest time per index compares like with like.
            Delay engine;
            engine.prepare ((float) sampleRate, 2);
            DelayParams params;
            params.mode = (ParamRanges::PlaybackMode) mode;
            params.pitchShift = semitones;

            // Untimed first: the first block after preparation and the one where the smoothers
            // settle run code for the first time (tens of microseconds once), which says nothing
            // about how the work is spread over blocks.
            for (int block = -numWarmUpBlocks; block < numBlocks; ++block)
            {
                // Wraps inside the 32768 samples of noise per channel while keeping a whole block
                // in range. With 512-sample blocks the modulus is 32256, 63 blocks, so the offsets
                // cycle over the first 63 noise blocks; with 64-sample blocks they cycle over 511.
                const auto offset = (size_t) (((block + numWarmUpBlocks) * hostBlock) % (NoiseInput::numBlocks * blockSize - hostBlock));
                std::copy_n (input.samples[0].data() + offset, hostBlock, left.begin());
                std::copy_n (input.samples[1].data() + offset, hostBlock, right.begin());
                // Wall-clock time is used because reading the thread CPU clock would cost more
                // than a whole block.
                const auto start = Bench::wallSeconds();
                runEngine (engine, params, transport, left.data(), right.data(), hostBlock);

                // Warm-up blocks have negative indices: they are processed but never recorded.
                if (block >= 0)
                    cheapest[(size_t) block] = std::min (cheapest[(size_t) block], 1.0e6 * (Bench::wallSeconds() - start));
            }
        }

        // Sorting loses which block was which: only the spread remains. For 937 blocks, p99 is the
        // entry at index 927.
        std::sort (cheapest.begin(), cheapest.end());
        const auto middle = cheapest[cheapest.size() / 2];
        const auto name = mode == 7 ? juce::String ("pitch ") + (semitones > 0 ? "+" : "") + juce::String (semitones) : juce::String ("mode 1");
        std::printf ("%-8d %-14s %12.2f %12.2f %12.2f %10.2f\n", hostBlock, name.toRawUTF8(), middle, cheapest[cheapest.size() * 99 / 100], cheapest.back(), cheapest.back() / middle);
    };

    for (int hostBlock : { 512, 64 })
    {
        measureBlocks (hostBlock, 1, 0);

        for (int semitones : { 0, 12, -12 })
            measureBlocks (hostBlock, 7, semitones);
    }
}

/** Microseconds per block through the engine: loud noise, then a long silent tail. */
void denormalCheck (double sampleRate)
{
    Delay engine;
    engine.prepare ((float) sampleRate, 2);
    const TransportInfo transport;
    DelayParams params;
    params.feedback = 0.9f;
    params.setCutoffs (300.0f, ParamRanges::highestCutoffHz, (float) sampleRate);
    params.lowCutQ = 0.5f;
    params.fdbFil = true;
    params.duck = 0.3f;
    params.timeMs = 0.3f;

    juce::AudioBuffer<float> buffer (2, blockSize);
    // A fixed seed gives the loud part the same input on every run.
    juce::Random random (5);

    const auto timeBlocks = [&] (int numBlocks, bool loud)
    {
        // Only the engine call is timed, not filling the buffer.
        double busy = 0.0;

        for (int block = 0; block < numBlocks; ++block)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, loud ? random.nextFloat() * 2.0f - 1.0f : 0.0f);

            const auto start = Bench::wallSeconds();
            runEngine (engine, params, transport, buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize);
            busy += Bench::wallSeconds() - start;
        }

        return 1.0e6 * busy / numBlocks;
    };

    // At 48 kHz this is 93 blocks per second (93.75 truncated), so the loud part is 465 blocks and
    // the tail 5580, a little under the stated seconds.
    const auto blocksPerSecond = (int) (sampleRate / blockSize);
    const auto loud = timeBlocks (5 * blocksPerSecond, true);
    const auto tail = timeBlocks (60 * blocksPerSecond, false);
    std::printf ("denormal check at %.0f Hz (feedback 90 %%, resonant low cut, feedback filter, ducking):\n"
                 "  loud part %.2f us/block, silent tail (60 s) %.2f us/block, tail/loud %.2f\n",
        sampleRate, loud, tail, tail / loud);
}
}

int main()
{
    const NoiseInput input;
    // Pinned before any timing, so every section runs on the same processor; the noise is
    // generated once and shared by all sections.
    const auto processor = Bench::stayOnThisProcessor();

    std::printf ("quello-bench: stereo, block %d, noise input, realtime factor = audio seconds per CPU second,\n"
                 "median of %d runs of %.0f s; cost ratios relative to the reference kernel (c); %s\n\n",
        blockSize, numRuns, secondsPerRun, Bench::processorNote (processor).c_str());
    std::printf ("%8s %14s %16s %15s %9s %9s\n", "rate", "(a) defaults", "(b) everything", "(c) reference", "(a)/(c)", "(b)/(c)");

    for (double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto row = measureRate (sampleRate, input);
        // The ratio columns are the reference's factor over the engine's, that is, how many times
        // the reference's cost the engine takes at that rate.
        std::printf ("%8.0f %13.0fx %15.0fx %14.0fx %9.2f %9.2f\n", sampleRate, row.defaults, row.everything, row.reference,
            row.reference / row.defaults, row.reference / row.everything);
    }

    characterRows (input);
    pitchBlockSpread (input);
    std::printf ("\n");
    denormalCheck (48000.0);
    return 0;
}
