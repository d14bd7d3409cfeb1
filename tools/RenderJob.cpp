/*
 * Carries out a single render for the command-line renderer, whichever mode calls it. setUp runs
 * first, on the message thread, and applies the state file, then a preset, then the --set values.
 * renderToFile then seeds the processor and streams the input through it into a temporary WAV
 * file. It commits that file only on success, and while settling is on it uses isSettled to decide
 * when the pre-roll ends. describe and warnings turn the RenderSummary that renderToFile filled
 * into the lines printed after each render.
 */
#include "RenderJob.h"

#include "AudioFiles.h"
#include "PluginProcessor.h"
#include "RenderPresets.h"
#include "RenderState.h"

#include <algorithm>
#include <cmath>

juce::Result RenderJob::setUp (VantrelDelayAudioProcessor& processor, const RenderCommand& command, int presetNumber)
{
    // The state goes first so that a preset and the --set values can override it. A failure
    // returns at once, but any step already applied stays applied on the processor.
    if (command.stateFile != juce::File())
        if (const auto restored = RenderState::load (processor, command.stateFile); restored.failed())
            return restored;

    // A non-zero presetNumber takes precedence over the command's --preset.
    if (presetNumber != 0)
    {
        if (const auto selected = RenderPresets::select (processor, presetNumber); selected.failed())
            return selected;
    }
    else if (command.preset.isNotEmpty())
    {
        if (const auto loaded = RenderPresets::load (processor, command.preset); loaded.failed())
            return loaded;
    }

    // The overall result is the result of the assignments, because every earlier failure has
    // already returned.
    return ParameterSettings::apply (processor, command.assignments);
}

// The renderer's one look inside the engine: its smoothers and its switch crossfades.
bool RenderJob::isSettled (const VantrelDelayAudioProcessor& processor)
{
    const auto& delay = processor.delay;
    // all_of is true over no smoothers and any_of is false over no channels, so an engine with
    // neither counts as settled.
    const auto glidesDone = std::all_of (delay.smoothers.begin(), delay.smoothers.end(), [] (const LinearSmoother& smoother)
        { return smoother.isSettled(); });
    const auto crossfading = std::any_of (delay.channels.begin(), delay.channels.end(), [] (const Delay::ChannelVars& channel)
        { return channel.diffuserRamp.active || channel.feedbackRamp.active || channel.outputRamp.active; });

    return glidesDone && !crossfading;
}

juce::Result RenderJob::renderToFile (VantrelDelayAudioProcessor& processor,
    RenderInput& input,
    const juce::File& output,
    const RenderCommand& command,
    int interruptSlot,
    const RenderProgress& progress,
    RenderSummary& summary)
{
    // The input is checked before the output is opened, so a bad input never creates a temporary
    // file.
    if (const auto valid = input.validate(); valid.failed())
        return valid;

    WavFileOutput file;

    if (const auto opened = file.open (output, input.sampleRate, input.numChannels, command.bitsPerSample); opened.failed())
        return opened;

    // The registration lives until this function returns, so an interrupt at any point of the
    // render can find the temporary file in this worker's slot.
    const InterruptCleanup::Registration registration (interruptSlot, file.getTemporaryFile());
    // Seeding on every render makes each output depend only on the command and the input, not on
    // what this processor rendered before.
    processor.delay.seedRandomSources (command.seed);

    SettledCheck settled;

    // With --no-settle the check stays empty and is handed on that way.
    if (command.settle)
        settled = [&processor]
        { return isSettled (processor); };

    const auto rendered = renderThroughProcessor (
        processor, input, command.settings, settled, [&file] (const juce::AudioBuffer<float>& block)
        { return file.write (block); },
        progress, summary);

    // commit is reached only after a successful render; on failure the temporary file is never
    // committed.
    return rendered.failed() ? rendered : file.commit();
}

juce::String RenderJob::describe (const juce::File& output, const RenderSummary& summary, int numChannels, int bitsPerSample)
{
    const auto peak = summary.peakDecibels();
    // Example: 3.456 s at 48000 Hz, 2 channels, 32 bits, 40x speed and a peak of -0.3 dB gives
    // "3.46 s, 48000 Hz stereo, 32-bit float; 40.0x realtime; peak -0.3 dBFS". A non-finite peak,
    // as from silence, prints "-inf".
    return "Rendered " + output.getFullPathName() + ": " + juce::String (summary.durationSeconds(), 2) + " s, "
        + juce::String (juce::roundToInt (summary.sampleRate)) + " Hz " + (numChannels == 1 ? "mono" : "stereo") + ", "
        + (bitsPerSample == 32 ? juce::String ("32-bit float") : juce::String (bitsPerSample) + "-bit") + "; "
        + juce::String (summary.realtimeFactor(), 1) + "x realtime; peak "
        + (std::isfinite (peak) ? juce::String (peak, 1) : juce::String ("-inf")) + " dBFS";
}

juce::StringArray RenderJob::warnings (const RenderSummary& summary)
{
    // The array stays empty when the render found nothing wrong, so callers can print each line
    // unconditionally.
    juce::StringArray lines;

    if (summary.nonFiniteSamples > 0)
        lines.add ("the processor produced " + juce::String (summary.nonFiniteSamples) + " non-finite samples (NaN or infinity)");

    if (summary.preRollTimedOut)
        lines.add ("the processor had not settled after " + juce::String (RenderSettings::maxPreRollSeconds) + " s of silence; the input started anyway");

    return lines;
}
