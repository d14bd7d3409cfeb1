/*
 * Sets up the preset libraries. The preset parameters are the record parameters of ParamIDs::all,
 * collected once. Each library gets the bookkeeping of side A or side B. Its reset callback raises
 * resetRequest for the audio thread. When dry and wet are locked, they are excluded from presets.
 */
#include "ProcessorPresets.h"
#include "PluginProcessor.h"
#include "PresetParamsFields.h"

namespace
{
/** Versions before 1.3 stored the delay-time mode as four switches, one per timeMode value. */
CV::PresetLibrary::LegacySwitches timeModeSwitches()
{
    return { ParamIDs::timeMode, { "ms", "nrm", "trip", "dot" }, { "1.0", "1.1", "1.2" }, "1.0.0" };
}
}

namespace ProcessorPresets
{
const std::vector<juce::String>& parameterIDs()
{
    // A static local is built once, on first call, and the returned reference stays valid for the
    // program's life.
    static const std::vector<juce::String> ids = []
    {
        std::vector<juce::String> presetIDs;

        for (const auto* id : ParamIDs::all)
            if (PresetParamsFields::isRecordParameter (id))
                presetIDs.emplace_back (id);

        return presetIDs;
    }();

    return ids;
}

juce::StringArray exclusionsFor (bool lockDryWet)
{
    if (lockDryWet)
        return { ParamIDs::dry, ParamIDs::wet };

    return {};
}

std::unique_ptr<CV::PresetLibrary> createLibrary (VantrelDelayAudioProcessor& processor, bool forSideA)
{
    // The reset callback holds the processor by reference, so a library must not outlive its
    // processor.
    auto library = std::make_unique<CV::PresetLibrary> (
        productName,
        processor.parameters,
        parameterIDs(),
        processor.splitTestRecords.bookkeepingOf (forSideA ? SplitTestRecords::Side::a : SplitTestRecords::Side::b),
        pluginVersion,
        [&processor]
        { processor.resetRequest.store (true); },
        attributePrefix);
    library->legacySwitches = timeModeSwitches();
    // The lock is read once at creation, so a later change to the lock does not reach a library
    // that already exists.
    library->excludedParameterIDs = exclusionsFor (processor.splitTestRecords.isDryWetLocked());
    return library;
}

std::unique_ptr<CV::PresetLibrary> createLiveSideLibrary (VantrelDelayAudioProcessor& processor)
{
    return createLibrary (processor, processor.sideAActive.load());
}
}
