#pragma once

#include "Delay.h"
#include "DelayParams.h"
#include "ParamIDs.h"
#include "ParamRanges.h"
#include "TestSignals.h"
#include "TransportInfo.h"

#include <atomic>
#include <string_view>

/** The engine alone, driven block by block the way the processor drives it: parameter values
    (own units, by ID) read into the per-block snapshot, the transport read from a position
    when one is supplied, and helpers to feed signals and collect the output. */
class EngineFixture
{
public:
    using Signal = TestSignals::Signal;
    using StereoSignal = TestSignals::StereoSignal;

    explicit EngineFixture (double sampleRateToUse = 48000.0, int numChannelsToUse = 2, int blockSizeToUse = 512)
        : sampleRate (sampleRateToUse)
        , numChannels (numChannelsToUse)
        , blockSize (blockSizeToUse)
    {
        for (size_t i = 0; i < ParamIDs::all.size(); ++i)
        {
            values[i].store (ParamRanges::defaultValueOf (ParamIDs::all[i]));
            rawValues[i] = &values[i];
        }

        playHead.position.setBpm (120.0);
        delay.prepare ((float) sampleRate, numChannels);
    }

    /** Sets a parameter's value in its own units. */
    void set (std::string_view parameterID, float value)
    {
        for (size_t i = 0; i < ParamIDs::all.size(); ++i)
            if (parameterID == ParamIDs::all[i])
                values[i].store (value);
    }

    void setBpm (double bpm) { playHead.position.setBpm (bpm); }

    /** Processes the signals (the right one is ignored in mono) and returns the output. */
    StereoSignal process (const Signal& left, const Signal& right)
    {
        return TestSignals::processInBlocks (left, right, numChannels, blockSize, [this] (float* channel0, float* channel1, int count)
            {
                params.refresh (rawValues, (float) sampleRate);

                if (playHead.supplied)
                    transport.update (playHead.position);

                delay.process (channel0, channel1, count, params, transport); });
    }

    StereoSignal process (const Signal& both) { return process (both, both); }

    /** Lets every glide settle with silent input. */
    void settle (double seconds = 3.0) { process (Signal ((size_t) (seconds * sampleRate), 0.0f)); }

    static Signal impulse (size_t length, size_t position = 0, float height = 1.0f) { return TestSignals::impulse (length, position, height); }
    static std::vector<size_t> peaks (const Signal& signal, float threshold = 1.0e-6f) { return TestSignals::peaks (signal, threshold); }

    Delay& engine() { return delay; }

    /** What a host's play head would report; with supplied false the last transport is kept. */
    struct PlayHead
    {
        juce::AudioPlayHead::PositionInfo position;
        bool supplied = true;
    };

    PlayHead playHead;
    double sampleRate;
    int numChannels;
    int blockSize;

private:
    std::array<std::atomic<float>, ParamIDs::all.size()> values;
    DelayParams::RawValues rawValues {};
    DelayParams params;
    TransportInfo transport;
    Delay delay;
};
