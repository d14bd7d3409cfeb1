/*
 * Wraps a processor prepared at a chosen sample rate and block size, with a play head whose
 * position reports 120 BPM unless setBpm changes it. Tests set parameters in their own units
 * through set, then call process. process hands the left and right signals to
 * TestSignals::processInBlocks, which passes them on in chunks of at most blockSize samples. Each
 * chunk is wrapped in an AudioBuffer and given to processBlock with an empty MIDI buffer. settle
 * feeds silence so that smoothed values can reach their targets.
 */
#pragma once

#include "PluginProcessor.h"
#include "TestSignals.h"

/** A prepared processor driven block by block through processBlock with a play head,
    parameters set by ID in their own units. */
class ProcessorFixture
{
public:
    using Signal = TestSignals::Signal;
    using StereoSignal = TestSignals::StereoSignal;

    explicit ProcessorFixture (double sampleRateToUse = 48000.0, int blockSizeToUse = 512)
        : sampleRate (sampleRateToUse)
        , blockSize (blockSizeToUse)
    {
        playHead.position.setBpm (120.0);
        processor.setPlayHead (&playHead);
        /* Setting the rate and block size first means getSampleRate and getBlockSize already
           report these values when prepareToPlay runs, as they would under a host. */
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void set (const char* parameterID, float value) { processor.setParamValue (parameterID, value); }

    void setBpm (double bpm) { playHead.position.setBpm (bpm); }

    /** Processes the stereo signals and returns the output. */
    StereoSignal process (const Signal& left, const Signal& right)
    {
        return TestSignals::processInBlocks (left, right, numChannels, blockSize, [this] (float* channel0, float* channel1, int count)
            {
                float* channels[] = { channel0, channel1 };
                /* This AudioBuffer constructor refers to the two channel pointers and does not
                   copy the data, so processBlock writes its output straight into the chunk that
                   processInBlocks collects. */
                juce::AudioBuffer<float> buffer (channels, numChannels, count);
                processor.processBlock (buffer, midi); });
    }

    StereoSignal process (const Signal& both) { return process (both, both); }

    /** Lets every glide settle with silent input. */
    void settle (double seconds = 3.0) { process (Signal ((size_t) (seconds * sampleRate), 0.0f)); }

    struct FixedPlayHead : public juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            /* When supplied is cleared, getPosition returns no position at all, so a test can
               check how the processor behaves without tempo information. */
            return supplied ? juce::Optional<PositionInfo> (position) : juce::nullopt;
        }

        PositionInfo position;
        bool supplied = true;
    };

    static constexpr int numChannels = 2;
    VantrelDelayAudioProcessor processor;
    FixedPlayHead playHead;
    juce::MidiBuffer midi;
    double sampleRate;
    int blockSize;
};
