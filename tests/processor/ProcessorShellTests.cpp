/*
 * Checks the answers the processor gives a host without running any audio: its name, its MIDI
 * flags, an infinite tail, no bypass parameter, zero latency and one stereo input bus and one
 * stereo output bus. It then checks that program calls change nothing, that only equal mono or
 * stereo layouts are supported, and that changing any parameter other than mode and the
 * split-testing side leaves uiRefreshRequest unset. It also checks that setParamValue takes values
 * in each parameter's own units and clamps them. Finally, processBlock must leave both the audio
 * and a pending reset untouched until prepareToPlay has run.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

// Builds a layout with exactly one input bus and one output bus, which is the shape that
// isBusesLayoutSupported is asked about below.
Layout layoutOf (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    Layout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}
}

TEST (ProcessorShell, AnswersTheHostsFixedQuestions)
{
    VantrelDelayAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Quello");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    // An infinite tail tells the host that the output may keep sounding for any length of time
    // after the input stops.
    EXPECT_EQ (processor.getTailLengthSeconds(), std::numeric_limits<double>::infinity());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_EQ (processor.getLatencySamples(), 0);

    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (ProcessorShell, ProgramCallsChangeNothing)
{
    VantrelDelayAudioProcessor processor;

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    // Program 3 does not exist, and neither this call nor the rename may move the current program
    // away from 0.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // The out-of-range indexes -1, 1 and 7 give an empty name, just as index 0 does after the
    // rename attempt.
    for (int index : { -1, 0, 1, 7 })
        EXPECT_EQ (processor.getProgramName (index), "");
}

TEST (ProcessorShell, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto surround = juce::AudioChannelSet::create5point1();

    struct Row
    {
        juce::AudioChannelSet input, output;
        bool supported;
    };

    // Only equal input and output sets that are mono or stereo pass. A stereo-to-mono pair or a
    // mono-to-stereo pair is rejected, even though each set would be allowed on its own.
    const Row rows[] = {
        { stereo, stereo, true },
        { mono, mono, true },
        { stereo, mono, false },
        { mono, stereo, false },
        { surround, surround, false },
        { stereo, surround, false },
    };

    VantrelDelayAudioProcessor processor;

    for (const auto& row : rows)
        EXPECT_EQ (processor.isBusesLayoutSupported (layoutOf (row.input, row.output)), row.supported)
            << row.input.getDescription() << " -> " << row.output.getDescription();
}

TEST (ProcessorShell, OnlyModeAndSideChangesReachTheListener)
{
    VantrelDelayAudioProcessor processor;

    for (const auto* id : ParamIDs::all)
    {
        const juce::String parameterID (id);

        if (parameterID == ParamIDs::mode || parameterID == ParamIDs::splitTestingSide)
            continue;

        auto* parameter = processor.parameters.getParameter (parameterID);
        // Moving the value to the far end of the normalised range guarantees a real change for
        // every parameter. A value above 0.5 goes to 0, and any other value goes to 1.
        parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.0f : 1.0f);
        // load is used here rather than exchange, so a single unwanted refresh request stays set
        // and fails every later parameter as well.
        EXPECT_FALSE (processor.uiRefreshRequest.load()) << id;
    }

    processor.setParamValue (ParamIDs::mode, 4.0f);
    EXPECT_TRUE (processor.uiRefreshRequest.exchange (false));
}

TEST (ProcessorShell, SetParamValueTakesOwnUnitsAndClamps)
{
    VantrelDelayAudioProcessor processor;
    auto raw = [&] (const char* id)
    { return processor.parameters.getRawParameterValue (id)->load(); };

    // The values are plain units rather than normalised 0..1 values: 1000 Hz for the low cut and
    // -7 for the pitch shift.
    processor.setParamValue (ParamIDs::lowCut, 1000.0f);
    processor.setParamValue (ParamIDs::pitchShift, -7.0f);
    // A value of 5 lies above the range of in and comes back as its maximum of 1. A mode of 0 lies
    // below its range and becomes 1.
    processor.setParamValue (ParamIDs::in, 5.0f);
    processor.setParamValue (ParamIDs::mode, 0.0f);
    // An ID that names no parameter must be ignored, without any effect on the other parameters.
    processor.setParamValue ("noSuchParameter", 1.0f);

    EXPECT_NEAR (raw (ParamIDs::lowCut), 1000.0f, 0.01f);
    // The pitch shift must hold -7 exactly. The low cut, on its frequency scale, only has to come
    // back within 0.01 Hz.
    EXPECT_EQ (raw (ParamIDs::pitchShift), -7.0f);
    EXPECT_EQ (raw (ParamIDs::in), 1.0f);
    EXPECT_EQ (raw (ParamIDs::mode), 1.0f);
}

TEST (ProcessorShell, NothingHappensBeforePrepareToPlay)
{
    VantrelDelayAudioProcessor processor;
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, 0.25f * (float) (channel + 1));

    // A reset requested before preparation must still be pending after processBlock, which shows
    // that the unprepared call acted on nothing.
    processor.resetRequest.store (true);
    processor.processBlock (buffer, midi);

    EXPECT_FALSE (processor.prepared.load());
    EXPECT_TRUE (processor.resetRequest.load());
    // The samples keep their input values of 0.25 and 0.5, so an unprepared processor passes the
    // buffer through unchanged.
    EXPECT_EQ (buffer.getSample (0, 10), 0.25f);
    EXPECT_EQ (buffer.getSample (1, 63), 0.5f);

    processor.prepareToPlay (48000.0, 64);
    EXPECT_TRUE (processor.prepared.load());
}
