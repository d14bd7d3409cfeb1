/*
 * Base fixture for picture tests. SetUp clears the typeface cache and zeroes a counter that the
 * fallback typeface lookup increments. TearDown fails if any text went through that lookup. Only
 * when a test has failed does it write every kept picture as a PNG. The paint overloads render
 * into an image and keep it. near compares one pixel within a per-channel tolerance.
 */
#include "PictureTest.h"

#include "gui/Fonts.h"

namespace
{
// Antialiasing and the framework's colour rounding move a channel by a unit or two; colours
// that a test tells apart differ by far more.
constexpr int channelTolerance = 3;
}

juce::Typeface::Ptr PictureTest::SystemFontTripwire::getTypefaceForFont (const juce::Font&)
{
    // Counts the lookup, then still returns the embedded typeface so drawing carries on.
    ++requests;
    return CV::getTypefaceDaysOne();
}

void PictureTest::SetUp()
{
    // Forgets the faces the framework already looked up, so that every lookup reaches the tripwire.
    juce::Typeface::clearTypefaceCache();
    SystemFontTripwire::requests = 0;
}

void PictureTest::TearDown()
{
    EXPECT_EQ (SystemFontTripwire::requests, 0) << "a text was drawn without the embedded typeface";

    if (!HasFailure())
        return;

    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    // The output folder comes from QUELLO_PICTURE_DIR and is created if missing.
    const juce::File folder (QUELLO_PICTURE_DIR);
    folder.createDirectory();

    for (int i = 0; i < pictures.size(); ++i)
    {
        // Names files like Suite.Test.0.png. getNonexistentSibling keeps pictures from earlier
        // runs from being overwritten.
        const auto file = folder.getChildFile (juce::String (info->test_suite_name()) + "." + info->name() + "." + juce::String (i) + ".png")
                              .getNonexistentSibling();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat().writeImageToStream (pictures.getReference (i), stream);
    }
}

juce::Image PictureTest::paint (juce::Component& component, int width, int height)
{
    component.setBounds (0, 0, width, height);
    return keep (component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f));
}

juce::Image PictureTest::paint (int width, int height, const std::function<void (juce::Graphics&)>& routine)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    routine (g);
    return keep (image);
}

bool PictureTest::near (const juce::Image& image, float x, float y, juce::Colour expected)
{
    // The int casts truncate, so (2.9, 3.9) reads pixel (2, 3).
    const auto found = image.getPixelAt ((int) x, (int) y);
    const auto close = [] (juce::uint8 a, juce::uint8 b)
    { return std::abs ((int) a - (int) b) <= channelTolerance; };
    // All four channels must be within 3: a red of 200 against 203 passes, against 204 it fails.
    return close (found.getAlpha(), expected.getAlpha()) && close (found.getRed(), expected.getRed())
        && close (found.getGreen(), expected.getGreen()) && close (found.getBlue(), expected.getBlue());
}

juce::Image PictureTest::keep (juce::Image image)
{
    pictures.add (image);
    return image;
}
