/*
 * Command-line tool that renders audio offline through the delay processor. main turns the
 * arguments into strings and calls run. run parses them, builds and sets up the processor, answers
 * list requests, and saves state or preset files. It then hands off to renderManyFiles for batch
 * and preset-tour work, or to renderOneFile for one input or the built-in demo. Each failing step
 * is reported through fail.
 */
#include "AudioFiles.h"
#include "BatchRender.h"
#include "DemoPhrase.h"
#include "DemoTour.h"
#include "PluginProcessor.h"
#include "RenderCommandLine.h"
#include "RenderJob.h"
#include "RenderPresets.h"
#include "RenderState.h"
#include "TerminalProgressBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace
{
using RenderCommandLine::fail;

/** Renders shorter than this finish before a progress bar would be worth reading. */
constexpr double progressBarMinimumSeconds = 5.0;

/** Renders the input file, or the demo, to the one output file. */
int renderOneFile (VantrelDelayAudioProcessor& processor, const RenderCommand& command)
{
    RenderInput input;
    juce::StringArray userChoices;

    // Collects the parameter IDs the user set, so that every DemoTour::apply call receives them.
    for (const auto& assignment : command.assignments)
        userChoices.add (assignment.parameterId);

    // The demo tours the modes unless the user picked a mode or a preset of their own.
    const auto tourModes = command.renderDemo && command.preset.isEmpty() && !userChoices.contains (ParamIDs::mode);

    if (tourModes)
    {
        input = RenderInput::fromBuffer (DemoTour::generate (DemoPhrase::defaultSampleRate), DemoPhrase::defaultSampleRate);
        // Scene 0 is applied before rendering starts, and scene starts at 0 below, so the callback
        // only applies a scene when the index moves past it.
        DemoTour::apply (processor, 0, userChoices);
    }
    else if (command.renderDemo)
    {
        input = RenderInput::fromBuffer (DemoPhrase::generate(), DemoPhrase::defaultSampleRate);
    }
    else if (const auto opened = openAudioFile (command.input, input); opened.failed())
        return fail (opened.getErrorMessage());

    // The tail counts toward the length. For example, a 4 s input plus a 2 s tail gives 6 s, which
    // exceeds the 5 s minimum, so a bar appears when stderr is a terminal.
    const auto totalSeconds = (double) input.lengthInSamples / input.sampleRate + command.settings.tailSeconds;
    const auto showProgress = isatty (fileno (stderr)) != 0 && totalSeconds > progressBarMinimumSeconds;
    TerminalProgressBar progressBar;
    RenderSummary summary;
    // Turns the progress fraction back into a sample position. At 48000 Hz, 192000 input samples
    // plus a 2 s tail gives 288000, so a fraction of 0.5 maps to sample 144000.
    const auto totalSamples = (double) input.lengthInSamples + command.settings.tailSeconds * input.sampleRate;
    auto scene = 0;

    const auto rendered = RenderJob::renderToFile (
        processor, input, command.output, command, 0, [&] (double fraction)
        {
            if (showProgress)
                progressBar.update (fraction);

            if (tourModes)
            {
                const auto next = DemoTour::sceneAt ((juce::int64) std::llround (fraction * totalSamples), input.sampleRate);

                // scene holds the last applied index, so a scene is applied once when it begins
                // rather than on every callback.
                if (next != scene)
                    DemoTour::apply (processor, scene = next, userChoices);
            } },
        summary);
    progressBar.finish();

    if (rendered.failed())
        return fail (rendered.getErrorMessage());

    std::cout << RenderJob::describe (command.output, summary, input.numChannels, command.bitsPerSample) << std::endl;

    // Warnings go through the same reporting path as errors, but the render still returns 0.
    for (const auto& warning : RenderJob::warnings (summary))
        fail ("warning: " + warning);

    return 0;
}

/** Renders many files in parallel: the inputs of --out-dir, or the one input of --preset-tour
    once per preset (checked first, so that a bad input fails once instead of once per preset). */
int renderManyFiles (VantrelDelayAudioProcessor& processor, const RenderCommand& command)
{
    std::vector<BatchFile> files;

    if (command.presetTour)
    {
        RenderInput input;

        // A braced list evaluates left to right, so validate sees the input that openAudioFile
        // filled. Both results exist before the first failed one is reported.
        for (const auto& check : { openAudioFile (command.inputs[0], input), input.validate() })
            if (check.failed())
                return fail (check.getErrorMessage());

        // planTour pairs the single input with every preset the processor lists.
        files = BatchRender::planTour (command, RenderPresets::list (processor));
    }
    else if (const auto planned = BatchRender::planBatch (command, files); planned.failed())
    {
        return fail (planned.getErrorMessage());
    }

    return BatchRender::run (files, command);
}

int run (const juce::StringArray& arguments)
{
    RenderCommand command;

    if (const auto parsed = RenderCommandLine::parse (arguments, command); parsed.failed())
        return fail (parsed.getErrorMessage());

    if (command.showHelp)
    {
        std::cout << RenderCommandLine::usage();
        return 0;
    }

    // The processor is built only after parsing, so a parse error or a help request never
    // constructs it.
    VantrelDelayAudioProcessor processor;

    if (const auto setUp = RenderJob::setUp (processor, command); setUp.failed())
        return fail (setUp.getErrorMessage());

    if (command.listParameters)
    {
        std::cout << ParameterSettings::describe (processor);
        return 0;
    }

    if (command.listPresets)
    {
        std::cout << RenderPresets::describe (processor);
        return 0;
    }

    // Saving state and saving a preset can both happen in one call, and either one can be followed
    // by a render.
    if (command.saveStateFile != juce::File())
    {
        if (const auto saved = RenderState::save (processor, command.saveStateFile); saved.failed())
            return fail (saved.getErrorMessage());

        std::cout << "Saved state " << command.saveStateFile.getFullPathName() << std::endl;
    }

    if (command.savePresetFile != juce::File())
    {
        if (const auto saved = RenderPresets::save (processor, command.savePresetFile); saved.failed())
            return fail (saved.getErrorMessage());

        // Prints the path from fileForSaving rather than the argument as given.
        std::cout << "Saved preset " << RenderPresets::fileForSaving (processor, command.savePresetFile).getFullPathName() << std::endl;
    }

    InterruptCleanup::install();

    if (command.rendersManyFiles())
        return renderManyFiles (processor, command);

    // With neither an input nor the demo requested, the saves above were the whole job.
    if (!command.renderDemo && command.input == juce::File())
        return 0;

    return renderOneFile (processor, command);
}
}

int main (int argc, char* argv[])
{
    // The processor's parameter tree runs timers, which need the message thread's infrastructure.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::StringArray arguments;

    // Index 0 is the program name. Each argument is read as UTF-8.
    for (int index = 1; index < argc; ++index)
        arguments.add (juce::String::fromUTF8 (argv[index]));

    try
    {
        return run (arguments);
    }
    catch (const std::exception& error)
    {
        // Any standard exception that escapes run is reported through fail with a prefix, instead
        // of ending the program unhandled.
        return fail (juce::String ("internal error: ") + error.what());
    }
}
