/*
 * Draws the combo boxes and their popup menus, reading colours from the current theme each time it
 * paints. Every size comes from a divisor applied to the box's height or width, so the corners,
 * arrow, label inset and fonts scale with the box. The popup outline scales instead with the
 * editor width stored on the processor. The preset style leaves out the arrow and passes a flag to
 * the shared popup-item drawer. Sub-menu items that get no target component are measured against
 * the box given at construction.
 */
#include "ComboBoxLook.h"

#include "Fonts.h"
#include "PluginProcessor.h"
#include "gui/Icons.h"
#include "gui/SimpleLooks.h"

namespace
{
constexpr float boxCornerDivisor = 5.0f;
constexpr float arrowWidthDivisor = 5.0f;
constexpr float arrowHeightDivisor = 1.85f;
constexpr float popupOutlineDivisor = 200.0f;      // of the editor's width, so the outline scales with the window
constexpr float highlightedItemFontDivisor = 1.5f; // the item under the mouse is written a little larger
constexpr float itemFontDivisor = 1.6f;
constexpr int labelInsetDivisor = 40;
constexpr float labelFontDivisor = 1.35f;
constexpr float popupTextWidthShare = 0.85f;
}

ComboBoxLook::ComboBoxLook (VantrelDelayAudioProcessor& processorToRead, Style styleToUse, const juce::Component& boxToMeasure)
    : ThemeReadingLook (processorToRead)
    , arrow (CV::loadIcon (CV::PathDatas::arrows))
    , style (styleToUse)
    , box (boxToMeasure)
{
}

void ComboBoxLook::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto& colours = theme();
    g.fillAll (colours.background);
    g.setColour (colours.text);
    // An 800-pixel editor gives a 4-pixel outline.
    g.drawRect (juce::Rectangle<int> (width, height).toFloat(), (float) processor.editorWidth.load() / popupOutlineDivisor);
}

void ComboBoxLook::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool, bool, bool isHighlighted, bool,
    bool hasSubMenu, const juce::String& text, const juce::String&,
    const juce::Drawable*, const juce::Colour*)
{
    const auto h = (float) area.getHeight();
    // With a 0.85 text share, a 200-pixel item leaves 15 pixels at each side.
    const auto sideRoom = (int) ((float) area.getWidth() * (1.0f - popupTextWidthShare) / 2.0f);
    // A 30-pixel item uses a font of 20 pixels when highlighted and 18.75 otherwise, so the item
    // under the mouse grows.
    const CV::PopupItemStyle itemStyle { Fonts::getMainFont (h / (isHighlighted ? highlightedItemFontDivisor : itemFontDivisor)),
        theme().text, style == Style::presets, sideRoom };
    CV::drawPopupItemText (g, area, text, hasSubMenu, itemStyle);
}

void ComboBoxLook::getIdealPopupMenuItemSizeWithOptions (const juce::String&, bool, int standardMenuItemHeight,
    int& idealWidth, int& idealHeight, const juce::PopupMenu::Options& options)
{
    const auto* target = options.getTargetComponent();
    // The menu's target component is used when it has one, otherwise the box; either way the item
    // takes half its width.
    idealWidth = (target != nullptr ? *target : box).getWidth() / 2;
    idealHeight = standardMenuItemHeight;
}

void ComboBoxLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox&)
{
    const auto w = (float) width;
    const auto h = (float) height;
    const auto& colours = theme();

    g.setColour (colours.background);
    // The corner radius is a fifth of the height: 6 pixels on a 30-pixel box.
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, h / boxCornerDivisor);

    if (style != Style::presets)
    {
        const auto arrowWidth = w / arrowWidthDivisor;
        g.setColour (colours.text);
        // The arrow takes the rightmost fifth of the width, centred vertically, with a height of h
        // / 1.85.
        CV::fillFitted (g, arrow, juce::Rectangle<float> (w - arrowWidth, 0.0f, arrowWidth, h).withSizeKeepingCentre (arrowWidth, h / arrowHeightDivisor));
    }
}

void ComboBoxLook::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto inset = box.getWidth() / labelInsetDivisor;
    // The inset is a fortieth of the width, so a 400-pixel box leaves the label 10 pixels at each
    // side.
    label.setBounds (inset, 0, juce::jmax (0, box.getWidth() - 2 * inset), box.getHeight());
    label.setJustificationType (juce::Justification::left);
    label.setFont (Fonts::getMainFont ((float) box.getHeight() / labelFontDivisor));
}

void ComboBoxLook::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    g.setColour (theme().text);
    g.setFont (label.getFont());
    // Drawn in the label's own bounds and font, on at most one line, with no horizontal squeezing
    // allowed.
    g.drawFittedText (box.getTextWhenNothingSelected(), label.getBounds(), label.getJustificationType(), 1, 1.0f);
}

void ComboBoxLook::fitTextToWidth (int maxWidth, const juce::Font& font, juce::String& text) const
{
    // Forwards to the shared CV helper, which may shorten text in place to fit maxWidth.
    CV::fitTextToWidth (maxWidth, font, text);
}
