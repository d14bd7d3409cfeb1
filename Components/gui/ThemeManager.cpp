/*
 * Keeps the fixed list of colour themes, the index of the one in use and the editable last entry,
 * and calls every listener's themeChanged after each change of index or custom colours.
 */
#include "ThemeManager.h"

namespace CV
{

namespace
{
// Turns raw ARGB values into a Theme, in the order background, text, dimmed, accent.
ThemeManager::Theme makeTheme (const char* name, juce::uint32 background, juce::uint32 text, juce::uint32 dimmed, juce::uint32 accent)
{
    return { name, juce::Colour (background), juce::Colour (text), juce::Colour (dimmed), juce::Colour (accent) };
}
}

// "Custom" must stay last: setCustomColours writes to themes.back(), and customThemeIndex is 10,
// the index of the eleventh entry.
ThemeManager::ThemeManager()
    : themes {
        makeTheme ("Default", 0xfff1f1f1, 0xff0d1f2d, 0xffcecece, 0xff7a8ca9),
        makeTheme ("Stream", 0xff5c9ead, 0xffffffff, 0xff467a85, 0xff326273),
        makeTheme ("Haunted", 0xff1c1c1c, 0xffdaddd8, 0xff383838, 0xff766c7f),
        makeTheme ("Rustic", 0xffede7d9, 0xff4b4237, 0xffc5c0b3, 0xffd5a021),
        makeTheme ("Bubblegum", 0xffe56399, 0xffe5d4ce, 0xffc15280, 0xffcca9b8),
        makeTheme ("Wasp", 0xffeec643, 0xff141414, 0xffc9a738, 0xffeef0f2),
        makeTheme ("Charcoal", 0xff2a2b2a, 0xff706c61, 0xff3c3d3c, 0xffb1afa4),
        makeTheme ("Ember", 0xfff78154, 0xff3b3561, 0xffd36e48, 0xffead94c),
        makeTheme ("Blossom", 0xff083d77, 0xffebebd3, 0xff062f5b, 0xffda4167),
        makeTheme ("Memory", 0xfffffbfe, 0xff7a7d7d, 0xffeae6e9, 0xffd0cfcf),
        makeTheme ("Custom", 0xff000000, 0xffffffff, 0xff474747, 0xff999999),
    }
{
}

const ThemeManager::Theme& ThemeManager::getCurrentTheme() const
{
    // An out-of-range index such as -1 or 11 reads the first theme instead of indexing past the
    // list.
    return juce::isPositiveAndBelow (currentThemeIndex, (int) themes.size()) ? themes[(size_t) currentThemeIndex] : themes.front();
}

void ThemeManager::setCurrentThemeIndex (int index)
{
    // The index is stored unchecked, and listeners are told even when it is unchanged.
    currentThemeIndex = index;
    listeners.call ([] (Listener& l)
        { l.themeChanged(); });
}

void ThemeManager::setCustomColours (juce::Colour background, juce::Colour text, juce::Colour dimmed, juce::Colour accent)
{
    // The custom entry is rewritten even when another theme is current; listeners are still told.
    auto& custom = themes.back();
    custom.background = background;
    custom.text = text;
    custom.dimmed = dimmed;
    custom.accent = accent;
    listeners.call ([] (Listener& l)
        { l.themeChanged(); });
}

}
