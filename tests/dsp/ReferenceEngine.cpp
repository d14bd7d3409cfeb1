/*
 * Runs the delay's signal path as one explicit sequence on a Delay state. process first applies
 * the state's per-block updates through a zero-sample state.process call. It then takes a Switches
 * snapshot of the block's parameters and calls processSample once per sample. processSample
 * conditions the input, computes the read positions, reads the lines and the reverse buffers, runs
 * the stages in between, writes the feedback, shapes the wet signal and mixes the output. If any
 * sample's mix is flagged as runaway, every buffer is flushed after the block.
 */
#include "ReferenceEngine.h"

#include "SampleMath.h"
#include "SignalPath.h"

#include <algorithm>

namespace
{
using SignalPath::Stereo;
constexpr int numChannels = 2;
}

ReferenceEngine::Switches::Switches (const DelayParams& params, const Delay& state) noexcept
    : diffusion (params.diffAmt > SampleMath::stageOnThreshold)
    , preDistortion (params.distortion > SampleMath::stageOnThreshold && !params.postDist)
    , postDistortion (params.distortion > SampleMath::stageOnThreshold && params.postDist)
    , filterFeedback (params.fdbFil)
    , pingPong (params.pipo)
    , monoWet (params.mono)
    , midSide (params.midSideMode)
    , bypass (params.bypassAll)
    , blends (params.lowCutBlend, params.highCutBlend)
    , maximumReadDelay (state.lines[0].getMaximumDelay())
    , echoOffset (params.echoOffset)
    , haasSamplesPerSpread (ParamRanges::maximumHaasMs * state.samplesPerMs)
{
}

void ReferenceEngine::process (float* channel0, float* channel1, int numSamples, const DelayParams& params, const TransportInfo& transport) noexcept
{
    // The engine's per-block updates on the state; an empty block runs no sample.
    state.process (channel0, channel1, 0, params, transport);

    const Switches on (params, state);

    // Outside the reverse modes every block starts from silence on the reversed path.
    if (!state.modeFlags.anyReverse && numSamples > 0)
        for (auto& channel : state.channels)
            channel.reversed = 0.0f;

    auto runaway = false;

    for (auto i = 0; i < numSamples; ++i)
    {
        // Both inputs are read before either output is written: channel1 may be channel0.
        auto sample0 = channel0[i], sample1 = channel1[i];
        // processSample comes first in the ||, so it still runs for every sample after a runaway
        // has been found.
        runaway = processSample (sample0, sample1, on) || runaway;
        channel0[i] = sample0;
        channel1[i] = sample1;
    }

    // The flush waits until the whole block has been written.
    if (runaway)
        state.flushAllBuffers();
}

bool ReferenceEngine::processSample (float& sample0, float& sample1, const Switches& on) noexcept
{
    using SampleMath::finiteOrSilence;
    const auto& modes = state.modeFlags;
    auto& channels = state.channels;

    // The input gain of this sample is the one before its smoothing step.
    const auto inputGain = smoothed (Delay::inputGain);

    // Each unsettled smoother advances once per sample, so every smoothed read after this point
    // gets this sample's value.
    for (auto& smoother : state.smoothers)
        if (!smoother.isSettled())
            smoother.next();

    // Input, mid/side, gain, pre-distortion, input filters, ducking detectors.
    const Stereo original { sample0, sample1 };
    // The untouched input is kept separately for bypass, which returns it instead of the processed
    // signal.
    Stereo dry { SampleMath::audioOrSilence (sample0), SampleMath::audioOrSilence (sample1) };

    if (on.midSide)
        dry = SignalPath::toMidSide (dry[0], dry[1]);

    Stereo input {};

    for (auto c = 0; c < numChannels; ++c)
    {
        auto x = dry[(size_t) c] * inputGain;

        if (on.preDistortion)
            x = state.distortion.process (x, smoothed (Delay::distortionAmount));

        x = state.inputFilters.process (x, c, on.blends);
        // The duck followers track the conditioned input, before any delayed signal is added.
        channels[(size_t) c].duckFollower.track (x);
        input[(size_t) c] = x;
    }

    // The read positions: spread, chaos cursor, tape, LFO.
    const SampleMath::SpreadShares shares (smoothed (Delay::spread), on.pingPong, on.haasSamplesPerSpread);
    const auto delayTime = smoothed (Delay::delayTime);

    if (modes.chaos)
        state.chaos.step (state.smoothers[Delay::delayTime].target, delayTime);

    const auto tape = smoothed (Delay::tape);
    const auto tapeOffset = tape * state.tapeModulator.next (tape);
    state.modulationFactor = 1.0f + smoothed (Delay::modulationDepth) * state.delayTimeLfo.next();
    // With diffusion on, the line is shortened by the diffusion size share, because the diffusers
    // make up the rest of the echo.
    const auto lineShare = on.diffusion ? 1.0f - smoothed (Delay::diffusionSize) : 1.0f;
    const auto readLength = SampleMath::lineLength (lineShare, delayTime, state.modulationFactor, tapeOffset, state.chaos.chaosCursor, state.pitchLatency);

    // The reads: the lines, and the reverse buffers, which record the input first. At a delay
    // of a sample or less the reverse buffer plays nothing and the last reversed value stays.
    Stereo delayed {}, reversed {};
    const auto reverseOffset = SignalPath::reverseOffset (state.modulationFactor, delayTime, tapeOffset, state.chaos.chaosCursor);

    for (size_t c = 0; c < numChannels; ++c)
    {
        // The read is capped by the longest delay the line holds.
        delayed[c] = state.lines[c].read (std::min (readLength + shares.haas[c], on.maximumReadDelay));

        if (modes.anyReverse)
        {
            auto& buffer = channels[c].reverseBuffer;
            reversed[c] = channels[c].reversed;
            buffer.write (input[c]);

            if (delayTime > 1.0f)
                reversed[c] = buffer.read (delayTime, reverseOffset - shares.haas[c], on.echoOffset);
        }
    }

    // The stages between read and write.
    if (modes.reverseForward)
        for (size_t c = 0; c < numChannels; ++c)
            delayed[c] += reversed[c];

    if (modes.frequencyShifter)
        for (size_t c = 0; c < numChannels; ++c)
            delayed[c] = state.frequencyShifters[c].process (delayed[c]);

    // The pitch shifter processes the two channels together in one call.
    if (modes.pitchShifter)
        state.pitchShifter.process (delayed[0], delayed[1]);

    for (auto c = 0; c < numChannels; ++c)
    {
        auto& channel = channels[(size_t) c];

        if (on.filterFeedback)
        {
            delayed[(size_t) c] = state.feedbackFilters.process (delayed[(size_t) c], c, on.blends);
            reversed[(size_t) c] = state.reverseFilters.process (reversed[(size_t) c], c, on.blends);
        }

        if (on.diffusion)
        {
            delayed[(size_t) c] = channel.diffuser.processAPFCascaded (delayed[(size_t) c]);

            if (modes.anyReverse)
                reversed[(size_t) c] = channel.reverseDiffuser.processAPFCascaded (reversed[(size_t) c]);
        }

        // The reversed value after filters and diffusion is carried to the next sample, which
        // starts from it.
        channel.reversed = reversed[(size_t) c];
        delayed[(size_t) c] = channel.diffuserRamp.process (delayed[(size_t) c]);
    }

    // The feedback writes, crossed over in ping-pong.
    Stereo feedback {};

    for (size_t c = 0; c < numChannels; ++c)
    {
        auto& channel = channels[c];
        // The feedback value is ramped before it is written, and the spread share used here is
        // kept on the channel.
        feedback[c] = channel.feedbackRamp.process (SampleMath::feedbackValue (channel.feedbackGain, delayed[c], reversed[c], input[c], shares.amount[c], on.pingPong, modes.allReversed));
        channel.spreadAmount = shares.amount[c];
    }

    const auto writes = SignalPath::lineWrites (feedback, on.pingPong);

    for (size_t c = 0; c < numChannels; ++c)
        state.lines[c].write (writes[c]);

    // The wet signal: all-reversed mix, ducking, post-distortion, mono.
    Stereo wet {};

    for (size_t c = 0; c < numChannels; ++c)
    {
        wet[c] = delayed[c];

        if (modes.allReversed)
            wet[c] += reversed[c];

        // Ducking scales the wet signal by the envelope tracked from this channel's input.
        wet[c] *= SignalPath::duckGain (smoothed (Delay::duck), channels[c].duckFollower.envelope);

        if (on.postDistortion)
            wet[c] = state.distortion.process (wet[c], smoothed (Delay::distortionAmount));
    }

    if (on.monoWet)
        wet = SignalPath::monoWet (wet, on.midSide);

    // The output: mix, ramps, mid/side decoding, limiter or bypass.
    Stereo output {};
    auto runaway = false;

    for (auto c = 0; c < numChannels; ++c)
    {
        const auto mixed = SignalPath::outputMix (dry[(size_t) c], wet[(size_t) c], smoothed (Delay::dry), smoothed (Delay::outputGain), smoothed (Delay::wet), SignalPath::panShare (c, smoothed (Delay::pan)));
        // Runaway is checked on the mix before the output ramp.
        runaway = SampleMath::isRunaway (mixed) != 0 || runaway;
        output[(size_t) c] = channels[(size_t) c].outputRamp.process (mixed);
    }

    // Bypass passes the original input through unlimited, with non-finite values silenced.
    if (on.bypass)
        output = { finiteOrSilence (original[0]), finiteOrSilence (original[1]) };
    else if (on.midSide)
        output = SignalPath::fromMidSide (output[0], output[1]);

    if (!on.bypass)
        output = { SampleMath::limit (output[0]), SampleMath::limit (output[1]) };

    sample0 = output[0];
    sample1 = output[1];
    return runaway;
}
