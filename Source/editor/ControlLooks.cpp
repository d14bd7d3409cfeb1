/*
 * Draws the editor's segmented buttons, switches, linear sliders, title-bar sliders, text buttons
 * and icon buttons. Each look sizes its shapes from the component's own width and height through
 * the divisors at the top, so the drawings scale with the window. Colours come from the current
 * theme, and the mode accent marks on states and slider values. Shared helpers stroke lines,
 * centre captions, draw thumbs and switches, and turn a slider's value into a 0..1 proportion.
 */
#include "ControlLooks.h"

#include "Fonts.h"
#include "ParamRanges.h"
#include "gui/Icons.h"

namespace
{
// Segmented buttons.
constexpr float segmentCornerDivisor = 5.0f;
// The divider between segments is a seventeenth of a segment's width.
constexpr float segmentDividerDivisor = 17.0f;
constexpr float sideCaptionDivisor = 1.1f;     // "A" and "B" fill their segment
constexpr float segmentCaptionDivisor = 1.35f; // the time modes have longer captions
constexpr float captionBaselineDivisor = 3.4f; // puts a capital's middle on the button's middle

// Switches: the track leaves an eighth of the width (mid/side) or a third (toggles) at each side.
constexpr float switchSideDivisor = 8.0f;
constexpr float switchTopDivisor = 5.0f;
constexpr float switchOutlineDivisor = 8.0f;
constexpr float toggleSideDivisor = 3.0f;
constexpr float toggleTopDivisor = 20.0f;
constexpr float toggleKnobDropDivisor = 12.0f;
constexpr float toggleCaptionBandDivisor = 2.8f;
constexpr float toggleCaptionFontDivisor = 1.65f;

// Linear sliders: the band is the middle 5/7 across the slider.
constexpr float bandInsetDivisor = 7.0f;
constexpr float bandOutlineDivisor = 6.5f;
constexpr float trackEndDivisor = 6.0f; // the track's rounded ends stop short of the thumb's travel
constexpr float trackThicknessDivisor = 3.0f;
constexpr float valueLineWidening = 1.1f; // the value line covers the track beneath it
constexpr float thumbCornerDivisor = 6.0f;

// Title bar sliders.
constexpr float titleTrackInsetDivisor = 2.8f;
constexpr float titleThumbDivisor = 1.4f;
constexpr float titleThumbTopDivisor = 4.5f;
constexpr float titleThumbTravelDivisor = 12.0f;

// Text buttons.
constexpr float textButtonCornerDivisor = 4.8f;
constexpr float textButtonFontDivisor = 1.3f;

// Icon buttons shrink by a tenth per side while pressed.
constexpr float pressedInsetDivisor = 10.0f;

void strokeLine (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float thickness)
{
    // A zero or negative thickness, as a collapsed band gives, draws nothing.
    if (thickness <= 0.0f)
        return;

    juce::Path line;
    line.startNewSubPath (from);
    line.lineTo (to);
    g.strokePath (line, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawCentredCaption (juce::Graphics& g, const juce::String& caption, float w, float h, float fontHeight)
{
    g.setFont (Fonts::getMainFont (fontHeight));
    // The baseline sits below the middle by a fraction of the font height. Example: h 30 with font
    // 22.2 puts the baseline at 15 + 22.2 / 3.4 ≈ 21.5, truncated to 21.
    g.drawSingleLineText (caption, (int) (w * 0.5f), (int) (h * 0.5f + fontHeight / captionBaselineDivisor),
        juce::Justification::horizontallyCentred);
}

/** The thumb of the pan and vertical sliders: filled with the accent, outlined in the text colour. */
void drawSliderThumb (juce::Graphics& g, juce::Rectangle<float> thumb, float corner, float outline, juce::Colour fill, juce::Colour text)
{
    // A stroke straddles its edge, so shrinking the shape by half the outline keeps the whole
    // stroke inside the thumb's rectangle.
    const auto shape = thumb.reduced (outline / 2.0f);
    g.setColour (fill);
    g.fillRoundedRectangle (shape, corner);
    g.setColour (text);
    g.drawRoundedRectangle (shape, corner, outline);
}

/** A rounded switch track with a round knob, as the mid/side and toggle switches draw them. */
void drawSwitch (juce::Graphics& g, juce::Rectangle<float> track, float corner, float outline, juce::Rectangle<float> knob,
    bool on, juce::Colour accent, const CV::ThemeManager::Theme& theme)
{
    // The track is filled with the accent when on and with the text colour when off; the knob
    // always takes the background colour.
    g.setColour (on ? accent : theme.text);
    g.fillRoundedRectangle (track, corner);
    g.setColour (theme.text);
    g.drawRoundedRectangle (track, corner, outline);

    g.setColour (theme.background);
    g.fillEllipse (knob);
    g.setColour (theme.text);
    g.drawEllipse (knob, outline);
}

float proportionOf (const juce::Slider& slider)
{
    const auto range = slider.getRange();
    // An empty range gives 0 rather than dividing by zero. Example: a range of -1..1 at value 0
    // gives 0.5.
    return range.getLength() > 0.0 ? (float) ((slider.getValue() - range.getStart()) / range.getLength()) : 0.0f;
}
}

// These colours are fixed, so the gear does not follow the theme.
void useGearLook (CV::SimplePathButtonLook& look)
{
    look.icon = CV::loadIcon (CV::PathDatas::settingsButton);
    look.frameOutlineColour = juce::Colour { 0xff292929 };
    look.frameColour = juce::Colour { 0xffbebebe };
    look.frameColourDown = juce::Colour { 0xfff24f4f };
}

//==============================================================================
MultiOptButtonLook::MultiOptButtonLook (VantrelDelayAudioProcessor& processorToRead, Row rowToDraw)
    : ThemeReadingLook (processorToRead)
    , row (rowToDraw)
{
}

void MultiOptButtonLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const auto isAB = row == Row::sides;
    const auto on = button.getToggleState();
    const auto& colours = theme();
    // A segment rounds only the sides that have no neighbouring segment.
    const auto roundedLeft = !button.isConnectedOnLeft(), roundedRight = !button.isConnectedOnRight();

    // On segments take the accent. Off segments take the background in the A/B row and the text
    // colour in the others.
    g.setColour (on ? modeAccent() : (isAB ? colours.background : colours.text));

    // Middle segments, joined on both sides, are plain rectangles.
    if (!roundedLeft && !roundedRight)
    {
        g.fillRect (0.0f, 0.0f, w, h);
    }
    else
    {
        const auto corner = h / segmentCornerDivisor;
        juce::Path shape;
        shape.addRoundedRectangle (0.0f, 0.0f, w, h, corner, corner, roundedLeft, roundedRight, roundedLeft, roundedRight);
        g.fillPath (shape);
    }

    // Segments other than A/B that have a right neighbour get a background-coloured divider on
    // their right edge.
    if (!isAB && !roundedRight)
    {
        g.setColour (colours.background);
        g.drawLine (w, h, w, 0.0f, w / segmentDividerDivisor);
    }

    // The caption contrasts with its fill: text colour on an off A/B segment, background colour
    // everywhere else.
    g.setColour (isAB && !on ? colours.text : colours.background);
    drawCentredCaption (g, button.getButtonText(), w, h, h / (isAB ? sideCaptionDivisor : segmentCaptionDivisor));
}

//==============================================================================
void MidSideButtonLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const auto on = button.getToggleState();
    // The track leaves an eighth of the width at each side and a fifth of the height above and
    // below. Example: w 80 and h 40 give a 60 × 24 track at (10, 8), and a 24-pixel knob at x 46
    // when on and x 10 when off.
    const juce::Rectangle<float> track (w / switchSideDivisor, h / switchTopDivisor,
        juce::jmax (0.0f, w - w / (switchSideDivisor / 2.0f)),
        juce::jmax (0.0f, h - 2.0f * h / switchTopDivisor));
    const auto k = juce::jmin (track.getWidth(), track.getHeight());
    const juce::Rectangle<float> knob (on ? track.getRight() - k : track.getX(), track.getY(), k, k);

    drawSwitch (g, track, track.getHeight() / 2.0f, track.getHeight() / switchOutlineDivisor, knob, on, modeAccent(), theme());
}

//==============================================================================
void ToggleLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const auto on = button.getToggleState();
    // The lower band holds the caption and the switch stands above it. Example: h 56 gives a
    // caption band lh of 20 and hs of 36.
    const auto lh = juce::jmin (h, h / toggleCaptionBandDivisor);
    const auto hs = h - lh;
    const juce::Rectangle<float> track (w / toggleSideDivisor, hs / toggleTopDivisor,
        juce::jmax (0.0f, w - 2.0f * w / toggleSideDivisor),
        juce::jmax (0.0f, hs - 2.0f * hs / toggleTopDivisor));
    const auto k = juce::jmin (track.getWidth(), track.getHeight());
    // The knob is at the top when on and drops by the track height less the knob size when off.
    // Example: w 60 and h 56 give a 20-wide track 32.4 high from y 1.8, so the knob top is at 4.5
    // when on and 16.9 when off.
    const auto knobTop = track.getY() + track.getHeight() / toggleKnobDropDivisor + (on ? 0.0f : track.getHeight() - k);

    drawSwitch (g, track, track.getWidth() / 2.0f, track.getWidth() / switchOutlineDivisor, { track.getX(), knobTop, k, k }, on, modeAccent(), theme());

    const auto fontHeight = lh / toggleCaptionFontDivisor;
    g.setColour (theme().text);
    g.setFont (Fonts::getMainFont (fontHeight));
    // The caption's baseline is half a font height below the middle of the caption band.
    g.drawSingleLineText (button.getButtonText(), (int) (w / 2.0f), (int) (hs + lh / 2.0f + fontHeight / 2.0f),
        juce::Justification::horizontallyCentred);
}

//==============================================================================
void PanSliderLook::drawLinearSlider (juce::Graphics& g, int, int, int width, int, float sliderPos, float, float,
    juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto w = (float) slider.getWidth();
    const auto h = (float) slider.getHeight();
    const auto top = h / bandInsetDivisor;
    const auto hb = juce::jmax (0.0f, h - 2.0f * top);
    const auto o = hb / bandOutlineDivisor;
    const auto x0 = o / 2.0f;
    const auto tw = juce::jmax (0.0f, w - o);
    const auto yc = top + hb / 2.0f;
    // sliderPos / width gives the proportion, with 0 for a zero width. The thumb is hb / 2 wide,
    // so it travels over tw - hb / 2.
    const auto xv = x0 + (tw - hb / 2.0f) * (width > 0 ? sliderPos / (float) width : 0.0f);
    const auto accent = modeAccent();
    const auto& colours = theme();

    g.setColour (colours.text);
    strokeLine (g, { x0 + hb / trackEndDivisor, yc }, { x0 + tw - hb / trackEndDivisor, yc }, hb / trackThicknessDivisor);

    g.setColour (accent);
    // The value line runs from the track's centre to the middle of the thumb, so it shows how far
    // the pan is from the centre, on either side.
    strokeLine (g, { x0 + tw / 2.0f, yc }, { xv + hb / 4.0f, yc }, valueLineWidening * hb / trackThicknessDivisor);

    drawSliderThumb (g, { xv, top, hb / 2.0f, hb }, hb / thumbCornerDivisor, o, accent, colours.text);
}

//==============================================================================
void VerticalSlidersLook::drawLinearSlider (juce::Graphics& g, int, int, int, int, float, float, float,
    juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto w = (float) slider.getWidth();
    const auto h = (float) slider.getHeight();
    const auto left = w / bandInsetDivisor;
    const auto wb = juce::jmax (0.0f, w - 2.0f * left);
    const auto o = wb / bandOutlineDivisor;
    const auto th = juce::jmax (0.0f, h - o);
    const auto xc = left + wb / 2.0f;
    const auto trackBottom = o / 2.0f + th - wb / trackEndDivisor;
    // The proportion is inverted because y grows downwards: the maximum puts the thumb at the top.
    const auto yv = o / 2.0f + (th - wb / 2.0f) * (1.0f - proportionOf (slider));
    const auto accent = modeAccent();
    const auto& colours = theme();

    g.setColour (colours.text);
    strokeLine (g, { xc, o / 2.0f + wb / trackEndDivisor }, { xc, trackBottom }, wb / trackThicknessDivisor);

    // Ranges that go below zero draw the value from the track's middle; all others draw it from
    // the bottom of the track.
    const auto valueFrom = slider.getMinimum() < 0.0 ? o / 2.0f + th / 2.0f : trackBottom;
    g.setColour (accent);
    strokeLine (g, { xc, valueFrom }, { xc, yv + wb / 4.0f }, valueLineWidening * wb / trackThicknessDivisor);

    drawSliderThumb (g, { left, yv, wb, wb / 2.0f }, wb / thumbCornerDivisor, o, accent, colours.text);
}

//==============================================================================
namespace
{
juce::Path shapeOf (TitleBarSlidersLook::Track track)
{
    using Track = TitleBarSlidersLook::Track;

    if (track == Track::diffQuality)
        return CV::loadIcon (CV::PathDatas::titleBarTrackDiffQuality);

    if (track == Track::echoOffset)
        return CV::loadIcon (CV::PathDatas::titleBarTrackEchoOffset);

    return CV::loadIcon (CV::PathDatas::titleBarTrack);
}
}

TitleBarSlidersLook::TitleBarSlidersLook (VantrelDelayAudioProcessor& processorToRead, Track trackToDraw)
    : ThemeReadingLook (processorToRead)
    , track (trackToDraw)
    , trackShape (shapeOf (trackToDraw))
    , thumb (CV::loadIcon (CV::PathDatas::titleBarThumb))
{
}

void TitleBarSlidersLook::drawLinearSlider (juce::Graphics& g, int, int, int, int, float, float, float,
    juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto w = (float) slider.getWidth();
    const auto half = (float) slider.getHeight() / 2.0f;
    // The echo-offset track and thumb are dimmed in normal playback mode.
    const auto opacity = track == Track::echoOffset && mode() == (int) ParamRanges::PlaybackMode::normal ? inactiveOpacity : 1.0f;

    const auto inset = half / titleTrackInsetDivisor;
    g.setColour (theme().text.withMultipliedAlpha (opacity));
    CV::fillFitted (g, trackShape, { inset, half, juce::jmax (0.0f, w - 2.0f * inset), half });

    const auto s = half / titleThumbDivisor;
    const auto m = s / 2.0f;
    const auto tw = w - s;
    const auto e = s / titleThumbTravelDivisor;
    // The thumb's travel is shortened by e at each end, so its centre runs from m + e to w - m -
    // e.
    const juce::Point<float> centre (m + e + (tw - 2.0f * e) * proportionOf (slider), half / titleThumbTopDivisor + s / 5.0f + m);
    g.setColour (modeAccent().withMultipliedAlpha (opacity));
    CV::fillFitted (g, thumb, juce::Rectangle<float> (s, s).withCentre (centre));
}

//==============================================================================
void ButtonsLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool shouldDrawButtonAsDown)
{
    // Plain buttons are drawn down while pressed.
    drawTheButton (g, button, shouldDrawButtonAsDown);
}

void ButtonsLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // Toggle buttons are drawn down for as long as they are on.
    drawTheButton (g, button, button.getToggleState());
}

void ButtonsLook::drawTheButton (juce::Graphics& g, juce::Button& button, bool isDown)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const auto& colours = theme();

    g.setColour (isDown ? modeAccent() : colours.background);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, h / textButtonCornerDivisor);

    g.setColour (isDown ? colours.background : colours.text);
    drawCentredCaption (g, button.getButtonText(), w, h, h / textButtonFontDivisor);
}

//==============================================================================
LockButtonLook::LockButtonLook (VantrelDelayAudioProcessor& processorToRead)
    : ThemeReadingLook (processorToRead)
    , closedLock (CV::loadIcon (CV::PathDatas::lockClosed))
    , openLock (CV::loadIcon (CV::PathDatas::lockOpen))
{
}

void LockButtonLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool shouldDrawButtonAsDown)
{
    const auto area = button.getLocalBounds().toFloat();
    g.setColour (theme().text);
    // The closed lock shows when the toggle is on. While pressed, the icon shrinks by a tenth of
    // the button's height on each side.
    CV::fillFitted (g, button.getToggleState() ? closedLock : openLock,
        shouldDrawButtonAsDown ? area.reduced (area.getHeight() / pressedInsetDivisor) : area);
}

ResetButtonLook::ResetButtonLook (VantrelDelayAudioProcessor& processorToRead)
    : ThemeReadingLook (processorToRead)
    , resetArrow (CV::loadIcon (CV::PathDatas::resetArrow))
{
}

void ResetButtonLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool shouldDrawButtonAsDown)
{
    const auto area = button.getLocalBounds().toFloat();
    g.setColour (theme().text);
    // This icon shrinks by a tenth of the width on each side, where the lock uses the height.
    CV::fillFitted (g, resetArrow, shouldDrawButtonAsDown ? area.reduced (area.getWidth() / pressedInsetDivisor) : area);
}
