#pragma once

#include "Fonts.h"

namespace CV
{

/** How one popup menu item is written: a single line shortened to fit, left-justified from
    an inset or centred, and the chevron at the right end of items that open a sub-menu. */
struct PopupItemStyle
{
    juce::Font font;
    juce::Colour colour;
    bool leftJustified = false;
    int leftInset = 0;
};

/** Draws one popup item the way every drop-down of the editor writes its items. */
void drawPopupItemText (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& text,
    bool hasSubMenu, const PopupItemStyle& style);

/** A plain text button with its own colours: filled, or filled and outlined. */
class SimpleButtonLook : public EmbeddedFontLook
{
public:
    enum Style
    {
        filled = 0,
        filledAndOutlined = 1
    };

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The caption is drawn with the background, so the framework's own text is left out. */
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}

    void drawButton (juce::Graphics& g, juce::Button& button, bool isDown);

    int style = filled;
    juce::Colour c0 { 0xfff1f1f1 }, c1 { 0xff0f0b0c }, c2 { 0xffbd3b3b };
    float outlineDivisor = 8.0f;
    float cornerDivisor = 5.0f;
    juce::Font font = getFontDaysOne (defaultFontHeight);
    juce::String caption;
    bool useButtonText = true;

    static constexpr float defaultFontHeight = 15.0f; // the framework's text button font
};

/** A button that is an icon, optionally in a rounded frame. */
class SimplePathButtonLook : public EmbeddedFontLook
{
public:
    enum Style
    {
        iconOnly = 0,
        framed = 1,
        iconInset = 2
    };

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** pressedScale applies to a button drawn pressed as a background only. */
    void drawButton (juce::Graphics& g, juce::Button& button, bool isDown, float iconScale);

    juce::Path icon;
    juce::Colour iconColour { 0xff0f0b0c }, iconColourDown { 0xffbd3b3b };
    juce::Colour frameOutlineColour { 0xff0f0b0c };
    juce::Colour frameColour { 0xfff1f1f1 }, frameColourDown { 0xfff1f1f1 };
    float pressedScale = 1.0f;
    float iconSizeFactor = 1.0f;
    float outlineDivisor = 8.0f;
    float cornerDivisor = 5.0f;
    float iconInsetDivisor = 5.0f;
    int style = iconOnly;
};

/** A combo box with its own colours, outlined or filled, with or without the drop-down arrows.
    The look of one box: its popups, sub-menus included, take their width and outline from it. */
class SimpleDropdownLook : public EmbeddedFontLook
{
public:
    enum Style
    {
        outlined = 0,
        filled = 1
    };

    /** boxToMeasure must outlive the look's drawing; it may be built after the look. */
    SimpleDropdownLook (Style style, const juce::Justification& justification, bool showArrow, const juce::Component& boxToMeasure);

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
        bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
        const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
        int& idealWidth, int& idealHeight, const juce::PopupMenu::Options& options) override;
    int getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options& options) override;
    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
        int buttonW, int buttonH, juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label) override;

    void fitTextToWidth (int maxWidth, const juce::Font& font, juce::String& text) const;

    juce::Path arrow;
    Style style;
    bool showArrow;
    float arrowWidthDivisor = 7.0f;
    float arrowHeightDivisor = 1.85f;
    float outlineDivisor = 8.0f;
    float cornerDivisor = 5.0f;
    float labelInsetXDivisor = 10.0f;
    float labelInsetYDivisor = 10.0f;
    juce::Justification justification;
    juce::Colour backgroundColour { 0xfff1f1f1 };
    juce::Colour textColour { 0xff0d0c0d };
    juce::Font font = getFontDaysOne (defaultFontHeight);
    juce::Font popupFont = getFontDaysOne (defaultFontHeight);

    static constexpr float defaultFontHeight = 15.0f; // the framework's combo box font

private:
    /** The outline of a box, and of its popups, of this height. */
    float outlineThicknessFor (int height) const { return (float) height / outlineDivisor; }

    const juce::Component& measuredBox;
};

}
