#include "Delay.h"

#include "ParamRanges.h"
#include "StereoPair.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

// The sample loop copies these per block: they must own no memory.
static_assert (std::is_trivially_copyable_v<Delay::AllFilters>);
static_assert (std::is_trivially_copyable_v<TapeModulator>);
static_assert (std::is_trivially_copyable_v<Modulation>);
static_assert (std::is_trivially_copyable_v<EnvelopeFollower>);
static_assert (std::is_trivially_copyable_v<TransitionRamp>);

namespace
{
// The lines hold at least this many seconds at any rate.
constexpr float lineSeconds = 4.0f;
// Glide time of the delay time, and the step below which a tempo-synced change is applied at once.
constexpr float delayGlideSeconds = 0.3f;
constexpr float tempoSnapStep = 0.01f;
// Smoothing time of each SmoothedValue (the delay time has its own rules above).
constexpr std::array<float, Delay::numSmoothedValues> smoothingSeconds {
    delayGlideSeconds, // delayTime
    0.01f,             // diffusionAmount
    0.3f,              // diffusionSize
    0.01f,             // modulationDepth
    0.01f,             // distortionAmount
    0.01f,             // spread
    0.3f,              // feedback
    0.01f,             // duck
    0.01f,             // dry
    0.01f,             // wet
    0.05f,             // lowCutFrequency
    0.05f,             // highCutFrequency
    0.01f,             // tape
    0.01f,             // lowCutQ
    0.01f,             // highCutQ
    0.01f,             // inputGain
    0.01f,             // outputGain
    0.05f,             // frequencyShift
    0.01f              // pan
};
// A whole note lasts four beats; the tempo is in beats per minute.
constexpr float beatsPerWholeNote = 4.0f;
constexpr float secondsPerMinute = 60.0f;
// Sync note lengths relative to the straight note.
constexpr float tripletFactor = 0.6666667f;
constexpr float dottedFactor = 1.5f;
constexpr int longestNoteIndex = ParamRanges::numNoteValues - 1;
// The LFO changes the delay by at most 0.25 %.
constexpr float modulationDepthPerAmount = 0.0025f;
// Resonance control 0..1 maps to Q from the flat Butterworth Q up.
constexpr float flatQ = ParamRanges::butterworthQ;
constexpr float qRange = ParamRanges::maximumQ - ParamRanges::butterworthQ;
// Diffusion and distortion switch in above this amount.
constexpr float stageOnThreshold = 0.00001f;
// Haas spread costs the delayed side 2 % of its feedback.
constexpr float spreadFeedbackReduction = 0.02f;
// Ducking silences the wet signal above an input RMS of 1/15.
constexpr float duckSensitivity = 15.0f;
// One chaos cycle lasts 2.5 delay times.
constexpr float chaosPeriodFactor = 2.5f;

float finiteOrSilence (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}

float unitClamp (float x) noexcept
{
    return std::min (1.0f, std::max (0.0f, x));
}

float decibelGain (float unitValue) noexcept
{
    return std::pow (10.0f, ParamRanges::maximumGainDb * unitValue / 20.0f); // amplitude decibels
}
}

//==============================================================================
Delay::AllFilters::AllFilters()
{
    highPass.type = Filters::highPass;
    lowPass.type = Filters::lowPass;
}

Delay::AllFilters::Blends::Blends (float lowCutBlend, float highCutBlend) noexcept
    : lowFiltered (std::min (lowCutBlend, 1.0f))
    , lowUnfiltered (lowCutBlend < 1.0f ? 1.0f - lowCutBlend : 0.0f)
    , highFiltered (std::min (highCutBlend, 1.0f))
    , highUnfiltered (highCutBlend < 1.0f ? 1.0f - highCutBlend : 0.0f)
{
}

void Delay::AllFilters::reset (float sampleRate)
{
    highPass.reset (sampleRate);
    lowPass.reset (sampleRate);
}

void Delay::AllFilters::updateCoefficients (float lowCut, float lowCutQ, float highCut, float highCutQ) noexcept
{
    highPass.updateCoefficients (lowCut, lowCutQ);
    lowPass.updateCoefficients (highCut, highCutQ);
}

bool Delay::AllFilters::isSilent() const noexcept
{
    const auto silent = [] (const Filters& filter)
    {
        for (const auto& channelState : filter.state)
            for (auto value : channelState)
                if (value != 0.0f)
                    return false;

        return true;
    };

    return silent (highPass) && silent (lowPass);
}

//==============================================================================
Delay::Delay() = default;

void Delay::prepare (float newSampleRate, int newNumOutputChannels)
{
    sampleRate = newSampleRate;
    samplesPerMs = sampleRate / 1000.0f;
    numOutputChannels = newNumOutputChannels;

    for (auto& channel : channels)
        channel.duckFollower.prepare (sampleRate);

    lastAttack = lastRelease = -1.0f;

    for (auto& line : lines)
        line.resize ((int) (lineSeconds * sampleRate));

    inputFilters.reset (sampleRate);
    feedbackFilters.reset (sampleRate);
    reverseFilters.reset (sampleRate);

    for (auto& channel : channels)
    {
        channel.diffuserRamp.prepare (sampleRate);
        channel.feedbackRamp.prepare (sampleRate);
        channel.outputRamp.prepare (sampleRate);
    }

    // The cuts start fully open.
    smoothers[lowCutFrequency].current = ParamRanges::lowestCutoffHz;
    smoothers[highCutFrequency].current = ParamRanges::highestCutoffHz;

    tapeModulator.prepare (sampleRate);

    for (size_t side = 0; side < channels.size(); ++side)
    {
        auto& channel = channels[side];

        for (auto* diffuser : { &channel.diffuser, &channel.reverseDiffuser })
            diffuser->reset (sampleRate, (int) side, &smoothers[delayTime].current, &smoothers[diffusionAmount].current, &smoothers[diffusionSize].current, &modulationFactor);

        channel.reverseBuffer.prepare (sampleRate);
    }

    for (auto& shifter : frequencyShifters)
        shifter.prepare (sampleRate);

    pitchShifter.prepare (sampleRate);
}

void Delay::flushAllBuffers() noexcept
{
    for (auto& line : lines)
        line.clear();

    for (auto& channel : channels)
    {
        channel.reverseBuffer.flush();
        channel.diffuser.flush();
        channel.reverseDiffuser.flush();
    }

    pitchShifter.flush();

    for (auto& shifter : frequencyShifters)
        shifter.flush();
}

//==============================================================================
void Delay::process (float* channel0, float* channel1, int numSamples, const DelayParams& params, const TransportInfo& transport) noexcept
{
    samplesPerWholeNote = beatsPerWholeNote * sampleRate / ((float) transport.bpm / secondsPerMinute);

    updateModeFlags (params.mode);

    if (!modeFlags.chaos)
        chaos.stop();

    if (params.duckAttack != lastAttack || params.duckRelease != lastRelease)
    {
        for (auto& channel : channels)
            channel.duckFollower.setTimes (ParamRanges::maximumDuckTimeMs * params.duckAttack, ParamRanges::maximumDuckTimeMs * params.duckRelease);

        lastAttack = params.duckAttack;
        lastRelease = params.duckRelease;
    }

    restartRampsOnSwitches (params);
    updateSmootherTargets (params);
    updateCoefficients (params);

    if (const auto lfoFrequency = ParamRanges::maximumModRateHz * params.modRate; lfoFrequency != delayTimeLfo.frequency)
        delayTimeLfo.setFrequency (lfoFrequency, sampleRate);

    chaosPeriod = chaosPeriodFactor * smoothers[delayTime].target;
    updateCharacterStages (params, transport);
    updateFeedbackGains (params);

    block.diffusionOn = params.diffAmt > stageOnThreshold;
    block.distortionOn = params.distortion > stageOnThreshold;
    block.preDistortion = block.distortionOn && !params.postDist;
    block.postDistortion = block.distortionOn && params.postDist;
    block.filterFeedback = params.fdbFil;
    // A silent reverse filter fed with silence stays silent, so outside the reverse modes it
    // only has to run until its state has decayed.
    block.filterReversed = params.fdbFil && (modeFlags.anyReverse || !reverseFilters.isSilent());
    block.duckingActive = !(smoothers[duck].isSettled() && smoothers[duck].current == 0.0f);
    block.pingPong = params.pipo;
    block.monoWet = params.mono;
    block.midSide = params.midSideMode;
    block.bypass = params.bypassAll;
    block.blends = AllFilters::Blends (params.lowCutBlend, params.highCutBlend);
    block.maximumReadDelay = lines[0].getMaximumDelay();
    block.echoOffset = params.echoOffset;

    processSamples (channel0, channel1, numSamples);
}

void Delay::updateCharacterStages (const DelayParams& params, const TransportInfo& transport) noexcept
{
    for (auto& channel : channels)
    {
        channel.diffuser.setQuality (params.diffQuality);
        channel.reverseDiffuser.setQuality (params.diffQuality);
    }

    synchroniseToTransport (params, transport);

    for (auto& shifter : frequencyShifters)
        shifter.setShift (smoothed (frequencyShift));

    pitchShifter.setSemitones (params.pitchShift);
    pitchLatency = modeFlags.pitchShifter ? (float) pitchShifter.getLatency() : 0.0f;
}

void Delay::synchroniseToTransport (const DelayParams& params, const TransportInfo& transport) noexcept
{
    TransportSnapshot snapshot;
    snapshot.playing = transport.isPlaying;
    snapshot.positionSamples = transport.timeInSamples;
    snapshot.delayTime = smoothed (delayTime);
    snapshot.targetTime = smoothers[delayTime].target;
    snapshot.tempoMode = params.timeMode != ParamRanges::TimeMode::ms;
    snapshot.exactTargetTime = snapshot.tempoMode ? (double) computeExactDelayLength (params) : (double) snapshot.targetTime;
    snapshot.chaosPeriod = chaosPeriod;
    snapshot.echoOffset = params.echoOffset;
    snapshot.chaosMode = modeFlags.chaos;

    if (const auto segmentCounter = chaos.synchronise (snapshot))
        for (auto& channel : channels)
            channel.reverseBuffer.segmentCounter = *segmentCounter;
}

void Delay::updateModeFlags (ParamRanges::PlaybackMode mode) noexcept
{
    using ParamRanges::PlaybackMode;
    modeFlags.reverseForward = mode == PlaybackMode::revForw;
    modeFlags.allReversed = mode == PlaybackMode::pureRev || mode == PlaybackMode::revChaos;
    modeFlags.chaos = mode == PlaybackMode::chaos || mode == PlaybackMode::revChaos;
    modeFlags.anyReverse = modeFlags.reverseForward || modeFlags.allReversed;
    modeFlags.frequencyShifter = mode == PlaybackMode::frequency;
    modeFlags.pitchShifter = mode == PlaybackMode::pitch;
}

void Delay::restartRampsOnSwitches (const DelayParams& params) noexcept
{
    const auto diffusionOn = params.diffAmt > stageOnThreshold;
    const auto distortionOn = params.distortion > stageOnThreshold;

    if (diffusionOn != lastDiffusionOn || distortionOn != lastDistortionOn
        || (distortionOn && params.postDist != lastPostDist))
    {
        for (auto& channel : channels)
        {
            channel.diffuserRamp.restart();
            channel.feedbackRamp.restart();

            if (!params.midSideMode)
                channel.outputRamp.restart();
        }
    }

    lastDiffusionOn = diffusionOn;
    lastDistortionOn = distortionOn;
    lastPostDist = params.postDist;
}

float Delay::computeExactDelayLength (const DelayParams& params) const noexcept
{
    float length = 0.0f;

    if (params.timeMode == ParamRanges::TimeMode::ms)
    {
        length = timeRange.convertFrom0to1 (params.timeMs) * samplesPerMs;
    }
    else
    {
        const auto noteIndex = std::clamp (params.noteIndex, 0, longestNoteIndex);
        length = samplesPerWholeNote / (float) (1 << noteIndex);

        if (params.timeMode == ParamRanges::TimeMode::triplet)
            length *= tripletFactor;
        else if (params.timeMode == ParamRanges::TimeMode::dotted)
            length *= dottedFactor;
    }

    // Longer than the line would wrap around the ring and sound as a shorter, wrong echo.
    return std::clamp (length, 0.0f, lines[0].getMaximumDelay());
}

float Delay::computeDelayTimeTarget (const DelayParams& params) const noexcept
{
    return (float) (int) computeExactDelayLength (params);
}

void Delay::updateSmootherTargets (const DelayParams& params) noexcept
{
    const std::array<float, numSmoothedValues> targets {
        computeDelayTimeTarget (params),
        params.diffAmt,
        params.diffSize,
        modulationDepthPerAmount * params.modAmt,
        params.distortion,
        params.spread,
        params.feedback,
        params.duck,
        params.dry,
        params.wet,
        params.lowCut,
        params.highCut,
        params.tape,
        flatQ + qRange * params.lowCutQ,
        flatQ + qRange * params.highCutQ,
        decibelGain (params.in),
        decibelGain (params.out),
        ParamRanges::maximumShiftHz * params.frequencyShift,
        params.pan
    };

    numMovingSmoothers = 0;

    for (size_t i = 0; i < targets.size(); ++i)
    {
        smoothers[i].setTarget (targets[i], smoothingSeconds[i] * sampleRate);

        if (i == delayTime && params.timeMode != ParamRanges::TimeMode::ms && !modeFlags.chaos && smoothers[i].step < tempoSnapStep)
            smoothers[i].current = smoothers[i].target;

        if (!smoothers[i].isSettled())
            movingSmoothers[(size_t) numMovingSmoothers++] = (int) i;
    }
}

void Delay::updateCoefficients (const DelayParams& params) noexcept
{
    const auto lowCut = smoothed (lowCutFrequency);
    const auto highCut = smoothed (highCutFrequency);

    inputFilters.updateCoefficients (lowCut, std::max (flatQ, smoothed (lowCutQ)), highCut, std::max (flatQ, smoothed (highCutQ)));
    feedbackFilters.updateCoefficients (lowCut, flatQ, highCut, flatQ);

    if (modeFlags.allReversed)
        reverseFilters.updateCoefficients (lowCut, flatQ, highCut, flatQ);

    distortion.select (params.distFunction);
}

void Delay::updateFeedbackGains (const DelayParams& params) noexcept
{
    for (auto& channel : channels)
        channel.feedbackGain = params.pipo ? smoothed (feedback)
                                           : smoothed (feedback) * (1.0f - spreadFeedbackReduction * channel.spreadAmount);
}

//==============================================================================
namespace
{
/** One channel's per-sample values while the loop runs: locals, so that no store to the host
    buffers or the lines can alias them and the compiler keeps them in registers. */
struct ChannelSample
{
    explicit ChannelSample (const Delay::ChannelVars& channel) noexcept
        : input (channel.input)
        , delayed (channel.delayed)
        , reversed (channel.reversed)
        , spreadAmount (channel.spreadAmount)
        , haasDelay (channel.haasDelay)
        , feedbackGain (channel.feedbackGain)
    {
    }

    void storeTo (Delay::ChannelVars& channel) const noexcept
    {
        channel.input = input;
        channel.delayed = delayed;
        channel.reversed = reversed;
        channel.spreadAmount = spreadAmount;
        channel.haasDelay = haasDelay;
    }

    float input, delayed, reversed, spreadAmount, haasDelay, feedbackGain;
};

/** What a channel writes back into the lines before its ramp: the repeats plus the fresh
    signal (the reversed one in the all-reversed modes), weighted for ping-pong. */
float feedbackValue (const ChannelSample& channel, bool pingPong, bool allReversed) noexcept
{
    const auto weight = pingPong ? 1.0f - channel.spreadAmount : 1.0f;
    const auto source = allReversed ? channel.feedbackGain * channel.reversed : channel.input;
    return channel.feedbackGain * channel.delayed + weight * source;
}

/** A filter set's two channels side by side: AllFilters::process on both. */
struct FilterSetPair
{
    FilterSetPair (const Delay::AllFilters& set, const Delay::AllFilters::Blends& blends) noexcept
        : highPass (set.highPass)
        , lowPass (set.lowPass)
        , lowFiltered (StereoPair::broadcast (blends.lowFiltered))
        , lowUnfiltered (StereoPair::broadcast (blends.lowUnfiltered))
        , highFiltered (StereoPair::broadcast (blends.highFiltered))
        , highUnfiltered (StereoPair::broadcast (blends.highUnfiltered))
    {
    }

    StereoPair::Pair process (StereoPair::Pair x) noexcept
    {
        x = lowFiltered * highPass.process (x) + lowUnfiltered * x;
        return highFiltered * lowPass.process (x) + highUnfiltered * x;
    }

    /** Runs both channels' values through the set in place. */
    void process (float& channel0, float& channel1) noexcept
    {
        const auto y = process (StereoPair::make (channel0, channel1));
        channel0 = y[0];
        channel1 = y[1];
    }

    void storeTo (Delay::AllFilters& set) const noexcept
    {
        highPass.storeTo (set.highPass);
        lowPass.storeTo (set.lowPass);
    }

    StereoPair::FilterPair highPass, lowPass;
    StereoPair::Pair lowFiltered, lowUnfiltered, highFiltered, highUnfiltered;
};
}

void Delay::processSamples (float* channel0, float* channel1, int numSamples) noexcept
{
    // Most blocks glide nothing: their smoothed values are constants of the loop.
    if (numMovingSmoothers == 0)
        processSamples<false> (channel0, channel1, numSamples);
    else
        processSamples<true> (channel0, channel1, numSamples);
}

template <bool gliding>
void Delay::processSamples (float* channel0, float* channel1, int numSamples) noexcept
{
    // The loop runs on local copies of its small stages and values, written back after the
    // block: neither the host buffers nor the delay lines can alias a local, so the compiler
    // keeps them in registers instead of reloading them after every store.
    ChannelSample a (channels[0]), b (channels[1]);
    const auto flags = block;
    const auto modes = modeFlags;
    const auto shaper = distortion;
    FilterSetPair input (inputFilters, flags.blends);
    FilterSetPair feedbackSet (feedbackFilters, flags.blends);
    FilterSetPair reverseSet (reverseFilters, flags.blends);
    auto tapeSource = tapeModulator;
    auto lfo = delayTimeLfo;
    StereoPair::DiffusionPair diffusers (channels[0].diffuser, channels[1].diffuser, flags.diffusionOn);
    StereoPair::DiffusionPair reverseDiffusers (channels[0].reverseDiffuser, channels[1].reverseDiffuser, flags.diffusionOn && modes.anyReverse);
    StereoPair::FrequencyShifterPair shifters (frequencyShifters[0], frequencyShifters[1]);
    StereoPair::EnvelopePair ducks (channels[0].duckFollower, channels[1].duckFollower);
    auto diffuserRampA = channels[0].diffuserRamp, diffuserRampB = channels[1].diffuserRamp;
    auto feedbackRampA = channels[0].feedbackRamp, feedbackRampB = channels[1].feedbackRamp;
    auto outputRampA = channels[0].outputRamp, outputRampB = channels[1].outputRamp;
    float* const leftLine = lines[0].data.data();
    float* const rightLine = lines[1].data.data();
    const auto lineMask = lines[0].mask;
    auto writeIndex = lines[0].writeIndex;
    const auto haasSamplesPerSpread = ParamRanges::maximumHaasMs * samplesPerMs;
    const auto latency = pitchLatency;
    auto modulation = modulationFactor;

    std::array<float, numSmoothedValues> value;

    for (size_t v = 0; v < value.size(); ++v)
        value[v] = smoothers[v].current;

    const auto smoothedValue = [&value] (SmoothedValue which)
    { return value[(size_t) which]; };

    for (int i = 0; i < numSamples; ++i)
    {
        // 1. Input, mid/side encoding; a non-finite host sample counts as silence.
        const auto left = finiteOrSilence (channel0[i]);
        const auto right = finiteOrSilence (channel1[i]);
        const auto dryA = flags.midSide ? (left + right) * 0.5f : left;
        const auto dryB = flags.midSide ? (left - right) * 0.5f : right;

        // 2. Input gain as it stood before this sample's smoothing step.
        a.input = dryA * smoothedValue (inputGain);
        b.input = dryB * smoothedValue (inputGain);

        if constexpr (gliding)
        {
            for (int m = 0; m < numMovingSmoothers; ++m)
            {
                const auto moving = (size_t) movingSmoothers[(size_t) m];
                smoothers[moving].next();
                value[moving] = smoothers[moving].current;
            }
        }

        // 3. Spread shares and Haas delays.
        const auto spreadValue = smoothedValue (spread);
        a.spreadAmount = unitClamp (-spreadValue);
        b.spreadAmount = unitClamp (spreadValue);
        a.haasDelay = flags.pingPong ? 0.0f : 1.0f + a.spreadAmount * haasSamplesPerSpread;
        b.haasDelay = flags.pingPong ? 0.0f : 1.0f + b.spreadAmount * haasSamplesPerSpread;

        // 4. Pre-distortion.
        if (flags.preDistortion)
        {
            a.input = shaper.process (a.input, smoothedValue (distortionAmount));
            b.input = shaper.process (b.input, smoothedValue (distortionAmount));
        }

        // 5. Input filters, always.
        const auto filteredInput = input.process (StereoPair::make (a.input, b.input));
        a.input = filteredInput[0];
        b.input = filteredInput[1];

        // 6. Chaos cursor.
        if (modes.chaos)
            chaos.step (smoothers[delayTime].target, smoothedValue (delayTime));

        const auto chaosCursor = chaos.chaosCursor;

        // 7. Tape wow and flutter.
        const auto tapeAmount = smoothedValue (tape);
        const auto tapeOffset = tapeAmount * tapeSource.next (tapeAmount);

        // 8. Delay-time LFO.
        modulation = 1.0f + smoothedValue (modulationDepth) * lfo.next();

        // 9. Reverse buffers; at a delay of a sample or less there is no segment to play and
        // the last value stays.
        if (modes.anyReverse)
        {
            const auto delay = smoothedValue (delayTime);
            const auto offset = (1.0f - modulation) * delay - tapeOffset - chaosCursor;

            const auto playReversed = [&] (ReverseBuffer& buffer, ChannelSample& channel)
            {
                buffer.write (channel.input);

                if (delay > 1.0f)
                    channel.reversed = buffer.read (delay, offset - channel.haasDelay, flags.echoOffset);
            };

            playReversed (channels[0].reverseBuffer, a);
            playReversed (channels[1].reverseBuffer, b);
        }
        else
        {
            a.reversed = 0.0f;
            b.reversed = 0.0f;
        }

        // 10. Main delay read; while diffusing, the diffuser supplies its share of the delay time.
        const auto lineShare = flags.diffusionOn ? 1.0f - smoothedValue (diffusionSize) : 1.0f;
        const auto length = std::max (0.0f, lineShare * smoothedValue (delayTime) * modulation + tapeOffset + chaosCursor - latency);
        a.delayed = CV::CircularBuffer<float>::readFrom (leftLine, lineMask, writeIndex, std::min (length + a.haasDelay, flags.maximumReadDelay));
        b.delayed = CV::CircularBuffer<float>::readFrom (rightLine, lineMask, writeIndex, std::min (length + b.haasDelay, flags.maximumReadDelay));

        // 11. Reverse forward: the reversed echo joins the forward one.
        if (modes.reverseForward)
        {
            a.delayed += a.reversed;
            b.delayed += b.reversed;
        }

        // 12. Frequency shifter.
        if (modes.frequencyShifter)
            shifters.process (a.delayed, b.delayed);

        // 13. Pitch shifter.
        if (modes.pitchShifter)
            pitchShifter.process (a.delayed, b.delayed);

        // 14. Feedback filters.
        if (flags.filterFeedback)
            feedbackSet.process (a.delayed, b.delayed);

        if (flags.filterReversed)
            reverseSet.process (a.reversed, b.reversed);

        // 15. Diffusion; the diffuser ramps crossfade its switching.
        if (flags.diffusionOn)
        {
            const auto diffuse = [&] (StereoPair::DiffusionPair& pair, float& channel0, float& channel1)
            {
                pair.process (channel0, channel1, smoothedValue (delayTime), smoothedValue (diffusionAmount), smoothedValue (diffusionSize), modulation);
            };

            diffuse (diffusers, a.delayed, b.delayed);

            if (modes.anyReverse)
                diffuse (reverseDiffusers, a.reversed, b.reversed);
        }

        a.delayed = diffuserRampA.process (a.delayed);
        b.delayed = diffuserRampB.process (b.delayed);

        // 16. Feedback write, crossed over in ping-pong.
        const auto feedbackA = feedbackRampA.process (feedbackValue (a, flags.pingPong, modes.allReversed));
        const auto feedbackB = feedbackRampB.process (feedbackValue (b, flags.pingPong, modes.allReversed));
        leftLine[writeIndex] = flags.pingPong ? feedbackB : feedbackA;
        rightLine[writeIndex] = flags.pingPong ? feedbackA : feedbackB;
        writeIndex = (writeIndex + 1) & lineMask;

        // 17. All reversed: the fresh reversed segment joins its repeats.
        if (modes.allReversed)
        {
            a.delayed += a.reversed;
            b.delayed += b.reversed;
        }

        // 18. Ducking by each channel's own input.
        ducks.track (filteredInput);

        if (flags.duckingActive)
        {
            // EnvelopeFollower::level of each channel.
            const auto duckAmount = duckSensitivity * smoothedValue (duck);
            a.delayed *= 1.0f - unitClamp (duckAmount * std::sqrt (ducks.envelope[0]));
            b.delayed *= 1.0f - unitClamp (duckAmount * std::sqrt (ducks.envelope[1]));
        }

        // 19. Post-distortion.
        if (flags.postDistortion)
        {
            a.delayed = shaper.process (a.delayed, smoothedValue (distortionAmount));
            b.delayed = shaper.process (b.delayed, smoothedValue (distortionAmount));
        }

        // 20. Mono wet signal.
        if (flags.monoWet)
        {
            if (flags.midSide)
            {
                a.delayed = a.delayed + b.delayed;
                b.delayed = 0.0f;
            }
            else
            {
                a.delayed = b.delayed = (a.delayed + b.delayed) * 0.5f;
            }
        }

        // 21. Output: dry and wet gains, pan, ramps, mid/side decoding, limiter, bypass.
        const auto panValue = smoothedValue (pan);
        const auto wetA = a.delayed * smoothedValue (outputGain) * smoothedValue (wet) * (1.0f - unitClamp (panValue));
        const auto wetB = b.delayed * smoothedValue (outputGain) * smoothedValue (wet) * (1.0f - unitClamp (-panValue));
        const auto outA = outputRampA.process (smoothedValue (dry) * dryA + wetA);
        const auto outB = outputRampB.process (smoothedValue (dry) * dryB + wetB);
        const auto outLeft = std::clamp (flags.midSide ? outA + outB : outA, -1.0f, 1.0f);
        const auto outRight = std::clamp (flags.midSide ? outA - outB : outB, -1.0f, 1.0f);

        channel0[i] = flags.bypass ? left : outLeft;
        channel1[i] = flags.bypass ? right : outRight;
    }

    a.storeTo (channels[0]);
    b.storeTo (channels[1]);
    modulationFactor = modulation;
    input.storeTo (inputFilters);
    feedbackSet.storeTo (feedbackFilters);
    reverseSet.storeTo (reverseFilters);
    tapeModulator = tapeSource;
    delayTimeLfo = lfo;
    diffusers.storeTo (channels[0].diffuser, channels[1].diffuser);
    reverseDiffusers.storeTo (channels[0].reverseDiffuser, channels[1].reverseDiffuser);
    shifters.storeTo (frequencyShifters[0], frequencyShifters[1]);
    ducks.storeTo (channels[0].duckFollower, channels[1].duckFollower);
    channels[0].diffuserRamp = diffuserRampA;
    channels[1].diffuserRamp = diffuserRampB;
    channels[0].feedbackRamp = feedbackRampA;
    channels[1].feedbackRamp = feedbackRampB;
    channels[0].outputRamp = outputRampA;
    channels[1].outputRamp = outputRampB;
    lines[0].writeIndex = lines[1].writeIndex = writeIndex;
}
