#include "PreferencesManager.h"

namespace CV
{

namespace
{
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

constexpr int mostDigitsOfAnInt = 9; // longer numbers could overflow an int

bool isWholeNumber (const juce::String& text)
{
    const auto digits = text.trim().trimCharactersAtStart ("+");
    return digits.isNotEmpty() && digits.length() <= mostDigitsOfAnInt && digits.containsOnly ("0123456789");
}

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
    options.millisecondsBeforeSaving = 0; // every write is saved at once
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

PreferencesManager::PreferencesManager()
    : PreferencesManager (getDefaultFile())
{
}

PreferencesManager::PreferencesManager (const juce::File& file)
    : settings (std::make_unique<juce::PropertiesFile> (file, getOptions()))
{
}

int PreferencesManager::getChoice (const char* key, int lowest, int highest, int fallback) const
{
    const auto text = settings->getValue (key);

    if (!isWholeNumber (text))
        return fallback;

    const auto value = text.getIntValue();
    return value >= lowest && value <= highest ? value : fallback;
}

int PreferencesManager::getWidth() const { return getChoice (widthKey, 1, std::numeric_limits<int>::max(), defaultWidth); }

int PreferencesManager::getThemeId() const { return getChoice (themeKey, 1, themeCount, defaultThemeId); }

int PreferencesManager::getFpsId() const { return getChoice (fpsKey, 1, fpsChoiceCount, defaultFpsId); }

juce::Colour PreferencesManager::getCustomColour (const juce::String& key) const
{
    const auto text = settings->getValue (key).trim();
    const auto valid = text.isNotEmpty() && text.length() <= argbDigits && text.containsOnly ("0123456789abcdefABCDEF");
    return juce::Colour::fromString (valid ? text : juce::String (customDefaultFor (key)));
}

}
