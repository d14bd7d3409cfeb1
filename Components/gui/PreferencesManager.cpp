/*
 * Keeps settings in an in-memory property set, read once from the file. setValue marks the key as
 * changed, starts the save timer if it is idle and notifies listeners. save() re-reads the file,
 * writes only the changed keys and clears them on success. getShared hands out one store per path
 * through weak references. The typed getters check the stored text and fall back to defaults.
 */
#include "PreferencesManager.h"

#include <map>

namespace CV
{

namespace
{
// Gives the default for a custom colour whose stored text is not usable. Any key not matched here,
// the background included, gets opaque black.
const char* customDefaultFor (const juce::String& key)
{
    if (key.equalsIgnoreCase (PreferencesManager::customTextKey))
        return "ffFFFFFF";
    if (key.equalsIgnoreCase (PreferencesManager::customDimmedKey))
        return "ff474747";
    if (key.equalsIgnoreCase (PreferencesManager::customAccentKey))
        return "ff999999";
    return "ff000000";
}

// Nine digits always stay below the int limit. A ten-digit value such as 1234567890 is rejected
// even though it would fit.
constexpr int mostDigitsOfAnInt = 9; // longer numbers could overflow an int

bool isWholeNumber (const juce::String& text)
{
    // Leading plus signs are dropped. A minus sign, decimal point or any other character makes the
    // text no whole number.
    const auto digits = text.trim().trimCharactersAtStart ("+");
    return digits.isNotEmpty() && digits.length() <= mostDigitsOfAnInt && digits.containsOnly ("0123456789");
}

// The longest AARRGGBB text accepted as a custom colour.
constexpr int argbDigits = 8;
}

juce::PropertiesFile::Options PreferencesManager::getOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Quello";
    options.filenameSuffix = ".preferences";
    options.folderName = "Corvalen";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false; // the framework forces this off for the user file anyway
    options.ignoreCaseOfKeyNames = true;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = -1; // the store decides when to save
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

juce::File PreferencesManager::getDefaultFile()
{
    // The framework's user data folder on Linux ignores the variable (it reads only
    // ~/.config/user-dirs.dirs); the base directory rules want it, and only when absolute.
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto folder = juce::File::isAbsolutePath (configHome) ? juce::File (configHome) : juce::File ("~/.config");
    const auto options = getOptions();
    return folder.getChildFile (options.folderName)
        .getChildFile (options.applicationName + options.filenameSuffix);
}

std::shared_ptr<PreferencesManager> PreferencesManager::getShared() { return getShared (getDefaultFile()); }

std::shared_ptr<PreferencesManager> PreferencesManager::getShared (const juce::File& file)
{
    // Weak, so the store closes (and saves) with the last window that uses it, and the next
    // window reads the file afresh.
    static std::map<juce::String, std::weak_ptr<PreferencesManager>> stores;
    // operator[] makes an empty entry the first time a path is asked for, so lock() gives null and
    // a store is built. An entry whose store was destroyed is refilled the same way.
    auto& entry = stores[file.getFullPathName()];
    auto store = entry.lock();

    if (store == nullptr)
    {
        store = std::make_shared<PreferencesManager> (file);
        entry = store;
    }

    return store;
}

PreferencesManager::PreferencesManager (const juce::File& fileToUse)
    : file (fileToUse)
{
    juce::PropertiesFile onDisk (file, getOptions());
    // The file object is dropped after this copy; from here on, values alone holds the settings.
    values.getAllProperties() = onDisk.getAllProperties();
}

PreferencesManager::~PreferencesManager()
{
    save();
}

juce::String PreferencesManager::getValue (const juce::String& key) const { return values.getValue (key); }

void PreferencesManager::setValue (const juce::String& key, const juce::var& value)
{
    const auto text = value.toString();

    // An unchanged value neither marks the key nor notifies anyone. containsKey still lets an
    // empty value be stored over an absent key.
    if (values.containsKey (key) && values.getValue (key) == text)
        return;

    values.setValue (key, text);
    // Compared without regard to case, like the store's keys.
    changedKeys.addIfNotAlreadyThere (key, true);

    // The timer is not restarted while it runs. Steady writes, such as a drag, therefore still
    // save every saveIntervalMs instead of being put off.
    if (!isTimerRunning())
        startTimer (saveIntervalMs);

    // Listeners hear the change at once, before any save.
    listeners.call ([&key] (Listener& listener)
        { listener.settingChanged (key); });
}

void PreferencesManager::timerCallback() { save(); }

bool PreferencesManager::save()
{
    // Stopping first means that a save forced by a caller or the destructor cancels the pending
    // timed one.
    stopTimer();

    if (changedKeys.isEmpty())
        return true;

    // Another process may have written other keys since this one read the file.
    juce::PropertiesFile onDisk (file, getOptions());

    // Only keys changed here overwrite the disk copy; other keys on disk stay as they are.
    for (const auto& key : changedKeys)
        onDisk.setValue (key, values.getValue (key));

    // On failure changedKeys is kept. The next setValue's timer, or the destructor, writes them
    // again.
    if (!onDisk.save())
        return false;

    changedKeys.clear();
    return true;
}

int PreferencesManager::getChoice (const char* key, int lowest, int highest, int fallback) const
{
    const auto text = getValue (key);

    if (!isWholeNumber (text))
        return fallback;

    // A value out of range falls back as well. For example, theme 12 with themeCount 11 gives
    // defaultThemeId 1.
    const auto value = text.getIntValue();
    return value >= lowest && value <= highest ? value : fallback;
}

// Any positive width is accepted; the upper bound is just int's maximum.
int PreferencesManager::getWidth() const { return getChoice (widthKey, 1, std::numeric_limits<int>::max(), defaultWidth); }

int PreferencesManager::getThemeId() const { return getChoice (themeKey, 1, themeCount, defaultThemeId); }

int PreferencesManager::getFpsId() const { return getChoice (fpsKey, 1, fpsChoiceCount, defaultFpsId); }

bool PreferencesManager::isCustomColourKey (const juce::String& key)
{
    for (const auto* colourKey : { customBackgroundKey, customTextKey, customDimmedKey, customAccentKey })
        if (key.equalsIgnoreCase (colourKey))
            return true;

    return false;
}

juce::Colour PreferencesManager::getCustomColour (const juce::String& key) const
{
    const auto text = getValue (key).trim();
    // Text that is empty, longer than eight digits or holds a non-hex character falls back to the
    // key's default.
    const auto valid = text.isNotEmpty() && text.length() <= argbDigits && text.containsOnly ("0123456789abcdefABCDEF");
    return juce::Colour::fromString (valid ? text : juce::String (customDefaultFor (key)));
}

}
