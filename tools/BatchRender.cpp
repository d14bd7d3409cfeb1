/*
 * Renders a batch of files on worker threads while the calling thread prepares processors and
 * reports results. `run` makes one Task per file and starts the workers, which block in
 * `TaskQueue::pop`. It then loops: it sets up processors a bounded distance ahead and pushes them,
 * collects finished tasks, prints each one, frees its processor and redraws the progress line.
 * Each Task is written by one thread at a time, passed by the queue, except `fractionDone`, which
 * both threads touch. The queue is closed once the last task is set up, which lets the workers run
 * dry and be joined.
 */
#include "BatchRender.h"

#include "AudioFiles.h"
#include "PluginProcessor.h"
#include "RenderJob.h"
#include "TerminalProgressBar.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <utility>

namespace
{
/** How often the progress line is redrawn while the workers run. */
constexpr auto progressInterval = std::chrono::milliseconds (100);

/** Processors set up ahead of the workers, per worker: enough that none waits for the next,
    few enough that a batch of thousands holds only a handful. */
constexpr int setUpAheadPerWorker = 2;

/** One file on its way through the batch. */
struct Task
{
    explicit Task (const BatchFile& fileToRender)
        : file (fileToRender)
    {
    }

    // Refers into the `files` vector given to `run`, which outlives every Task.
    const BatchFile& file;
    std::unique_ptr<VantrelDelayAudioProcessor> processor;
    juce::Result result = juce::Result::ok();
    RenderSummary summary;
    int numChannels = 0;
    // Atomic because the worker's progress callback stores it while the calling thread sums it for
    // the progress line.
    std::atomic<double> fractionDone { 0.0 };
};

/** The hand-over between the message thread, which sets processors up and reports, and the
    workers, which render. */
class TaskQueue
{
public:
    void push (Task& task)
    {
        {
            const std::scoped_lock lock (mutex);
            ready.push_back (&task);
        }

        // Notified after the lock is released, so the woken worker does not block on the mutex
        // again.
        workAvailable.notify_one();
    }

    void close()
    {
        {
            const std::scoped_lock lock (mutex);
            closed = true;
        }

        // Wakes every waiting worker, since each must see `closed` to end its loop.
        workAvailable.notify_all();
    }

    /** The next task to render, or nullptr once the queue is closed and empty. Worker thread. */
    Task* pop()
    {
        std::unique_lock lock (mutex);
        workAvailable.wait (lock, [this]
            { return closed || !ready.empty(); });

        // After the wait, an empty queue means it is closed. Tasks pushed before `close` are still
        // handed out first.
        if (ready.empty())
            return nullptr;

        auto* task = ready.front();
        ready.pop_front();
        return task;
    }

    void markDone (Task& task)
    {
        {
            const std::scoped_lock lock (mutex);
            done.push_back (&task);
        }

        workDone.notify_one();
    }

    /** The tasks finished since the last call, waiting at most `timeout` for one. */
    std::vector<Task*> takeDone (std::chrono::milliseconds timeout)
    {
        std::unique_lock lock (mutex);
        workDone.wait_for (lock, timeout, [this]
            { return !done.empty(); });
        // Leaves `done` empty for the next call. On a timeout the result is empty too.
        return std::exchange (done, {});
    }

private:
    std::mutex mutex;
    std::condition_variable workAvailable, workDone;
    std::deque<Task*> ready;
    std::vector<Task*> done;
    bool closed = false;
};

/** An exception (out of memory, say) fails the one file instead of ending the program with
    its workers still running. */
template <typename Step>
juce::Result failureOfOneFile (Step&& step)
{
    try
    {
        // Only `std::exception` is caught. Any other throw still escapes.
        return step();
    }
    catch (const std::exception& error)
    {
        return juce::Result::fail (juce::String ("internal error: ") + error.what());
    }
}

juce::Result renderTask (Task& task, const RenderCommand& command, int slot)
{
    RenderInput input;

    if (const auto opened = openAudioFile (task.file.input, input); opened.failed())
        return opened;

    // Recorded only once the input has opened, for the summary line printed by `report`.
    task.numChannels = input.numChannels;
    return RenderJob::renderToFile (
        *task.processor, input, task.file.output, command, slot, [&task] (double fraction)
        { task.fractionDone.store (fraction); },
        task.summary);
}

/** A new processor for the task, set up as the command asks. Message thread. */
juce::Result setUpTask (Task& task, const RenderCommand& command)
{
    // Built on the calling thread before the task is pushed. The worker only renders with it.
    task.processor = std::make_unique<VantrelDelayAudioProcessor>();
    return RenderJob::setUp (*task.processor, command, task.file.presetNumber);
}

void work (TaskQueue& queue, const RenderCommand& command, int slot)
{
    while (auto* task = queue.pop())
    {
        task->result = failureOfOneFile ([&]
            { return renderTask (*task, command, slot); });
        // Set to 1.0 on failure too, so a failed file counts as complete in the progress total.
        task->fractionDone.store (1.0);
        queue.markDone (*task);
    }
}

/** Prints a finished file's lines, clearing the progress line first. */
void report (const Task& task, const RenderCommand& command, TerminalProgressBar& progressBar)
{
    // Clears the progress line first, so the file's lines do not mix with it.
    progressBar.finish();

    if (task.result.failed())
    {
        RenderCommandLine::fail (task.file.name + ": " + task.result.getErrorMessage());
        return;
    }

    std::cout << RenderJob::describe (task.file.output, task.summary, task.numChannels, command.bitsPerSample) << std::endl;

    // Warnings go through `fail` to stderr but leave `result` ok, so they do not count as
    // failures.
    for (const auto& warning : RenderJob::warnings (task.summary))
        RenderCommandLine::fail ("warning: " + task.file.name + ": " + warning);
}

double fractionDone (const std::vector<std::unique_ptr<Task>>& tasks)
{
    auto sum = 0.0;

    for (const auto& task : tasks)
        sum += task->fractionDone.load();

    // `run` returns before this on an empty batch, so the size is never zero. With 4 tasks at 1,
    // 1, 0.5 and 0, the fraction is 2.5 / 4 = 0.625.
    return sum / (double) tasks.size();
}

juce::String describeTotal (const RenderCommand& command, int numFiles, int numFailed, int numWorkers, double seconds)
{
    juce::String line;
    // With 10 files, 2 failed and 4 workers, this gives "Rendered 8 of 10 files into DIR in 3.21 s
    // with 4 jobs; 2 failed".
    line << "Rendered " << (numFailed > 0 ? juce::String (numFiles - numFailed) + " of " : juce::String()) << numFiles
         << (numFiles == 1 ? " file" : " files") << " into " << command.outputFolder.getFullPathName() << " in "
         << juce::String (seconds, 2) << " s with " << numWorkers << (numWorkers == 1 ? " job" : " jobs");

    if (numFailed > 0)
        line << "; " << numFailed << " failed";

    return line;
}
}

juce::Result BatchRender::planBatch (const RenderCommand& command, std::vector<BatchFile>& files)
{
    // Keyed by output path, so "a.flac" and "a.mp3" both mapping to "a.wav" are caught before
    // anything renders.
    std::map<juce::String, juce::File> inputOfOutput;

    for (const auto& input : command.inputs)
    {
        const auto output = command.outputFolder.getChildFile (input.getFileNameWithoutExtension() + ".wav");
        const auto path = output.getFullPathName();

        // Checked first, so an input that would be overwritten reports that reason rather than a
        // clash.
        if (output == input)
            return juce::Result::fail ("the render of \"" + input.getFullPathName() + "\" would replace it; choose another --out-dir");

        if (const auto earlier = inputOfOutput.find (path); earlier != inputOfOutput.end())
            return juce::Result::fail ("\"" + earlier->second.getFullPathName() + "\" and \"" + input.getFullPathName()
                + "\" would both be rendered to \"" + path + "\"");

        inputOfOutput.emplace (path, input);
        // Preset 0 renders with the command's own settings.
        files.push_back ({ input, output, input.getFileName(), 0 });
    }

    return juce::Result::ok();
}

std::vector<BatchFile> BatchRender::planTour (const RenderCommand& command, const std::vector<RenderPresets::Entry>& presets)
{
    std::vector<BatchFile> files;

    for (const auto& preset : presets)
    {
        // Preset 5 in category "Tape" named "Warm" gives "5 Tape - Warm". With an empty category,
        // only the number and name are used.
        const auto name = juce::String (preset.number) + " " + (preset.category.isEmpty() ? preset.name : preset.category + " - " + preset.name);
        // Every tour entry reads `command.inputs[0]`, so the command must have at least one input.
        files.push_back ({ command.inputs[0], command.outputFolder.getChildFile (name + ".wav"), name, preset.number });
    }

    return files;
}

int BatchRender::run (const std::vector<BatchFile>& files, const RenderCommand& command)
{
    if (files.empty())
        return 0;

    if (!command.outputFolder.isDirectory())
        if (const auto created = command.outputFolder.createDirectory(); created.failed())
            return RenderCommandLine::fail ("cannot create the output folder \"" + command.outputFolder.getFullPathName() + "\": " + created.getErrorMessage());

    const auto startTicks = juce::Time::getHighResolutionTicks();
    // With 3 files and 8 jobs this is 3 workers. With 0 jobs it is still 1.
    const auto numWorkers = juce::jlimit (1, (int) files.size(), command.jobs);
    // The progress line is drawn only when stderr is a terminal.
    const auto showProgress = isatty (fileno (stderr)) != 0;
    std::vector<std::unique_ptr<Task>> tasks;

    for (const auto& file : files)
        tasks.push_back (std::make_unique<Task> (file));

    TaskQueue queue;
    std::vector<std::thread> workers;

    // Workers start before any task exists and wait in `pop`.
    for (int slot = 0; slot < numWorkers; ++slot)
        workers.emplace_back (work, std::ref (queue), std::cref (command), slot);

    TerminalProgressBar progressBar;
    size_t numSetUp = 0, numFinished = 0;
    auto numFailed = 0;

    while (numFinished < tasks.size())
    {
        std::vector<Task*> finished;

        // Keeps at most `setUpAheadPerWorker * numWorkers` tasks set up but not yet reported. For
        // example, 4 workers hold at most 8 processors at once.
        for (; numSetUp < tasks.size() && numSetUp - numFinished < (size_t) (setUpAheadPerWorker * numWorkers); ++numSetUp)
        {
            auto& task = *tasks[numSetUp];

            // A set-up failure skips the workers and goes straight to reporting.
            if (task.result = failureOfOneFile ([&]
                    { return setUpTask (task, command); });
                task.result.wasOk())
                queue.push (task);
            else
                finished.push_back (&task);

            // Closed after the last set-up, whether it succeeded or not. Without this, `pop` would
            // block forever and the joins below would hang.
            if (numSetUp + 1 == tasks.size())
                queue.close();
        }

        // Does not wait when set-up failures are already pending. Otherwise it waits up to
        // `progressInterval`, which also paces the redraws.
        for (auto* task : queue.takeDone (finished.empty() ? progressInterval : std::chrono::milliseconds (0)))
            finished.push_back (task);

        for (auto* task : finished)
        {
            // Set-up failures never pass through `work`, so their fraction is completed here.
            task->fractionDone.store (1.0);
            report (*task, command, progressBar);
            numFailed += task->result.failed() ? 1 : 0;
            // Its buffers go now: a long batch holds only the processors still to come.
            task->processor.reset();
            ++numFinished;
        }

        if (showProgress && numFinished < tasks.size())
            progressBar.update (fractionDone (tasks), "  " + juce::String (numFinished) + "/" + juce::String (tasks.size()) + " files");
    }

    // Every task has finished and the queue is closed, so each worker's `pop` returns nullptr and
    // the thread ends.
    for (auto& worker : workers)
        worker.join();

    progressBar.finish();
    const auto seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
    std::cout << describeTotal (command, (int) tasks.size(), numFailed, numWorkers, seconds) << std::endl;
    return numFailed > 0 ? RenderCommandLine::exitFailure : 0;
}
