#pragma once

#include "Delay.h"
#include "DelayParams.h"
#include "TransportInfo.h"

#include <cstdint>

/** The whole signal flow of Delay written plainly: every stage of every channel, sample by
    sample, in the order of the signal path, from the scalar stage types and the shared
    per-sample helpers, with no shortcut (no pass, chunk, lane or skipped stage at rest). It
    holds its state in a Delay, whose per-block updates (targets, coefficients, switches,
    transport) it runs by processing an empty block, and runs the samples itself: the fast
    engine's output must equal this one's to the bit. For tests only. */
class ReferenceEngine
{
public:
    /** As Delay::prepare. */
    void prepare (float sampleRate, int numOutputChannels) { state.prepare (sampleRate, numOutputChannels); }

    /** As Delay::seedRandomSources. */
    void seedRandomSources (std::int64_t seed) noexcept { state.seedRandomSources (seed); }

    /** As Delay::flushAllBuffers. */
    void flushAllBuffers() noexcept { state.flushAllBuffers(); }

    /** As Delay::process: one block in place; channel1 may equal channel0. */
    void process (float* channel0, float* channel1, int numSamples, const DelayParams& params, const TransportInfo& transport) noexcept;

private:
    /** The switches of one block, from its parameters and the state as the block starts. */
    struct Switches
    {
        Switches (const DelayParams& params, const Delay& state) noexcept;

        bool diffusion, preDistortion, postDistortion, filterFeedback, pingPong, monoWet, midSide, bypass;
        Delay::AllFilters::Blends blends;
        float maximumReadDelay, echoOffset, haasSamplesPerSpread;
    };

    /** One sample of both channels; returns true when its mix ran away. */
    bool processSample (float& sample0, float& sample1, const Switches& on) noexcept;

    float smoothed (Delay::SmoothedValue which) const noexcept { return state.getSmoothedValue (which); }

    Delay state;
};
