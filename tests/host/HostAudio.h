#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

/** Small host-side helpers shared by the checks: parameters as a host lists them, preparing,
    processing and test signals. */
namespace HostAudio
{
/** Channels of the stereo layout every check uses. */
inline constexpr int numChannels = 2;

/** The session most checks run: blocks of 256 at 48 kHz. */
inline constexpr double sampleRate = 48000.0;
inline constexpr int blockSize = 256;

/** The plug-in's own parameters in host order, without the bypass parameter the format wrapper adds. */
std::vector<juce::AudioProcessorParameter*> getPluginParameters (juce::AudioPluginInstance& instance);

/** The parameter of that name, or nullptr. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name);

/** Stereo in, stereo out, then prepareToPlay, as a host does before its first block. */
void prepare (juce::AudioPluginInstance& instance, double sampleRate, int maximumBlockSize);

/** One turn of a host: a block of silence, then the message loop for a moment. A hosted LV2
    reports the plug-in's values to the host only after another block and such a turn. Message
    thread only. */
void settle (juce::AudioPluginInstance& instance, int blockSize);

/** Settles until the condition holds, up to a bound in time (a loaded machine reaches its message
    loop late). Returns whether the condition held; the caller judges what it last saw. */
bool settleUntil (juce::AudioPluginInstance& instance, int blockSize, const std::function<bool()>& condition);

/** Settles until what the plug-in hands to its message thread (a side switch, the announcement of
    the other side's values to the host, the host's echo of them) is done: until a saved state no
    longer changes over a stretch of turns longer than the plug-in's polling. Returns whether it
    became steady within the bound; state receives the last one saved. */
bool settleUntilStateSteady (juce::AudioPluginInstance& instance, int blockSize, juce::MemoryBlock& state);

/** Fills the buffer with noise plus a sine, peak at most amplitude. */
void fillWithTestSignal (juce::AudioBuffer<float>& buffer, juce::Random& random, float amplitude);

bool isFinite (const juce::AudioBuffer<float>& buffer);

/** Largest magnitude in the buffer, ignoring nothing (non-finite samples give a non-finite result). */
float getPeak (const juce::AudioBuffer<float>& buffer);

/** Processes blocks and owns the MIDI buffer a host passes along, so processing allocates nothing itself. */
class BlockProcessor
{
public:
    explicit BlockProcessor (juce::AudioPluginInstance& instanceToDrive)
        : instance (instanceToDrive)
    {
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        midi.clear();
        instance.processBlock (buffer, midi);
    }

private:
    juce::AudioPluginInstance& instance;
    juce::MidiBuffer midi;
};
}
