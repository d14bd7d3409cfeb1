#pragma once

#include "RenderCommandLine.h"
#include "RenderPresets.h"

#include <vector>

/** One file of a batch or a preset tour: what to render where, and the name its messages use. */
struct BatchFile
{
    juce::File input, output;
    juce::String name;
    /** The preset a tour renders through; 0 for the command's own settings. */
    int presetNumber = 0;
};

/** Many renders with the same settings, spread over worker threads: one processor per file,
    each set up on the calling (message) thread and rendered on a worker. */
namespace BatchRender
{
/** The files of --out-dir: every input to DIR/<its name>.wav. Fails with a one-line reason,
    before anything is rendered, when two inputs would write the same file or an input would
    be replaced by its own render. */
juce::Result planBatch (const RenderCommand& command, std::vector<BatchFile>& files);

/** The files of --preset-tour: the input once per preset, to DIR/<number> <Category> - <Name>.wav
    ("-init-", which has no category, to DIR/1 -init-.wav). */
std::vector<BatchFile> planTour (const RenderCommand& command, const std::vector<RenderPresets::Entry>& presets);

/** Renders the files with command.jobs workers, creating the output folder when it is missing.
    Prints a progress line on a terminal, a summary line per file and a total on stdout, and one
    line on stderr for each file that failed; the others go on. Returns the exit status: 0, or
    2 when any file failed. */
int run (const std::vector<BatchFile>& files, const RenderCommand& command);
}
