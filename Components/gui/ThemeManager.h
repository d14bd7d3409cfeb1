#pragma once

#include <juce_graphics/juce_graphics.h>

namespace CV
{

/** The colour themes of an editor and the index of the one in use. Lives as long as the
    processor that owns it, so the choice survives closing and reopening the window.
    Message thread only. */
class ThemeManager
{
public:
    /** Four colours used by role: backgrounds, text and outlines, secondary surfaces, highlights. */
    struct Theme
    {
        juce::String name;
        juce::Colour background, text, dimmed, accent;
    };

    /** Index of the last entry, the one the user edits. */
    static constexpr int customThemeIndex = 10;

    ThemeManager();

    /** The entry at currentThemeIndex; an index outside the list reads the first theme. */
    const Theme& getCurrentTheme() const;

    int currentThemeIndex = 0;
    std::vector<Theme> themes;

    /** Every reader reaches the list through here. */
    std::vector<Theme>* themeList = &themes;

private:
    JUCE_DECLARE_NON_COPYABLE (ThemeManager)
};

}
