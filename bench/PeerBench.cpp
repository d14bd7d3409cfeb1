// Quello against the fastest Linux delay we know of, Calf Vintage Delay, side by side in one
// run: the peer and Quello's own LV2 build are both hosted as a DAW hosts them, the engine is
// also measured alone, and the runs of the three alternate so that the machine's load falls on
// all of them alike. Prints the ratios each row's target is stated in.
#include "BenchCommon.h"
#include "Delay.h"
#include "ParamRanges.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <iostream>
#include <optional>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr const char* peerUri = "http://calf.sourceforge.net/plugins/VintageDelay";
constexpr const char* peerName = "Calf Vintage Delay";

/** A setting as a host sets it: parameter IDs and values in the parameters' own units. */
using Settings = std::vector<std::pair<juce::String, float>>;

struct Row
{
    const char* name;
    Settings settings;
    double target; // the least realtime-factor ratio to the peer
};

std::vector<Row> rows()
{
    using ParamRanges::PlaybackMode;
    static constexpr double normalTarget = 2.0, otherModeTarget = 1.2, diffusionTarget = 0.5, worstTarget = 0.25;
    static constexpr std::pair<PlaybackMode, const char*> otherModes[] {
        { PlaybackMode::revForw, "Rev Forw, defaults" }, { PlaybackMode::pureRev, "Pure Rev, defaults" },
        { PlaybackMode::chaos, "Chaos, defaults" }, { PlaybackMode::revChaos, "Rev Chaos, defaults" },
        { PlaybackMode::frequency, "Frequency, defaults" }, { PlaybackMode::pitch, "Pitch, defaults" }
    };

    std::vector<Row> result { { "Normal, defaults", {}, normalTarget } };

    for (const auto& [mode, name] : otherModes)
        result.push_back ({ name, { { ParamIDs::mode, (float) mode } }, otherModeTarget });

    const Settings diffusion { { ParamIDs::diffAmt, 1.0f }, { ParamIDs::diffSize, 1.0f }, { ParamIDs::diffQuality, (float) ParamRanges::highestDiffQuality } };
    result.push_back ({ "diffusion 1.0, quality 8", diffusion, diffusionTarget });

    auto worst = diffusion;
    worst.insert (worst.end(), { { ParamIDs::mode, (float) PlaybackMode::pitch }, { ParamIDs::pitchShift, (float) ParamRanges::maximumPitchShiftSemitones }, { ParamIDs::lowCut, 150.0f }, { ParamIDs::highCut, 6000.0f }, { ParamIDs::lowCutQ, 0.4f }, { ParamIDs::highCutQ, 0.4f }, { ParamIDs::fdbFil, 1.0f }, { ParamIDs::distortion, 0.6f }, { ParamIDs::duck, 0.5f }, { ParamIDs::duckAttack, 0.1f }, { ParamIDs::duckRelease, 0.3f }, { ParamIDs::tape, 1.0f }, { ParamIDs::modAmt, 1.0f }, { ParamIDs::modRate, 0.4f }, { ParamIDs::pipo, 1.0f }, { ParamIDs::spread, 0.5f }, { ParamIDs::midSideMode, 1.0f } });
    result.push_back ({ "worst: pitch +12, diffusion 8, everything on", worst, worstTarget });
    return result;
}

/** The engine alone, fed the same parameter snapshot the plug-in builds from its values. */
class EngineAlone
{
public:
    explicit EngineAlone (const Settings& settings)
    {
        for (size_t i = 0; i < ParamIDs::all.size(); ++i)
        {
            values[i].store (ParamRanges::defaultValueOf (ParamIDs::all[i]));
            raw[i] = &values[i];
        }

        for (const auto& [id, value] : settings)
            for (size_t i = 0; i < ParamIDs::all.size(); ++i)
                if (id == ParamIDs::all[i])
                    values[i].store (value);

        engine.prepare ((float) sampleRate, 2);
        params.refresh (raw, (float) sampleRate);
    }

    void process (float* left, float* right, int numSamples)
    {
        juce::ScopedNoDenormals noDenormals;
        engine.process (left, right, numSamples, params, transport);
    }

private:
    std::array<std::atomic<float>, ParamIDs::all.size()> values;
    DelayParams::RawValues raw {};
    DelayParams params;
    TransportInfo transport;
    Delay engine;
};

/** A plug-in loaded through JUCE's LV2 hosting, prepared for stereo blocks. */
class HostedPlugin
{
public:
    static std::unique_ptr<HostedPlugin> load (juce::LV2PluginFormat& format, const juce::String& uri)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, uri);
        juce::String error;

        if (found.isEmpty())
            return nullptr;

        auto instance = format.createInstanceFromDescription (*found.getFirst(), sampleRate, Bench::blockSize, error);

        if (instance == nullptr)
        {
            std::cerr << "cannot create " << uri << ": " << error << std::endl;
            return nullptr;
        }

        return std::unique_ptr<HostedPlugin> (new HostedPlugin (std::move (instance)));
    }

    /** Sets every parameter to its default, then each value of settings in its own units, so
        that a row starts from the defaults as the engine alone does, whatever the row before it
        set; an unknown ID is reported and skipped. */
    void apply (const Settings& settings)
    {
        for (auto* parameter : instance->getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());

        for (const auto& [id, value] : settings)
        {
            auto* parameter = find (id);

            if (parameter == nullptr)
            {
                std::cerr << "no parameter " << id << std::endl;
                continue;
            }

            // The mode's values are labelled choices: its normalised value is its place in the range.
            const auto normalised = id == ParamIDs::mode ? (value - (float) ParamRanges::firstMode) / (float) (ParamRanges::lastMode - ParamRanges::firstMode)
                                                         : parameter->getValueForText (juce::String (value));
            parameter->setValueNotifyingHost (normalised);
        }

        // A hosted LV2 takes parameter changes with its next blocks: let them arrive before timing.
        static constexpr int settleBlocks = 8;
        static constexpr int dispatchMilliseconds = 20;

        for (int i = 0; i < settleBlocks; ++i)
            process (buffer.getWritePointer (0), buffer.getWritePointer (1), Bench::blockSize);

        juce::MessageManager::getInstance()->runDispatchLoopUntil (dispatchMilliseconds);
    }

    void process (float* left, float* right, int numSamples)
    {
        float* channelPointers[] = { left, right };
        juce::AudioBuffer<float> block (channelPointers, 2, numSamples);
        instance->processBlock (block, midi);
    }

private:
    explicit HostedPlugin (std::unique_ptr<juce::AudioPluginInstance> instanceToUse)
        : instance (std::move (instanceToUse))
        , buffer (2, Bench::blockSize)
    {
        instance->enableAllBuses();
        auto layout = instance->getBusesLayout();

        for (auto* buses : { &layout.inputBuses, &layout.outputBuses })
            for (auto& channelSet : *buses)
                channelSet = juce::AudioChannelSet::stereo();

        instance->setBusesLayout (layout);
        instance->setRateAndBufferSizeDetails (sampleRate, Bench::blockSize);
        instance->prepareToPlay (sampleRate, Bench::blockSize);
        buffer.clear();
        midi.ensureSize (1024);
    }

    juce::AudioProcessorParameter* find (const juce::String& id) const
    {
        // Through LV2 each parameter is a control port, whose symbol is "p_" + its ID; the
        // framework's LV2 hosting names it "sym:" + that symbol.
        for (auto* parameter : instance->getParameters())
            if (auto* withID = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                if (withID->getParameterID().fromLastOccurrenceOf (":", false, false) == "p_" + id)
                    return parameter;

        return nullptr;
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

/** Medians of the alternating runs: the peer, Quello hosted, the engine alone. */
struct Measured
{
    double peer = 0.0, hosted = 0.0, engine = 0.0;
};

Measured measureRow (const Row& row, HostedPlugin& peer, HostedPlugin* quello, const Bench::NoiseInput& input)
{
    EngineAlone engine (row.settings);

    if (quello != nullptr)
        quello->apply (row.settings);

    std::vector<double> peerFactors, hostedFactors, engineFactors;
    const auto runOf = [&] (auto& processor)
    { return Bench::measureOnce (sampleRate, input, [&] (float* left, float* right, int n)
          { processor.process (left, right, n); }); };

    // One untimed run each first: the lines' memory is touched and the caches hold the code.
    runOf (peer);
    runOf (engine);

    if (quello != nullptr)
        runOf (*quello);

    for (int run = 0; run < Bench::numRuns; ++run)
    {
        peerFactors.push_back (runOf (peer));

        if (quello != nullptr)
            hostedFactors.push_back (runOf (*quello));

        engineFactors.push_back (runOf (engine));
    }

    Measured result;
    result.peer = Bench::median (peerFactors);
    result.hosted = quello != nullptr ? Bench::median (hostedFactors) : 0.0;
    result.engine = Bench::median (engineFactors);
    return result;
}

std::optional<juce::File> argumentAfter (const juce::StringArray& args, const juce::String& flag)
{
    const auto index = args.indexOf (flag);
    return index >= 0 && index + 1 < args.size() ? std::optional<juce::File> (juce::File (args[index + 1])) : std::nullopt;
}
}

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    juce::LV2PluginFormat format;
    auto peer = HostedPlugin::load (format, peerUri);

    if (peer == nullptr)
    {
        std::printf ("quello-bench-peer: %s (%s) is not installed: nothing to compare with (make bench installs it)\n", peerName, peerUri);
        return 0;
    }

    std::unique_ptr<HostedPlugin> quello;

    if (const auto bundle = argumentAfter (args, "--lv2"))
    {
        format.searchPathsForPlugins (juce::FileSearchPath (bundle->getParentDirectory().getFullPathName()), false, false);
        quello = HostedPlugin::load (format, QUELLO_LV2_URI);
    }

    if (quello == nullptr)
        std::printf ("Quello's LV2 build was not found (--lv2 <bundle>): only the engine alone is measured\n");

    const auto processor = Bench::stayOnThisProcessor();
    std::printf ("quello-bench-peer: %s against Quello at %.0f kHz, stereo, block %d, noise input;\n"
                 "realtime factors (audio seconds per CPU second), medians of %d alternating runs of %.0f s each,\n"
                 "%s\n\n",
        peerName, sampleRate / 1000.0, Bench::blockSize, Bench::numRuns, Bench::secondsPerRun,
        Bench::processorNote (processor).c_str());
    std::printf ("%-46s %9s %9s %9s %9s %9s %7s  %s\n", "Quello setting (peer at its defaults)", "peer", "hosted", "engine", "hosted/p", "engine/p", "target", "met");

    const Bench::NoiseInput input;

    for (const auto& row : rows())
    {
        const auto measured = measureRow (row, *peer, quello.get(), input);
        const auto hostedRatio = measured.hosted / measured.peer;
        const auto engineRatio = measured.engine / measured.peer;
        const auto met = quello != nullptr ? hostedRatio >= row.target : engineRatio >= row.target;
        std::printf ("%-46s %8.0fx %8.0fx %8.0fx %9.2f %9.2f %6.2fx  %s\n", row.name, measured.peer, measured.hosted, measured.engine,
            hostedRatio, engineRatio, row.target, met ? "yes" : "no");
        std::fflush (stdout);
    }

    return 0;
}
