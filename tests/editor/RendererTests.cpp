/*
 * Picture tests of the editor's renderers. Each case sets the processor's theme and mode, builds a
 * look over it, attaches the look to a JUCE component, paints through PictureTest, and checks
 * chosen pixels against the colours declared below. Some tests instead count inked pixels or scan
 * for the edge of the ink. The knob tests skip the processor and set an ArcSlider's look colours
 * directly. The looks are detached after painting. A plain test of fitTextToWidth checks when text
 * is kept, shortened with "..." or reduced to the ellipsis alone.
 */
#include "PictureTest.h"

#include "PluginProcessor.h"
#include "editor/ComboBoxLook.h"
#include "editor/ControlLooks.h"
#include "editor/Fonts.h"
#include "gui/ArcSlider.h"
#include "gui/Icons.h"

namespace
{
// Colours the expectations compare against: the first four as theme 0 draws them in these tests,
// and transparent for pixels nothing paints.
const juce::Colour defaultBackground (0xfff1f1f1);
const juce::Colour defaultText (0xff0d1f2d);
const juce::Colour defaultAccent (0xff7a8ca9);
const juce::Colour chaosAccent (0xffffa400);
const juce::Colour transparent (0x00000000);

// Values written to the mode parameter; in these tests mode 4 turns the accent from defaultAccent
// to chaosAccent.
constexpr int normalMode = 1;
constexpr int chaosMode = 4;

/** A processor in a given theme and mode, for the renderers that read both at every draw. */
class ThemedPictureTest : public PictureTest
{
protected:
    // The looks read both settings at every draw, so setting them before painting is enough; each
    // case calls this first.
    void setTheme (int themeIndex, int mode)
    {
        processor.themeManager.setCurrentThemeIndex (themeIndex);
        processor.setParamValue (ParamIDs::mode, (float) mode);
    }

    template <typename Look>
    void attach (Look& look, juce::Component& component)
    {
        component.setLookAndFeel (&look);
    }

    VantrelDelayAudioProcessor processor;
};

/** Point on the knob's track circle at an angle in radians clockwise from 12 o'clock. */
juce::Point<float> onDial (float w, float h, float angle)
{
    // For a 120-pixel knob, r = 120 / 1.8 / 2 ≈ 33.3, and the centre's y is 60 / 1.15 ≈ 52.2, so
    // the dial sits above the middle; angle 0 gives (60, ≈18.8).
    const auto r = juce::jmin (w, h) / 1.8f / 2.0f;
    const juce::Point<float> centre (w / 2.0f, (h / 2.0f) / 1.15f);
    return centre.getPointOnCircumference (r, angle);
}
}

//==============================================================================
using Knob = ThemedPictureTest;

TEST_F (Knob, ValueArcAndPointerUseTheValueColourUpToTheValueOnly)
{
    constexpr float size = 120.0f;
    // The track runs from 1.2π to 2.8π, which is 288 degrees, so middle is 2π: 12 o'clock.
    const auto start = juce::MathConstants<float>::pi * 1.2f; // the framework's default rotary range
    const auto end = juce::MathConstants<float>::pi * 2.8f;
    const auto middle = (start + end) / 2.0f;

    struct Case
    {
        double value;
        bool useValueColour;
        float angleOnArc;  // a point of the track that the arc must cover
        float angleBeyond; // a point of the track past the value
    };

    // At value 0.5 the tip is at 12 o'clock, so the first point lies on the arc and the second
    // past it. At 1.0 the "beyond" point lies 0.4 rad past the end, in the gap where nothing is
    // drawn. The third row checks the idle colour.
    const Case cases[] = {
        { 0.5, true, (start + middle) / 2.0f, (middle + end) / 2.0f },
        { 1.0, true, (middle + end) / 2.0f, end + 0.4f },
        { 0.5, false, (start + middle) / 2.0f, (middle + end) / 2.0f },
    };

    for (const auto& row : cases)
    {
        CV::ArcSlider knob;
        knob.look.colours[CV::ArcSlider::SliderLook::valueColour] = chaosAccent;
        knob.look.colours[CV::ArcSlider::SliderLook::bodyColour] = defaultText;
        knob.look.colours[CV::ArcSlider::SliderLook::idleValueColour] = defaultAccent;
        knob.look.useValueColour = row.useValueColour;
        knob.slider.setRange (0.0, 1.0);
        knob.slider.setValue (row.value);

        const auto picture = paint (knob, (int) size, (int) size);
        const auto valueColour = row.useValueColour ? chaosAccent : defaultAccent;
        const auto onArc = onDial (size, size, row.angleOnArc);
        const auto beyond = onDial (size, size, row.angleBeyond);
        // The pointer's tip is the track point at the value's share of the range; for 0.5 that is
        // start + 0.5 * 1.6π = 2π.
        const auto tip = onDial (size, size, start + (float) row.value * (end - start));
        // onDial at angle 0 gives the centre's x, and withY sets the centre's y, so this is the
        // point halfway between the centre and the tip, on the pointer.
        const auto pointerMiddle = (tip + onDial (size, size, 0.0f).withY ((size / 2.0f) / 1.15f)) / 2.0f;

        EXPECT_PIXEL (picture, onArc.x, onArc.y, valueColour);
        EXPECT_PIXEL (picture, pointerMiddle.x, pointerMiddle.y, valueColour);

        // Below the maximum, the track past the value shows the body colour; at 1.0 the chosen
        // point lies in the gap and stays transparent.
        if (row.value < 1.0)
            EXPECT_PIXEL (picture, beyond.x, beyond.y, defaultText);
        else
            EXPECT_PIXEL (picture, beyond.x, beyond.y, transparent);
    }
}

TEST_F (Knob, AtItsMinimumOnlyThePointerShowsTheValue)
{
    constexpr float size = 120.0f;
    const auto start = juce::MathConstants<float>::pi * 1.2f;
    const auto end = juce::MathConstants<float>::pi * 2.8f;

    CV::ArcSlider knob;
    knob.look.colours[CV::ArcSlider::SliderLook::valueColour] = chaosAccent;
    knob.look.colours[CV::ArcSlider::SliderLook::bodyColour] = defaultText;
    knob.slider.setRange (0.0, 1.0);
    knob.slider.setValue (0.0);
    const auto picture = paint (knob, (int) size, (int) size);

    // At the minimum no arc is drawn, so points across the whole track show the body colour.
    for (const auto fraction : { 0.1f, 0.5f, 0.9f })
    {
        const auto point = onDial (size, size, start + fraction * (end - start));
        EXPECT_PIXEL (picture, point.x, point.y, defaultText);
    }

    const juce::Point<float> centre (size / 2.0f, (size / 2.0f) / 1.15f);
    // Halfway from the centre to the start of the track lies on the pointer, which still takes the
    // value colour.
    const auto towardsStart = (centre + onDial (size, size, start)) / 2.0f;
    EXPECT_PIXEL (picture, towardsStart.x, towardsStart.y, chaosAccent);
}

TEST_F (Knob, TimeKnobsCaptionSitsLowerByTheOffsetRule)
{
    // The lowest row of the caption, under the dial, in knobs of 60 pixels as in the main panel.
    const auto lowestCaptionRow = [this] (float offsetDivisor, bool positive)
    {
        CV::ArcSlider knob;
        knob.look.colours[CV::ArcSlider::SliderLook::bodyColour] = defaultText;
        knob.look.font = Fonts::getMainFont (8.0f);
        knob.look.labelFunction = [] (juce::String& text)
        { text = "XX"; };
        knob.look.textOffsetDivisor = offsetDivisor;
        knob.look.textOffsetPositive = positive;
        const auto picture = paint (knob, 60, 60);

        // Scans rows from the bottom up, so the first row with a pixel above half alpha is the
        // caption's lowest row; -1 means nothing was drawn.
        for (int y = picture.getHeight() - 1; y >= 0; --y)
            for (int x = 0; x < picture.getWidth(); ++x)
                if (picture.getPixelAt (x, y).getAlpha() > 128)
                    return y;

        return -1;
    };

    const auto plain = lowestCaptionRow (CV::ArcSlider::SliderLook::noTextOffset, true);
    // Below row 45 of 60 is under the dial, so the ink found is the caption and not the dial.
    ASSERT_GT (plain, 45);
    // The expected shift of 2 pixels is 60 / 30: down when the offset is positive and up when it
    // is not.
    EXPECT_EQ (lowestCaptionRow (30.0f, true), plain + 2);
    EXPECT_EQ (lowestCaptionRow (30.0f, false), plain - 2);
}

//==============================================================================
using SegmentedButtons = ThemedPictureTest;

namespace
{
/** The row a caption belongs to in the window. */
MultiOptButtonLook::Row rowOf (const juce::String& caption)
{
    // Only "A" and "B" belong to the sides row; any other caption is put in the time modes row.
    return caption == "A" || caption == "B" ? MultiOptButtonLook::Row::sides : MultiOptButtonLook::Row::timeModes;
}
}

TEST_F (SegmentedButtons, ShapeDividerAndColoursFollowTheSegmentsPlaceAndRow)
{
    constexpr int w = 80, h = 30;

    struct Case
    {
        const char* caption;
        bool on;
        int mode;
        juce::Colour fill;
        bool roundedLeft, roundedRight, divider;
    };

    // Segments of the time row are "ms", "nrm", "trip" and "dot", from left to right; "ms" and
    // "dot" round their outer ends, and every segment but the last has a divider at its right
    // edge. An idle "A" is filled with the background colour.
    const Case cases[] = {
        { "ms", false, normalMode, defaultText, true, false, true },
        { "nrm", false, normalMode, defaultText, false, false, true },
        { "trip", true, chaosMode, chaosAccent, false, false, true },
        { "dot", true, normalMode, defaultAccent, false, true, false },
        { "A", false, chaosMode, defaultBackground, true, false, false },
        { "A", true, chaosMode, chaosAccent, true, false, false },
        { "B", true, normalMode, defaultAccent, false, true, false },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (juce::String (row.caption) + (row.on ? " on" : " off"));
        setTheme (0, row.mode);
        MultiOptButtonLook look (processor, rowOf (row.caption));
        juce::ToggleButton button;
        button.setButtonText (row.caption);
        // An edge marked as connected is drawn square, so its corner pixels take the fill instead
        // of staying transparent.
        button.setConnectedEdges ((row.roundedLeft ? 0 : juce::Button::ConnectedOnLeft) | (row.roundedRight ? 0 : juce::Button::ConnectedOnRight));
        button.setToggleState (row.on, juce::dontSendNotification);
        attach (look, button);

        const auto picture = paint (button, w, h);
        button.setLookAndFeel (nullptr);

        // Column 3 at mid-height is inside the fill, clear of the rounded corners and of any
        // divider.
        EXPECT_PIXEL (picture, 3, h / 2, row.fill);
        EXPECT_PIXEL (picture, 0, 0, row.roundedLeft ? transparent : row.fill);
        EXPECT_PIXEL (picture, 0, h - 1, row.roundedLeft ? transparent : row.fill);
        // Top-right corner: transparent when rounded, the background colour where a divider runs
        // down the right edge, and the fill otherwise.
        EXPECT_PIXEL (picture, w - 1, 0, row.roundedRight ? transparent : (row.divider ? defaultBackground : row.fill));
        EXPECT_PIXEL (picture, w - 1, h / 2, row.divider ? defaultBackground : row.fill);
    }
}

TEST_F (SegmentedButtons, CaptionIsTextOnAnIdleSideButtonAndBackgroundElsewhere)
{
    struct Case
    {
        const char* caption;
        bool on;
        juce::Colour captionColour;
    };

    const Case cases[] = { { "A", false, defaultText }, { "A", true, defaultBackground }, { "ms", false, defaultBackground } };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.caption);
        setTheme (0, normalMode);
        MultiOptButtonLook look (processor, rowOf (row.caption));
        juce::ToggleButton button;
        button.setToggleState (row.on, juce::dontSendNotification);
        attach (look, button);
        // Counts pixels in columns 20 to 59 that match the caption colour within PictureTest's
        // tolerance.
        const auto captionPixels = [&]
        {
            const auto picture = paint (button, 80, 30);
            auto count = 0;
            for (int y = 0; y < 30; ++y)
                for (int x = 20; x < 60; ++x)
                    count += near (picture, (float) x, (float) y, row.captionColour) ? 1 : 0;
            return count;
        };

        button.setButtonText (row.caption);
        EXPECT_GT (captionPixels(), 20);
        button.setButtonText ({});
        // With no text no pixel matches, which shows the 20 or more counted before came from the
        // caption and not from the fill.
        EXPECT_EQ (captionPixels(), 0) << "the caption is the button's own text";
        button.setLookAndFeel (nullptr);
    }
}

//==============================================================================
using ComboBoxes = ThemedPictureTest;

TEST_F (ComboBoxes, ThePresetBoxHasNoArrowAndListsItsItemsFromTheLeft)
{
    constexpr int w = 200, h = 40;

    for (const auto* id : { "Presets", "Mode" })
    {
        SCOPED_TRACE (id);
        const auto isPresets = juce::String (id) == "Presets";
        setTheme (0, normalMode);
        juce::ComboBox box;
        ComboBoxLook look (processor, isPresets ? ComboBoxLook::Style::presets : ComboBoxLook::Style::options, box);
        box.addItem ("Normal", 1);
        box.setLookAndFeel (&look);

        const auto picture = paint (box, w, h);

        // The centre of the upper arrow of the stored shape, fitted into the right fifth.
        EXPECT_PIXEL (picture, 180, 15, isPresets ? defaultBackground : defaultText);

        // One popup item is painted on its own, with no box, to see where its text starts.
        const auto item = paint (w, 30, [&] (juce::Graphics& g)
            { look.drawPopupMenuItem (g, { 0, 0, w, 30 }, false, true, false, false, false, "Init", {}, nullptr, nullptr); });
        auto leftmost = w;
        // The outer loop stops at the first column that holds any pixel above half alpha.
        for (int x = 0; x < w && leftmost == w; ++x)
            for (int y = 0; y < 30; ++y)
                if (item.getPixelAt (x, y).getAlpha() > 128)
                    leftmost = x;

        // Presets text starts within the first 20 pixels; options text starts beyond 66.
        if (isPresets)
            EXPECT_LT (leftmost, w / 10);
        else
            EXPECT_GT (leftmost, w / 3);

        box.setLookAndFeel (nullptr);
    }
}

TEST_F (ComboBoxes, ASubMenuIsHalfAsWideAsTheBoxBeforeAnyBoxWasShown)
{
    juce::ComboBox presets, other;
    presets.setSize (300, 40);
    other.setSize (500, 40);
    ComboBoxLook look (processor, ComboBoxLook::Style::presets, presets);
    const auto idealWidth = [&look] (const juce::PopupMenu::Options& options)
    {
        int width = 0, height = 0;
        look.getIdealPopupMenuItemSizeWithOptions ("Endless Cloud", false, 25, width, height, options);
        return width;
    };

    // The framework opens a sub-menu with no box to measure.
    EXPECT_EQ (idealWidth (juce::PopupMenu::Options()), 150);
    // With a 500-wide target the width is half of that target instead, 250.
    EXPECT_EQ (idealWidth (juce::PopupMenu::Options().withTargetComponent (&other)), 250) << "a list opened from a box measures that box";
    EXPECT_EQ (idealWidth (juce::PopupMenu::Options()), 150) << "and leaves nothing behind";
}

TEST (FitTextToWidth, KeepsShortensOrGivesUp)
{
    const auto font = Fonts::getMainFont (20.0f);
    const auto width = [&] (const juce::String& text)
    { return font.getStringWidthFloat (text); };

    struct Case
    {
        juce::String text;
        int maxWidth;
        const char* expectation;
    };

    const juce::String longName ("Reverse Chaos Storm");
    // "kept" leaves 1 pixel to spare; "Abc" at 1 pixel short, and the 2-pixel width, leave nothing
    // but the ellipsis.
    const Case cases[] = {
        { "Init", (int) width ("Init") + 1, "kept" },
        { longName, (int) width ("Reverse Ch..."), "shortened" },
        { longName, (int) width ("R...") + 1, "shortened" },
        { "Abc", (int) width ("Abc") - 1, "ellipsis" },
        { longName, 2, "ellipsis" },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.text + " in " + juce::String (row.maxWidth));
        auto text = row.text;
        CV::fitTextToWidth (row.maxWidth, font, text);
        const juce::String expectation (row.expectation);

        if (expectation == "kept")
        {
            EXPECT_EQ (text, row.text);
        }
        else if (expectation == "ellipsis")
        {
            EXPECT_EQ (text, "...");
        }
        else
        {
            ASSERT_TRUE (text.endsWith ("..."));
            const auto kept = text.dropLastCharacters (3);
            EXPECT_TRUE (row.text.startsWith (kept));
            EXPECT_LE (width (text), (float) row.maxWidth);
            // One more kept character plus "..." would no longer fit, so the shortening keeps as
            // much as the width allows.
            EXPECT_GT (width (row.text.substring (0, kept.length() + 1) + "..."), (float) row.maxWidth);
            EXPECT_LE (text.length(), row.text.length());
        }
    }
}

//==============================================================================
using TitleBarSliders = ThemedPictureTest;

TEST_F (TitleBarSliders, EchoOffsetIsFadedToThirtyPercentInNormalModeOnly)
{
    constexpr int w = 200, h = 40;

    struct Case
    {
        const char* id;
        int mode;
        int alpha;
    };

    // Alpha 77 is 30% of 255 (76.5) rounded; every other case draws the track at full opacity.
    const Case cases[] = { { "EchoOffset", normalMode, 77 }, { "EchoOffset", chaosMode, 255 }, { "DiffQuality", normalMode, 255 } };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (juce::String (row.id) + " in mode " + juce::String (row.mode));
        setTheme (0, row.mode);
        TitleBarSlidersLook look (processor, juce::String (row.id) == "EchoOffset" ? TitleBarSlidersLook::Track::echoOffset : TitleBarSlidersLook::Track::diffQuality);
        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setRange (0.0, 1.0);
        slider.setValue (0.0);
        attach (look, slider);
        slider.setBounds (0, 0, w, h);
        // The background is filled first, so a faded track blends over a known colour and the
        // expected pixel is that colour overlaid with the faded text colour.
        const auto picture = paint (w, h, [&] (juce::Graphics& g)
            {
                                        g.fillAll (defaultBackground);
                                        slider.paintEntireComponent (g, false); });
        slider.setLookAndFeel (nullptr);

        // The middle of the track, which fills the lower half; the thumb stands at the left end.
        EXPECT_PIXEL (picture, w / 2, h * 3 / 4, defaultBackground.overlaidWith (defaultText.withAlpha ((juce::uint8) row.alpha)));
    }
}

//==============================================================================
using Switches = ThemedPictureTest;

TEST_F (Switches, TrackTakesTheAccentWhenOnAndTheKnobMoves)
{
    for (const auto on : { false, true })
    {
        SCOPED_TRACE (on ? "on" : "off");
        setTheme (0, chaosMode);
        MidSideButtonLook look (processor);
        juce::ToggleButton button;
        button.setToggleState (on, juce::dontSendNotification);
        attach (look, button);
        const auto picture = paint (button, 80, 40);
        button.setLookAndFeel (nullptr);

        // Track (10, 8, 60, 24): the knob covers one end, the track colour shows at the other.
        const auto knobX = on ? 58.0f : 22.0f;
        const auto trackX = on ? 20.0f : 60.0f;
        // The knob is drawn in the background colour and the track in the accent or the text
        // colour, so one pixel at each end tells the state.
        EXPECT_PIXEL (picture, knobX, 20, defaultBackground);
        EXPECT_PIXEL (picture, trackX, 20, on ? chaosAccent : defaultText);
    }
}
