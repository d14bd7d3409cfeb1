/*
 * Draws a framed vertical level meter around a child bar. paint fills a text-coloured frame behind
 * the bar, and paintOverChildren then draws a rounded outline and the dB scale, with its labels
 * and ticks, in the background colour on top of the bar. resized derives the margins and the bar's
 * inner area from the component size, and paintOverChildren reuses that area, so the scale lines
 * up only after resized has run. The bar gets its value by taking the peak level, and the accent
 * follower recolours the bar and repaints it.
 */
#include "dBMeter.h"

#include "Fonts.h"
#include "PluginProcessor.h"

namespace
{
constexpr float marginXDivisor = 7.0f;
constexpr float marginYDivisor = 20.0f;
constexpr float frameInsetXDivisor = 25.0f;
constexpr float frameInsetYDivisor = 24.0f;
constexpr float outlineInsetXDivisor = 20.0f;
constexpr float outlineInsetYDivisor = 25.0f;
constexpr float outlineThicknessDivisor = 10.0f; // of the outline's width
constexpr float barCornerDivisor = 6.0f;
constexpr float scaleFontDivisor = 1.9f;  // of the bar's width
constexpr float labelLiftDivisor = 70.0f; // labels sit just above their tick
constexpr float tickHeightDivisor = 15.0f;

/** The scale marks amplitudes 1, 0.75, 0.5, 0.25 and 0: 0, -2.5, -6, -12 dB and silence. */
struct ScaleMark
{
    const char* text;
    float position; // share of the bar's height from its top
    bool tick;
};

constexpr ScaleMark scaleMarks[] = {
    { "-2.5", 0.25f, true },
    { "-6", 0.5f, true },
    { "-12", 0.75f, true },
    { "-inf", 1.0f, false },
};
}

dBMeter::dBMeter (VantrelDelayAudioProcessor& processor, PeakLevel& level)
    : audioProcessor (&processor)
    , levelSource (&level)
    , accentFollower (processor.themeManager, processor.parameters, [this] (const CV::ThemeManager::Theme&, juce::Colour accent)
          {
              meter.barColour = accent;
              meter.repaint(); })
{
    // take() swaps the level for zero, so each call starts a new peak period; anything else that
    // calls take() on the same PeakLevel would steal peaks from this bar.
    meter.getValue = [this]
    { return levelSource->take(); };
    addAndMakeVisible (meter);
}

dBMeter::~dBMeter() = default;

void dBMeter::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // For a 70 by 200 component the margin is {10, 10} and the inner area is {10, 10, 50, 180}.
    margin = { w / marginXDivisor, h / marginYDivisor };
    // jmax keeps a component smaller than two margins at zero size rather than a negative size.
    innerArea = { margin.x, margin.y, juce::jmax (w - 2.0f * margin.x, 0.0f), juce::jmax (h - 2.0f * margin.y, 0.0f) };
    meter.cornerDivisor = barCornerDivisor;
    // The outline's corner radius follows the bar's width, the same ratio the bar uses for its own
    // corners; in the 70 by 200 example it is 50 / 6 ≈ 8.3.
    outlineCorner = innerArea.getWidth() / barCornerDivisor;
    // The float area is rounded to whole pixels for setBounds, while paintOverChildren keeps using
    // the unrounded area.
    innerBounds = { juce::roundToInt (innerArea.getX()), juce::roundToInt (innerArea.getY()),
        juce::roundToInt (innerArea.getWidth()), juce::roundToInt (innerArea.getHeight()) };
    meter.setBounds (innerBounds);
}

void dBMeter::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (audioProcessor->themeManager.getCurrentTheme().text);
    // The frame is inset by a 25th of the width and a 24th of the height, leaving a band of the
    // parent showing around it.
    g.fillRect (bounds.reduced (juce::jmin (bounds.getWidth() / frameInsetXDivisor, bounds.getWidth() / 2.0f),
        juce::jmin (bounds.getHeight() / frameInsetYDivisor, bounds.getHeight() / 2.0f)));
}

void dBMeter::paintOverChildren (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto& theme = audioProcessor->themeManager.getCurrentTheme();

    const auto outline = getLocalBounds().toFloat().reduced (w / outlineInsetXDivisor, h / outlineInsetYDivisor);
    g.setColour (theme.text);
    g.drawRoundedRectangle (outline, outlineCorner, outline.getWidth() / outlineThicknessDivisor);

    const auto ix = innerArea.getX();
    const auto iy = innerArea.getY();
    const auto iw = innerArea.getWidth();
    const auto ih = innerArea.getHeight();
    const auto font = Fonts::getMainFont (iw / scaleFontDivisor);
    const auto centreX = (int) (ix + iw * 0.5f);

    g.setColour (theme.background);
    g.setFont (font);
    // The "0" mark sits one font height below the inner area's top, inside the top of the bar
    // rather than on a tick.
    g.drawSingleLineText ("0", centreX, (int) (font.getHeight() + iy), juce::Justification::horizontallyCentred);

    // In the 70 by 200 example, ticks start at x = 20 and are 50 - 20 = 30 wide and 50 / 15 ≈ 3.3
    // high.
    const auto tickLeft = 2.0f * w / marginXDivisor;

    for (const auto& mark : scaleMarks)
    {
        const auto markY = iy + ih * mark.position;
        // For "-6", markY = 10 + 180 × 0.5 = 100 and the baseline is lifted by 180 / 70 ≈ 2.6, to
        // 97.
        g.drawSingleLineText (mark.text, centreX, (int) (markY - ih / labelLiftDivisor), juce::Justification::horizontallyCentred);

        // "-inf" has no tick because it sits on the bar's bottom edge.
        if (mark.tick)
            g.fillRect (tickLeft, markY, juce::jmax (0.0f, iw - tickLeft), iw / tickHeightDivisor);
    }
}
