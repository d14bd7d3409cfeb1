#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** Base of the picture tests: paints components into images at scale 1 and reads pixels,
    saving the picture of a failing test so that a person can look at it. */
class PictureTest : public testing::Test
{
public:
    /** The default look-and-feel of the test program. Any text drawn with a font that was not
        built on the embedded typeface asks it for a face, and it counts the requests. */
    struct SystemFontTripwire : public juce::LookAndFeel_V4
    {
        juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
        static inline int requests = 0;
    };

protected:
    void SetUp() override;
    void TearDown() override;

    /** Sizes the component, paints it with its children into a new image and keeps the image. */
    juce::Image paint (juce::Component& component, int width, int height);

    /** Paints with a plain routine into a new image of the given size and keeps the image. */
    juce::Image paint (int width, int height, const std::function<void (juce::Graphics&)>& routine);

    /** True when the pixel at (x, y) is within a small tolerance of the colour on every channel. */
    static bool near (const juce::Image& image, float x, float y, juce::Colour expected);

    static juce::String describe (juce::Colour colour) { return colour.toDisplayString (true); }

private:
    juce::Image keep (juce::Image image);
    juce::Array<juce::Image> pictures;
};

/** Checks a pixel colour and names the point and both colours when it differs. */
#define EXPECT_PIXEL(image, x, y, colour)                                     \
    EXPECT_TRUE (near (image, x, y, colour))                                  \
        << "at (" << (x) << ", " << (y) << ") expected " << describe (colour) \
        << ", found " << describe ((image).getPixelAt ((int) (x), (int) (y)))

/** True when a click reaches the component and its children (a hidden panel's does not). */
inline bool takesClicks (const juce::Component& component)
{
    bool self = false, children = false;
    component.getInterceptsMouseClicks (self, children);
    return self && children;
}
