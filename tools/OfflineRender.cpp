/*
 * Runs audio through an AudioProcessor block by block, the way a host's offline bounce does, and
 * measures the result. renderThroughProcessor checks the settings and the input, applies a
 * matching bus layout and prepares both the processor and the source. It can then run an optional
 * pre-roll on a stopped transport. After that it feeds the input and then the silent tail in
 * fixed-size blocks, each processed under the callback lock, recorded in a RenderSummary and
 * handed to the sink. A PreparedSession releases everything on every return after preparation, and
 * renderBuffer wraps this for audio held in memory.
 */
#include "OfflineRender.h"

#include "RenderPlayHead.h"

#include <algorithm>
#include <cmath>
#include <limits>

juce::Result RenderSettings::validate() const
{
    // Accepts block sizes from 1 to maxBlockSize inclusive, so 1 and 65536 both pass.
    if (blockSize < 1 || blockSize > maxBlockSize)
        return juce::Result::fail ("the block size must be 1 to " + juce::String (maxBlockSize) + " samples, not " + juce::String (blockSize));

    // isfinite comes first because every comparison with NaN is false, so a NaN tempo would
    // otherwise pass both range tests.
    if (!std::isfinite (tempoBpm) || tempoBpm < minTempoBpm || tempoBpm > maxTempoBpm)
        return juce::Result::fail ("the tempo must be " + juce::String (minTempoBpm) + " to " + juce::String (maxTempoBpm) + " BPM, not " + juce::String (tempoBpm));

    // A tail of zero is allowed and means only the input is rendered.
    if (!std::isfinite (tailSeconds) || tailSeconds < 0.0 || tailSeconds > maxTailSeconds)
        return juce::Result::fail ("the tail must be 0 to " + juce::String (maxTailSeconds) + " seconds, not " + juce::String (tailSeconds));

    return juce::Result::ok();
}

RenderInput RenderInput::fromBuffer (juce::AudioBuffer<float> audio, double sampleRate)
{
    RenderInput input;
    input.source = std::make_unique<juce::MemoryAudioSource> (audio, true);
    input.sampleRate = sampleRate;
    input.numChannels = audio.getNumChannels();
    input.lengthInSamples = audio.getNumSamples();
    return input;
}

double RenderSummary::durationSeconds() const
{
    // A summary that was never filled has a rate of 0, so this returns 0 s instead of dividing by
    // zero.
    return sampleRate > 0.0 ? (double) numSamples / sampleRate : 0.0;
}

double RenderSummary::realtimeFactor() const
{
    // Duration divided by wall-clock time: 10 s of audio rendered in 0.5 s gives 20. A render too
    // quick for the timer to measure reports infinity.
    return wallClockSeconds > 0.0 ? durationSeconds() / wallClockSeconds : std::numeric_limits<double>::infinity();
}

double RenderSummary::peakDecibels() const
{
    // Converts linear amplitude to dBFS: a peak of 1.0 gives 0 dB and 0.5 gives about -6.02 dB.
    // Only an exactly silent output reaches the minus-infinity branch.
    return peak > 0.0f ? 20.0 * std::log10 ((double) peak) : -std::numeric_limits<double>::infinity();
}

juce::Result RenderInput::validate() const
{
    if (source == nullptr)
        return juce::Result::fail ("no input audio");

    if (numChannels < 1 || numChannels > 2)
        return juce::Result::fail ("the input has " + juce::String (numChannels) + " channels: only mono and stereo can be rendered");

    // The test is written negated so that a NaN rate, which fails both comparisons, is rejected as
    // out of range.
    if (!(sampleRate >= RenderSettings::minSampleRate && sampleRate <= RenderSettings::maxSampleRate))
        return juce::Result::fail ("the input's sample rate of " + juce::String (sampleRate) + " Hz is outside "
            + juce::String (RenderSettings::minSampleRate) + " to " + juce::String (RenderSettings::maxSampleRate) + " Hz");

    // A length of zero passes, and the render then consists of the tail alone.
    if (lengthInSamples < 0)
        return juce::Result::fail ("the input has no readable length");

    return juce::Result::ok();
}

namespace
{
/** Mono in, mono out or stereo in, stereo out: the layouts a host offers for such a file. */
juce::Result applyBusLayout (juce::AudioProcessor& processor, int numChannels)
{
    // Channel counts 1 and 2, the only ones validate lets through, map to mono and stereo. The
    // same set is used for the input and the output bus.
    const auto channelSet = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet);
    layout.outputBuses.add (channelSet);

    // A rejected layout leaves nothing prepared, because this runs before prepareToPlay.
    if (!processor.setBusesLayout (layout))
        return juce::Result::fail ("the processor does not accept " + channelSet.getDescription().toLowerCase() + " input and output");

    return juce::Result::ok();
}

juce::int64 countNonFiniteSamples (const juce::AudioBuffer<float>& block)
{
    juce::int64 count = 0;

    for (int channel = 0; channel < block.getNumChannels(); ++channel)
    {
        const auto* samples = block.getReadPointer (channel);
        // Counts NaN as well as positive and negative infinity, across every channel of the block.
        count += std::count_if (samples, samples + block.getNumSamples(), [] (float sample)
            { return !std::isfinite (sample); });
    }

    return count;
}

/** One callback as a host makes it: under the callback lock, silence from a suspended processor. */
void processLikeAHost (juce::AudioProcessor& processor, juce::AudioBuffer<float>& block, juce::MidiBuffer& midi)
{
    {
        // Holds the lock a host holds during its audio callback. Code that takes the callback lock
        // on another thread therefore waits until the block is done.
        const juce::ScopedLock callbackLock (processor.getCallbackLock());

        // A suspended processor is not called, and the block becomes silence, as in a host.
        if (processor.isSuspended())
            block.clear();
        else
            processor.processBlock (block, midi);
    }

    // Cleared after every call, so MIDI a processor wrote into the buffer is not fed back into the
    // next block.
    midi.clear();
}

/** Runs blocks of silence on the stopped transport until the processor has settled or the bound
    has passed, as a host does between loading a plug-in and the user pressing play. Returns
    false when the bound ended it. */
bool preRoll (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, const SettledCheck& settled, juce::int64 maxSamples)
{
    juce::MidiBuffer midi;

    // At least one block: a processor that has not processed any has not read its parameters yet.
    for (juce::int64 position = 0; position < maxSamples; position += buffer.getNumSamples())
    {
        // Cleared before every block because processBlock works in place and would otherwise
        // receive its own previous output.
        buffer.clear();
        processLikeAHost (processor, buffer, midi);

        if (settled())
            return true;
    }

    return false;
}

/** Releases the processor and the input however the render ends. */
struct PreparedSession
{
    juce::AudioProcessor& processor;
    juce::PositionableAudioSource& source;

    // The destructor releases everything on every return, including a failed sink. The play head
    // is detached because the RenderPlayHead is a local of renderThroughProcessor and would
    // otherwise be left dangling.
    ~PreparedSession()
    {
        processor.releaseResources();
        processor.setPlayHead (nullptr);
        source.releaseResources();
    }
};
}

juce::Result renderThroughProcessor (juce::AudioProcessor& processor,
    RenderInput& input,
    const RenderSettings& settings,
    const SettledCheck& settled,
    const RenderBlockSink& sink,
    const RenderProgress& progress,
    RenderSummary& summary)
{
    // Settings are checked before the input, and the first failure is returned before the
    // processor is touched.
    for (const auto& check : { settings.validate(), input.validate() })
        if (check.failed())
            return check;

    // The layout must be accepted before prepareToPlay, so the processor is prepared for the
    // channel count it will actually receive.
    if (const auto layout = applyBusLayout (processor, input.numChannels); layout.failed())
        return layout;

    const auto sampleRate = input.sampleRate;
    const auto blockSize = settings.blockSize;
    // Rounded to whole samples: a 2 s tail at 44,100 Hz adds 88,200 samples.
    const auto tailSamples = (juce::int64) std::llround (settings.tailSeconds * sampleRate);
    const auto totalSamples = input.lengthInSamples + tailSamples;

    RenderPlayHead playHead (sampleRate, settings.tempoBpm);
    processor.setNonRealtime (true);
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    input.source->prepareToPlay (blockSize, sampleRate);
    input.source->setNextReadPosition (0);
    // Built only once both the processor and the source are prepared, so its destructor releases
    // exactly what was prepared.
    PreparedSession session { processor, *input.source };

    // Allocated once at full block size. Each block below is a view onto these channels.
    juce::AudioBuffer<float> buffer (input.numChannels, blockSize);
    juce::MidiBuffer midi;
    // Reset so that values from a summary passed in already filled do not carry over.
    summary = RenderSummary {};
    summary.sampleRate = sampleRate;
    const auto startTicks = juce::Time::getHighResolutionTicks();

    // An empty SettledCheck means no pre-roll, and the input meets the freshly prepared processor.
    if (settled)
    {
        playHead.setPlaying (false);
        // The pre-roll bound in samples: 30 s at 48 kHz is 1,440,000.
        summary.preRollTimedOut = !preRoll (processor, buffer, settled, (juce::int64) std::llround (RenderSettings::maxPreRollSeconds * sampleRate));
        // The transport is started before the first input block, so the processor sees it playing
        // from position 0.
        playHead.setPlaying (true);
    }

    for (juce::int64 position = 0; position < totalSamples;)
    {
        // Only the last block can be shorter. For 100,000 samples in blocks of 512, 195 full
        // blocks cover 99,840 samples and the last block has 160.
        const auto numSamples = (int) juce::jmin ((juce::int64) blockSize, totalSamples - position);
        // This view does not own its data and is sized to numSamples, so the processor receives
        // the short final block at its true length.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), input.numChannels, numSamples);
        // Cleared so that tail blocks, and the part of a block past the input's end, are silence.
        block.clear();

        // Once in the tail, inputSamples is zero or negative and nothing is read. In the block
        // where the input ends, only the remaining samples are read from offset 0, and the rest
        // stays silent.
        if (const auto inputSamples = juce::jmin ((juce::int64) numSamples, input.lengthInSamples - position); inputSamples > 0)
            input.source->getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, (int) inputSamples));

        // The transport position is the first sample of the block, counted from the start of the
        // input and not from the pre-roll.
        playHead.setTimeInSamples (position);
        processLikeAHost (processor, block, midi);
        // getMagnitude is the largest absolute sample across all channels, so the peak covers both
        // sides of a stereo file.
        summary.peak = juce::jmax (summary.peak, block.getMagnitude (0, numSamples));
        summary.nonFiniteSamples += countNonFiniteSamples (block);

        // Stops at the first refused block, and the session's destructor still releases the
        // processor and the source.
        if (!sink (block))
            return juce::Result::fail ("the output could not be written");

        position += numSamples;
        // Advanced only after the sink accepted the block, so it counts the samples actually
        // delivered.
        summary.numSamples = position;

        if (progress)
            progress ((double) position / (double) totalSamples);
    }

    // The start was taken before the pre-roll, so the measured time includes it.
    summary.wallClockSeconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
    return juce::Result::ok();
}

juce::Result renderBuffer (juce::AudioProcessor& processor,
    const juce::AudioBuffer<float>& input,
    double sampleRate,
    const RenderSettings& settings,
    juce::AudioBuffer<float>& output)
{
    // Checked here as well because tailSeconds sizes the output below. The input itself is checked
    // inside renderThroughProcessor.
    if (const auto check = settings.validate(); check.failed())
        return check;

    auto source = RenderInput::fromBuffer (input, sampleRate);
    // Rounded the same way as inside renderThroughProcessor, so the output has room for every
    // sample the sink receives: 1 s of input plus a 2 s tail at 48 kHz gives 144,000 samples.
    const auto tailSamples = (int) std::llround (settings.tailSeconds * sampleRate);
    output.setSize (input.getNumChannels(), input.getNumSamples() + tailSamples);
    int written = 0;

    // Copies each block at the running offset written and always accepts it, so the render never
    // fails on writing.
    const auto collect = [&output, &written] (const juce::AudioBuffer<float>& block)
    {
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            output.copyFrom (channel, written, block, channel, 0, block.getNumSamples());

        written += block.getNumSamples();
        return true;
    };

    RenderSummary summary;
    // Passes no settled check and no progress callback, so there is no pre-roll and no reporting.
    // The summary is not returned to the caller.
    return renderThroughProcessor (processor, source, settings, {}, collect, {}, summary);
}
