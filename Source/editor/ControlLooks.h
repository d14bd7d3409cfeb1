#pragma once

#include "ThemeReadingLook.h"
#include "gui/SimpleLooks.h"

/** Segmented buttons: the time-mode row "ms" "nrm" "trip" "dot" and the A/B pair, in the row's
    style given when the look is made. A segment is rounded on each side where the button is not
    connected to a neighbour (Button::setConnectedEdges); the caption is the button's text. */
/** Gives a look the gear icon and its frame colours, as both gear buttons (the top bar's settings
    button and the settings panel's colour editor button) have them; their style draws no frame,
    but the look keeps the colours. */
void useGearLook (CV::SimplePathButtonLook& look);

class MultiOptButtonLook : public ThemeReadingLook
{
public:
    enum class Row
    {
        timeModes, // filled with the text colour, divided between segments
        sides      // the A/B pair: the background colour, larger captions
    };

    MultiOptButtonLook (VantrelDelayAudioProcessor& processorToRead, Row row);

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    const Row row;
};

/** The horizontal mid/side switch. */
class MidSideButtonLook : public ThemeReadingLook
{
public:
    using ThemeReadingLook::ThemeReadingLook;

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

/** A vertical switch with its caption (the button's text) below: "PiPo", "Mono". */
class ToggleLook : public ThemeReadingLook
{
public:
    using ThemeReadingLook::ThemeReadingLook;

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

/** The horizontal, bipolar pan slider: the value line runs from the centre to the thumb. */
class PanSliderLook : public ThemeReadingLook
{
public:
    using ThemeReadingLook::ThemeReadingLook;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
        float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    int getSliderThumbRadius (juce::Slider&) override { return 0; }
};

/** The small vertical sliders; gain sliders (a range below 0) fill from their centre. */
class VerticalSlidersLook : public ThemeReadingLook
{
public:
    using ThemeReadingLook::ThemeReadingLook;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
        float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    int getSliderThumbRadius (juce::Slider&) override { return 0; }
};

/** The title bar's sliders, drawn as stored track and thumb shapes, the track given when the
    look is made. The echo offset is faded in normal mode, where it does nothing. */
class TitleBarSlidersLook : public ThemeReadingLook
{
public:
    enum class Track
    {
        shift, // the frequency and pitch shifts
        diffQuality,
        echoOffset
    };

    TitleBarSlidersLook (VantrelDelayAudioProcessor& processorToRead, Track track);

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
        float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;

    const Track track;
    const juce::Path trackShape, thumb;

    /** Opacity of the echo offset slider in normal mode. */
    static constexpr float inactiveOpacity = 0.3f;
};

/** Text buttons and toggles of the title bar and top bar: one routine for both, the caption
    being the button's text, filled with the accent while down. */
class ButtonsLook : public ThemeReadingLook
{
public:
    using ThemeReadingLook::ThemeReadingLook;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The caption is drawn with the background, so the framework's own text is left out. */
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}

    void drawTheButton (juce::Graphics& g, juce::Button& button, bool isDown);
};

/** The dry/wet lock: a closed padlock when on, an open one when off. */
class LockButtonLook : public ThemeReadingLook
{
public:
    explicit LockButtonLook (VantrelDelayAudioProcessor& processorToRead);

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Path closedLock, openLock;
};

/** The reset button: the reset arrow, a little smaller while pressed. */
class ResetButtonLook : public ThemeReadingLook
{
public:
    explicit ResetButtonLook (VantrelDelayAudioProcessor& processorToRead);

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Path resetArrow;
};
