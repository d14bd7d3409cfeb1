/*
 * Sets up the processor's fixed behaviour. The constructor declares stereo input and output buses,
 * builds the parameter tree from createParamLayout, seeds the random generator and listens to the
 * side selector and the mode. parameterChanged turns a side change into a switch request and a
 * mode change into a UI refresh flag, ignoring both while loadingState is set. The destructor
 * removes the two listeners in reverse order. The processor reports an infinite tail and a single
 * program whose calls do nothing.
 */
#include "PluginProcessor.h"

#include "editor/PluginEditor.h"

#include <limits>

VantrelDelayAudioProcessor::VantrelDelayAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, "Params", createParamLayout())
{
    // The seed is random, so randomizeParameters gives each instance different values.
    random.setSeedRandomly();
    parameters.addParameterListener (ParamIDs::splitTestingSide, this);
    parameters.addParameterListener (ParamIDs::mode, this);
}

VantrelDelayAudioProcessor::~VantrelDelayAudioProcessor()
{
    parameters.removeParameterListener (ParamIDs::mode, this);
    parameters.removeParameterListener (ParamIDs::splitTestingSide, this);
}

const juce::String VantrelDelayAudioProcessor::getName() const { return "Quello"; }

// Echoes fed back can ring for as long as the feedback holds them: hosts that stop processing a
// silent track must not cut them off (the VST3 wrapper reports this as an infinite tail).
double VantrelDelayAudioProcessor::getTailLengthSeconds() const { return std::numeric_limits<double>::infinity(); }
// The plug-in is a pure audio effect: it neither takes nor makes MIDI.
bool VantrelDelayAudioProcessor::acceptsMidi() const { return false; }
bool VantrelDelayAudioProcessor::producesMidi() const { return false; }
bool VantrelDelayAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* VantrelDelayAudioProcessor::createEditor()
{
    return new VantrelDelayAudioProcessorEditor (*this);
}

bool VantrelDelayAudioProcessor::hasEditor() const { return true; }

// There is one program, so the program calls below ignore their arguments.
int VantrelDelayAudioProcessor::getNumPrograms() { return 1; }
int VantrelDelayAudioProcessor::getCurrentProgram() { return 0; }
void VantrelDelayAudioProcessor::setCurrentProgram (int) {}
const juce::String VantrelDelayAudioProcessor::getProgramName (int) { return {}; }
void VantrelDelayAudioProcessor::changeProgramName (int, const juce::String&) {}

bool VantrelDelayAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    // Only mono and stereo outputs are accepted; a 5.1 output is rejected.
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    // The input must match the output, so mono in with stereo out is rejected.
    return layouts.getMainInputChannelSet() == output;
}

void VantrelDelayAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    // While a state block is restored, parameter changes must not start A/B switches or refresh
    // requests.
    if (loadingState.load())
        return;

    if (parameterID == ParamIDs::splitTestingSide)
        requestSideSwitch();
    else if (parameterID == ParamIDs::mode)
        uiRefreshRequest.store (true);
}

// convertTo0to1 maps the value from its own units into the normalised range the host uses; when
// getParameter finds no parameter, nothing happens.
void VantrelDelayAudioProcessor::setParamValue (juce::StringRef parameterID, float value)
{
    if (auto* parameter = parameters.getParameter (parameterID))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VantrelDelayAudioProcessor();
}
