/*
 * Reads the theme, the accent and the mode from the processor afresh on each call, so every draw
 * follows the latest values.
 */
#include "ThemeReadingLook.h"

#include "ColourAccent.h"
#include "PluginProcessor.h"

const CV::ThemeManager::Theme& ThemeReadingLook::theme() const { return processor.themeManager.getCurrentTheme(); }

juce::Colour ThemeReadingLook::modeAccent() const
{
    return getColourAccent (theme().accent, processor.themeManager.getCurrentThemeIndex(), processor.parameters);
}

int ThemeReadingLook::mode() const
{
    const auto* value = processor.parameters.getRawParameterValue (ParamIDs::mode);
    // A missing mode parameter reads as mode 0.
    return value != nullptr ? (int) value->load() : 0;
}
