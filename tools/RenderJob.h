#pragma once

#include "OfflineRender.h"
#include "RenderCommandLine.h"

class VantrelDelayAudioProcessor;

/** One render of quello-render, shared by the single file, the batch and the preset tour:
    how a processor is set up from the command, when it has settled, and how it renders an
    input into a WAV file. */
namespace RenderJob
{
/** Sets the processor up as the command asks, in its order: the state, then the preset (the
    numbered one when presetNumber is not 0, else the command's), then the --set values.
    Message thread (an A/B switch finishes there). Fails with a one-line reason. */
juce::Result setUp (VantrelDelayAudioProcessor& processor, const RenderCommand& command, int presetNumber = 0);

/** True once every smoothed value of the engine is at its target and no switch crossfade runs:
    from then on, silence in gives the steady state a running host would have. Render thread. */
bool isSettled (const VantrelDelayAudioProcessor& processor);

/** Renders the input through the set-up processor into the output WAV file: the random sources
    seeded, the processor settled first unless --no-settle, the audio written to a temporary file
    (marked in `interruptSlot`) that replaces the output only when everything succeeded. Any
    thread, one processor per thread; `progress` is told the fraction done after every block. */
juce::Result renderToFile (VantrelDelayAudioProcessor& processor,
    RenderInput& input,
    const juce::File& output,
    const RenderCommand& command,
    int interruptSlot,
    const RenderProgress& progress,
    RenderSummary& summary);

/** The line printed for a finished render: where, how long, format, speed and peak. */
juce::String describe (const juce::File& output, const RenderSummary& summary, int numChannels, int bitsPerSample);

/** The faults of the processor a finished render found, one line each (usually none). */
juce::StringArray warnings (const RenderSummary& summary);
}
