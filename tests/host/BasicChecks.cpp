/*
 * Provides the basic checks run against a hosted build of the plug-in, as VST3 or LV2, through a
 * CheckContext holding the plugin and a live instance. Each check reports through context.expect,
 * whose boolean result lets it return or skip a parameter when a precondition fails. Parameter
 * checks are driven by the parameterExpectations table. Where an LV2 host prints values in units
 * instead of the plug-in's texts, comparisons switch from exact text to a relative numeric
 * tolerance. getBasicChecks returns the checks, paired with their names, in a fixed order.
 */
#include "HostAudio.h"
#include "HostCheck.h"
#include "ParameterExpectations.h"
#include "QuelloVersion.h"

#include <algorithm>
#include <cmath>

namespace
{
// Texts can be asked for at any length; this is longer than any of ours.
constexpr int maximumTextLength = 1024;

// LV2 hosts exchange values in units as text numbers; this tolerates their printing.
constexpr float lv2RelativeTolerance = 1.0e-4f;

// Normalised values pass through float and double conversions in the wrappers.
constexpr float normalisedTolerance = 1.0e-6f;

bool unitsMatch (float actual, float expected)
{
    // The tolerance scales with the expected value but never falls below 1e-4. For example, an
    // expected 2000 allows 0.2, while an expected 0.5 allows 1e-4.
    return std::abs (actual - expected) <= lv2RelativeTolerance * std::max (1.0f, std::abs (expected));
}

juce::String describe (juce::AudioProcessorParameter& parameter)
{
    return "\"" + parameter.getName (maximumTextLength) + "\"";
}

/** A hosted LV2 knows the plug-in's texts only where the bundle lists them as the labels of
    an enumeration (switches and option lists); for the other parameters it prints the value in units. */
bool showsTextsAsNumbers (const CheckContext& context, const juce::AudioProcessorParameter& parameter)
{
    // A parameter with no value strings is not an enumeration, so an LV2 host shows it as a
    // number.
    return context.plugin.isLv2() && parameter.getAllValueStrings().isEmpty();
}

bool textMatches (const CheckContext& context, const juce::AudioProcessorParameter& parameter, const juce::String& text, const char* expectedText, float expectedValue)
{
    // Numeric texts are compared as numbers in units, and all other texts must match exactly.
    if (showsTextsAsNumbers (context, parameter))
        return unitsMatch (text.getFloatValue(), expectedValue);

    return text == expectedText;
}

/** Sets a parameter the way a user types into a host's field: the plug-in's own text for VST3
    and for LV2 switches and options, the value in units for the other LV2 parameters. */
juce::String typeValue (const CheckContext& context, juce::AudioProcessorParameter& parameter, const ParameterExpectation& expected)
{
    // VST3 hosts take the plug-in's own input text.
    juce::String typed = expected.typedText;

    if (context.plugin.isLv2())
        typed = showsTextsAsNumbers (context, parameter) ? juce::String (expected.typedValue) : juce::String (expected.typedResultText);

    // The text is converted to a normalised value, as a host field would do. The typed text is
    // returned for failure messages.
    parameter.setValue (parameter.getValueForText (typed));
    return typed;
}

const ParameterExpectation& findExpectation (const char* name)
{
    // The name must be present in the table. Each row's name is compared as a juce::String.
    return *std::find_if (parameterExpectations.begin(), parameterExpectations.end(), [name] (const auto& row)
        { return juce::String (row.name) == name; });
}

void checkIdentity (CheckContext& context)
{
    const auto& description = context.plugin.getDescription();
    context.expect (description.name == "Quello", "name \"Quello\", got \"" + description.name + "\"");
    context.expect (context.instance.getName() == "Quello", "instance name \"Quello\", got \"" + context.instance.getName() + "\"");
    context.expect (description.manufacturerName == "Corvalen", "manufacturer \"Corvalen\", got \"" + description.manufacturerName + "\"");

    const auto version = context.plugin.getAdvertisedVersion();
    // The advertised version must equal the version string the tests were built with.
    context.expect (version == QuelloVersion::string, "version \"" + juce::String (QuelloVersion::string) + "\", got \"" + version + "\"");
    context.expect (description.numInputChannels == HostAudio::numChannels && description.numOutputChannels == HostAudio::numChannels,
        "stereo in and out, got " + juce::String (description.numInputChannels) + " in, " + juce::String (description.numOutputChannels) + " out");
    context.expect (!context.instance.acceptsMidi() && !context.instance.producesMidi(), "no MIDI in or out");
}

void checkParameterNames (CheckContext& context)
{
    const auto parameters = HostAudio::getPluginParameters (context.instance);

    // On a count mismatch the check returns, because comparing names index by index would run past
    // the shorter list.
    if (!context.expect (parameters.size() == parameterExpectations.size(),
            "38 parameters besides the host's bypass, got " + juce::String ((int) parameters.size())))
        return;

    // Both formats keep the plug-in's order: VST3 by parameter index, LV2 by port index.
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto name = parameters[i]->getName (maximumTextLength);
        context.expect (name == parameterExpectations[i].name,
            "parameter " + juce::String ((int) i) + " named \"" + parameterExpectations[i].name + "\", got \"" + name + "\"");
    }
}

void checkDefaultTexts (CheckContext& context)
{
    for (const auto& expected : parameterExpectations)
    {
        auto* parameter = HostAudio::findParameter (context.instance, expected.name);

        if (!context.expect (parameter != nullptr, juce::String ("a parameter named \"") + expected.name + "\""))
            continue;

        // The default text is obtained by asking for the text at the default normalised value.
        const auto defaultText = parameter->getText (parameter->getDefaultValue(), maximumTextLength);
        context.expect (textMatches (context, *parameter, defaultText, expected.defaultText, expected.defaultValue),
            describe (*parameter) + " default text " + expected.defaultText + ", got \"" + defaultText + "\"");

        // A fresh instance must sit at its default within the normalised tolerance.
        context.expect (std::abs (parameter->getValue() - parameter->getDefaultValue()) <= normalisedTolerance,
            describe (*parameter) + " starts at its default");
    }
}

void checkTypedValues (CheckContext& context)
{
    for (const auto& expected : parameterExpectations)
    {
        auto* parameter = HostAudio::findParameter (context.instance, expected.name);

        if (!context.expect (parameter != nullptr, juce::String ("a parameter named \"") + expected.name + "\""))
            continue;

        const auto typed = typeValue (context, *parameter, expected);
        // The text is read back from the stored value, so it shows what the plug-in actually took
        // from the typed input.
        const auto shown = parameter->getText (parameter->getValue(), maximumTextLength);
        context.expect (textMatches (context, *parameter, shown, expected.typedResultText, expected.typedValue),
            describe (*parameter) + " typed \"" + typed + "\" shows " + expected.typedResultText + ", got \"" + shown + "\"");
    }
}

void checkProcessing (CheckContext& context)
{
    // The check covers three rates, four block sizes and 50 blocks each, 600 blocks in all. Block
    // size 1 exercises single-sample processing, and 512 is the size prepared.
    static constexpr double sampleRates[] { 44100.0, 48000.0, 96000.0 };
    static constexpr int blockSizes[] { 1, 64, 480, 512 };
    static constexpr int maximumBlockSize = 512;
    static constexpr int blocksPerSize = 50;
    static constexpr float inputPeak = 0.5f;

    // A fixed seed gives the same test signal on every run.
    juce::Random random (1);
    HostAudio::BlockProcessor processor (context.instance);

    for (const auto sampleRate : sampleRates)
    {
        HostAudio::prepare (context.instance, sampleRate, maximumBlockSize);
        // Peak and energy restart for each rate, so each rate is judged on its own.
        auto outputEnergy = 0.0;
        auto largestPeak = 0.0f;

        for (const auto blockSize : blockSizes)
        {
            juce::AudioBuffer<float> buffer (HostAudio::numChannels, blockSize);

            for (int block = 0; block < blocksPerSize; ++block)
            {
                HostAudio::fillWithTestSignal (buffer, random, inputPeak);
                processor.process (buffer);
                largestPeak = std::max (largestPeak, HostAudio::getPeak (buffer));

                for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                    outputEnergy += buffer.getRMSLevel (channel, 0, blockSize);
            }
        }

        const auto rate = juce::String (sampleRate, 0) + " Hz";
        context.expect (largestPeak <= 1.0f, rate + ": output finite and within [-1, 1], peak " + juce::String (largestPeak));
        context.expect (outputEnergy > 0.0, rate + ": the dry signal comes out");
        // Resources are released before the next rate prepares the instance again.
        context.instance.releaseResources();
    }
}

juce::AudioProcessor::BusesLayout makeLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}

void checkBusLayouts (CheckContext& context)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    auto& instance = context.instance;

    // Of the three layouts checked here, only the matched stereo pair is accepted.
    context.expect (instance.checkBusesLayoutSupported (makeLayout (stereo, stereo)), "stereo in, stereo out accepted");
    context.expect (!instance.checkBusesLayoutSupported (makeLayout (mono, stereo)), "mono in, stereo out refused");
    context.expect (!instance.checkBusesLayoutSupported (makeLayout (stereo, mono)), "stereo in, mono out refused");

    // An LV2 plug-in has a fixed set of ports, and JUCE publishes the stereo one.
    if (context.plugin.isLv2())
        return;

    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;
    static constexpr int blocks = 100;
    static constexpr float inputPeak = 0.5f;

    // The mono layout is applied, not just queried, and then audio is processed through a
    // one-channel buffer.
    if (!context.expect (instance.setBusesLayout (makeLayout (mono, mono)), "mono in, mono out accepted"))
        return;

    instance.prepareToPlay (sampleRate, blockSize);
    HostAudio::BlockProcessor processor (instance);
    juce::AudioBuffer<float> buffer (1, blockSize);
    juce::Random random (2);
    auto largestPeak = 0.0f;
    auto outputEnergy = 0.0;

    for (int block = 0; block < blocks; ++block)
    {
        HostAudio::fillWithTestSignal (buffer, random, inputPeak);
        processor.process (buffer);
        largestPeak = std::max (largestPeak, HostAudio::getPeak (buffer));
        outputEnergy += buffer.getRMSLevel (0, 0, blockSize);
    }

    context.expect (largestPeak <= 1.0f, "mono output finite and within [-1, 1], peak " + juce::String (largestPeak));
    context.expect (outputEnergy > 0.0, "mono: the dry signal comes out");
}

/** A text that depends on another parameter: "Spread" reads in milliseconds, or in percent once
    "PiPo" is on. Only VST3 hosts ask the plug-in for its texts. */
void checkSpreadTextFollowsPiPo (CheckContext& context)
{
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;
    static constexpr float quarter = 0.25f;

    // Both parameters are looked up before the LV2 early return but used only after it.
    auto* spread = HostAudio::findParameter (context.instance, "Spread");
    auto* pipo = HostAudio::findParameter (context.instance, "PiPo");

    if (context.plugin.isLv2())
    {
        context.note ("not checked: LV2 hosts show numbers, not the plug-in's texts");
        return;
    }

    if (!context.expect (spread != nullptr && pipo != nullptr, "\"Spread\" and \"PiPo\" parameters"))
        return;

    HostAudio::prepare (context.instance, sampleRate, blockSize);
    // At a normalised value of 0.25, Spread reads -5 ms with PiPo off and -50% with PiPo on.
    const auto before = spread->getText (quarter, maximumTextLength);
    pipo->setValue (1.0f);
    auto after = spread->getText (quarter, maximumTextLength);
    // The new unit may appear only after processing, so blocks are run until the text reads -50%.
    // The predicate keeps the last text it saw in after for the message.
    HostAudio::settleUntil (context.instance, blockSize, [&]
        {
            after = spread->getText (quarter, maximumTextLength);
            return after == "-50%"; });

    context.expect (before == "-5 ms", "\"Spread\" at a quarter shows -5 ms with PiPo off, got \"" + before + "\"");
    context.expect (after == "-50%", "\"Spread\" at a quarter shows -50% with PiPo on, got \"" + after + "\"");
}

/** Every parameter's host-visible value, in host order. */
std::vector<float> getValues (juce::AudioPluginInstance& instance)
{
    std::vector<float> values;

    // The values are normalised, in the order getPluginParameters gives.
    for (auto* parameter : HostAudio::getPluginParameters (instance))
        values.push_back (parameter->getValue());

    return values;
}

void checkStateRoundTrip (CheckContext& context)
{
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;

    HostAudio::prepare (context.instance, sampleRate, blockSize);

    // Instance 2 gets its values only from the state: if the plug-in behind instance 1 had missed
    // a typed value, the state would carry the old one and differ from instance 1's host values.
    // The side switch first: once it has happened, the other values are set on the live side.
    auto* side = HostAudio::findParameter (context.instance, "Split Testing Side");

    if (!context.expect (side != nullptr, "a \"Split Testing Side\" parameter"))
        return;

    // settleUntilStateSteady fills state. The second call at the end overwrites it, so only the
    // final state is restored.
    typeValue (context, *side, findExpectation ("Split Testing Side"));
    juce::MemoryBlock state;
    context.expect (HostAudio::settleUntilStateSteady (context.instance, blockSize, state), "the side switch settles");

    for (const auto& expected : parameterExpectations)
        if (auto* parameter = HostAudio::findParameter (context.instance, expected.name); parameter != nullptr && parameter != side)
            typeValue (context, *parameter, expected);

    context.expect (HostAudio::settleUntilStateSteady (context.instance, blockSize, state), "the typed values settle");
    // The values are taken after settling, so they match the state just captured.
    const auto storedValues = getValues (context.instance);
    context.expect (state.getSize() > 0, "a non-empty state");

    // The second instance comes fresh from the same plugin, so everything it holds comes from the
    // state.
    auto second = context.plugin.createInstance();

    if (!context.expect (second != nullptr, "a second instance"))
        return;

    HostAudio::prepare (*second, sampleRate, blockSize);
    second->setStateInformation (state.getData(), (int) state.getSize());

    // The host learns the restored values through its message loop, which a loaded machine may
    // reach late: wait for them, up to a bound, before judging.
    auto restoredValues = getValues (*second);
    HostAudio::settleUntil (*second, blockSize, [&]
        {
            restoredValues = getValues (*second);

            // A size mismatch keeps the wait going, and the check below then reports it.
            if (restoredValues.size() != storedValues.size())
                return false;

            for (size_t i = 0; i < restoredValues.size(); ++i)
                if (std::abs (restoredValues[i] - storedValues[i]) > normalisedTolerance)
                    return false;

            return true; });

    const auto parameters = HostAudio::getPluginParameters (*second);

    // On a size mismatch the check returns, because the loop below indexes both lists.
    if (!context.expect (restoredValues.size() == storedValues.size(), "the same parameters in the second instance"))
        return;

    for (size_t i = 0; i < storedValues.size(); ++i)
        context.expect (std::abs (restoredValues[i] - storedValues[i]) <= normalisedTolerance,
            describe (*parameters[i]) + " restored to " + juce::String (storedValues[i]) + ", got " + juce::String (restoredValues[i]));
}
}

const std::vector<NamedCheck>& getBasicChecks()
{
    // A function-local static builds the list once, on the first call.
    static const std::vector<NamedCheck> checks {
        { "identity", checkIdentity },
        { "parameterNames", checkParameterNames },
        { "defaultTexts", checkDefaultTexts },
        { "typedValues", checkTypedValues },
        { "processing", checkProcessing },
        { "busLayouts", checkBusLayouts },
        { "spreadTextFollowsPiPo", checkSpreadTextFollowsPiPo },
        { "stateRoundTrip", checkStateRoundTrip },
    };

    return checks;
}
