#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

class VantrelDelayAudioProcessor;

/** The renderer's preset options, on the same preset library the plug-in's browser uses,
    bound to the processor's live side (so a load raises its reset request and honours the
    dry/wet lock like a load from the browser). */
namespace RenderPresets
{
/** One item of the library as --list-presets numbers it; "-init-" has no category. */
struct Entry
{
    int number;
    juce::String category, name;
};

/** "-init-", then every preset of every category, in number order. */
std::vector<Entry> list (VantrelDelayAudioProcessor& processor);

/** Loads the preset with this number (as list() gives it); fails with a one-line reason. */
juce::Result select (VantrelDelayAudioProcessor& processor, int number);

/** Loads a preset: a .cvpreset file path, a listed name ("Category/Name" or "Name", exact first,
    then ignoring case), "-init-", or a number as --list-presets shows it. Fails with a one-line
    reason, changing nothing, when there is no such preset or its file cannot be read. */
juce::Result load (VantrelDelayAudioProcessor& processor, const juce::String& fileOrName);

/** Saves the processor's current values as a preset file (".cvpreset" is added when missing); a
    place among the read-only factory presets becomes the same place in the user's folder. */
juce::Result save (VantrelDelayAudioProcessor& processor, const juce::File& file);

/** The file save writes for this target. */
juce::File fileForSaving (VantrelDelayAudioProcessor& processor, const juce::File& file);

/** The presets root and the factory folders found, then "-init-" and every category with its presets and their numbers. */
juce::String describe (VantrelDelayAudioProcessor& processor);
}
