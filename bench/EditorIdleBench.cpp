// Prints what an open editor costs when nothing changes: the CPU time per second of its timer
// and painting at 60 Hz, and the time of one full repaint at the default and the largest width.
// With DISPLAY set the window is put on that display (run it under a private Xvfb), otherwise
// it runs headless and the idle figure leaves out what the window system does.
#include "ConsoleX11.h"
#include "MessageLoop.h"
#include "PluginProcessor.h"
#include "editor/PluginEditor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace
{
constexpr int refreshRate = 60;
constexpr double idleSeconds = 5.0;
constexpr int repaintRuns = 50;

double processCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

/** Milliseconds of one repaint of the whole window into an image, the median of several. */
double repaintMilliseconds (juce::Component& editor, int width)
{
    editor.setSize (width, (int) (width / VantrelDelayAudioProcessorEditor::aspectRatio));
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    std::vector<double> times;

    for (int run = 0; run < repaintRuns; ++run)
    {
        juce::Graphics g (image);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        editor.paintEntireComponent (g, false);
        times.push_back (juce::Time::getMillisecondCounterHiRes() - start);
    }

    std::sort (times.begin(), times.end());
    return times[times.size() / 2];
}

/** CPU milliseconds per second of running the message loop, whatever it serves. */
double loopCpuMillisecondsPerSecond()
{
    const auto start = processCpuSeconds();
    runMessageLoopFor (idleSeconds * 1000.0);
    return (processCpuSeconds() - start) / idleSeconds * 1000.0;
}
}

int main()
{
    ConsoleX11::prepare();
    juce::ScopedJuceInitialiser_GUI framework;

    // The window stores its width and its browsers make their folders: not in the user's own.
    const auto scratch = juce::File::createTempFile ("quello-bench-home");
    scratch.getChildFile ("data").createDirectory();
    setenv ("XDG_CONFIG_HOME", scratch.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", scratch.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
    const auto onDisplay = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();

    VantrelDelayAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    {
        VantrelDelayAudioProcessorEditor editor (processor);

        if (onDisplay)
        {
            editor.addToDesktop (0);
            editor.setVisible (true);
        }

        runMessageLoopFor (1000.0); // the first paint
        editor.stopTimer();
        const auto loopAlone = loopCpuMillisecondsPerSecond();
        editor.startTimerHz (refreshRate);
        const auto withEditor = loopCpuMillisecondsPerSecond();

        std::printf ("quello-editor-bench (%s)\n", onDisplay ? "window on the X display" : "headless, no window");
        std::printf ("  idle editor at %d Hz, no changes: %.2f ms CPU per second (%.3f %% of one core), beyond the\n"
                     "  %.2f ms per second of this program's message loop alone\n",
            refreshRate, withEditor - loopAlone, (withEditor - loopAlone) / 10.0, loopAlone);

        if (onDisplay)
            editor.removeFromDesktop();

        for (const auto width : { 880, 1500 })
            std::printf ("  one full repaint at %d wide: %.2f ms\n", width, repaintMilliseconds (editor, width));
    }

    scratch.deleteRecursively();
    return 0;
}
