/*
 * Shared helpers for the processor tests. ProcessorTest owns a processor and reads its raw
 * parameter values. It sets values in their own units and turns state into blocks and back through
 * getStateInformation and setStateInformation. A block can come from parsed XML in the framework's
 * container, or from arbitrary text through rawBlockOf. describe and describeEverything render a
 * record, or everything a state call may touch, as text, so that EXPECT_EQ shows a readable
 * difference. expectSameSettings compares two processors field by field, with a relative tolerance
 * for float values.
 */
#pragma once

#include "PluginProcessor.h"
#include "PresetParamsFields.h"

#include <gtest/gtest.h>

/** A processor with the framework initialised, so this thread is the message thread. */
class ProcessorTest : public ::testing::Test
{
protected:
    float valueOf (const char* parameterID) { return valueOf (processor, parameterID); }

    // The static overload reads from any processor, for tests that build a second instance next to
    // the fixture's own.
    static float valueOf (VantrelDelayAudioProcessor& target, const char* parameterID)
    {
        // getRawParameterValue holds the value in the parameter's own units, for example Hz for a
        // cut, not the normalised 0..1 value.
        return target.parameters.getRawParameterValue (parameterID)->load();
    }

    void set (const char* parameterID, float value) { processor.setParamValue (parameterID, value); }

    static juce::MemoryBlock saved (VantrelDelayAudioProcessor& source)
    {
        juce::MemoryBlock block;
        source.getStateInformation (block);
        return block;
    }

    static void restore (VantrelDelayAudioProcessor& target, const juce::MemoryBlock& block)
    {
        target.setStateInformation (block.getData(), (int) block.getSize());
    }

    static juce::MemoryBlock blockOf (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    static juce::MemoryBlock blockOf (const juce::String& xmlText)
    {
        // The parse result is dereferenced without a check, so text passed here must be
        // well-formed XML. rawBlockOf covers text that may not parse.
        return blockOf (*juce::parseXML (xmlText));
    }

    /** A block in the framework's container around any text, well-formed or not. */
    static juce::MemoryBlock rawBlockOf (const juce::String& text)
    {
        // The header is the framework's four-byte magic number followed by a four-byte text
        // length, both in native byte order.
        constexpr juce::uint32 magic = 0x21324356; // "VC2!"
        const auto length = (juce::uint32) text.getNumBytesAsUTF8();
        juce::MemoryBlock block;
        block.append (&magic, sizeof (magic));
        block.append (&length, sizeof (length));
        // length counts only the text bytes, and length + 1 also appends the terminating zero, so
        // a framework block is always 9 bytes longer than its stated length.
        block.append (text.toRawUTF8(), length + 1);
        return block;
    }

    // Members are built in declaration order, so the framework is initialised before the processor
    // exists and shut down only after it is destroyed.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    VantrelDelayAudioProcessor processor;
};

/** Enough decimals to tell apart any two parameter values that differ. */
inline constexpr int exactDecimals = 9;

/** Every field of a record as text, so that records compare with a readable difference. */
inline juce::String describe (const VantrelDelayAudioProcessor::PresetParams& record)
{
    using namespace PresetParamsFields;
    juce::StringArray fields;

    for (const auto& field : floats)
        fields.add (juce::String (field.id) + "=" + juce::String (record.*field.member, exactDecimals));

    for (const auto& field : ints)
        fields.add (juce::String (field.id) + "=" + juce::String (record.*field.member));

    // The switches come in three tables, placed before, at and after the time-mode flags. They are
    // always added in this order, so two records give text with the same field order.
    const auto addSwitches = [&fields, &record] (const auto& switches)
    {
        for (const auto& field : switches)
            fields.add (juce::String (field.id) + "=" + (record.*field.member ? "1" : "0"));
    };

    addSwitches (switchesBeforeTimeMode);
    addSwitches (timeModeFlags);
    addSwitches (switchesAfterTimeMode);
    return fields.joinIntoString (" ");
}

/** Everything a state call may change: the 38 parameters, the live side, both records and the
    preset bookkeeping. */
inline juce::String describeEverything (VantrelDelayAudioProcessor& processor)
{
    juce::StringArray parts;

    for (const auto* parameterID : ParamIDs::all)
        parts.add (juce::String (parameterID) + "=" + juce::String (processor.parameters.getRawParameterValue (parameterID)->load(), exactDecimals));

    // The records are copied once, and every part below reads that single copy.
    const auto records = processor.splitTestRecords.copy();
    // The live side is kept apart from the splitTestingSide parameter, so a mismatch between the
    // two shows up as a difference in the text.
    parts.add ("sideAActive=" + juce::String ((int) processor.sideAActive.load()));
    parts.add ("A[" + describe (records.recordA) + "]");
    parts.add ("B[" + describe (records.recordB) + "]");
    // The names, numbers, paths and dry/wet lock of both presets are joined with "|" into one
    // line.
    parts.add (records.presetA.name + "|" + records.presetB.name + "|" + juce::String (records.presetA.number) + "|"
        + juce::String (records.presetB.number) + "|" + records.presetA.path + "|" + records.presetB.path + "|"
        + juce::String ((int) records.lockDryWet));
    return parts.joinIntoString ("\n");
}

/** Expects two processors to hold the same settings, parameter values up to the rounding of
    their normalisation. */
inline void expectSameSettings (VantrelDelayAudioProcessor& actual, VantrelDelayAudioProcessor& expected)
{
    // The tolerance scales with the expected value but never falls below 1e-5. For example, a low
    // cut of 1000 Hz may differ by 1e-5 × 1000 = 0.01 Hz, while a feedback of 0.5 may differ by
    // only 1e-5.
    constexpr float relativeTolerance = 1.0e-5f;
    const auto expectNear = [] (float a, float b, const juce::String& what)
    { EXPECT_NEAR (a, b, relativeTolerance * std::max (1.0f, std::abs (b))) << what; };

    for (const auto* parameterID : ParamIDs::all)
        expectNear (actual.parameters.getRawParameterValue (parameterID)->load(),
            expected.parameters.getRawParameterValue (parameterID)->load(),
            parameterID);

    using namespace PresetParamsFields;
    auto actualRecords = actual.splitTestRecords.copy();
    auto expectedRecords = expected.splitTestRecords.copy();

    for (const auto side : { SplitTestRecords::Side::a, SplitTestRecords::Side::b })
    {
        const juce::String sideName = side == SplitTestRecords::Side::a ? "A" : "B";
        const auto& actualRecord = actualRecords.record (side);
        const auto& expectedRecord = expectedRecords.record (side);

        for (const auto& field : floats)
            expectNear (actualRecord.*field.member, expectedRecord.*field.member, sideName + field.id);

        // The record is taken by value and its floats are zeroed. That lets the ints and switches
        // compare exactly through describe, while the floats have already been compared with a
        // tolerance above.
        auto withoutFloats = [] (VantrelDelayAudioProcessor::PresetParams record)
        {
            for (const auto& field : floats)
                record.*field.member = 0.0f;

            return describe (record);
        };

        EXPECT_EQ (withoutFloats (actualRecord), withoutFloats (expectedRecord)) << sideName;

        const auto& actualPreset = actualRecords.preset (side);
        const auto& expectedPreset = expectedRecords.preset (side);
        EXPECT_EQ (actualPreset.name, expectedPreset.name) << sideName;
        EXPECT_EQ (actualPreset.number, expectedPreset.number) << sideName;
        EXPECT_EQ (actualPreset.path, expectedPreset.path) << sideName;
    }

    // The live side and the dry/wet lock sit outside the records, so they are compared separately.
    EXPECT_EQ (actual.sideAActive.load(), expected.sideAActive.load());
    EXPECT_EQ (actualRecords.lockDryWet, expectedRecords.lockDryWet);
}
