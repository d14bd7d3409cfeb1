#include "PitchShifter.h"
#include "FloatingPointGuard.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Block, correlation, search and carry-fade lengths in milliseconds; block + search + correlation
// (74 ms) is the latency.
constexpr float blockMs = 60.0f;
constexpr float correlationMs = 5.0f;
constexpr float searchMs = 9.0f;
constexpr float carryFadeMs = 10.0f;
// The output ring holds as much as the main lines.
constexpr float ringSeconds = 4.0f;
// 2^(1/12) in single precision: one semitone.
constexpr float semitoneRatio = 1.0594631f;
constexpr float minimumRatio = 0.5f;
constexpr float maximumRatio = 2.0f;
// The resampler catches up with the input every this many samples.
constexpr int resampleInterval = 32;
// The splice search is cut into this many slices; a block needs at most two splice
// iterations for ratios up to 2, the iteration limit only guards the loop.
constexpr int searchSlices = 8;
constexpr int iterationLimit = 4;
// Spliced output goes to the rings in chunks, twice as fast as it is read: a block's output
// is spread over the first half of the next block instead of landing in one host block.
constexpr int emitInterval = 16;
constexpr int emitChunk = 32;

int ceilDivide (int numerator, int denominator) noexcept
{
    return (numerator + denominator - 1) / denominator;
}

// A correlation sums its products in this many independent partial sums, every n-th product in
// one, then adds them up in order; the scores, and so the splice points, follow from this order.
constexpr int correlationLanes = 8;
// The search scores this many neighbouring candidates at once, four per register: one load of a
// target sample serves them all.
constexpr int candidatesPerBatch = 16;
constexpr int lanesPerRegister = 4;

/** Resampling at unison: out[j] interpolates between in[j - 1] and in[j] at fraction p, with
    the arithmetic of the general resampler. */
void interpolateStretch (const float* __restrict in, float* __restrict out, int count, float p) noexcept
{
    for (int j = 0; j < count; ++j)
        out[j] = (1.0f - p) * in[j - 1] + p * in[j];
}

template <typename Container>
void zero (Container& buffers) noexcept
{
    for (auto& buffer : buffers)
        std::fill (buffer.begin(), buffer.end(), 0.0f);
}
}

void PitchShifter::prepare (float sampleRate)
{
    const auto samplesPerMs = sampleRate / 1000.0f;
    blockLength = (int) (blockMs * samplesPerMs);
    blockLength += blockLength % 2;
    correlationLength = (int) (correlationMs * samplesPerMs);
    searchLength = (int) (searchMs * samplesPerMs);
    carryFadeLength = std::max (1, (int) (carryFadeMs * samplesPerMs));
    latency = blockLength + searchLength + correlationLength;

    const auto longestResampled = (size_t) ((float) blockLength / minimumRatio);

    for (auto& channel : channels)
    {
        for (auto& block : channel.blockA)
            block.assign ((size_t) blockLength, 0.0f);

        for (auto& block : channel.resampled)
            block.assign (longestResampled, 0.0f);

        channel.blockB.assign ((size_t) carryFadeLength, 0.0f);
        channel.ring.resize ((int) (ringSeconds * sampleRate));
        channel.consumed = 0;
    }

    // The last batch of candidates may reach past the last one searched: room for its windows
    // and scores.
    for (auto& block : mix)
        block.assign (longestResampled + candidatesPerBatch - 1, 0.0f);

    targetLanes.assign ((size_t) correlationLength, Lanes {});
    candidateScores.assign ((size_t) (searchLength + candidatesPerBatch - 1), 0.0f);
    restartResamplers();
    fillIndex = fillBuffer = readCounter = cursor = carryOffset = carryCount = resampleIndex = 0;
    resampledLength = (int) ((float) blockLength / ratio);
    lastRatio = ratio;
    job = {};
    segmentHead = segmentCount = 0;
    emitCountdown = 0;
    quietAhead = quietPassed = 0;
    startSplicing();
}

void PitchShifter::flush() noexcept
{
    for (auto& channel : channels)
    {
        zero (channel.blockA);
        zero (channel.resampled);
        std::fill (channel.blockB.begin(), channel.blockB.end(), 0.0f);
        channel.ring.clear();
    }

    zero (mix);
    // The search reads its target from this copy of the mix: clear it alike, and score again
    // the candidates scored ahead of the search.
    std::fill (targetLanes.begin(), targetLanes.end(), Lanes {});
    job.scored = job.searchIndex;
    restartResamplers();
}

void PitchShifter::restartResamplers() noexcept
{
    for (auto& channel : channels)
    {
        channel.history = {};
        channel.historyIndex = 0;
        channel.phase = 1.0;
    }
}

void PitchShifter::setSemitones (int semitones) noexcept
{
    ratio = std::clamp (std::pow (semitoneRatio, (float) semitones), minimumRatio, maximumRatio);
}

void PitchShifter::process (float& left, float& right) noexcept
{
    if (quietAhead > 0)
    {
        --quietAhead;
        ++quietPassed;
        const auto inputLeft = left, inputRight = right;
        const auto index = fillIndex++;
        readOutput (left, right);
        // Last, so that the rare carry fade can take over as a tail call.
        storeFrame (index, inputLeft, inputRight);
    }
    else
    {
        processEventSample (left, right);
    }
}

void PitchShifter::process (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples;)
    {
        const auto quiet = std::min (quietAhead, numSamples - i);
        storeInputs (left + i, right + i, quiet);
        fillIndex += quiet;
        readOutputs (left + i, right + i, quiet);
        quietAhead -= quiet;
        quietPassed += quiet;
        i += quiet;

        if (i < numSamples)
        {
            processEventSample (left[i], right[i]);
            ++i;
        }
    }
}

void PitchShifter::processEventSample (float& left, float& right) noexcept
{
    settleCountdowns();
    storeFrame (fillIndex, left, right);
    advance();
    readOutput (left, right);
    quietAhead = samplesUntilEvent() - 1;
}

int PitchShifter::samplesUntilEvent() const noexcept
{
    auto until = std::min (blockLength - fillIndex, resampleInterval - fillIndex % resampleInterval);

    if (job.active)
        until = std::min (until, std::max (1, job.countdown));

    if (segmentCount > 0)
        until = std::min (until, std::max (1, emitCountdown));

    return until;
}

void PitchShifter::settleCountdowns() noexcept
{
    // Whether each countdown runs only changes at events, so the quiet samples' steps add up.
    if (job.active)
        job.countdown -= quietPassed;

    if (segmentCount > 0)
        emitCountdown -= quietPassed;

    quietPassed = 0;
}

void PitchShifter::advance() noexcept
{
    if (++fillIndex == blockLength)
        completeBlock();
    else if (fillIndex % resampleInterval == 0)
        resampleAvailable();

    if (job.active && --job.countdown <= 0)
    {
        job.countdown = job.interval;
        runJob();
    }

    if (segmentCount > 0 && --emitCountdown <= 0)
    {
        emitCountdown = emitInterval;
        emitPending (emitChunk);
    }
}

int PitchShifter::readPosition() const noexcept
{
    // Both rings are written together, so they share their write position.
    const auto& ring = channels[0].ring;
    return (ring.writeIndex + readCounter - latency) & ring.mask;
}

void PitchShifter::readOutput (float& left, float& right) noexcept
{
    const auto index = (size_t) readPosition();
    left = channels[0].ring.data[index];
    right = channels[1].ring.data[index];
    ++readCounter;
}

void PitchShifter::readOutputs (float* left, float* right, int count) noexcept
{
    const auto start = readPosition();
    const auto beforeWrap = std::min (count, channels[0].ring.size - start);
    float* const outputs[] = { left, right };

    for (size_t c = 0; c < (size_t) numChannels; ++c)
    {
        const auto* samples = channels[c].ring.data.data();
        std::copy_n (samples + start, beforeWrap, outputs[c]);
        std::copy_n (samples, count - beforeWrap, outputs[c] + beforeWrap);
    }

    readCounter += count;
}

float PitchShifter::carryBlend (int channelIndex, int index, float x) const noexcept
{
    // The samples the resampler left over are played first, fading into the live stream.
    const auto& channel = channels[(size_t) channelIndex];
    const auto source = index - carryCount;
    const auto carried = source >= 0 ? channel.blockB[(size_t) source]
                                     : channel.blockA[(size_t) (fillBuffer ^ 1)][(size_t) (source + blockLength)];
    const auto gain = (float) index / (float) carryFadeLength;
    return gain * x + (1.0f - gain) * carried;
}

void PitchShifter::storeFrame (int index, float left, float right) noexcept
{
    if (index < carryFadeLength)
    {
        storeFadingFrame (index, left, right);
    }
    else
    {
        channels[0].blockA[(size_t) fillBuffer][(size_t) index] = left;
        channels[1].blockA[(size_t) fillBuffer][(size_t) index] = right;
    }
}

void PitchShifter::storeFadingFrame (int index, float left, float right) noexcept
{
    const std::array<float, numChannels> inputs { left, right };

    for (int c = 0; c < numChannels; ++c)
    {
        auto& channel = channels[(size_t) c];
        const auto x = inputs[(size_t) c];
        channel.blockB[(size_t) index] = x;
        channel.blockA[(size_t) fillBuffer][(size_t) index] = carryCount > 0 ? carryBlend (c, index, x) : x;
    }
}

void PitchShifter::storeInputs (const float* left, const float* right, int count) noexcept
{
    const float* inputs[] = { left, right };

    for (int c = 0; c < numChannels; ++c)
    {
        auto& channel = channels[(size_t) c];
        const auto* input = inputs[c];
        auto* block = channel.blockA[(size_t) fillBuffer].data() + fillIndex;
        const auto raw = std::clamp (carryFadeLength - fillIndex, 0, count);

        // blockB first: the carry fade reads the raw input of the samples before.
        if (raw > 0)
            std::copy_n (input, raw, channel.blockB.data() + fillIndex);

        const auto fading = carryCount > 0 ? raw : 0;

        for (int i = 0; i < fading; ++i)
            block[i] = carryBlend (c, fillIndex + i, input[i]);

        std::copy (input + fading, input + count, block + fading);
    }
}

void PitchShifter::resampleAvailable() noexcept
{
    if (ratio == 1.0f)
        resample<true>();
    else
        resample<false>();
}

template <bool unison>
void PitchShifter::resample() noexcept
{
    // Both channels' resamplers take and make samples in step (the same phase, the same count),
    // so one loop runs the two in the lanes of a register, each lane with the one-channel
    // arithmetic, and mixes them as it goes.
    const auto buffer = (size_t) fillBuffer;
    const auto* leftIn = channels[0].blockA[buffer].data();
    const auto* rightIn = channels[1].blockA[buffer].data();
    auto* leftOut = channels[0].resampled[buffer].data();
    auto* rightOut = channels[1].resampled[buffer].data();
    auto* mono = mix[buffer].data();
    const auto available = fillIndex;
    const auto wholeBlock = available == blockLength;
    const auto length = resampledLength;
    const auto step = (double) ratio;
    const auto& left = channels[0];
    const auto& right = channels[1];
    const auto startIndex = (size_t) left.historyIndex;
    const auto startTaken = left.consumed;
    auto older = Lanes { left.history[startIndex], right.history[startIndex] };
    auto newer = Lanes { left.history[startIndex ^ 1], right.history[startIndex ^ 1] };
    auto position = left.phase;
    auto taken = startTaken;
    auto k = resampleIndex;

    while (k < length)
    {
        if (position >= 1.0)
        {
            // At unison the phase comes back to the same value after every output (both steps
            // by 1 are exact for a phase from 1 to 2), so each output takes one input and
            // interpolates at the same fraction: a whole stretch at once, in loops the compiler
            // vectorises. The stretch starts past the first input, the history is in the block.
            if constexpr (unison)
            {
                if (position < 2.0 && taken > 0 && taken < available)
                {
                    const auto stretch = std::min (length - k, available - taken);
                    const auto p = (float) (position - 1.0);
                    interpolateStretch (leftIn + taken, leftOut + k, stretch, p);
                    interpolateStretch (rightIn + taken, rightOut + k, stretch, p);

                    for (const auto end = k + stretch; k < end; ++k)
                        mono[k] = (leftOut[k] + rightOut[k]) * 0.5f;

                    taken += stretch;
                    older = Lanes { leftIn[taken - 2], rightIn[taken - 2] };
                    newer = Lanes { leftIn[taken - 1], rightIn[taken - 1] };
                    continue;
                }
            }

            if (taken < available)
            {
                older = newer;
                newer = Lanes { leftIn[taken], rightIn[taken] };
                ++taken;
                position -= 1.0;
                continue;
            }

            // Consumption never passes the block's end: a phase left over carries into the next
            // block, which takes the missing sample first, so the stream stays continuous.
            if (!wholeBlock)
                break;
        }

        const auto p = (float) std::min (position, 1.0);
        const auto out = (1.0f - p) * older + p * newer;
        leftOut[k] = out[0];
        rightOut[k] = out[1];
        mono[k] = (out[0] + out[1]) * 0.5f;
        position += step;
        ++k;
    }

    // Each sample taken went into the history at historyIndex, which then toggled.
    const auto index = (size_t) ((int) startIndex ^ ((taken - startTaken) & 1));

    for (size_t c = 0; c < (size_t) numChannels; ++c)
    {
        auto& channel = channels[c];
        channel.history[index] = older[c];
        channel.history[index ^ 1] = newer[c];
        channel.historyIndex = (int) index;
        channel.phase = position;
        channel.consumed = taken;
    }

    resampleIndex = k;
}

void PitchShifter::completeBlock() noexcept
{
    resampleAvailable();
    carryCount = blockLength - channels[0].consumed;

    // The previous block's splicing always ends long before; should it not, finish it now.
    const auto completed = fillBuffer;
    while (job.active && job.block != completed)
        runJob();

    emitPending (std::numeric_limits<int>::max());

    fillBuffer ^= 1;
    fillIndex = 0;
    resampleIndex = 0;

    for (auto& channel : channels)
        channel.consumed = 0;

    if (ratio != lastRatio)
    {
        restartResamplers();
        for (auto& channel : channels)
            std::fill (channel.resampled[(size_t) fillBuffer].begin(), channel.resampled[(size_t) fillBuffer].end(), 0.0f);
    }

    resampledLength = (int) ((float) blockLength / ratio);
    lastRatio = ratio;

    // The new output is first read latency - readCounter samples from now: the rest of the
    // splicing (at most two searches) must fit in that time.
    const auto timeLeft = latency - readCounter - 1;
    job.interval = timeLeft / (2 * searchSlices + 2);
    job.countdown = job.interval;

    if (job.interval <= 0)
    {
        while (job.active && job.block == completed)
            runJob();
    }
    else if (job.searchDone)
    {
        runJob();
    }
}

void PitchShifter::runJob() noexcept
{
    if (!job.searchDone)
    {
        if (isComplete (job.block) || resampleIndex >= job.neededLength)
            searchStep();
    }
    else if (isComplete (job.block))
    {
        finishIteration();
    }
}

void PitchShifter::startSplicing() noexcept
{
    const auto n = resampledLength;
    const auto h = blockLength;
    job.block = fillBuffer;
    job.ratio = lastRatio;
    job.length = n;
    cursor = 0;

    if (job.ratio <= 1.0f)
    {
        anchor = h / 2;
        jumpTarget = n - h / 2;
    }
    else
    {
        anchor = n - correlationLength - searchLength;
        jumpTarget = n - h + anchor;
    }

    job.iteration = 1;
    job.offset = carryOffset;
    // While the block fills, its search slices may spread over a good part of it.
    job.interval = std::max (1, blockLength / (4 * searchSlices));
    job.countdown = job.interval;
    beginIteration();
}

void PitchShifter::beginIteration() noexcept
{
    const auto n = job.length;
    const auto k = correlationLength;
    job.active = true;
    job.searchDone = false;
    job.jumpFrom = std::clamp (jumpTarget, 0, std::max (0, n - k - 1));
    job.nominal = anchor / job.iteration - job.offset;

    // Keep the window, the correlated stretch and the crossfade after the splice inside the
    // resampled block, whatever the carried offset.
    const auto latestStart = std::max (0, n - searchLength - k - 1);
    job.searchStart = std::clamp (job.nominal - searchLength / 2, 0, latestStart);
    job.searchCount = std::clamp (n - k - 1 - job.searchStart, 1, searchLength);
    job.searchIndex = 0;
    job.scored = 0;
    job.neededLength = std::max (job.searchStart + job.searchCount + k, job.jumpFrom + k + 1);
    job.best = std::min (searchLength / 2, job.searchCount - 1);
    job.bestScore = 0.0f;
}

void PitchShifter::correlateBatch (const float* windows, const Lanes* target, int length, float* scores) noexcept
{
    // Score c correlates the window at windows + c. Its products are summed in the order of
    // correlationLanes; the partial sums run one after the other, so that each target sample,
    // loaded once, serves every candidate of the batch.
    static constexpr int registers = candidatesPerBatch / lanesPerRegister;

    const auto window = [windows] (int n)
    {
        Lanes samples;
        std::memcpy (&samples, windows + n, sizeof (samples));
        return samples;
    };

    std::array<Lanes, registers> sum {};
    const auto whole = length - length % correlationLanes;

    for (int lane = 0; lane < correlationLanes; ++lane)
    {
        std::array<Lanes, registers> partial {};

        for (int n = lane; n < whole; n += correlationLanes)
            for (int r = 0; r < registers; ++r)
                partial[(size_t) r] += window (r * lanesPerRegister + n) * target[n];

        for (int r = 0; r < registers; ++r)
            sum[(size_t) r] += partial[(size_t) r];
    }

    for (auto n = whole; n < length; ++n)
        for (int r = 0; r < registers; ++r)
            sum[(size_t) r] += window (r * lanesPerRegister + n) * target[n];

    std::memcpy (scores, sum.data(), sizeof (sum));
}

void PitchShifter::searchStep() noexcept
{
    const auto* mono = mix[(size_t) job.block].data();

    // The target exists once the search may start, and stays as it is for the iteration.
    if (job.searchIndex == 0)
    {
        for (int n = 0; n < correlationLength; ++n)
        {
            const auto x = mono[job.jumpFrom + n];
            targetLanes[(size_t) n] = Lanes { x, x, x, x };
        }
    }

    const auto end = std::min (job.searchCount, job.searchIndex + ceilDivide (searchLength, searchSlices));

    // All the material the search reads exists from its first slice on, so a batch may score
    // candidates of the next slice too; the choice still goes candidate by candidate.
    for (; job.scored < end; job.scored += candidatesPerBatch)
        correlateBatch (mono + job.searchStart + job.scored, targetLanes.data(), correlationLength, candidateScores.data() + job.scored);

    for (int k = job.searchIndex; k < end; ++k)
    {
        if (candidateScores[(size_t) k] > job.bestScore)
        {
            job.bestScore = candidateScores[(size_t) k];
            job.best = k;
        }
    }

    job.searchIndex = end;
    job.searchDone = end >= job.searchCount;

    if (job.searchDone && isComplete (job.block))
        finishIteration();
}

void PitchShifter::queueSegment (const Segment& segment) noexcept
{
    if (segment.length <= 0)
        return;

    // Never more than a block's segments wait; should the queue be full, make room at once.
    while (segmentCount == (int) segments.size())
        emitPending (segments[(size_t) segmentHead].length);

    segments[(size_t) ((segmentHead + segmentCount) % (int) segments.size())] = segment;
    ++segmentCount;
}

void PitchShifter::emitPending (int budget) noexcept
{
    while (budget > 0 && segmentCount > 0)
    {
        auto& segment = segments[(size_t) segmentHead];
        const auto count = std::min (budget, segment.length - segment.done);

        if (segment.fadeFrom < 0)
            copyToRings (segment.block, segment.start + segment.done, count);
        else
            fadeToRings (segment, count);

        readCounter -= count;
        budget -= count;
        segment.done += count;

        if (segment.done == segment.length)
        {
            segmentHead = (segmentHead + 1) % (int) segments.size();
            --segmentCount;
        }
    }
}

void PitchShifter::copyToRings (int block, int start, int count) noexcept
{
    for (auto& channel : channels)
    {
        auto& ring = channel.ring;
        const auto* source = channel.resampled[(size_t) block].data() + start;
        const auto beforeWrap = std::min (count, ring.size - ring.writeIndex);
        std::copy_n (source, beforeWrap, ring.data.data() + ring.writeIndex);
        std::copy_n (source + beforeWrap, count - beforeWrap, ring.data.data());
        ring.writeIndex = (ring.writeIndex + count) & ring.mask;
    }
}

void PitchShifter::fadeToRings (const Segment& segment, int count) noexcept
{
    const auto fadeLength = (float) std::max (1, correlationLength);

    for (auto& channel : channels)
    {
        const auto* samples = channel.resampled[(size_t) segment.block].data();

        for (auto i = segment.done; i < segment.done + count; ++i)
        {
            const auto gain = (float) i / fadeLength;
            channel.ring.write (gain * samples[segment.start + i] + (1.0f - gain) * samples[segment.fadeFrom + i]);
        }
    }
}

void PitchShifter::finishIteration() noexcept
{
    const auto n = job.length;
    const auto splice = job.searchStart + job.best;
    const auto jumpFrom = job.jumpFrom;
    const auto jumpsBeforeStart = jumpTarget < 0;

    if (cursor < splice)
    {
        queueSegment ({ job.block, cursor, -1, splice - cursor });
        cursor = splice;
    }

    if (jumpsBeforeStart)
        cursor = 0;

    const auto deviation = splice - job.nominal;
    ++job.iteration;

    const auto fadeLength = std::min (correlationLength, n - jumpFrom - 1) + 1;
    queueSegment ({ job.block, jumpFrom, splice, fadeLength });
    cursor += fadeLength;

    if (jumpsBeforeStart && job.iteration <= iterationLimit)
    {
        job.offset = deviation;
        anchor += n - searchLength - correlationLength;
        jumpTarget = n - blockLength + anchor;
        beginIteration();
        return;
    }

    queueSegment ({ job.block, jumpFrom + fadeLength, -1, n - jumpFrom - fadeLength });
    carryOffset = deviation;
    job.active = false;

    // The block being filled is next; its splicing can start as soon as its material exists.
    startSplicing();
}
