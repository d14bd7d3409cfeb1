#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

namespace CV
{

/** The per-user settings file shared by every instance of the plug-in: window width, theme,
    refresh rate and the custom theme's colours. Keys are matched without regard to case;
    every write is saved at once through a temporary file that replaces the old one, so a
    crash never leaves half a file. A missing or unreadable file, a missing key, or a value
    that matches no choice reads as the default. Message thread only. */
class PreferencesManager
{
public:
    /** The file lives in the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config)
        under "Corvalen"; a different file can be given for tests and tools. */
    PreferencesManager();
    explicit PreferencesManager (const juce::File& file);

    static juce::File getDefaultFile();

    /** The settings themselves; a write through setValue is saved at once. */
    juce::PropertiesFile* getUserSettings() const { return settings.get(); }
    bool saveIfNeeded() { return settings->saveIfNeeded(); }

    /** Stored values checked against their choices, falling back to the defaults. */
    int getWidth() const;
    int getThemeId() const;
    int getFpsId() const;
    juce::Colour getCustomColour (const juce::String& key) const;

    /** Key names and defaults. */
    static constexpr const char* widthKey = "width";
    static constexpr const char* themeKey = "theme";
    static constexpr const char* fpsKey = "fps";
    static constexpr const char* customBackgroundKey = "custom_theme_background";
    static constexpr const char* customTextKey = "custom_theme_text";
    static constexpr const char* customDimmedKey = "custom_theme_dimmed";
    static constexpr const char* customAccentKey = "custom_theme_accent";

    static constexpr int defaultWidth = 880;
    static constexpr int defaultThemeId = 1;
    static constexpr int themeCount = 11;
    static constexpr int defaultFpsId = 2;
    static constexpr int fpsChoiceCount = 3;

    static juce::PropertiesFile::Options getOptions();

private:
    int getChoice (const char* key, int lowest, int highest, int fallback) const;

    std::unique_ptr<juce::PropertiesFile> settings;
};

}
