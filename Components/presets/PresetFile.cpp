/*
 * Reads, creates and writes single preset files as XML elements, and derives a preset's listed
 * name from its file name. Only files whose name contains the extension count as presets, which
 * the temporary names used while saving never do. write serialises the element in memory first,
 * writes it to a hidden temporary file beside the target, checks the size on disk and only then
 * moves it over the target, so every failure path deletes the temporary and leaves the target
 * untouched.
 */
#include "PresetFile.h"

namespace CV::PresetFile
{

namespace
{
// A preset is about 1.5 kB; anything far larger is not one and is refused rather than read whole.
constexpr juce::int64 maximumFileBytes = 1 << 20;

constexpr const char* temporarySuffix = ".saving";
}

juce::String nameOf (const juce::File& file)
{
    // getFileNameWithoutExtension strips only the last dot part, so "Pad.cvpreset.cvpreset" gives
    // "Pad.cvpreset" here and the check below turns that into "Pad".
    auto name = file.getFileNameWithoutExtension();

    if (name.endsWith (extension))
        name = name.dropLastCharacters (juce::String (extension).length());

    return name;
}

bool isPresetFile (const juce::File& file)
{
    // A match anywhere in the name counts, so "Pad.cvpreset.bak" is accepted while the temporary
    // ".Pad.saving" is not.
    return file.getFileName().contains (extension);
}

juce::File withExtension (const juce::File& file)
{
    // "Pad" becomes "Pad.cvpreset" in the same folder; "Pad.cvpreset" is returned as it is.
    return file.getFileName().endsWith (extension) ? file : file.getSiblingFile (file.getFileName() + extension);
}

std::unique_ptr<juce::XmlElement> read (const juce::File& file)
{
    // The size is checked before parsing so an oversized file is never read into memory; the
    // parser yields nothing for text that is not XML.
    if (!file.existsAsFile() || file.getSize() > maximumFileBytes)
        return nullptr;

    return juce::XmlDocument::parse (file);
}

juce::XmlElement create (const juce::AudioProcessorValueTreeState& parameters,
    const std::vector<juce::String>& parameterIDs,
    const juce::String& attributePrefix,
    const juce::String& name,
    const juce::String& pluginVersion)
{
    juce::XmlElement preset (rootTag);

    // IDs the tree has no raw value for are skipped, so the file simply lacks their attributes and
    // loading gives them their defaults.
    for (const auto& id : parameterIDs)
        if (auto* value = parameters.getRawParameterValue (id))
            preset.setAttribute (attributePrefix + id, (double) value->load());

    // Set after the parameter values, so these two attributes overwrite any parameter attribute
    // that happens to share their key.
    preset.setAttribute (nameAttribute, name);
    preset.setAttribute (versionAttribute, pluginVersion);
    return preset;
}

juce::Result write (const juce::XmlElement& preset, const juce::File& file)
{
    if (file == juce::File() || file.isDirectory())
        return juce::Result::fail ("a folder has that name");

    // The temporary name must not look like a preset, so a crash mid-save never lists it.
    const auto folder = file.getParentDirectory();
    // replace drops every occurrence of the extension, so "Warm.cvpreset" saves through
    // ".Warm.saving".
    const auto temporary = folder.getChildFile ("." + file.getFileName().replace (extension, "") + temporarySuffix);

    if (!folder.createDirectory())
        return juce::Result::fail ("the folder " + folder.getFileName().quoted() + " cannot be made");

    // A file output stream appends to an existing file, so a temporary left over from an earlier
    // crash would otherwise get the new text added to its end and fail the size check.
    temporary.deleteFile();

    juce::MemoryOutputStream text;
    preset.writeTo (text, {});

    {
        // The stream is scoped so it is closed before the size is read and the file is renamed.
        juce::FileOutputStream stream (temporary);

        if (!stream.openedOk())
            return juce::Result::fail ("the folder " + folder.getFileName().quoted() + " cannot be written to");

        stream.write (text.getData(), text.getDataSize());
        stream.flush();
    }

    // A full disk may take part of a write without an error: only the size tells.
    if (temporary.getSize() != (juce::int64) text.getDataSize())
    {
        temporary.deleteFile();
        return juce::Result::fail ("the disk is full or failing");
    }

    // Moves the temporary over the target in one step, replacing an older file of that name.
    if (!temporary.replaceFileIn (file))
    {
        temporary.deleteFile();
        return juce::Result::fail ("the old file cannot be replaced");
    }

    return juce::Result::ok();
}

}
