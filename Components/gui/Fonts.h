#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace CV
{

/** "Days One" Regular, built once from the embedded data and kept until the program ends.
    The face is not registered by family name, so fonts must be built from this pointer. */
juce::Typeface::Ptr getTypefaceDaysOne();

/** A font on the embedded typeface with the given height. Also keeps the framework from
    squeezing texts sideways: a text that is too long is shortened by whoever draws it. */
juce::Font getFontDaysOne (float height);

/** A look-and-feel whose every text, the framework's own components and popup menus
    included, uses the embedded typeface, so no text depends on the fonts a machine has. */
class EmbeddedFontLook : public juce::LookAndFeel_V4
{
public:
    juce::Font getLabelFont (juce::Label& label) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    juce::Font getSliderPopupFont (juce::Slider& slider) override;
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
};

}
