/*  The parameters as LV2 hosts hold them: one input control port each, saved by symbol beside the
    plug-in's own state. The host sets the ports, restores states and presets in either order, sends
    patch:Set messages as well, and learns the plug-in's own changes from its editor. What the
    plug-in really holds is read from its own state inside the host's saved state. */

#include "HostAudio.h"
#include "HostCheck.h"
#include "HostEditorWindow.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <map>

namespace
{
using HostAudio::blockSize;
using HostAudio::sampleRate;

// A restore is taken up by the first block after it; a few more show that nothing follows later.
constexpr int blocksAfterRestore = 4;

// Changes the plug-in makes itself reach the host within a few turns of blocks and message loop
// (its editor writes them at 30 Hz); far fewer than this.
constexpr int maximumSettleRounds = 100;

// Values pass through float and text conversions in the host's state.
constexpr float valueTolerance = 1.0e-4f;

const juce::String portSymbolPrefix ("p_");

bool nearlyEqual (float a, float b) { return std::abs (a - b) <= valueTolerance * std::max (1.0f, std::abs (b)); }

/** A host's saved LV2 state as JUCE's LV2 hosting writes it: one Turtle text with the value of
    every input port by symbol and the plug-in's own state as a base64 string. */
class HostState
{
public:
    static HostState of (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock block;
        instance.getStateInformation (block);
        return HostState { block.toString() };
    }

    void restoreInto (juce::AudioPluginInstance& instance) const
    {
        instance.setStateInformation (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
    }

    /** The saved value of a port; NaN when the state has none. */
    float getPortValue (const juce::String& symbol) const
    {
        const auto at = findPortValue (symbol);
        return at < 0 ? std::numeric_limits<float>::quiet_NaN() : text.substring (at).getFloatValue();
    }

    /** The same state with one port's value replaced, as a host that saved a stale value has it. */
    HostState withPortValue (const juce::String& symbol, float value) const
    {
        const auto at = findPortValue (symbol);
        jassert (at >= 0);
        const auto end = text.indexOfAnyOf (" \t\n;]", at);
        return HostState { text.substring (0, at) + juce::String (value, 6) + text.substring (end) };
    }

    /** The same state without the plug-in's own state: a preset that holds only port values. */
    HostState withoutPluginState() const
    {
        const auto property = text.indexOf (stateProperty);
        const auto statementSeparator = text.substring (0, property).lastIndexOfChar (';');
        const auto end = text.indexOfChar (property, ']');
        jassert (property >= 0 && statementSeparator >= 0 && end >= 0);
        return HostState { text.substring (0, statementSeparator) + text.substring (end + 1) };
    }

    /** The plug-in's own parameter values (by parameter ID, in units), from its state. */
    std::map<juce::String, float> getPluginValues() const
    {
        std::map<juce::String, float> values;
        const auto property = text.indexOf (stateProperty);
        const auto opening = text.indexOfChar (property, '"');
        const auto closing = text.indexOfChar (opening + 1, '"');

        if (property < 0 || opening < 0 || closing < 0)
            return values;

        juce::MemoryBlock block;
        block.fromBase64Encoding (text.substring (opening + 1, closing));

        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()))
            for (const auto* parameter : xml->getChildWithTagNameIterator ("PARAM"))
                values[parameter->getStringAttribute ("id")] = (float) parameter->getDoubleAttribute ("value");

        return values;
    }

    juce::String text;

private:
    // The wrapper stores the plug-in's state under its URI followed by ":StateString".
    static constexpr const char* stateProperty = "StateString>";

    /** Where the number of the port's saved value starts, or -1. */
    int findPortValue (const juce::String& symbol) const
    {
        const auto port = text.indexOf ("lv2:symbol \"" + symbol + "\"");
        const auto value = port < 0 ? -1 : text.indexOf (port, "pset:value ");
        return value < 0 ? -1 : value + (int) std::strlen ("pset:value ");
    }
};

float getPluginValue (juce::AudioPluginInstance& instance, const juce::String& parameterID)
{
    const auto values = HostState::of (instance).getPluginValues();
    const auto found = values.find (parameterID);
    return found == values.end() ? std::numeric_limits<float>::quiet_NaN() : found->second;
}

/** Blocks and turns of the message loop until the condition holds, up to a bound. */
bool settleUntil (juce::AudioPluginInstance& instance, const std::function<bool()>& condition)
{
    for (int round = 0; round < maximumSettleRounds; ++round)
    {
        if (condition())
            return true;

        HostAudio::settle (instance, blockSize);
    }

    return condition();
}

void processBlocks (juce::AudioPluginInstance& instance, int blocks)
{
    for (int block = 0; block < blocks; ++block)
        HostAudio::settle (instance, blockSize);
}

/** The host's parameter for a plug-in parameter: the one of its port ("sym:p_<ID>"), or, with
    byMessage, the one a host sends as patch:Set ("des:<property URI>"). */
juce::AudioProcessorParameter* findHostParameter (juce::AudioPluginInstance& instance, const juce::String& parameterID, bool byMessage = false)
{
    const auto wanted = byMessage ? "des:" QUELLO_LV2_URI ":" + parameterID : "sym:" + portSymbolPrefix + parameterID;

    for (auto* parameter : instance.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter); hosted != nullptr && hosted->getParameterID() == wanted)
            return parameter;

    return nullptr;
}

/** Sets an option the way a host's menu does, by the label the bundle gives it. */
bool selectOption (CheckContext& context, juce::AudioProcessorParameter* parameter, const juce::String& label)
{
    if (!context.expect (parameter != nullptr, "a host parameter for \"" + label + "\""))
        return false;

    parameter->setValue (parameter->getValueForText (label));
    return true;
}

/** Sets a parameter that has no option labels to a value in its own units, as typed in a host. */
void setInUnits (juce::AudioProcessorParameter& parameter, float value)
{
    parameter.setValue (parameter.getValueForText (juce::String (value)));
}

// The stored setting the checks restore: Mode "Chaos" (4) and Feedback 0.8, and, as a host may
// have saved its ports stale, Mode "Pitch" (7) and Feedback 0.1 in the ports.
constexpr float storedMode = 4.0f, storedFeedback = 0.8f;
constexpr float stalePortMode = 7.0f, stalePortFeedback = 0.1f;

/** The state of an instance holding the stored setting, checked to hold it. */
HostState makeStoredState (CheckContext& context)
{
    auto source = context.plugin.createInstance();
    HostAudio::prepare (*source, sampleRate, blockSize);
    selectOption (context, findHostParameter (*source, "mode"), "Chaos");

    if (auto* feedback = findHostParameter (*source, "feedback"))
        setInUnits (*feedback, storedFeedback);

    context.expect (settleUntil (*source, [&]
                        { return getPluginValue (*source, "mode") == storedMode && nearlyEqual (getPluginValue (*source, "feedback"), storedFeedback); }),
        "the plug-in takes Mode and Feedback from their ports");
    return HostState::of (*source);
}

HostState withStalePorts (const HostState& state)
{
    return state.withPortValue ("p_mode", stalePortMode).withPortValue ("p_feedback", stalePortFeedback);
}

juce::String describeValues (juce::AudioPluginInstance& instance)
{
    return "Mode " + juce::String (getPluginValue (instance, "mode")) + ", Feedback " + juce::String (getPluginValue (instance, "feedback"));
}

/** The checks are about LV2 hosts' ports; a VST3 host has none. */
bool isAboutThisFormat (const CheckContext& context)
{
    if (!context.plugin.isLv2())
        context.note ("not checked: LV2 only");

    return context.plugin.isLv2();
}

//==============================================================================
/** lilv restores the plug-in's state and then sets the ports; Ardour sets the ports first. Either
    way the restored state holds, and later port changes apply again. */
void checkRestoredStateWinsOverStalePorts (CheckContext& context)
{
    if (!isAboutThisFormat (context))
        return;

    const auto stored = makeStoredState (context);
    const auto stale = withStalePorts (stored);
    context.expect (stale.getPortValue ("p_mode") == stalePortMode && stored.getPortValue ("p_mode") == storedMode,
        "the host saves the ports by symbol (p_mode " + juce::String (stored.getPortValue ("p_mode")) + ")");

    auto& instance = context.instance;
    HostAudio::prepare (instance, sampleRate, blockSize);
    stale.restoreInto (instance);
    processBlocks (instance, blocksAfterRestore);
    context.expect (getPluginValue (instance, "mode") == storedMode && nearlyEqual (getPluginValue (instance, "feedback"), storedFeedback),
        "the restored state holds over stale port values: Mode " + juce::String (storedMode) + ", Feedback " + juce::String (storedFeedback) + " expected, got " + describeValues (instance));

    selectOption (context, findHostParameter (instance, "mode"), "Rev Chaos");
    context.expect (settleUntil (instance, [&]
                        { return getPluginValue (instance, "mode") == 5.0f; }),
        "a port change after the restore applies: Mode 5 expected, got " + describeValues (instance));
}

void checkPresetOfPortValuesApplies (CheckContext& context)
{
    if (!isAboutThisFormat (context))
        return;

    const auto preset = withStalePorts (makeStoredState (context)).withoutPluginState();
    context.expect (preset.getPluginValues().empty(), "the preset holds no plug-in state");

    auto& instance = context.instance;
    HostAudio::prepare (instance, sampleRate, blockSize);
    preset.restoreInto (instance);
    context.expect (settleUntil (instance, [&]
                        { return getPluginValue (instance, "mode") == stalePortMode && nearlyEqual (getPluginValue (instance, "feedback"), stalePortFeedback); }),
        "a preset of port values only applies: Mode " + juce::String (stalePortMode) + ", Feedback " + juce::String (stalePortFeedback) + " expected, got " + describeValues (instance));
}

/** A copy of the bundle whose description also offers Mode as a patch property, so that JUCE's
    hosting sends patch:Set messages for it besides setting its port. The library is linked, so the
    loader finds the very plug-in already loaded. */
class BundleWithModeMessage
{
public:
    explicit BundleWithModeMessage (const juce::File& bundle)
    {
        folder.createDirectory();

        for (const auto& file : bundle.findChildFiles (juce::File::findFiles, false))
        {
            const auto copy = folder.getChildFile (file.getFileName());

            if (file.hasFileExtension ("ttl"))
                file.copyFileTo (copy);
            else
                file.createSymbolicLink (copy, true);
        }

        folder.getChildFile ("dsp.ttl").appendText ("\nplug:mode\n\ta lv2:Parameter ;\n\trdfs:label \"Mode as a message\" ;\n\trdfs:range atom:Float ;\n"
                                                    "\tlv2:default 1 ;\n\tlv2:minimum 1 ;\n\tlv2:maximum 7 .\n\n<" QUELLO_LV2_URI "> patch:writable plug:mode .\n");
    }

    ~BundleWithModeMessage() { root.deleteRecursively(); }

    const juce::File root = juce::File::createTempFile ("quello-lv2-message");
    const juce::File folder = root.getChildFile ("Quello.lv2");
};

void checkPortsThenPatchSetInOneBlock (CheckContext& context)
{
    if (!isAboutThisFormat (context))
        return;

    const BundleWithModeMessage bundle (context.plugin.getBundle());
    juce::String error;
    const auto plugin = PluginUnderTest::load ("LV2", bundle.folder, error);

    if (!context.expect (plugin != nullptr, "the bundle with Mode as a message loads: " + error))
        return;

    auto instance = plugin->createInstance();

    if (!context.expect (instance != nullptr, "an instance of it"))
        return;

    HostAudio::prepare (*instance, sampleRate, blockSize);
    auto* modePort = findHostParameter (*instance, "mode");
    auto* modeMessage = findHostParameter (*instance, "mode", true);
    auto* feedbackPort = findHostParameter (*instance, "feedback");

    if (!context.expect (modePort != nullptr && modeMessage != nullptr && feedbackPort != nullptr, "Mode as a port and as a message, Feedback as a port"))
        return;

    // Both in one block: the host sets the port and sends the message before it runs the block.
    selectOption (context, modePort, "Chaos");
    setInUnits (*modeMessage, 7.0f);
    processBlocks (*instance, 1);
    context.expect (getPluginValue (*instance, "mode") == 7.0f, "a patch:Set applies after the ports of its block: Mode 7 expected, got " + describeValues (*instance));

    setInUnits (*feedbackPort, 0.3f);
    setInUnits (*modeMessage, 5.0f);
    processBlocks (*instance, 1);
    context.expect (getPluginValue (*instance, "mode") == 5.0f && nearlyEqual (getPluginValue (*instance, "feedback"), 0.3f),
        "a port change and a patch:Set of another parameter in one block both apply: Mode 5, Feedback 0.3 expected, got " + describeValues (*instance));
}

/** A host may write anything into a port: a value that is not a number is never taken and the
    sound stays finite. (JUCE's hosting holds other values inside the range itself.) */
void checkNotANumberInAPort (CheckContext& context)
{
    if (!isAboutThisFormat (context))
        return;

    auto& instance = context.instance;
    HostAudio::prepare (instance, sampleRate, blockSize);
    selectOption (context, findHostParameter (instance, "mode"), "Chaos");
    processBlocks (instance, 1);

    auto* mode = findHostParameter (instance, "mode");

    if (!context.expect (mode != nullptr, "a Mode port"))
        return;

    mode->setValue (std::numeric_limits<float>::quiet_NaN());
    HostAudio::BlockProcessor processor (instance);
    juce::AudioBuffer<float> buffer (HostAudio::numChannels, blockSize);
    juce::Random random (61);
    auto finite = true;

    for (int block = 0; block < blocksAfterRestore; ++block)
    {
        HostAudio::fillWithTestSignal (buffer, random, 0.5f);
        processor.process (buffer);
        finite = finite && HostAudio::isFinite (buffer);
    }

    context.expect (getPluginValue (instance, "mode") == storedMode, "a port that is not a number leaves Mode at 4, got " + describeValues (instance));
    context.expect (finite, "the output stays finite");
}

/** The first port whose saved value differs from the plug-in's own, for a failure message. */
juce::String findPortDifferingFromPlugin (juce::AudioPluginInstance& instance)
{
    const auto state = HostState::of (instance);
    const auto pluginValues = state.getPluginValues();

    if (pluginValues.size() != (size_t) HostAudio::getPluginParameters (instance).size())
        return "the plug-in's state holds " + juce::String ((int) pluginValues.size()) + " parameters";

    for (const auto& [parameterID, value] : pluginValues)
        if (!nearlyEqual (state.getPortValue (portSymbolPrefix + parameterID), value))
            return portSymbolPrefix + parameterID + " is " + juce::String (state.getPortValue (portSymbolPrefix + parameterID)) + ", the plug-in holds " + juce::String (value);

    return {};
}

/** A host whose ports went stale (restored from a session saved that way) learns every value once
    the editor opens; with the editor open it follows the plug-in's own changes. */
void checkEditorWritesTheParametersToTheHost (CheckContext& context)
{
    if (!isAboutThisFormat (context))
        return;

    auto& instance = context.instance;
    HostAudio::prepare (instance, sampleRate, blockSize);
    withStalePorts (makeStoredState (context)).restoreInto (instance);
    processBlocks (instance, blocksAfterRestore);
    const auto before = findPortDifferingFromPlugin (instance);
    context.expect (before.isNotEmpty(), "before the editor opens, the restored ports are stale");
    context.note ("before the editor opens: " + before);

    {
        HostEditorWindow window (instance);
        context.expect (window.isOpen(), "the editor opens");
        context.expect (settleUntil (instance, [&]
                            { return findPortDifferingFromPlugin (instance).isEmpty(); }),
            "once the editor is open, every port holds the plug-in's value: " + findPortDifferingFromPlugin (instance));

        // A change the plug-in makes itself: switching to side B brings B's values.
        if (auto* side = findHostParameter (instance, "splitTestingSide"))
            side->setValue (1.0f);

        context.expect (settleUntil (instance, [&]
                            { return getPluginValue (instance, "mode") == 1.0f && findPortDifferingFromPlugin (instance).isEmpty(); }),
            "after a side switch with the editor open, every port holds the plug-in's value: " + findPortDifferingFromPlugin (instance));
    }
}
}

const std::vector<NamedCheck>& getLv2PortChecks()
{
    static const std::vector<NamedCheck> checks {
        { "restoredStateWinsOverStalePorts", checkRestoredStateWinsOverStalePorts },
        { "presetOfPortValuesApplies", checkPresetOfPortValuesApplies },
        { "portsThenPatchSetInOneBlock", checkPortsThenPatchSetInOneBlock },
        { "notANumberInAPort", checkNotANumberInAPort },
        { "editorWritesTheParametersToTheHost", checkEditorWritesTheParametersToTheHost },
    };

    return checks;
}
