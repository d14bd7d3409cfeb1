/*
 * Loads the embedded typeface once and makes every font the look-and-feel hands out use it. The
 * heights stay those the framework would choose, so only the face changes. getFontDaysOne is the
 * one place where fonts of a given height are made.
 */
#include "Fonts.h"

#include <BinaryData.h>

namespace CV
{

namespace
{
// The framework's own defaults for these fonts, kept so that swapping the typeface changes nothing else.
constexpr float popupMenuFontHeight = 17.0f;
constexpr float comboBoxFontHeightLimit = 15.0f;
constexpr float comboBoxFontHeightRatio = 0.85f;
constexpr float textButtonFontHeightLimit = 15.0f;
constexpr float textButtonFontHeightRatio = 0.6f;
constexpr float sliderPopupFontHeight = 15.0f;
}

juce::Typeface::Ptr getTypefaceDaysOne()
{
    // A function-local static is built on the first call, and C++ makes that first build safe
    // across threads; every later call returns the same typeface.
    static const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::DaysOneRegular_ttf,
        (size_t) BinaryData::DaysOneRegular_ttfSize);
    return typeface;
}

juce::Font getFontDaysOne (float height)
{
    static const juce::Font font { getTypefaceDaysOne() };
    // This setting is process-wide, so fitted text is no longer squeezed narrower than its natural
    // width.
    juce::Font::setDefaultMinimumHorizontalScaleFactor (1.0f);
    // A negative height is clamped to zero.
    return font.withHeight (juce::jmax (0.0f, height));
}

// A label keeps its own height; only the face changes.
juce::Font EmbeddedFontLook::getLabelFont (juce::Label& label) { return getFontDaysOne (label.getFont().getHeight()); }

juce::Font EmbeddedFontLook::getComboBoxFont (juce::ComboBox& box)
{
    // Example: a 20-high box gives 17, capped at 15; a 14-high box gives 11.9.
    return getFontDaysOne (juce::jmin (comboBoxFontHeightLimit, (float) box.getHeight() * comboBoxFontHeightRatio));
}

juce::Font EmbeddedFontLook::getPopupMenuFont() { return getFontDaysOne (popupMenuFontHeight); }

juce::Font EmbeddedFontLook::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return getFontDaysOne (juce::jmin (textButtonFontHeightLimit, (float) buttonHeight * textButtonFontHeightRatio));
}

juce::Font EmbeddedFontLook::getSliderPopupFont (juce::Slider&) { return getFontDaysOne (sliderPopupFontHeight); }

// Every font request gets the embedded typeface, whatever name the font asks for.
juce::Typeface::Ptr EmbeddedFontLook::getTypefaceForFont (const juce::Font&) { return getTypefaceDaysOne(); }

}
