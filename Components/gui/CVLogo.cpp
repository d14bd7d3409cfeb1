/*
 * Draws the logo artwork as two filled paths and lays out its three hyperlink buttons: the website
 * link covers the artwork, and a bottom row holds "Update" and "Bug Report" with a vertical
 * separator in the gap between them. resized() computes artworkArea and separator, and paint()
 * only reads them, so nothing is placed until the first layout pass. setColours stores both
 * colours, recolours the two text links and repaints.
 */
#include "CVLogo.h"

#include "Icons.h"

namespace CV
{

namespace
{
constexpr float linkRowDivisor = 4.2f;     // the link row is this share of the height
constexpr float updateLinkDivisor = 2.55f; // "Update" takes this share of the width
constexpr int separatorGapDivisor = 40;    // the gap between the links, of the rest of the width
constexpr int separatorMarginDivisor = 8;  // the separator stops short of the row's edges
constexpr float artworkMarginXDivisor = 18.0f;
constexpr float artworkMarginYDivisor = 4.5f;
constexpr float linkFontDivisor = 1.05f;
}

CVLogo::CVLogo()
    : fullLogo (loadIcon (PathDatas::fullLogoPathData))
    , waveOnly (loadIcon (PathDatas::waveOnlyPathData))
{
    updateLink.setButtonText ("Update");
    bugReportLink.setButtonText ("Bug Report");

    for (auto* link : { &websiteLink, &updateLink, &bugReportLink })
        addAndMakeVisible (link);

    // Gives the text links the default colours from the header before any owner calls setColours.
    setColours (firstColour, secondColour);
}

void CVLogo::paint (juce::Graphics& g)
{
    g.setColour (secondColour);
    fillFitted (g, fullLogo, artworkArea);
    g.setColour (firstColour);
    // The wave is filled after the full logo, so where the two overlap it shows in the first
    // colour.
    fillFitted (g, waveOnly, artworkArea);

    // The separator stays empty until resized() runs, and also when the gap rounds down to zero,
    // so no zero-sized stroke is drawn.
    if (separator.getWidth() > 0.0f && separator.getHeight() > 0.0f)
    {
        juce::Path line;
        line.startNewSubPath (separator.getCentreX(), separator.getY());
        line.lineTo (separator.getCentreX(), separator.getBottom());
        g.strokePath (line, juce::PathStrokeType (separator.getWidth(), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

void CVLogo::setColours (juce::Colour first, juce::Colour second)
{
    firstColour = first;
    secondColour = second;

    // Only the two text links are recoloured; the website link has no text and sits over the
    // artwork.
    for (auto* link : { &updateLink, &bugReportLink })
        link->setColour (juce::HyperlinkButton::textColourId, firstColour);

    repaint();
}

void CVLogo::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Example: h = 210 and w = 255 give c = 50, e = 100, gap = 155 / 40 = 3 and margin = 6.25.
    const auto c = juce::jmin (h, (int) ((float) h / linkRowDivisor));
    const auto e = juce::jmin (w, (int) ((float) w / updateLinkDivisor));
    const auto gap = juce::jmin (w - e, (w - e) / separatorGapDivisor);
    const auto margin = (float) c / (float) separatorMarginDivisor;

    updateLink.setBounds (0, h - c, e, c);
    bugReportLink.setBounds (e + gap, h - c, w - e - gap, c);
    // The separator fills the gap between the links and is inset by margin at the top and bottom;
    // its height never goes below zero.
    separator = { (float) e, (float) (h - c) + margin, (float) gap, juce::jmax (0.0f, (float) c - 2.0f * margin) };

    const juce::Rectangle<float> artwork (0.0f, 0.0f, (float) w, (float) (h - c));
    artworkArea = artwork.reduced (artwork.getWidth() / artworkMarginXDivisor, artwork.getHeight() / artworkMarginYDivisor);
    // The website link takes exactly the artwork's area, so a click anywhere on the drawing
    // reaches it.
    websiteLink.setBounds (artworkArea.toNearestInt());

    // The links' font height follows the row height, so the text scales with the component.
    for (auto* link : { &updateLink, &bugReportLink })
        link->setFont (getFontDaysOne ((float) c / linkFontDivisor), false, juce::Justification::centred);
}

}
