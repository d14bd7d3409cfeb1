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

    if (themeIndex != 0 || !juce::isPositiveAndBelow (slot, (int) modeAccents.size()))
        return themeAccent;

    return juce::Colour (modeAccents[(size_t) slot]);
}

juce::Colour getColourAccent (const juce::Colour& themeAccent, int themeIndex, juce::AudioProcessorValueTreeState& parameters)
{
    const auto* mode = parameters.getRawParameterValue (ParamIDs::mode);
    return getModeAccent (themeAccent, themeIndex, mode != nullptr ? (int) mode->load() : 0);
}
