#include "ProcessorPresets.h"
#include "ProcessorTestHelpers.h"
#include "ScopedDataHome.h"

#include <atomic>
#include <thread>

namespace
{
constexpr int numPresets = 5;
constexpr int presetLoads = 3000;

/** The loaded preset a state block names for one side, with what makes it consistent: the
    file's name is the preset's name (less the modified mark), "-init-" has no file and number 1. */
void expectConsistentBookkeeping (const juce::XmlElement& state, const juce::String& side)
{
    const auto name = state.getStringAttribute ("presetName" + side).trimCharactersAtEnd ("*");
    const auto path = state.getStringAttribute ("presetPath" + side);
    const auto number = state.getIntAttribute ("presetId" + side);

    if (path.isEmpty())
    {
        EXPECT_EQ (name, CV::initPresetName) << side;
        EXPECT_EQ (number, CV::initPresetNumber) << side;
    }
    else
    {
        const auto fileName = juce::File (path).getFileNameWithoutExtension();
        EXPECT_EQ (name, fileName) << side;
        // The list is "-init-", then "Preset 0" .. "Preset 4" of one category.
        EXPECT_EQ (number, CV::initPresetNumber + 1 + fileName.getTrailingIntValue()) << side;
    }
}
}

// A preset chosen in the editor loads on the message thread while the host saves and restores
// its project on its own threads: every saved block must pair each name with its own preset's
// path and number, and nothing may crash (this also runs under the sanitizers).
TEST_F (ProcessorTest, PresetLoadsWhileTheHostSavesAndRestoresKeepEverySavedBlockConsistent)
{
    ScopedDataHome dataHome;
    const auto presetsRoot = CV::PresetLibrary::getPresetsRoot (ProcessorPresets::productName);

    for (int i = 0; i < numPresets; ++i)
    {
        juce::XmlElement preset ("xmlToSave");
        preset.setAttribute ("plugin_version", ProcessorPresets::pluginVersion);
        preset.setAttribute ("preset_feedback", 0.1 * i);
        const auto file = presetsRoot.getChildFile ("Stress/Preset " + juce::String (i) + ".cvpreset");
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (preset.writeTo (file));
    }

    auto library = ProcessorPresets::createLiveSideLibrary (processor);
    ASSERT_EQ (library->getNumberOfItems(), numPresets + 1);

    std::atomic<bool> loading { true };
    std::thread loader ([&]
        {
            for (int load = 0; load < presetLoads; ++load)
                library->selectPreset (CV::initPresetNumber + load % (numPresets + 1));

            loading = false; });

    int blocksChecked = 0;

    while (loading || blocksChecked == 0)
    {
        const auto block = saved (processor);
        const auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        ASSERT_NE (state, nullptr);
        expectConsistentBookkeeping (*state, "A");
        expectConsistentBookkeeping (*state, "B");
        restore (processor, block);
        ++blocksChecked;
    }

    loader.join();
    std::cout << blocksChecked << " saved blocks checked during " << presetLoads << " preset loads\n";
}
