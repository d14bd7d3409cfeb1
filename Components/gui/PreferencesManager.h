#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace CV
{

/** The per-user settings shared by every instance of the plug-in: window width, theme,
    refresh rate and the custom theme's colours. Keys are matched without regard to case.

    One store per settings file and process (getShared): every window of every instance in a
    host reads and writes the same values, and listeners let an open window follow a change
    made in another. A write takes effect in memory at once; the file is saved at most once
    per saveIntervalMs, and when the store closes. A save re-reads the file and writes back
    only the keys this store changed, so a value that another process wrote meanwhile is kept,
    and it replaces the file through a temporary file, so a crash never leaves half a file.

    A missing or unreadable file, a missing key, or a value that matches no choice reads as the
    default. A failed save changes nothing on disk; the values stay in memory and the next save
    tries them again. Message thread only. */
class PreferencesManager : private juce::Timer
{
public:
    /** Told of every change of a value, whichever window made it. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void settingChanged (const juce::String& key) = 0;
    };

    /** The store of the user's settings file, shared while anyone holds it. */
    static std::shared_ptr<PreferencesManager> getShared();

    /** The store of the given file, shared by everyone who asks for the same file. */
    static std::shared_ptr<PreferencesManager> getShared (const juce::File& file);

    /** A store of its own on the given file, for tests and tools. */
    explicit PreferencesManager (const juce::File& file);

    /** Saves what is still waiting. */
    ~PreferencesManager() override;

    /** The file lives in the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config)
        under "Corvalen". */
    static juce::File getDefaultFile();

    const juce::File& getFile() const { return file; }

    /** The stored text of a key; empty when absent. */
    juce::String getValue (const juce::String& key) const;

    /** Stores a value and tells the listeners when it differs from the stored one; the file is
        saved within saveIntervalMs. */
    void setValue (const juce::String& key, const juce::var& value);

    /** Saves the changed keys now, merged into the file as it is on disk. Returns false when
        the file could not be written. */
    bool save();

    bool hasUnsavedChanges() const { return !changedKeys.isEmpty(); }

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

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

    static bool isCustomColourKey (const juce::String& key);

    static constexpr int defaultWidth = 880;
    static constexpr int defaultThemeId = 1;
    static constexpr int themeCount = 11;
    static constexpr int defaultFpsId = 2;
    static constexpr int fpsChoiceCount = 3;

    /** At most two writes a second, however fast a drag resizes the window. */
    static constexpr int saveIntervalMs = 500;

    static juce::PropertiesFile::Options getOptions();

private:
    void timerCallback() override;
    int getChoice (const char* key, int lowest, int highest, int fallback) const;

    const juce::File file;
    juce::PropertySet values { true };
    juce::StringArray changedKeys;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (PreferencesManager)
};

}
