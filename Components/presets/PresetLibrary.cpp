/*
 * Builds the numbered preset list from the user's presets root and the factory roots, and loads,
 * steps through, saves and re-binds presets against one parameter tree. A scan collects category
 * folders from the user's root first and the factory roots after, drops factory files at a place a
 * user file already holds, sorts everything naturally and numbers the files from 2 on. Every load
 * stores the file's name, path and number in the bookkeeping and keeps a copy of its element in
 * lastLoadedPreset. isModified compares the parameters with that copy, and updateModifiedMark
 * turns the result into a trailing "*" on the stored name.
 */
#include "PresetLibrary.h"

#include <algorithm>
#include <cmath>

namespace CV
{

namespace
{
// The user's root ends in "Presets" under the data home, while each factory root ends in "presets"
// under a lower-case product folder.
constexpr const char* presetsFolderName = "Presets";
constexpr const char* factoryFolderName = "presets";

/** The freedesktop base-directory default for XDG_DATA_DIRS. */
constexpr const char* defaultDataDirs = "/usr/local/share:/usr/share";
constexpr const char* modifiedMark = "*";

/** A preset file found below a category folder; its path inside the folder is its place. */
struct FoundPreset
{
    // The file's path below its category folder, such as "Bass/Deep.cvpreset", which is also how a
    // user file and a factory file are matched.
    juce::String relativePath;
    juce::File file;
};

struct FoundCategory
{
    juce::String name;
    std::vector<FoundPreset> presets;
};

/** Adds the presets in the category folders of one root to the categories found so far. A place
    that a root searched earlier already filled is skipped: earlier roots take precedence. */
void collectPresets (const juce::File& root, std::vector<FoundCategory>& found)
{
    // Only the root's direct subfolders become categories; files lying directly in a root are
    // never listed.
    for (const auto& folder : root.findChildFiles (juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::noCycles))
    {
        const auto name = PresetFile::nameOf (folder);
        auto category = std::find_if (found.begin(), found.end(), [&name] (const FoundCategory& entry)
            { return entry.name == name; });

        // A category name met in a later root joins the existing entry instead of adding a second
        // one.
        if (category == found.end())
            category = found.insert (found.end(), { name, {} });

        auto& presets = category->presets;

        // The search is recursive, so presets in nested folders belong to the top category and
        // their relative path keeps the subfolders.
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::noCycles))
        {
            const auto relativePath = file.getRelativePathFrom (folder);
            const auto isTaken = std::any_of (presets.begin(), presets.end(), [&relativePath] (const FoundPreset& preset)
                { return preset.relativePath == relativePath; });

            if (PresetFile::isPresetFile (file) && !isTaken)
                presets.push_back ({ relativePath, file });
        }
    }
}

/** Case-insensitive natural order, ties broken case-sensitively so the order never depends
    on how the file system happens to list a folder. */
bool naturallyBefore (const juce::String& a, const juce::String& b)
{
    // "Preset 2" comes before "Preset 10"; "Pad" and "pad" tie here and are then ordered by their
    // code points, which puts "Pad" first.
    if (const auto order = a.compareNatural (b, false); order != 0)
        return order < 0;

    return a.compare (b) < 0;
}
}

PresetLibrary::PresetLibrary (const juce::String& productName,
    juce::AudioProcessorValueTreeState& parametersToUse,
    const std::vector<juce::String>& parameterIDsToUse,
    PresetBookkeeping& bookkeepingToUse,
    const juce::String& pluginVersionToWrite,
    std::function<void()> onPresetChangedToUse,
    const juce::String& attributePrefixToUse)
    : presetsRoot (getPresetsRoot (productName))
    , userFolder (presetsRoot.getChildFile (userFolderName))
    , factoryRoots (getFactoryRoots (productName))
    , pluginVersion (pluginVersionToWrite)
    , attributePrefix (attributePrefixToUse)
    , parameters (parametersToUse)
    , parameterIDs (parameterIDsToUse)
    , bookkeeping (bookkeepingToUse)
    , onPresetChanged (std::move (onPresetChangedToUse))
{
    // userFolder is built from presetsRoot in the initialiser list, which relies on presetsRoot
    // being declared first in the class.
    userFolder.createDirectory();
    updatePresetsList();
}

juce::File PresetLibrary::getPresetsRoot (const juce::String& productName)
{
    // Relative values of XDG_DATA_HOME are invalid and must be ignored.
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // An unset or empty variable is not an absolute path either, so both fall back to
    // ~/.local/share.
    const auto base = juce::File::isAbsolutePath (dataHome)
        ? juce::File (dataHome)
        : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");

    return base.getChildFile (makerFolderName).getChildFile (productName).getChildFile (presetsFolderName);
}

std::vector<juce::File> PresetLibrary::getFactoryRoots (const juce::String& productName)
{
    auto dataDirs = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_DIRS", {});

    if (dataDirs.isEmpty())
        dataDirs = defaultDataDirs;

    std::vector<juce::File> roots;

    // As for XDG_DATA_HOME, relative entries are invalid and ignored.
    for (const auto& dir : juce::StringArray::fromTokens (dataDirs, ":", {}))
        if (juce::File::isAbsolutePath (dir))
            roots.push_back (juce::File (dir).getChildFile (productName.toLowerCase()).getChildFile (factoryFolderName));

    return roots;
}

juce::File PresetLibrary::getFileForSaving (const juce::File& target) const
{
    const auto file = PresetFile::withExtension (target);

    // The first factory root holding the file decides: /usr/share/foo/presets/Bass/Deep.cvpreset
    // becomes <presetsRoot>/Bass/Deep.cvpreset.
    for (const auto& root : factoryRoots)
        if (file.isAChildOf (root))
            return presetsRoot.getChildFile (file.getRelativePathFrom (root));

    return file;
}

//==============================================================================
std::vector<PresetLibrary::Category> PresetLibrary::scanCategories() const
{
    // The user's root first, so that the user's file at a place hides the factory one.
    std::vector<FoundCategory> found;
    collectPresets (presetsRoot, found);

    for (const auto& root : factoryRoots)
        collectPresets (root, found);

    std::sort (found.begin(), found.end(), [] (const FoundCategory& a, const FoundCategory& b)
        { return naturallyBefore (a.name, b.name); });

    std::vector<Category> merged;
    // Numbers run on across categories: with two presets in the first category and one in the
    // second they are 2, 3 and 4.
    auto number = firstFileNumber;

    for (auto& [name, presets] : found)
    {
        // Relative paths are unique within a category and category names are unique, so both sorts
        // give one order whatever the scan order.
        std::sort (presets.begin(), presets.end(), [] (const FoundPreset& a, const FoundPreset& b)
            { return naturallyBefore (a.relativePath, b.relativePath); });

        Category category { name, {} };

        for (const auto& preset : presets)
            category.presets.push_back ({ number++, PresetFile::nameOf (preset.file), preset.file });

        merged.push_back (std::move (category));
    }

    return merged;
}

void PresetLibrary::updatePresetsList()
{
    categories = scanCategories();
}

int PresetLibrary::getNumberOfItems() const
{
    // Starts at 1 for the "-init-" entry.
    auto items = 1;

    for (const auto& category : categories)
        items += (int) category.presets.size();

    return items;
}

std::optional<PresetLibrary::Preset> PresetLibrary::findPreset (const juce::String& name) const
{
    // The exact pass runs over every category before any case-insensitive match is tried; among
    // equal matches the first in list order wins, and "Category/Name" matches nested presets as
    // well since only the file name is used.
    for (const auto ignoreCase : { false, true })
        for (const auto& category : categories)
            for (const auto& preset : category.presets)
                for (const auto& candidate : { preset.name, category.name + "/" + preset.name })
                    if (ignoreCase ? candidate.equalsIgnoreCase (name) : candidate == name)
                        return preset;

    return std::nullopt;
}

std::vector<juce::File> PresetLibrary::getPresetFiles() const
{
    // Only files in category folders are numbered, so number n is always the n-th item of the
    // browser's list; a stray file directly in a root would otherwise shift every number.
    std::vector<juce::File> files;

    // Scans the disk again rather than using the cached categories, so the files and numbers are
    // those on disk now.
    for (const auto& category : scanCategories())
        for (const auto& preset : category.presets)
            files.push_back (preset.file);

    return files;
}

int PresetLibrary::indexOf (const std::vector<juce::File>& files, const juce::String& path)
{
    const auto found = std::find_if (files.begin(), files.end(), [&path] (const juce::File& file)
        { return file.getFullPathName() == path; });
    // Paths are compared as exact strings; -1 means the file is not in the list.
    return found == files.end() ? -1 : (int) std::distance (files.begin(), found);
}

//==============================================================================
bool PresetLibrary::selectPreset (int number)
{
    // Numbers below 1 are rejected without any change.
    if (number < initNumber)
        return false;

    if (number == initNumber)
    {
        // Parameters are reset before the mark is updated, and forgetting the element leaves every
        // expected value at its default, so "-init-" shows no "*" right after selection.
        resetToDefaults();
        forgetLoadedPreset();
        bookkeeping.setLoadedPreset ({ initName, {}, initNumber });
        updateModifiedMark();

        if (onPresetChanged)
            onPresetChanged();

        return true;
    }

    const auto files = getPresetFiles();

    if (files.empty())
        return false;

    // Number 5 maps to index 3, the fourth file.
    auto index = number - firstFileNumber;

    if (index >= (int) files.size())
    {
        // Only the cached list is refreshed; the file loaded is the first of the scan just made,
        // numbered 2.
        updatePresetsList();
        index = 0;
    }

    return loadFile (files[(size_t) index], index + firstFileNumber);
}

bool PresetLibrary::loadPresetFile (const juce::File& file)
{
    const auto index = indexOf (getPresetFiles(), file.getFullPathName());
    // A file outside the list keeps the current number, so previous and next continue from where
    // the list was.
    return loadFile (file, index < 0 ? bookkeeping.getLoadedPreset().number : index + firstFileNumber);
}

bool PresetLibrary::loadFile (const juce::File& file, int number)
{
    const auto preset = PresetFile::read (file);

    if (preset == nullptr)
        return false;

    // The preset is adopted before the values are set because loadParamsFromXML ends by updating
    // the mark, which must compare against this file and not the previous one.
    adoptPreset (file, *preset, number);
    loadParamsFromXML (*preset);

    if (onPresetChanged)
        onPresetChanged();

    return true;
}

void PresetLibrary::adoptPreset (const juce::File& file, const juce::XmlElement& preset, int number)
{
    // The name is stored without "*"; the mark is worked out again once the values are set.
    bookkeeping.setLoadedPreset ({ PresetFile::nameOf (file), file.getFullPathName(), number });
    lastLoadedPreset = preset;
}

void PresetLibrary::forgetLoadedPreset()
{
    // An element without attributes makes every expected value the parameter's default.
    lastLoadedPreset = juce::XmlElement ("lastLoadedPreset");
}

int PresetLibrary::getPreviousPresetNumber() const
{
    const auto items = getNumberOfItems();
    const auto presetId = bookkeeping.getLoadedPreset().number;

    // From -init- or the first file this wraps to the last file, whose number equals the item
    // count: with three files, 2 goes to 4.
    if (presetId <= firstFileNumber)
        return items;

    // A stored number beyond the current list goes to the first file.
    if (presetId - 1 > items)
        return firstFileNumber;

    return presetId - 1;
}

int PresetLibrary::getNextPresetNumber() const
{
    const auto items = getNumberOfItems();
    const auto presetId = bookkeeping.getLoadedPreset().number;

    // From -init- stepping goes to 2 and from the last file it wraps to 2, so with files listed
    // the buttons never land on -init-.
    if (presetId < initNumber)
        return items;

    if (presetId < items)
        return presetId + 1;

    return firstFileNumber;
}

//==============================================================================
juce::XmlElement PresetLibrary::createPresetXml (const juce::String& name) const
{
    return PresetFile::create (parameters, parameterIDs, attributePrefix, name, pluginVersion);
}

juce::Result PresetLibrary::savePreset (const juce::File& target)
{
    const auto file = getFileForSaving (target);
    // The preset's stored name comes from the final file name, after the extension and any
    // factory-to-user redirection.
    const auto preset = createPresetXml (PresetFile::nameOf (file));

    // On failure nothing has changed: neither the list nor the bookkeeping.
    if (const auto written = PresetFile::write (preset, file); written.failed())
        return written;

    // The list is re-read first so a newly created file gets its number.
    updatePresetsList();

    // A file saved directly in a root or outside the roots is not listed and leaves the loaded
    // preset as it was.
    if (const auto index = indexOf (getPresetFiles(), file.getFullPathName()); index >= 0)
        adoptPreset (file, preset, index + firstFileNumber);

    // After adopting, the values equal the file and the "*" goes; when nothing was adopted the
    // mark is recomputed against the previous preset.
    updateModifiedMark();
    return juce::Result::ok();
}

//==============================================================================
void PresetLibrary::initialize()
{
    const auto files = getPresetFiles();
    auto loaded = bookkeeping.getLoadedPreset();

    // A file that can no longer be read cannot be the reference of the modified mark.
    const auto rebind = [this, &files, &loaded] (int index, bool needsSameName)
    {
        const auto& file = files[(size_t) index];

        // When the file is found only by number, the name must still match so that a shifted list
        // does not bind a different preset.
        if (needsSameName && PresetFile::nameOf (file) != loaded.name)
            return false;

        const auto preset = PresetFile::read (file);

        if (preset == nullptr)
            return false;

        // The number follows the file's current place, which may have moved since the project was
        // saved.
        loaded.number = index + firstFileNumber;
        loaded.name = PresetFile::nameOf (file);
        lastLoadedPreset = *preset;
        return true;
    };

    if (loaded.number == initNumber)
    {
        loaded.name = initName;
        forgetLoadedPreset();
    }
    else
    {
        // A stored path takes precedence; without one, number 4 means index 2.
        const auto index = loaded.path.isNotEmpty() ? indexOf (files, loaded.path) : loaded.number - firstFileNumber;
        const auto isIndex = index >= 0 && index < (int) files.size();

        if (!isIndex || !rebind (index, loaded.path.isEmpty()))
        {
            // Only the number is set to 1 and the reference forgotten; name and path are written
            // back as they were.
            loaded.number = initNumber;
            forgetLoadedPreset();
        }
    }

    // All three fields are written in one call, keeping name, path and number together.
    bookkeeping.setLoadedPreset (loaded);
}

//==============================================================================
juce::RangedAudioParameter* PresetLibrary::findParameter (const juce::String& parameterID) const
{
    return parameters.getParameter (parameterID);
}

float PresetLibrary::defaultValueOf (const juce::RangedAudioParameter& parameter) const
{
    // The default is held normalised, so it is converted to the parameter's own units to match the
    // stored values.
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}

float PresetLibrary::storedValue (const juce::XmlElement& preset, const juce::String& parameterID) const
{
    auto* parameter = findParameter (parameterID);
    jassert (parameter != nullptr);

    const auto attribute = attributePrefix + parameterID;

    if (!preset.hasAttribute (attribute))
        return defaultValueOf (*parameter);

    const auto value = preset.getDoubleAttribute (attribute);

    if (!std::isfinite (value))
        return defaultValueOf (*parameter);

    // Clamping in double first keeps a huge number from overflowing the float.
    const auto& range = parameter->getNormalisableRange();
    // A stored 1e40 becomes the end of the range instead of overflowing to infinity as a float.
    return (float) juce::jlimit ((double) range.start, (double) range.end, value);
}

std::optional<float> PresetLibrary::legacyValue (const juce::XmlElement& preset) const
{
    if (!legacySwitches.has_value())
        return std::nullopt;

    // A file without a version attribute counts as versionWhenMissing.
    const auto version = preset.getStringAttribute (PresetFile::versionAttribute, legacySwitches->versionWhenMissing);
    const auto isLegacy = std::any_of (legacySwitches->versionPrefixes.begin(), legacySwitches->versionPrefixes.end(),
        [&version] (const juce::String& prefix)
        { return version.startsWith (prefix); });

    if (!isLegacy)
        return std::nullopt;

    // The first switch that is on gives the value: with switches "a", "b", "c" and only "b" on,
    // the value is 1. With none on, the stored value is used instead.
    for (int value = 0; value < legacySwitches->switchAttributes.size(); ++value)
        if (preset.getBoolAttribute (attributePrefix + legacySwitches->switchAttributes[value]))
            return (float) value;

    return std::nullopt;
}

float PresetLibrary::expectedValue (const juce::XmlElement& preset, const juce::String& parameterID) const
{
    // The conversion applies only to the one configured parameter; every other ID reads its own
    // attribute.
    if (legacySwitches.has_value() && parameterID == legacySwitches->parameterID)
        if (const auto converted = legacyValue (preset))
            return *converted;

    return storedValue (preset, parameterID);
}

void PresetLibrary::setParameter (const juce::String& parameterID, float valueInOwnUnits)
{
    // Values arrive in the parameter's own units, so they are normalised before being set, which
    // also tells the host of each change.
    if (auto* parameter = findParameter (parameterID))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (valueInOwnUnits));
}

void PresetLibrary::resetToDefaults()
{
    // Excluded IDs are reset as well.
    for (const auto& id : parameterIDs)
        if (auto* parameter = findParameter (id))
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
}

void PresetLibrary::loadParamsFromXML (const juce::XmlElement& preset)
{
    for (const auto& id : parameterIDs)
        if (!excludedParameterIDs.contains (id) && findParameter (id) != nullptr)
            setParameter (id, expectedValue (preset, id));

    updateModifiedMark();
}

bool PresetLibrary::isModified() const
{
    for (const auto& id : parameterIDs)
    {
        auto* parameter = findParameter (id);

        if (parameter == nullptr)
            continue;

        // Compare with what the parameter holds after being set to the preset's value (snapped to
        // its steps and through the normalised float twice), so loading never marks itself.
        const auto expected = expectedValue (lastLoadedPreset, id);
        const auto settled = parameter->convertFrom0to1 (parameter->convertTo0to1 (
            parameter->convertFrom0to1 (parameter->convertTo0to1 (expected))));
        // The raw value exists because findParameter found this ID in the same tree.
        const auto current = parameters.getRawParameterValue (id)->load();

        // The tolerance is in the parameter's own units: 440.0005 against 440 is not modified.
        if (std::abs ((double) current - (double) settled) > modifiedTolerance)
            return true;
    }

    return false;
}

void PresetLibrary::updatePresetName (bool addMark, bool removeMark)
{
    auto loaded = bookkeeping.getLoadedPreset();
    const auto marked = loaded.name.endsWith (modifiedMark);

    // The bookkeeping is written only when the name really changes, so a timer calling this
    // repeatedly writes nothing while the state stays the same.
    if (addMark && !marked)
        loaded.name += modifiedMark;
    else if (removeMark && marked)
        loaded.name = loaded.name.dropLastCharacters (1);
    else
        return;

    bookkeeping.setLoadedPreset (loaded);
}

void PresetLibrary::updateModifiedMark()
{
    const auto modified = isModified();
    // Exactly one of the two flags is true, so the name gains or loses the "*" to match.
    updatePresetName (modified, !modified);
}

}
