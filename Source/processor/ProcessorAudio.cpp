/*
 * Runs the audio path. The raw value pointers are cached once, in ParamIDs::all order.
 * prepareToPlay readies the delay. Each block refreshes DelayParams from those pointers, runs the
 * delay in place on one or two channels and feeds the meter peaks. A reset requested elsewhere
 * flushes the delay at the end of a block.
 */
#include "PluginProcessor.h"

DelayParams::RawValues VantrelDelayAudioProcessor::cacheRawParameterValues (juce::AudioProcessorValueTreeState& tree)
{
    DelayParams::RawValues values {};

    // Index i of the cached values belongs to ParamIDs::all[i].
    for (size_t i = 0; i < ParamIDs::all.size(); ++i)
        values[i] = tree.getRawParameterValue (ParamIDs::all[i]);

    return values;
}

void VantrelDelayAudioProcessor::prepareToPlay (double sampleRate, int)
{
    delay.prepare ((float) sampleRate, getTotalNumOutputChannels());
    prepared.store (true);
}

void VantrelDelayAudioProcessor::releaseResources()
{
    reset();
}

void VantrelDelayAudioProcessor::reset()
{
    // Suspending around the flush keeps processBlock from running while the buffers are cleared.
    suspendProcessing (true);
    delay.flushAllBuffers();
    suspendProcessing (false);
}

void VantrelDelayAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Blocks that arrive before prepareToPlay pass through untouched.
    if (!prepared.load (std::memory_order_relaxed))
        return;

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    for (int channel = getTotalNumInputChannels(); channel < std::min (getTotalNumOutputChannels(), numChannels); ++channel)
        buffer.clear (channel, 0, numSamples);

    delayParams.refresh (rawParameterValues, delay.sampleRate);

    if (auto* playHead = getPlayHead(); playHead != nullptr && delay.getNumOutputChannels() > 0 && numChannels > 0)
    {
        if (const auto position = playHead->getPosition())
            transport.update (*position);

        auto* channel0 = buffer.getWritePointer (0);
        // With one channel, channel1 is channel0, so the delay runs in place in mono and both
        // meters read the same samples.
        auto* channel1 = delay.getNumOutputChannels() >= 2 && numChannels >= 2 ? buffer.getWritePointer (1) : channel0;
        delay.process (channel0, channel1, numSamples, delayParams, transport);

        // The editor polls far slower than blocks come: each meter takes the peak since its last frame.
        meterLevelLeft.keepLargest (channel0, numSamples);
        meterLevelRight.keepLargest (channel1, numSamples);
    }

    // exchange clears the flag as it reads it, so one request flushes once; clearing the buffer
    // also silences this block's output.
    if (resetRequest.exchange (false))
    {
        delay.flushAllBuffers();
        buffer.clear();
    }
}
