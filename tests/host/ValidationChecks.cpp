#include "AllocationCounter.h"
#include "HostAudio.h"
#include "HostCheck.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace
{
/** Whether even the blocks that carry NaN or Inf must come out finite: on, since the engine treats
    a non-finite input sample as silence. Off, only the recovery afterwards is required (the normal
    block right after must be finite), which is all a plain pass-through can give. */
constexpr bool requireFiniteOutputForNonFiniteInput = true;

constexpr double validationSampleRates[] { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
constexpr int validationBlockSizes[] { 1, 16, 64, 512, 4096 };

// A quarter second per mode and diffusion setting (3.5 s per cell) keeps the 25 cells of both
// formats to about a minute.
constexpr double secondsPerSetting = 0.25;
constexpr double standardSampleRate = 48000.0;
constexpr int standardBlockSize = 256;

// Input within full scale, so any sample beyond it comes from the plug-in.
constexpr float fullScale = 1.0f;

// Longer than any parameter name.
constexpr int maximumNameLength = 1024;

// Between two changes of a parameter from another thread.
constexpr std::chrono::microseconds automationPause { 100 };

/** Random normalised values for every parameter a host would automate, except the plug-in's own
    bypass: that one lets input above full scale through unclipped. */
class Automation
{
public:
    Automation (juce::AudioPluginInstance& instance, juce::int64 seed)
        : random (seed)
    {
        for (auto* parameter : HostAudio::getPluginParameters (instance))
            if (parameter->getName (maximumNameLength) != "Bypass All")
                parameters.push_back (parameter);
    }

    /** Host-side parameter writes only; safe from any thread a host automates from. */
    void randomiseAll()
    {
        for (auto* parameter : parameters)
            parameter->setValue (random.nextFloat());
    }

    void randomiseOne()
    {
        parameters[(size_t) random.nextInt ((int) parameters.size())]->setValue (random.nextFloat());
    }

private:
    juce::Random random;
    std::vector<juce::AudioProcessorParameter*> parameters;
};

/** The running bound on output: finite and within full scale, with the worst block remembered. */
struct OutputWatch
{
    void look (const juce::AudioBuffer<float>& buffer)
    {
        const auto peak = HostAudio::getPeak (buffer);
        worstPeak = std::max (worstPeak, peak);
        ++blocks;
    }

    bool isWithinFullScale() const { return std::isfinite (worstPeak) && worstPeak <= fullScale; }

    juce::String describe() const { return juce::String (blocks) + " blocks, worst peak " + juce::String (worstPeak); }

    float worstPeak = 0.0f;
    int blocks = 0;
};

/** Runs the audio work on its own thread, the host's audio thread, while the calling thread (the
    message thread) runs its own work and keeps the message loop turning until the audio is done. */
void runWithAudioThread (const std::function<void()>& audioWork, const std::function<void()>& messageThreadWork)
{
    std::atomic<bool> audioDone { false };
    const auto audioThreadBody = [&]
    {
        audioWork();
        audioDone = true;
    };
    std::thread audioThread (audioThreadBody);

    while (!audioDone)
    {
        messageThreadWork();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    audioThread.join();
}

int blocksFor (double sampleRate, int blockSize, double seconds)
{
    static constexpr int minimumBlocks = 4;
    return std::max (minimumBlocks, (int) (sampleRate * seconds) / blockSize);
}

/** Feeds blocks of full-scale test signal through the plug-in and watches what comes out. The
    heap calls of each block (only the plug-in's processing) are counted on the calling thread. */
void processTestSignal (HostAudio::BlockProcessor& processor, juce::AudioBuffer<float>& buffer, juce::Random& random, int numBlocks, OutputWatch& watch)
{
    for (int block = 0; block < numBlocks; ++block)
    {
        HostAudio::fillWithTestSignal (buffer, random, fullScale);

        {
            AllocationCounter::ScopedCounting counting;
            processor.process (buffer);
        }

        watch.look (buffer);
    }
}

void checkAllocationCounter (CheckContext& context)
{
    AllocationCounter::reset();
    {
        AllocationCounter::ScopedCounting counting;
        void* (*volatile allocate) (std::size_t) = std::malloc;
        void (*volatile release) (void*) = std::free;
        release (allocate (64));
    }
    context.expect (AllocationCounter::getCount() == 2, "a deliberate malloc and free counted as 2, got " + juce::String (AllocationCounter::getCount()));

    AllocationCounter::reset();
    {
        AllocationCounter::ScopedCounting counting;
        char* (*volatile duplicate) (const char*) = strdup;
        std::free (duplicate ("made inside the C library"));
    }
    context.expect (AllocationCounter::getCount() == 2, "an allocation made inside a shared library (strdup) counted, got " + juce::String (AllocationCounter::getCount()));

    // Another thread allocating while this one counts must not be seen.
    std::atomic<int> step { 0 };
    const auto allocateOnCue = [&]
    {
        while (step.load() == 0)
            std::this_thread::yield();

        std::free (std::malloc (64));
        step = 2;
    };
    std::thread otherThread (allocateOnCue);
    AllocationCounter::reset();
    {
        AllocationCounter::ScopedCounting counting;
        step = 1;

        while (step.load() != 2)
            std::this_thread::yield();
    }
    otherThread.join();
    context.expect (AllocationCounter::getCount() == 0, "another thread's heap calls not counted, got " + juce::String (AllocationCounter::getCount()));

    // Saving state allocates inside the plug-in: those calls must reach the counter, which
    // proves the plug-in's own heap calls resolve to this executable's replacements.
    juce::MemoryBlock state;
    AllocationCounter::reset();
    {
        AllocationCounter::ScopedCounting counting;
        context.instance.getStateInformation (state);
    }
    const auto callers = AllocationCounter::getCallers();
    auto fromPlugin = 0;

    for (const auto& caller : callers)
        if (juce::File (caller.file).isAChildOf (context.plugin.getBundle()))
            fromPlugin += caller.calls;

    context.note ("saving state: " + juce::String (AllocationCounter::getCount()) + " heap calls, " + juce::String (fromPlugin) + " made by the plug-in's code");
    context.expect (fromPlugin > 0, "heap calls of the plug-in's own code counted while it saves its state");
}

/** The function containing a calling address, by the symbol table of its file. */
juce::String findFunction (const AllocationCounter::Caller& caller)
{
    // The return address follows the call: one byte back is still inside the caller.
    const auto address = "0x" + juce::String::toHexString ((juce::int64) caller.offset - 1);
    juce::ChildProcess addr2line;

    if (!addr2line.start (juce::StringArray { "addr2line", "-f", "-C", "-e", juce::String (caller.file), address }))
        return "(addr2line failed)";

    return juce::StringArray::fromLines (addr2line.readAllProcessOutput())[0];
}

/** Judges the heap calls counted on the audio thread. Only the host program's own are allowed
    (the framework's hosting code, compiled into this executable); any other fails the check: the
    plug-in's code, the framework's format wrapper compiled into it, a library it loads, or the
    dynamic loader setting up a loaded library's thread-local storage on the thread's first touch. */
void judgeAudioThreadHeapCalls (CheckContext& context, const juce::String& situation)
{
    long pluginCalls = 0;

    for (const auto& caller : AllocationCounter::getCallers())
    {
        if (!caller.inThisExecutable)
            pluginCalls += caller.calls;

        const auto source = caller.inThisExecutable ? "the host" : "the plug-in's side";
        context.note (juce::String (caller.calls) + " heap calls by " + source + ": " + findFunction (caller) + " in " + caller.file);
    }

    context.expect (pluginCalls == 0, situation + ": no heap call through the plug-in on the audio thread, got " + juce::String (pluginCalls));
}

void checkNoAllocationsOnAudioThread (CheckContext& context)
{
    static constexpr int blockSizes[] { 512, 1, 64, 256, 512 };
    static constexpr int maximumBlockSize = 512;
    static constexpr int blocksPerSize = 200;

    HostAudio::prepare (context.instance, standardSampleRate, maximumBlockSize);
    Automation automation (context.instance, 7);
    juce::Random random (3);
    HostAudio::BlockProcessor processor (context.instance);
    juce::AudioBuffer<float> buffer (HostAudio::numChannels, maximumBlockSize);

    // Inputs and automation are prepared outside the counted region: only the plug-in's block is counted.
    const auto audioThreadBody = [&]
    {
        for (const auto blockSize : blockSizes)
        {
            for (int block = 0; block < blocksPerSize; ++block)
            {
                buffer.setSize (HostAudio::numChannels, blockSize, false, false, true);
                HostAudio::fillWithTestSignal (buffer, random, fullScale);
                automation.randomiseAll();

                AllocationCounter::ScopedCounting counting;
                processor.process (buffer);
            }
        }
    };

    AllocationCounter::reset();
    std::thread (audioThreadBody).join();
    judgeAudioThreadHeapCalls (context, "blocks of 1 to 512 samples with every parameter automated");
}

void checkRateAndBlockSizeMatrix (CheckContext& context)
{
    // Every cell plays each of the seven modes with diffusion off, then on (at half size).
    static constexpr int numModes = 7;
    static constexpr float diffusionSettings[] { 0.0f, 0.5f };
    auto* mode = HostAudio::findParameter (context.instance, "Mode");
    auto* diffusionAmount = HostAudio::findParameter (context.instance, "Diffusion Amount");
    auto* diffusionSize = HostAudio::findParameter (context.instance, "Diffusion Size");

    if (!context.expect (mode != nullptr && diffusionAmount != nullptr && diffusionSize != nullptr, "mode and diffusion parameters found"))
        return;

    juce::Random random (11);

    for (const auto sampleRate : validationSampleRates)
    {
        for (const auto blockSize : validationBlockSizes)
        {
            // After preparing: an LV2 plug-in takes the ports as they are in the first block after
            // a restore, and JUCE's LV2 hosting restores on every preparation.
            HostAudio::prepare (context.instance, sampleRate, blockSize);
            diffusionSize->setValue (0.5f);
            HostAudio::BlockProcessor processor (context.instance);
            juce::AudioBuffer<float> buffer (HostAudio::numChannels, blockSize);
            OutputWatch watch;

            const auto playEverySetting = [&]
            {
                for (int modeIndex = 0; modeIndex < numModes; ++modeIndex)
                {
                    for (const auto amount : diffusionSettings)
                    {
                        mode->setValue ((float) modeIndex / (float) (numModes - 1));
                        diffusionAmount->setValue (amount);
                        processTestSignal (processor, buffer, random, blocksFor (sampleRate, blockSize, secondsPerSetting), watch);
                    }
                }
            };

            AllocationCounter::reset();
            runWithAudioThread (playEverySetting, [] {});

            const auto cell = juce::String (sampleRate, 0) + " Hz, block " + juce::String (blockSize) + ", every mode with diffusion off and on";
            context.expect (watch.isWithinFullScale(), cell + ": " + watch.describe());
            judgeAudioThreadHeapCalls (context, cell);
            context.instance.releaseResources();
        }
    }

    mode->setValue (0.0f);
    diffusionAmount->setValue (0.0f);
    diffusionSize->setValue (0.0f);
}

/** Some hosts send a block larger than they announced: it must not crash. VST3 makes the announced
    size a hard limit (ProcessSetup::maxSamplesPerBlock) and JUCE 7.0.5's VST3 wrapper copies every
    block into buffers of exactly that size, so only LV2 hosts may send one. */
void checkBlockLargerThanPrepared (CheckContext& context)
{
    static constexpr int preparedBlockSize = 64;
    static constexpr int oversizedBlockSize = 4096;

    if (!context.plugin.isLv2())
    {
        context.note ("not sent: VST3 forbids blocks beyond maxSamplesPerBlock");
        return;
    }

    juce::Random random (59);

    for (const auto sampleRate : validationSampleRates)
    {
        HostAudio::prepare (context.instance, sampleRate, preparedBlockSize);
        HostAudio::BlockProcessor processor (context.instance);
        juce::AudioBuffer<float> buffer (HostAudio::numChannels, oversizedBlockSize);
        OutputWatch watch;
        processTestSignal (processor, buffer, random, 1, watch);

        context.expect (watch.isWithinFullScale(), juce::String (sampleRate, 0) + " Hz: a block of " + juce::String (oversizedBlockSize) + " after preparing for " + juce::String (preparedBlockSize) + ": " + watch.describe());
        context.instance.releaseResources();
    }
}

void checkRandomAutomation (CheckContext& context)
{
    static constexpr int blockSizes[] { 32, 256, 1024 };
    static constexpr double secondsPerSize = 1.0;

    Automation automation (context.instance, 5);
    juce::Random random (13);

    for (const auto blockSize : blockSizes)
    {
        HostAudio::prepare (context.instance, standardSampleRate, blockSize);
        HostAudio::BlockProcessor processor (context.instance);
        juce::AudioBuffer<float> buffer (HostAudio::numChannels, blockSize);
        OutputWatch watch;

        for (int block = 0; block < blocksFor (standardSampleRate, blockSize, secondsPerSize); ++block)
        {
            automation.randomiseAll();
            HostAudio::fillWithTestSignal (buffer, random, fullScale);
            processor.process (buffer);
            watch.look (buffer);
        }

        context.expect (watch.isWithinFullScale(), "block " + juce::String (blockSize) + " with every parameter automated: " + watch.describe());
        context.instance.releaseResources();
    }
}

void fillWith (juce::AudioBuffer<float>& buffer, float value)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, buffer.getNumSamples());
}

void checkNonFiniteAndSubnormalInput (CheckContext& context)
{
    struct BadInput
    {
        const char* name;
        float value;
    };

    static constexpr BadInput badInputs[] {
        { "NaN", std::numeric_limits<float>::quiet_NaN() },
        { "+Inf", std::numeric_limits<float>::infinity() },
        { "-Inf", -std::numeric_limits<float>::infinity() },
    };
    static constexpr int badBlocks = 4;
    static constexpr int settings = 3;

    HostAudio::prepare (context.instance, standardSampleRate, standardBlockSize);
    HostAudio::BlockProcessor processor (context.instance);
    juce::AudioBuffer<float> buffer (HostAudio::numChannels, standardBlockSize);
    Automation automation (context.instance, 17);
    juce::Random random (19);

    // With the default settings first, then with random ones (feedback, filters, distortion...).
    for (int setting = 0; setting < settings; ++setting)
    {
        if (setting > 0)
            automation.randomiseAll();

        for (const auto& bad : badInputs)
        {
            for (int block = 0; block < badBlocks; ++block)
            {
                HostAudio::fillWithTestSignal (buffer, random, fullScale);
                buffer.setSample (block % HostAudio::numChannels, (block * 37) % standardBlockSize, bad.value);

                if (block == badBlocks - 1)
                    fillWith (buffer, bad.value);

                processor.process (buffer);

                if (requireFiniteOutputForNonFiniteInput)
                    context.expect (HostAudio::isFinite (buffer), juce::String ("finite output for a block carrying ") + bad.name);
            }

            HostAudio::fillWithTestSignal (buffer, random, fullScale);
            processor.process (buffer);
            context.expect (HostAudio::isFinite (buffer), juce::String ("finite output from normal input right after ") + bad.name + " input, setting " + juce::String (setting));
        }

        OutputWatch watch;

        for (int block = 0; block < badBlocks; ++block)
        {
            fillWith (buffer, std::numeric_limits<float>::denorm_min() * (float) (block + 1));
            processor.process (buffer);
            watch.look (buffer);
        }

        context.expect (watch.isWithinFullScale(), "subnormal input, setting " + juce::String (setting) + ": " + watch.describe());
    }
}

/** Output RMS of the buffer's first channel. */
double getRms (const juce::AudioBuffer<float>& buffer)
{
    return (double) buffer.getRMSLevel (0, 0, buffer.getNumSamples());
}

/** What an upstream plug-in that blew up sends, one block of it in ordinary input, under the
    settings that drive the engine hardest, in every mode: the output stays finite and within
    full scale, and a second later it is as loud as that of an instance that never got it. */
void checkHostileInput (CheckContext& context)
{
    static constexpr int blockSize = 512;
    static constexpr int blocksBefore = 24, blocksAfter = 94, measuredBlocks = 47;
    static constexpr int numModes = 7;

    struct Hostile
    {
        const char* name;
        float value;
        bool wholeBlock;
    };

    static constexpr Hostile hostileInputs[] {
        { "+-1e30", 1.0e30f, true },
        { "+-3e38", 3.0e38f, true },
        { "+-FLT_MAX", std::numeric_limits<float>::max(), true },
        { "one +Inf", std::numeric_limits<float>::infinity(), false },
        { "one NaN", std::numeric_limits<float>::quiet_NaN(), false },
        { "subnormals", std::numeric_limits<float>::denorm_min() * 5.0f, true },
    };

    // Normalised values, as a host sets them.
    using Setting = std::vector<std::pair<const char*, float>>;
    const std::pair<const char*, Setting> settings[] {
        { "In +24 dB", { { "In", 1.0f } } },
        { "Feedback 100 %", { { "Feedback", 1.0f } } },
        { "Distortion pre 100 %", { { "Distortion", 1.0f }, { "Post Distortion", 0.0f } } },
        { "Distortion post 100 %", { { "Distortion", 1.0f }, { "Post Distortion", 1.0f } } },
        { "full diffusion", { { "Diffusion Amount", 1.0f }, { "Diffusion Size", 1.0f } } },
    };

    auto spared = context.plugin.createInstance();

    if (!context.expect (spared != nullptr, "a second instance to compare with"))
        return;

    std::array<juce::AudioPluginInstance*, 2> instances { &context.instance, spared.get() };
    std::vector<std::unique_ptr<HostAudio::BlockProcessor>> processors;

    for (auto* instance : instances)
    {
        HostAudio::prepare (*instance, standardSampleRate, blockSize);
        processors.push_back (std::make_unique<HostAudio::BlockProcessor> (*instance));
    }

    std::array<juce::AudioBuffer<float>, 2> buffers { juce::AudioBuffer<float> (HostAudio::numChannels, blockSize), juce::AudioBuffer<float> (HostAudio::numChannels, blockSize) };
    auto failures = 0;

    for (const auto& [settingName, setting] : settings)
    {
        for (auto mode = 0; mode < numModes; ++mode)
        {
            for (const auto& hostile : hostileInputs)
            {
                for (auto* instance : instances)
                {
                    for (auto* parameter : HostAudio::getPluginParameters (*instance))
                        parameter->setValue (parameter->getDefaultValue());

                    for (const auto& [name, value] : setting)
                        if (auto* parameter = HostAudio::findParameter (*instance, name))
                            parameter->setValue (value);

                    if (auto* parameter = HostAudio::findParameter (*instance, "Mode"))
                        parameter->setValue ((float) mode / (float) (numModes - 1));

                    instance->reset();
                }

                // Both instances get the same noise; only the hit one gets the hostile block.
                juce::Random noiseForHit (29), noiseForSpared (29);
                OutputWatch watch;
                std::array<double, 2> level {};

                for (auto block = 0; block < blocksBefore + 1 + blocksAfter; ++block)
                {
                    HostAudio::fillWithTestSignal (buffers[0], noiseForHit, 0.25f);
                    HostAudio::fillWithTestSignal (buffers[1], noiseForSpared, 0.25f);

                    if (block == blocksBefore)
                    {
                        buffers[1].clear();

                        if (hostile.wholeBlock)
                        {
                            for (auto channel = 0; channel < HostAudio::numChannels; ++channel)
                                for (auto i = 0; i < blockSize; ++i)
                                    buffers[0].setSample (channel, i, i % 2 == 0 ? hostile.value : -hostile.value);
                        }
                        else
                        {
                            buffers[0].setSample (0, blockSize / 2, hostile.value);
                        }
                    }

                    for (size_t i = 0; i < instances.size(); ++i)
                        processors[i]->process (buffers[i]);

                    watch.look (buffers[0]);

                    if (block >= blocksBefore + 1 + blocksAfter - measuredBlocks)
                        for (size_t i = 0; i < instances.size(); ++i)
                            level[i] += getRms (buffers[i]) / measuredBlocks;
                }

                const auto what = juce::String (hostile.name) + " with " + settingName + ", mode " + juce::String (mode + 1);
                const auto sane = level[0] > 0.5 * level[1] && level[0] < 2.0 * level[1];

                // One line per failing row: the table is large.
                if (!watch.isWithinFullScale() || !sane)
                {
                    ++failures;
                    context.expect (watch.isWithinFullScale(), what + ": output " + watch.describe());
                    context.expect (sane, what + ": level a second later " + juce::String (level[0], 4) + " against " + juce::String (level[1], 4) + " unhit");
                }
            }
        }
    }

    context.note (juce::String (std::size (settings) * numModes * std::size (hostileInputs)) + " hostile rows, " + juce::String (failures) + " failed");

    for (auto* instance : instances)
        instance->releaseResources();
}

/** CPU seconds of the calling thread. */
double getThreadCpuSeconds()
{
    timespec time {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &time);
    return (double) time.tv_sec + (double) time.tv_nsec * 1.0e-9;
}

void checkSilenceAfterLoudInput (CheckContext& context)
{
    static constexpr double loudSeconds = 1.0;
    static constexpr double measuredSeconds = 2.0;
    static constexpr int blockSize = 512;

    // Long, dense, filtered echoes: the tail that decays towards subnormal numbers for longest.
    static constexpr std::pair<const char*, float> ringingSettings[] {
        { "Feedback", 0.9f }, { "Diffusion Amount", 0.8f }, { "Low Cut Resonance", 0.5f }, { "High Cut", 0.7f }, { "Tape", 0.5f }
    };

    // After preparing, as an LV2 plug-in takes the ports as they are in the first block after the
    // restore JUCE's LV2 hosting makes on every preparation.
    HostAudio::prepare (context.instance, standardSampleRate, blockSize);

    for (const auto& [name, value] : ringingSettings)
        if (auto* parameter = HostAudio::findParameter (context.instance, name))
            parameter->setValue (value);
    HostAudio::BlockProcessor processor (context.instance);
    juce::AudioBuffer<float> buffer (HostAudio::numChannels, blockSize);
    juce::Random random (23);
    const auto blocks = blocksFor (standardSampleRate, blockSize, measuredSeconds);

    const auto processFor = [&] (int numBlocks, float amplitude)
    {
        const auto start = getThreadCpuSeconds();

        for (int block = 0; block < numBlocks; ++block)
        {
            if (amplitude > 0.0f)
                HostAudio::fillWithTestSignal (buffer, random, amplitude);
            else
                buffer.clear();

            processor.process (buffer);
        }

        return getThreadCpuSeconds() - start;
    };

    processFor (blocksFor (standardSampleRate, blockSize, loudSeconds), fullScale);
    const auto loudTime = processFor (blocks, fullScale);
    const auto silentTime = processFor (blocks, 0.0f);

    context.note ("CPU for " + juce::String (measuredSeconds) + " s of audio: loud " + juce::String (loudTime * 1000.0, 2) + " ms, silence after it "
        + juce::String (silentTime * 1000.0, 2) + " ms, ratio silence/loud " + juce::String (silentTime / std::max (loudTime, 1.0e-9), 2));
    context.expect (HostAudio::isFinite (buffer), "finite output during the silent tail");
}

void checkParametersFromSecondThread (CheckContext& context)
{
    static constexpr double seconds = 2.0;

    HostAudio::prepare (context.instance, standardSampleRate, standardBlockSize);
    HostAudio::BlockProcessor processor (context.instance);
    juce::AudioBuffer<float> buffer (HostAudio::numChannels, standardBlockSize);
    Automation automation (context.instance, 29);
    juce::Random random (31);
    OutputWatch watch;
    std::atomic<bool> audioRunning { true };

    // A change every tenth of a millisecond is still dozens per block; the pause leaves the
    // processor to whatever else runs on the machine.
    const auto automate = [&]
    {
        while (audioRunning)
        {
            automation.randomiseOne();
            std::this_thread::sleep_for (automationPause);
        }
    };
    std::thread automationThread (automate);

    const auto processAudio = [&]
    {
        processTestSignal (processor, buffer, random, blocksFor (standardSampleRate, standardBlockSize, seconds), watch);
        audioRunning = false;
    };
    AllocationCounter::reset();
    runWithAudioThread (processAudio, [] {});

    automationThread.join();
    const auto situation = juce::String ("parameters changed from a second thread while audio runs");
    context.expect (watch.isWithinFullScale(), situation + ": " + watch.describe());
    judgeAudioThreadHeapCalls (context, situation);
}

/** The state of an instance whose parameters were set to random values, once the plug-in has
    finished what it hands to its message thread after the changes. */
juce::MemoryBlock makeRandomState (CheckContext& context, juce::int64 seed)
{
    auto source = context.plugin.createInstance();
    HostAudio::prepare (*source, standardSampleRate, standardBlockSize);
    Automation (*source, seed).randomiseAll();

    juce::MemoryBlock state;
    context.expect (HostAudio::settleUntilStateSteady (*source, standardBlockSize, state), "the state of random values settles (seed " + juce::String (seed) + ")");
    return state;
}

/** Settles until the instance saves exactly the expected state, up to a bound; returns the last one saved. */
juce::MemoryBlock settleUntilSaved (juce::AudioPluginInstance& instance, const juce::MemoryBlock& expected)
{
    juce::MemoryBlock saved;
    HostAudio::settleUntil (instance, standardBlockSize, [&]
        {
            instance.getStateInformation (saved);
            return saved == expected; });
    return saved;
}

void checkStateWhileAudioRuns (CheckContext& context)
{
    static constexpr double seconds = 2.0;

    const auto otherState = makeRandomState (context, 37);
    HostAudio::prepare (context.instance, standardSampleRate, standardBlockSize);
    HostAudio::BlockProcessor processor (context.instance);
    juce::AudioBuffer<float> buffer (HostAudio::numChannels, standardBlockSize);
    juce::Random random (41);
    OutputWatch watch;
    int stateOperations = 0;

    const auto processAudio = [&]
    { processTestSignal (processor, buffer, random, blocksFor (standardSampleRate, standardBlockSize, seconds), watch); };

    const auto saveAndRestore = [&]
    {
        juce::MemoryBlock saved;
        context.instance.getStateInformation (saved);
        context.instance.setStateInformation (otherState.getData(), (int) otherState.getSize());
        context.instance.setStateInformation (saved.getData(), (int) saved.getSize());
        stateOperations += 3;
    };

    AllocationCounter::reset();
    runWithAudioThread (processAudio, saveAndRestore);

    const auto situation = juce::String ("state saved and restored while audio runs");
    context.note (juce::String (stateOperations) + " state saves and restores while audio ran");
    context.expect (watch.isWithinFullScale(), situation + ": " + watch.describe());
    judgeAudioThreadHeapCalls (context, situation);

    // Nothing may have been lost on the way: the last restore must stick.
    context.instance.setStateInformation (otherState.getData(), (int) otherState.getSize());
    const auto after = settleUntilSaved (context.instance, otherState);
    context.expect (after == otherState, "the state restored while audio ran reads back unchanged");
}

void checkStateByteExact (CheckContext& context)
{
    for (const juce::int64 seed : { 43, 47, 53 })
    {
        const auto first = makeRandomState (context, seed);

        HostAudio::prepare (context.instance, standardSampleRate, standardBlockSize);
        context.instance.setStateInformation (first.getData(), (int) first.getSize());
        const auto second = settleUntilSaved (context.instance, first);

        const auto matches = context.expect (second == first, "save, restore, save gives identical bytes (seed " + juce::String (seed) + ", " + juce::String ((int) first.getSize()) + " and " + juce::String ((int) second.getSize()) + " bytes)");

        if (!matches)
        {
            context.note ("first:  " + first.toString().substring (0, 600));
            context.note ("second: " + second.toString().substring (0, 600));
        }
    }
}
}

const std::vector<NamedCheck>& getValidationChecks()
{
    static const std::vector<NamedCheck> checks {
        { "allocationCounter", checkAllocationCounter },
        { "noAllocationsOnAudioThread", checkNoAllocationsOnAudioThread },
        { "rateAndBlockSizeMatrix", checkRateAndBlockSizeMatrix },
        { "blockLargerThanPrepared", checkBlockLargerThanPrepared },
        { "randomAutomation", checkRandomAutomation },
        { "nonFiniteAndSubnormalInput", checkNonFiniteAndSubnormalInput },
        { "hostileInput", checkHostileInput },
        { "silenceAfterLoudInput", checkSilenceAfterLoudInput },
        { "parametersFromSecondThread", checkParametersFromSecondThread },
        { "stateWhileAudioRuns", checkStateWhileAudioRuns },
        { "stateByteExact", checkStateByteExact },
    };

    return checks;
}
