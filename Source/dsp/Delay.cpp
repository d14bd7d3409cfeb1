/*
 * Sets up the delay engine and runs its per-block control work. prepare() resets everything
 * through resetToStart(), sizes the lines for the rate and points both diffusers of each channel
 * at the engine's own smoothed values. process() then runs in a fixed order: tempo length, mode
 * flags, ramp restarts, smoother targets, filter coefficients, the chaos period and transport
 * sync, and feedback gains. It then fills `block` with the switches the sample loop reads and
 * hands off to processSamples(). A block that ran away is flushed after its output is written.
 */
#include "Delay.h"
#include "FloatingPointGuard.h"

#include "ParamRanges.h"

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
// A tempo-synced delay-time change whose per-sample step falls below this value jumps straight to
// its target instead of gliding.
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
// Highest valid note index; computeExactDelayLength() clamps the parameter into [0, this] before
// shifting by it.
constexpr int longestNoteIndex = ParamRanges::numNoteValues - 1;
// The LFO changes the delay by at most 0.25 %.
constexpr float modulationDepthPerAmount = 0.0025f;
// Resonance control 0..1 maps to Q from the flat Butterworth Q up.
constexpr float flatQ = ParamRanges::butterworthQ;
// A resonance control of 0 gives the Butterworth Q, and a control of 1 gives maximumQ.
constexpr float qRange = ParamRanges::maximumQ - ParamRanges::butterworthQ;
// Diffusion and distortion switch in above this amount.
constexpr float stageOnThreshold = 0.00001f;
// Haas spread costs the delayed side 2 % of its feedback.
constexpr float spreadFeedbackReduction = 0.02f;
// One chaos cycle lasts 2.5 delay times.
constexpr float chaosPeriodFactor = 2.5f;

float decibelGain (float unitValue) noexcept
{
    // A unit value of 0 gives gain 1, and each further share of the range adds that share of
    // maximumGainDb in decibels.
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

void Delay::AllFilters::clearState() noexcept
{
    highPass.state = {};
    lowPass.state = {};
}

bool Delay::AllFilters::isSilent() const noexcept
{
    // Exact comparison with zero: any tiny value left in the state still counts as not silent, so
    // the filter keeps running.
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

// The order matters. resetToStart() runs first, the rate-dependent members are derived from the
// new rate after it, and only then are the stages prepared with that rate.
void Delay::prepare (float newSampleRate, int newNumOutputChannels)
{
    resetToStart();
    sampleRate = newSampleRate;
    samplesPerMs = sampleRate / 1000.0f;
    numOutputChannels = newNumOutputChannels;

    for (auto& channel : channels)
        channel.duckFollower.prepare (sampleRate);

    // Four seconds at 48000 Hz gives 192000 samples per line. This capacity later caps the delay
    // length in computeExactDelayLength().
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
    // resetToStart() has just value-initialised every smoother. Setting `current` here makes the
    // first glide of each cut start from its open end.
    smoothers[highCutFrequency].current = ParamRanges::highestCutoffHz;

    tapeModulator.prepare (sampleRate);

    for (size_t side = 0; side < channels.size(); ++side)
    {
        auto& channel = channels[side];

        // Both diffusers read the smoothed delay time, diffusion amount, diffusion size and
        // modulationFactor through these pointers. This is why Delay cannot be copied or moved.
        for (auto* diffuser : { &channel.diffuser, &channel.reverseDiffuser })
            diffuser->reset (sampleRate, (int) side, &smoothers[delayTime].current, &smoothers[diffusionAmount].current, &smoothers[diffusionSize].current, &modulationFactor);

        channel.reverseBuffer.prepare (sampleRate);
    }

    for (auto& shifter : frequencyShifters)
        shifter.prepare (sampleRate);

    pitchShifter.prepare (sampleRate);
}

void Delay::resetToStart() noexcept
{
    for (auto& channel : channels)
    {
        channel.reversed = channel.spreadAmount = channel.feedbackGain = 0.0f;
        // Each ramp goes back to a default TransitionRamp, which drops its held value and
        // progress.
        channel.diffuserRamp = channel.feedbackRamp = channel.outputRamp = TransitionRamp {};
    }

    smoothers = {};
    delayTimeLfo = Modulation {};
    chaos = ChaosCursor {};
    modeFlags = ModeFlags {};
    chaosPeriod = pitchLatency = 0.0f;
    modulationFactor = 1.0f;
    lastDiffusionOn = lastDistortionOn = lastPostDist = runaway = false;
    // -1 cannot equal a real duck time parameter, so the first process() call always sets the
    // follower times.
    lastAttack = lastRelease = -1.0f;
    movingSmoothers = {};
    numMovingSmoothers = 0;
    // PassBuffers is large and cache-aligned; assigning a fresh one zeroes every chunk array.
    passBuffers = PassBuffers {};
    // The shift of a new shifter, so that the first block's shift restarts its resamplers as
    // any change does.
    pitchShifter.setSemitones (0);
}

// Clears only the stored signal. Smoothers, LFO phase, chaos cursor and mode flags are left as
// they are, so playback continues at the same settings.
void Delay::flushAllBuffers() noexcept
{
    for (auto& line : lines)
        line.clear();

    for (auto* filters : { &inputFilters, &feedbackFilters, &reverseFilters })
        filters->clearState();

    for (auto& channel : channels)
    {
        channel.reverseBuffer.flush();
        channel.diffuser.flush();
        channel.reverseDiffuser.flush();
        channel.duckFollower.envelope = 0.0f;
        channel.reversed = 0.0f;

        for (auto* ramp : { &channel.diffuserRamp, &channel.feedbackRamp, &channel.outputRamp })
            ramp->held = 0.0f;
    }

    pitchShifter.flush();

    for (auto& shifter : frequencyShifters)
        shifter.flush();
}

//==============================================================================
void Delay::process (float* channel0, float* channel1, int numSamples, const DelayParams& params, const TransportInfo& transport) noexcept
{
    // At 120 bpm and 48000 Hz this gives 4 × 48000 / 2 = 96000 samples per whole note. It is
    // computed before updateSmootherTargets(), which reads it.
    samplesPerWholeNote = beatsPerWholeNote * sampleRate / ((float) transport.bpm / secondsPerMinute);

    updateModeFlags (params.mode);

    // Outside the chaos modes the cursor is zeroed every block, so the next chaos block starts its
    // cycle from 0.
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

    // The LFO frequency is set only when it changes.
    if (const auto lfoFrequency = ParamRanges::maximumModRateHz * params.modRate; lfoFrequency != delayTimeLfo.frequency)
        delayTimeLfo.setFrequency (lfoFrequency, sampleRate);

    // This reads the target that updateSmootherTargets() just set, not the gliding value. A target
    // of 7350 samples gives a period of 18375 samples. synchroniseToTransport() reads this period,
    // so this line must run before it.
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
    // Ducking is skipped only when the duck amount has finished gliding and sits exactly at 0.
    block.duckingActive = !(smoothers[duck].isSettled() && smoothers[duck].current == 0.0f);
    block.pingPong = params.pipo;
    block.monoWet = params.mono;
    block.midSide = params.midSideMode;
    block.bypass = params.bypassAll;
    block.blends = AllFilters::Blends (params.lowCutBlend, params.highCutBlend);
    block.maximumReadDelay = lines[0].getMaximumDelay();
    block.echoOffset = params.echoOffset;

    processSamples (channel0, channel1, numSamples);

    // Whatever got into the echoes that should not have (a state driven past any sane level),
    // it leaves within this block: the output of the block was already kept finite.
    if (runaway)
    {
        // The flag is set while the samples are processed. Flushing here clears every echo state
        // before the next block.
        flushAllBuffers();
        runaway = false;
    }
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
    // The latency counts only in pitch mode; in every other mode it is 0.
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
    // In ms mode the exact length is the target itself, so ChaosCursor computes no drift.
    snapshot.exactTargetTime = snapshot.tempoMode ? (double) computeExactDelayLength (params) : (double) snapshot.targetTime;
    snapshot.chaosPeriod = chaosPeriod;
    snapshot.echoOffset = params.echoOffset;
    snapshot.chaosMode = modeFlags.chaos;

    // A value is returned only while the transport plays and both delay times exceed one sample.
    // Both channels' reverse buffers then take the same counter, which keeps their segments
    // aligned.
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

    // The ramps restart when diffusion or distortion switches on or off, or when distortion moves
    // between pre and post while it is on. In mid-side mode the output ramp is left running.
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
        // Each note index halves the length. At 96000 samples per whole note, index 2 gives 24000
        // samples; triplet gives 16000 and dotted gives 36000.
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
    // The fraction is dropped. At 88200 samples per whole note, an eighth-note triplet is about
    // 7350.0003 samples, which gives a target of 7350. ChaosCursor adds back the lost fraction
    // through exactTargetTime.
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

        // Small tempo-synced changes snap at once, but never in the chaos modes. At 48000 Hz the
        // glide lasts 14400 samples, so a rise of 100 samples steps about 0.007 per sample and is
        // applied at once.
        if (i == delayTime && params.timeMode != ParamRanges::TimeMode::ms && !modeFlags.chaos && smoothers[i].step < tempoSnapStep)
            smoothers[i].current = smoothers[i].target;

        // Only the smoothers still gliding are listed, so the per-sample glide touches these and
        // skips the settled ones.
        if (!smoothers[i].isSettled())
            movingSmoothers[(size_t) numMovingSmoothers++] = (int) i;
    }
}

void Delay::updateCoefficients (const DelayParams& params) noexcept
{
    const auto lowCut = smoothed (lowCutFrequency);
    const auto highCut = smoothed (highCutFrequency);

    // The input cuts take the user's Q but never go below the flat Q. The feedback filters always
    // use the flat Q.
    inputFilters.updateCoefficients (lowCut, std::max (flatQ, smoothed (lowCutQ)), highCut, std::max (flatQ, smoothed (highCutQ)));
    feedbackFilters.updateCoefficients (lowCut, flatQ, highCut, flatQ);

    // The reverse filters take new coefficients only in the all-reversed modes. Otherwise they
    // keep their last coefficients while their state decays.
    if (modeFlags.allReversed)
        reverseFilters.updateCoefficients (lowCut, flatQ, highCut, flatQ);

    distortion.select (params.distFunction);
}

void Delay::updateFeedbackGains (const DelayParams& params) noexcept
{
    // With ping-pong, spread does not reduce the feedback. Otherwise a feedback of 0.8 at
    // spreadAmount 1 gives 0.8 × 0.98 = 0.784. The spreadAmount read here is whatever the channel
    // already holds when this block starts.
    for (auto& channel : channels)
        channel.feedbackGain = params.pipo ? smoothed (feedback)
                                           : smoothed (feedback) * (1.0f - spreadFeedbackReduction * channel.spreadAmount);
}
