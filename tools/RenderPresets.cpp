/*
 * Implements the renderer's preset options over a preset library created afresh on every call and
 * bound to the given processor. load resolves its argument in a fixed order: an existing file, the
 * init name, a library name, then a plain number. select loads by number, and save and
 * fileForSaving share the library's rule for the target file. list and describe both put the init
 * entry first and then walk the categories in the same order, so their numbers agree.
 */
#include "RenderPresets.h"

#include "PluginProcessor.h"
#include "ProcessorPresets.h"

namespace
{
/** Wide enough for the numbers of any bank a person keeps. */
constexpr int numberColumnWidth = 5;

juce::String numbered (int number, const juce::String& name)
{
    // Example: number 7 and "Echo" give four spaces, "7", two spaces, "Echo" and a newline.
    return juce::String (number).paddedLeft (' ', numberColumnWidth) + "  " + name + "\n";
}
}

juce::Result RenderPresets::load (VantrelDelayAudioProcessor& processor, const juce::String& fileOrName)
{
    const auto library = ProcessorPresets::createLiveSideLibrary (processor);
    // getChildFile resolves a relative path against the working directory, so a path given
    // relative to the shell's folder is found.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (fileOrName);

    if (file.existsAsFile())
        return library->loadPresetFile (file) ? juce::Result::ok()
                                              : juce::Result::fail ("could not read preset file " + file.getFullPathName());

    // 0 marks that nothing matched; it is never a valid choice here.
    auto number = 0;

    if (fileOrName == CV::PresetLibrary::initName)
        number = CV::PresetLibrary::initNumber;
    else if (const auto preset = library->findPreset (fileOrName))
        number = preset->number;
    else if (fileOrName.containsOnly ("0123456789") && fileOrName.length() < numberColumnWidth
        && juce::isPositiveAndNotGreaterThan (fileOrName.getIntValue(), library->getNumberOfItems()))
        number = fileOrName.getIntValue();

    if (number == 0)
        return juce::Result::fail ("no preset file or preset named \"" + fileOrName + "\" in " + library->presetsRoot.getFullPathName()
            + " (see --list-presets)");

    return library->selectPreset (number) ? juce::Result::ok()
                                          : juce::Result::fail ("could not read preset \"" + fileOrName + "\"");
}

std::vector<RenderPresets::Entry> RenderPresets::list (VantrelDelayAudioProcessor& processor)
{
    const auto library = ProcessorPresets::createLiveSideLibrary (processor);
    // The init entry comes first, with an empty category, matching the first line describe prints.
    std::vector<Entry> entries { { CV::PresetLibrary::initNumber, {}, CV::PresetLibrary::initName } };

    for (const auto& category : library->getCategories())
        for (const auto& preset : category.presets)
            entries.push_back ({ preset.number, category.name, preset.name });

    return entries;
}

juce::Result RenderPresets::select (VantrelDelayAudioProcessor& processor, int number)
{
    return ProcessorPresets::createLiveSideLibrary (processor)->selectPreset (number)
        ? juce::Result::ok()
        : juce::Result::fail ("could not read preset number " + juce::String (number));
}

juce::Result RenderPresets::save (VantrelDelayAudioProcessor& processor, const juce::File& file)
{
    const auto library = ProcessorPresets::createLiveSideLibrary (processor);

    // The error names the file that savePreset would have written, which can differ from the file
    // asked for.
    return library->savePreset (file) ? juce::Result::ok()
                                      : juce::Result::fail ("could not write preset file " + library->getFileForSaving (file).getFullPathName());
}

juce::File RenderPresets::fileForSaving (VantrelDelayAudioProcessor& processor, const juce::File& file)
{
    return ProcessorPresets::createLiveSideLibrary (processor)->getFileForSaving (file);
}

juce::String RenderPresets::describe (VantrelDelayAudioProcessor& processor)
{
    const auto library = ProcessorPresets::createLiveSideLibrary (processor);
    juce::String text;
    text << "Presets in " << library->presetsRoot.getFullPathName() << "\n";

    // Only the factory folders that exist on disk are mentioned.
    for (const auto& folder : library->factoryRoots)
        if (folder.isDirectory())
            text << "Factory presets in " << folder.getFullPathName() << "\n";

    text << numbered (CV::PresetLibrary::initNumber, CV::PresetLibrary::initName);

    // Every category is listed, an empty one too, so that a user sees where their folders are.
    for (const auto& category : library->getCategories())
    {
        text << category.name << "\n";

        for (const auto& preset : category.presets)
            text << numbered (preset.number, preset.name);
    }

    return text;
}
