#pragma once

#include <juce_graphics/juce_graphics.h>

namespace CV
{

/** The colour themes of an editor and the index of the one in use: the one owner of the current
    theme, which tells its listeners of every change. Lives as long as the processor that owns
    it, so the choice survives closing and reopening the window. Message thread only. */
class ThemeManager
{
public:
    /** Four colours used by role: backgrounds, text and outlines, secondary surfaces, highlights. */
    struct Theme
    {
        juce::String name;
        juce::Colour background, text, dimmed, accent;
    };

    /** Told, synchronously, whenever the current theme or the custom colours change. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void themeChanged() = 0;
    };

    /** Index of the last entry, the one the user edits. */
    static constexpr int customThemeIndex = 10;

    ThemeManager();

    /** The entry at the current index; an index outside the list reads the first theme. */
    const Theme& getCurrentTheme() const;
    int getCurrentThemeIndex() const noexcept { return currentThemeIndex; }
    const std::vector<Theme>& getThemes() const noexcept { return themes; }

    /** Makes the theme at this index the current one and tells the listeners. */
    void setCurrentThemeIndex (int index);

    /** Gives the custom theme its four colours and tells the listeners. */
    void setCustomColours (juce::Colour background, juce::Colour text, juce::Colour dimmed, juce::Colour accent);

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

private:
    int currentThemeIndex = 0;
    std::vector<Theme> themes;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (ThemeManager)
};

}
