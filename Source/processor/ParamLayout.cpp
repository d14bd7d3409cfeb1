/*
 * Builds the 38-parameter layout that the host sees. Ranges, display options and choice lists are
 * set up first, and every parameter then takes its default from ParamRanges. Most continuous
 * parameters store a 0..1 or -1..1 value. LinearRange receives the span shown to the user as its
 * last two arguments, while the two cut-off frequencies keep the full frequency range itself. In
 * debug builds, jasserts check each choice list against the counts in ParamRanges.
 */
#include "ParamRanges.h"
#include "PluginProcessor.h"
#include "SpecialParams.h"

namespace
{
constexpr float fineInterval = 0.000001f; // smooth automation on the 0..1 and -1..1 ranges
constexpr float spreadInterval = 0.01f;
constexpr float maximumPanPercent = 100.0f;

// Every ID gets version hint 0.
juce::ParameterID idOf (const char* id) { return { id, 0 }; }

float defaultOf (const char* id) { return ParamRanges::defaultValueOf (id); }

// The cast truncates toward zero, so a stored default of 2.0 gives index 2.
int defaultIndexOf (const char* id) { return (int) ParamRanges::defaultValueOf (id); }

// Any non-zero default turns the switch on.
bool defaultSwitchOf (const char* id) { return ParamRanges::defaultValueOf (id) != 0.0f; }
}

juce::AudioProcessorValueTreeState::ParameterLayout VantrelDelayAudioProcessor::createParamLayout()
{
    using namespace CV::ParamTypes;
    using namespace ParamRanges;
    using Options = GenericRange::Options;

    // An interval of one millionth makes the 0..1 and -1..1 parameters nearly continuous.
    const juce::NormalisableRange<float> unitRange (0.0f, 1.0f, fineInterval);
    const juce::NormalisableRange<float> bipolarRange (-1.0f, 1.0f, fineInterval);
    // Spread snaps to steps of 0.01, which gives 201 values from -1 to 1.
    const juce::NormalisableRange<float> spreadRange (-1.0f, 1.0f, spreadInterval);
    const auto frequencyRange = fullFrequencyRange;

    // Each Options value carries the suffix shown after a value; resonance has none.
    const Options duckTimeOptions { 0, true, false, " ms", {}, {} };
    const Options modRateOptions { 1, true, false, " Hz", {}, {} };
    const Options frequencyShiftOptions { 0, true, true, " Hz", {}, {} };
    const Options resonanceOptions { 1, false, false, {}, {}, {} };
    const Options gainOptions { 1, true, true, " dB", {}, {} };
    const Options panOptions { 0, true, true, "%", {}, {} };

    // The three note lists share one order, so the same index means the same note length as
    // straight, triplet or dotted.
    const juce::StringArray normalNotes { "1/1", "1/2", "1/4", "1/8", "1/16" };
    const juce::StringArray tripletNotes { "1/1t", "1/2t", "1/4t", "1/8t", "1/16t" };
    const juce::StringArray dottedNotes { "1/1.", "1/2.", "1/4.", "1/8.", "1/16." };
    // The names are indexed from firstMode to lastMode, so their order must match the mode numbers
    // the engine uses.
    const juce::StringArray modes { "Normal", "Rev Forw", "Pure Rev", "Chaos", "Rev Chaos", "Frequency", "Pitch" };
    const juce::StringArray distortionFunctions { "Saturation", "Asym", "Clip", "Tube", "Rectify", "Crackly", "Lightning", "Amp",
        "Bumpy", "Razor", "Pixelated", "Comb", "Samurai", "Stressed", "Fresh" };
    const juce::StringArray timeModes { "ms", "nrm", "trip", "dot" };
    const juce::StringArray sides { "A", "B" };
    // Adding a name without moving the matching bound in ParamRanges trips these asserts in debug
    // builds only.
    jassert (normalNotes.size() == numNoteValues && modes.size() == lastMode - firstMode + 1);
    jassert (distortionFunctions.size() == lastDistFunction - firstDistFunction + 1);
    jassert (timeModes.size() == numTimeModes && sides.size() == numSides);

    using Bool = MetaParameter<juce::AudioParameterBool>;
    using Int = MetaParameter<juce::AudioParameterInt>;
    using namespace ParamIDs;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Parameters are added in the order the host sees them, so inserting or moving one shifts the
    // host's parameter indices.
    layout.add (std::make_unique<Precentage> (idOf (tape), "Tape", unitRange, defaultOf (tape)),
        std::make_unique<Precentage> (idOf (diffAmt), "Diffusion Amount", unitRange, defaultOf (diffAmt)),
        std::make_unique<Precentage> (idOf (diffSize), "Diffusion Size", unitRange, defaultOf (diffSize)),
        std::make_unique<Precentage> (idOf (duck), "Duck", unitRange, defaultOf (duck)),
        std::make_unique<LinearRange> (idOf (duckAttack), "Duck Attack", unitRange, defaultOf (duckAttack), duckTimeOptions, 0.0f, maximumDuckTimeMs),
        std::make_unique<LinearRange> (idOf (duckRelease), "Duck Release", unitRange, defaultOf (duckRelease), duckTimeOptions, 0.0f, maximumDuckTimeMs),
        std::make_unique<Precentage> (idOf (feedback), "Feedback", unitRange, defaultOf (feedback)),
        std::make_unique<Precentage> (idOf (modAmt), "Modulation Amount", unitRange, defaultOf (modAmt)),
        std::make_unique<LinearRange> (idOf (modRate), "Modulation Rate", unitRange, defaultOf (modRate), modRateOptions, 0.0f, maximumModRateHz),
        std::make_unique<SpecialParams::DelayTime> (idOf (timeMs), "Time Ms", unitRange, defaultOf (timeMs)),
        std::make_unique<Precentage> (idOf (dry), "Dry", unitRange, defaultOf (dry)),
        std::make_unique<Precentage> (idOf (wet), "Wet", unitRange, defaultOf (wet)),
        std::make_unique<Precentage> (idOf (distortion), "Distortion", unitRange, defaultOf (distortion)),
        std::make_unique<LegacyNonNormalizedFrequencyRange> (idOf (lowCut), "Low Cut", frequencyRange, defaultOf (lowCut)),
        std::make_unique<LegacyNonNormalizedFrequencyRange> (idOf (highCut), "High Cut", frequencyRange, defaultOf (highCut)),
        std::make_unique<SpecialParams::Spread> (idOf (spread), "Spread", spreadRange, defaultOf (spread), parameters),
        std::make_unique<Precentage> (idOf (echoOffset), "Echo Offset", unitRange, defaultOf (echoOffset)),
        std::make_unique<LinearRange> (idOf (frequencyShift), "Frequency Shift", bipolarRange, defaultOf (frequencyShift), frequencyShiftOptions, -maximumShiftHz, maximumShiftHz),
        std::make_unique<LinearRange> (idOf (lowCutQ), "Low Cut Resonance", unitRange, defaultOf (lowCutQ), resonanceOptions, butterworthQ, maximumQ),
        std::make_unique<LinearRange> (idOf (highCutQ), "High Cut Resonance", unitRange, defaultOf (highCutQ), resonanceOptions, butterworthQ, maximumQ),
        std::make_unique<LinearRange> (idOf (in), "In", bipolarRange, defaultOf (in), gainOptions, -maximumGainDb, maximumGainDb),
        std::make_unique<LinearRange> (idOf (out), "Out", bipolarRange, defaultOf (out), gainOptions, -maximumGainDb, maximumGainDb),
        std::make_unique<LinearRange> (idOf (pan), "Pan", bipolarRange, defaultOf (pan), panOptions, -maximumPanPercent, maximumPanPercent),
        std::make_unique<OptionInt> (idOf (timeNrm), "Time Sync Normal", 0, numNoteValues - 1, defaultIndexOf (timeNrm), normalNotes),
        std::make_unique<OptionInt> (idOf (timeTrip), "Time Sync Triplet", 0, numNoteValues - 1, defaultIndexOf (timeTrip), tripletNotes),
        std::make_unique<OptionInt> (idOf (timeDot), "Time Sync Dotted", 0, numNoteValues - 1, defaultIndexOf (timeDot), dottedNotes),
        std::make_unique<OptionInt> (idOf (mode), "Mode", firstMode, lastMode, defaultIndexOf (mode), modes),
        std::make_unique<OptionInt> (idOf (distFunction), "Distortion Function", firstDistFunction, lastDistFunction, defaultIndexOf (distFunction), distortionFunctions),
        std::make_unique<Int> (idOf (diffQuality), "Diffusion Quality", lowestDiffQuality, highestDiffQuality, defaultIndexOf (diffQuality)),
        std::make_unique<UnitInt> (idOf (pitchShift), "Pitch Shift", -maximumPitchShiftSemitones, maximumPitchShiftSemitones, defaultIndexOf (pitchShift), " Semi"),
        std::make_unique<Bool> (idOf (fdbFil), "Feedback Filter", defaultSwitchOf (fdbFil)),
        std::make_unique<Bool> (idOf (postDist), "Post Distortion", defaultSwitchOf (postDist)),
        std::make_unique<OptionInt> (idOf (timeMode), "Time Mode", 0, numTimeModes - 1, defaultIndexOf (timeMode), timeModes),
        std::make_unique<Bool> (idOf (pipo), "PiPo", defaultSwitchOf (pipo)),
        std::make_unique<Bool> (idOf (mono), "Mono", defaultSwitchOf (mono)),
        std::make_unique<OptionInt> (idOf (splitTestingSide), "Split Testing Side", 0, numSides - 1, defaultIndexOf (splitTestingSide), sides),
        std::make_unique<Bool> (idOf (midSideMode), "Mid/Side Mode", defaultSwitchOf (midSideMode)),
        std::make_unique<Bool> (idOf (bypassAll), "Bypass All", defaultSwitchOf (bypassAll)));
    return layout;
}
