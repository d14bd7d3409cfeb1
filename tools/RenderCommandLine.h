#pragma once

#include "InterruptCleanup.h"
#include "OfflineRender.h"
#include "ParameterSettings.h"

#include <cstdint>
#include <vector>

/** Everything one invocation of quello-render asks for. */
struct RenderCommand
{
    /** The seed of the processor's random sources unless --seed gives another: any fixed number
        makes renders repeat. */
    static constexpr std::int64_t defaultSeed = 1;
    /** Each worker marks its temporary file in a slot of its own for an interrupt. */
    static constexpr int maxJobs = InterruptCleanup::numSlots;

    juce::File input;
    juce::File output;
    /** The inputs of a batch (--out-dir) or the one input of a preset tour. */
    juce::Array<juce::File> inputs;
    juce::File outputFolder;
    bool presetTour = false;
    bool settle = true;
    std::int64_t seed = defaultSeed;
    int jobs = 1;
    bool renderDemo = false;
    bool listParameters = false;
    bool listPresets = false;
    bool showHelp = false;
    int bitsPerSample = 24;
    RenderSettings settings;
    std::vector<ParameterAssignment> assignments;
    juce::String preset;
    juce::File savePresetFile;
    juce::File stateFile;
    juce::File saveStateFile;

    /** True for --out-dir and --preset-tour: many files, rendered in parallel. */
    bool rendersManyFiles() const { return outputFolder != juce::File(); }
};

namespace RenderCommandLine
{
/** The exit status of any failure: a bad invocation, or a render that did not succeed. */
inline constexpr int exitFailure = 2;

/** Prints "quello-render: " and the message as one line on stderr; returns exitFailure. */
int fail (const juce::String& message);

/** Fills the command from the arguments (without the program name); fails with a one-line reason. */
juce::Result parse (const juce::StringArray& arguments, RenderCommand& command);

/** The --help text. */
juce::String usage();
}
