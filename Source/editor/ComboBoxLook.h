#pragma once

#include "ThemeReadingLook.h"

class VantrelDelayAudioProcessor;

/** The mode, distortion and preset boxes with their popup menus, in the style given when the
    look is made: the preset style shows no arrow and lists its items left-justified. */
class ComboBoxLook : public ThemeReadingLook
{
public:
    enum class Style
    {
        options, // the mode and distortion boxes
        presets
    };

    /** box is the box this look draws, or one as wide: the framework gives a sub-menu's items no
        box to measure, so they take half of its width. */
    ComboBoxLook (VantrelDelayAudioProcessor& processor, Style style, const juce::Component& box);

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
        bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
        const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
        int& idealWidth, int& idealHeight, const juce::PopupMenu::Options& options) override;
    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
        int buttonW, int buttonH, juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label) override;

    void fitTextToWidth (int maxWidth, const juce::Font& font, juce::String& text) const;

    juce::Path arrow;
    const Style style;

private:
    const juce::Component& box;
};
