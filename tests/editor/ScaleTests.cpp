#include "Controls.h"
#include "EditorFixture.h"

namespace
{
using Editor = VantrelDelayAudioProcessorEditor;

/** The share of a channel's range within which a pixel counts as a flat colour, not an edge. */
constexpr int flatTolerance = 24;

bool isFlat (juce::Colour pixel, juce::Colour colour)
{
    return std::abs (pixel.getRed() - colour.getRed()) <= flatTolerance && std::abs (pixel.getGreen() - colour.getGreen()) <= flatTolerance
        && std::abs (pixel.getBlue() - colour.getBlue()) <= flatTolerance;
}

/** The pixels that are neither background nor text: the anti-aliased edges of the letters. */
int edgePixels (const juce::Image& image, juce::Colour background, juce::Colour text)
{
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto pixel = image.getPixelAt (x, y); !isFlat (pixel, background) && !isFlat (pixel, text))
                ++count;

    return count;
}

class Scale : public PictureTest
{
protected:
    /** The product name as the title bar draws it, in the window's coordinates. */
    juce::Rectangle<int> nameArea() const
    {
        auto& titleBar = titleBarOf (*editor);
        return labelIn (titleBar, "Quello").getBounds().translated (titleBar.getX(), titleBar.getY()).getIntersection (editor->getLocalBounds());
    }

    ScopedDataHome dataHome;
    FreshSettings settings;
    VantrelDelayAudioProcessor processor;
    std::unique_ptr<Editor> editor = std::make_unique<Editor> (processor);
};
}

TEST_F (Scale, TheHostsScaleTransformsTheWindowAndItsLimitsAndStoresNoOtherWidth)
{
    juce::Component host; // the wrapper's component the editor sits in
    host.addAndMakeVisible (*editor);

    const struct
    {
        float scale;
        juce::Rectangle<int> shown, smallest, largest; // on the host's side, in physical pixels
    } cases[] = {
        { 1.5f, { 0, 0, 1320, 879 }, { 0, 0, 825, 549 }, { 0, 0, 2250, 1500 } },
        { 2.0f, { 0, 0, 1760, 1172 }, { 0, 0, 1100, 732 }, { 0, 0, 3000, 2000 } },
        { 1.0f, { 0, 0, 880, 586 }, { 0, 0, 550, 366 }, { 0, 0, 1500, 1000 } },
    };

    for (const auto& c : cases)
    {
        editor->setBounds (0, 0, 880, 586);
        editor->setScaleFactor (c.scale);
        EXPECT_EQ (editor->getLocalBounds(), juce::Rectangle<int> (880, 586)) << c.scale << ": the layout keeps its own size";
        EXPECT_EQ (editor->getBoundsInParent(), c.shown) << c.scale;

        editor->setBoundsConstrained ({ 0, 0, 100, 60 });
        EXPECT_EQ (editor->getBoundsInParent(), c.smallest) << c.scale << ": the smallest window, scaled";
        editor->setBoundsConstrained ({ 0, 0, 5000, 4000 });
        EXPECT_EQ (editor->getBoundsInParent(), c.largest) << c.scale << ": the largest window, scaled";
    }

    editor->setBounds (0, 0, 880, 586);
    EXPECT_EQ (CV::PreferencesManager::getShared()->getWidth(), 880) << "the stored width is the layout's, never a scaled one";
}

TEST_F (Scale, TextIsDrawnAtThePhysicalResolution)
{
    const auto& theme = processor.themeManager.getCurrentTheme();
    const auto area = nameArea();
    std::map<float, int> edges;
    juce::Image atOne;

    for (const auto scale : { 1.0f, 1.5f, 2.0f })
    {
        const auto image = editor->createComponentSnapshot (area, true, scale);
        if (scale == 1.0f)
            atOne = image;
        EXPECT_EQ (image.getWidth(), juce::roundToInt ((float) area.getWidth() * scale)) << scale;
        EXPECT_EQ (image.getHeight(), juce::roundToInt ((float) area.getHeight() * scale)) << scale;
        edges[scale] = edgePixels (image, theme.background, theme.text);
    }

    // Drawn at the physical resolution, an edge stays about a pixel wide: the count grows with the
    // edges' length, as the scale. A picture drawn small and enlarged widens every edge as well,
    // and its count grows as the square of the scale (2.25 and 4 times), or faster when smoothed.
    ASSERT_GT (edges[1.0f], 50) << "the name has edges to count";
    EXPECT_LT ((float) edges[1.5f] / (float) edges[1.0f], 1.9f) << edges[1.5f] << " edge pixels at 1.5, " << edges[1.0f] << " at 1";
    EXPECT_LT ((float) edges[2.0f] / (float) edges[1.0f], 3.0f) << edges[2.0f] << " edge pixels at 2, " << edges[1.0f] << " at 1";

    // The same measure tells an enlarged picture apart.
    for (const auto quality : { juce::Graphics::lowResamplingQuality, juce::Graphics::highResamplingQuality })
    {
        const auto enlarged = atOne.rescaled (atOne.getWidth() * 2, atOne.getHeight() * 2, quality);
        EXPECT_GT ((float) edgePixels (enlarged, theme.background, theme.text) / (float) edges[1.0f], 3.0f) << "resampling quality " << (int) quality;
    }
}
