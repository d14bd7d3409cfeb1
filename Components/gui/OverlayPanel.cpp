/*
 * Veils the whole component and draws a rounded panel inset from its edges by a fraction of each
 * side. It starts hidden and click-through; open() shows it, and a mouse-down outside the panel
 * hides it again.
 */
#include "OverlayPanel.h"

namespace CV
{

OverlayPanel::OverlayPanel (float widthDivisorToUse, float heightDivisorToUse)
    : widthDivisor (widthDivisorToUse)
    , heightDivisor (heightDivisorToUse)
{
    setVisible (false);
    // Click-through while hidden, so it never blocks the controls beneath it.
    setInterceptsMouseClicks (false, false);
}

OverlayPanel::~OverlayPanel() = default;

void OverlayPanel::open()
{
    setVisible (true);
    setInterceptsMouseClicks (true, true);
}

void OverlayPanel::mouseDown (const juce::MouseEvent& e)
{
    // A click inside the panel leaves the overlay open.
    if (panelArea.contains (e.getPosition()))
        return;

    setVisible (false);
    setInterceptsMouseClicks (false, false);
}

void OverlayPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (veilColour));
    g.setColour (panelColour);
    g.fillRoundedRectangle (panelArea.toFloat(), cornerSize);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (panelArea.toFloat(), cornerSize, outlineThickness);
}

void OverlayPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Each margin is the side divided by its divisor. For example, a 900-pixel-wide overlay with
    // the default 3.2 gets 281-pixel margins and a 338-pixel-wide panel.
    const auto mx = (int) ((float) w / widthDivisor);
    const auto my = (int) ((float) h / heightDivisor);
    // jmax keeps the size at zero or above when a divisor below 2 makes the two margins exceed the
    // side.
    panelArea = workArea = { mx, my, juce::jmax (w - 2 * mx, 0), juce::jmax (h - 2 * my, 0) };
}

}
