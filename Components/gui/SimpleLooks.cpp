/*
 * Drawing code for the editor's button and drop-down looks, plus one routine that writes popup
 * menu items for every drop-down. No size is fixed in pixels: outline thickness, corner radius,
 * insets and icon boxes are each a component dimension divided by a divisor field, so they scale
 * with the component. The drop-down look reads its measured box only while drawing, and its popups
 * take their width, border and outline thickness from that box's size rather than the popup's own,
 * so a popup and its box match.
 */
#include "SimpleLooks.h"

#include "Icons.h"

namespace CV
{

namespace
{
constexpr float popupTextWidthShare = 0.85f;    // room left at the ends of a popup item
constexpr float popupBaselineDivisor = 1.45f;   // baseline of a popup item, from its top, in item heights
constexpr float subMenuMarkWidthDivisor = 7.0f; // the chevron takes about a seventh of the item
constexpr float subMenuMarkHeightShare = 0.5f;
constexpr float popupItemHeightPerFont = 1.25f; // an item is this many times its text's height: room above and below
}

void drawPopupItemText (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& text,
    bool hasSubMenu, const PopupItemStyle& style)
{
    const auto w = (float) area.getWidth();
    const auto h = (float) area.getHeight();
    // A left-justified text keeps as much room at its right end as at its left, and clear of the
    // sub-menu mark.
    const auto markWidth = hasSubMenu ? w / subMenuMarkWidthDivisor : 0.0f;
    // Left-justified example: a 200-pixel item with a sub-menu and a 20-pixel inset gets markWidth
    // 200/7 ≈ 28.6 and room 200 - 40 - 28.6 ≈ 131 pixels; a centred item gets 200 * 0.85 = 170
    // pixels whether or not it has a mark.
    const auto room = style.leftJustified ? w - 2.0f * (float) style.leftInset - markWidth : w * popupTextWidthShare;
    auto shortened = text;
    fitTextToWidth ((int) room, style.font, shortened);

    g.setColour (style.colour);
    g.setFont (style.font);
    // The baseline sits about two thirds of the way down: a 25-pixel item puts it at 25 / 1.45 ≈
    // 17 pixels below its top.
    const auto baseline = area.getY() + (int) (h / popupBaselineDivisor);

    if (style.leftJustified)
        g.drawSingleLineText (shortened, area.getX() + style.leftInset, baseline, juce::Justification::left);
    else
        g.drawSingleLineText (shortened, area.getX() + (int) (w * 0.5f), baseline, juce::Justification::horizontallyCentred);

    if (hasSubMenu)
    {
        const juce::Rectangle<float> mark (area.getRight() - markWidth, (float) area.getY(), markWidth, h);
        // The chevron is drawn in a box half the mark's width and half the item's height, centred
        // in the strip at the item's right end.
        fillFitted (g, loadIcon (PathDatas::chevron), mark.withSizeKeepingCentre (markWidth * subMenuMarkHeightShare, h * subMenuMarkHeightShare));
    }
}

//==============================================================================
void SimpleButtonLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool shouldDrawButtonAsDown)
{
    // The caption is drawn here too, because drawButtonText is left empty.
    drawButton (g, button, shouldDrawButtonAsDown);
}

void SimpleButtonLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // A toggle is drawn pressed for as long as it is on, not only while the mouse holds it.
    drawButton (g, button, button.getToggleState());
}

void SimpleButtonLook::drawButton (juce::Graphics& g, juce::Button& button, bool isDown)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const auto t = h / outlineDivisor;
    // The rectangle is inset by half the stroke, so an outline of thickness t centred on its edge
    // stays inside the button; jmax keeps the size from going negative on a button thinner than t.
    // Example: a 24-pixel-high button has t = 3 and a corner of 24 / 5 = 4.8.
    const juce::Rectangle<float> rect (t / 2.0f, t / 2.0f, juce::jmax (0.0f, w - t), juce::jmax (0.0f, h - t));
    const auto corner = h / cornerDivisor;
    const auto outlined = style == filledAndOutlined;

    // Pressed: fill c2 and text c0. Outlined and not pressed: fill c0, outline and text c1. Filled
    // and not pressed: fill c1 and text c0.
    g.setColour (isDown ? c2 : (outlined ? c0 : c1));
    g.fillRoundedRectangle (rect, corner);

    if (outlined)
    {
        g.setColour (c1);
        g.drawRoundedRectangle (rect, corner, t);
    }

    g.setColour (isDown ? c0 : (outlined ? c1 : c0));
    g.setFont (font);
    g.drawText (useButtonText ? button.getButtonText() : caption, rect, juce::Justification::centred, true);
}

//==============================================================================
void SimplePathButtonLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool shouldDrawButtonAsDown)
{
    // Only the pressed background path shrinks or grows the icon by pressedScale; a toggle draws
    // it at full size in both states.
    drawButton (g, button, shouldDrawButtonAsDown, shouldDrawButtonAsDown ? pressedScale : 1.0f);
}

void SimplePathButtonLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    drawButton (g, button, button.getToggleState(), 1.0f);
}

void SimplePathButtonLook::drawButton (juce::Graphics& g, juce::Button& button, bool isDown, float iconScale)
{
    const auto box = button.getLocalBounds().toFloat();
    const auto h = box.getHeight();
    auto iconBox = box;

    if (style == framed)
    {
        const auto t = h / outlineDivisor;
        const auto frame = box.reduced (t / 2.0f);
        const auto corner = h / cornerDivisor;
        g.setColour (isDown ? frameColourDown : frameColour);
        g.fillRoundedRectangle (frame, corner);
        g.setColour (frameOutlineColour);
        g.drawRoundedRectangle (frame, corner, t);
        iconBox = frame;
    }
    else if (style == iconInset)
    {
        // Example: a 30-pixel-high button with iconInsetDivisor 5 loses 3 pixels on every side
        // before the icon is fitted.
        iconBox = box.reduced ((h / iconInsetDivisor) / 2.0f);
    }

    // The icon box is scaled about its centre, so iconSizeFactor 0.8 leaves a 10% margin on each
    // side.
    const auto k = iconSizeFactor * iconScale;
    g.setColour (isDown ? iconColourDown : iconColour);
    fillFitted (g, icon, iconBox.withSizeKeepingCentre (iconBox.getWidth() * k, iconBox.getHeight() * k));
}

//==============================================================================
SimpleDropdownLook::SimpleDropdownLook (Style styleToUse, const juce::Justification& justificationToUse, bool showArrowToUse,
    const juce::Component& boxToMeasure)
    : arrow (loadIcon (PathDatas::arrows))
    , style (styleToUse)
    , showArrow (showArrowToUse)
    , justification (justificationToUse)
    , measuredBox (boxToMeasure)
{
}

void SimpleDropdownLook::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (backgroundColour);
    g.setColour (textColour);
    // Thickness is taken from the box's height, not the popup's, so the popup outline is as thick
    // as the box's: a 32-pixel box gives 4 pixels either way.
    g.drawRect (juce::Rectangle<int> (width, height).toFloat(), outlineThicknessFor (measuredBox.getHeight()));
}

void SimpleDropdownLook::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool, bool, bool, bool,
    bool hasSubMenu, const juce::String& text, const juce::String&,
    const juce::Drawable*, const juce::Colour*)
{
    // Items are left-justified unless the box's justification is horizontally centred, and are
    // inset by item width / labelInsetXDivisor, the divisor positionComboBoxText uses for the
    // box's own label.
    const PopupItemStyle itemStyle { popupFont, textColour,
        !justification.testFlags (juce::Justification::horizontallyCentred),
        (int) ((float) area.getWidth() / labelInsetXDivisor) };
    drawPopupItemText (g, area, text, hasSubMenu, itemStyle);
}

void SimpleDropdownLook::getIdealPopupMenuItemSizeWithOptions (const juce::String&, bool, int standardMenuItemHeight,
    int& idealWidth, int& idealHeight, const juce::PopupMenu::Options&)
{
    idealWidth = measuredBox.getWidth();
    // Items are asked to be as wide as the box; their height is the larger of the standard height
    // and 1.25 font heights, e.g. a 15-pixel font gives ceil(18.75) = 19.
    idealHeight = juce::jmax (standardMenuItemHeight, (int) std::ceil (popupFont.getHeight() * popupItemHeightPerFont));
}

// Example: a 30-pixel-high box has a 3.75-pixel outline, so the border is rounded up to 4 pixels.
int SimpleDropdownLook::getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&)
{
    // The items start inside the outline, which would otherwise cover the first item's top.
    return (int) std::ceil (outlineThicknessFor (measuredBox.getHeight()));
}

void SimpleDropdownLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox&)
{
    const auto w = (float) width;
    const auto h = (float) height;
    const auto corner = h / cornerDivisor;

    if (style == filled)
    {
        g.setColour (backgroundColour);
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);
    }
    else
    {
        const auto t = outlineThicknessFor (height);
        g.setColour (textColour);
        // Same half-stroke inset as the buttons, so the outline of thickness t is not clipped at
        // the box's edges.
        g.drawRoundedRectangle (t / 2.0f, t / 2.0f, juce::jmax (0.0f, w - t), juce::jmax (0.0f, h - t), corner, t);
    }

    if (showArrow)
    {
        // The arrows take the right seventh of the box and are drawn h / 1.85 high, centred
        // vertically.
        const auto arrowWidth = juce::jmin (w, w / arrowWidthDivisor);
        g.setColour (textColour);
        fillFitted (g, arrow, juce::Rectangle<float> (w - arrowWidth, 0.0f, arrowWidth, h).withSizeKeepingCentre (arrowWidth, h / arrowHeightDivisor));
    }
}

void SimpleDropdownLook::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Example: a 200 by 30 box puts its label 20 pixels in from each side and 3 pixels in from top
    // and bottom.
    const auto insetX = (int) ((float) box.getWidth() / labelInsetXDivisor);
    const auto insetY = (int) ((float) box.getHeight() / labelInsetYDivisor);
    label.setBounds (box.getLocalBounds().reduced (insetX, insetY));
    label.setJustificationType (justification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, textColour);
}

void SimpleDropdownLook::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    g.setColour (textColour);
    g.setFont (font);
    // This is how the selector's shown name reaches the screen: it is the box's nothing-selected
    // text, drawn in one line with no horizontal squeezing.
    g.drawFittedText (box.getTextWhenNothingSelected(), label.getBounds(), justification, 1, 1.0f);
}

void SimpleDropdownLook::fitTextToWidth (int maxWidth, const juce::Font& fontToUse, juce::String& text) const
{
    // Qualified so that the free function is called; an unqualified name would find this member
    // first and call itself.
    CV::fitTextToWidth (maxWidth, fontToUse, text);
}

}
