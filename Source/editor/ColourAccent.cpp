/*
 * Picks an accent colour from the playback mode for the first theme, and keeps a follower that
 * reports the theme and accent whenever either changes. getModeAccent looks the colour up in a
 * fixed table by the mode's offset, and getColourAccent reads the mode from the parameter tree.
 * AccentFollower sends both theme-manager notices and parameter-attachment callbacks to
 * themeChanged.
 */
#include "ColourAccent.h"

#include "ParamIDs.h"

#include <array>

namespace
{
constexpr int firstModeWithAccent = 2; // reverse forward; normal mode keeps the theme's accent

// Reverse forward, pure reverse, chaos, reverse chaos, frequency, pitch.
constexpr std::array<juce::uint32, 6> modeAccents { 0xff28afb0, 0xffaf4d98, 0xffffa400, 0xff8fb339, 0xffec4e20, 0xfffc60a8 };
}

juce::Colour getModeAccent (const juce::Colour& themeAccent, int themeIndex, int mode)
{
    const auto slot = mode - firstModeWithAccent;

    // Mode 2 gives slot 0, the first entry. Modes 0 and 1 give negative slots and mode 8 is past
    // the end, so all of these keep the theme's accent.
    if (themeIndex != 0 || !juce::isPositiveAndBelow (slot, (int) modeAccents.size()))
        return themeAccent;

    return juce::Colour (modeAccents[(size_t) slot]);
}

juce::Colour getColourAccent (const juce::Colour& themeAccent, int themeIndex, juce::AudioProcessorValueTreeState& parameters)
{
    const auto* mode = parameters.getRawParameterValue (ParamIDs::mode);
    // A missing mode parameter counts as mode 0.
    return getModeAccent (themeAccent, themeIndex, mode != nullptr ? (int) mode->load() : 0);
}

AccentFollower::AccentFollower (CV::ThemeManager& themesToFollow, juce::AudioProcessorValueTreeState& parametersToFollow, Callback onChangeToCall)
    : themes (themesToFollow)
    , mode (*parametersToFollow.getParameter (ParamIDs::mode))
    , onChange (std::move (onChangeToCall))
    , modeAttachment (mode, [this] (float)
          { themeChanged(); })
{
    themes.addListener (this);
    // This first call reports the starting theme and accent before any change arrives.
    themeChanged();
}

AccentFollower::~AccentFollower() { themes.removeListener (this); }

void AccentFollower::themeChanged()
{
    // The parameter's own value: the tree's copy may follow only after its listeners.
    const auto& theme = themes.getCurrentTheme();
    onChange (theme, getModeAccent (theme.accent, themes.getCurrentThemeIndex(), juce::roundToInt (mode.convertFrom0to1 (mode.getValue()))));
}
