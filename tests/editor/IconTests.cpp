/*
 * Checks the vector icons built by CV::loadIcon. For each editor icon it checks that the bounds
 * start at the origin, checks the width and height, and checks that every sub-path is closed.
 * outlineOf walks a path's elements and counts sub-path starts and closes. Point-containment
 * checks confirm the arrows' gap, the gear's hole and the chevron's direction. The tool shapes are
 * only checked for being non-empty and closed.
 */
#include "gui/Icons.h"

#include <gtest/gtest.h>

namespace
{
// closedSubPaths is expected both as the number of sub-paths and as the number of close elements.
struct IconCase
{
    const char* name;
    juce::Path path;
    float width, height;
    int closedSubPaths;
};

struct Outline
{
    int subPaths = 0;
    int closed = 0;
};

// Counts startNewSubPath and closePath elements; lines and curves are ignored.
Outline outlineOf (const juce::Path& path)
{
    Outline outline;
    juce::Path::Iterator element (path);

    while (element.next())
    {
        if (element.elementType == juce::Path::Iterator::startNewSubPath)
            ++outline.subPaths;
        else if (element.elementType == juce::Path::Iterator::closePath)
            ++outline.closed;
    }

    return outline;
}
}

// Extents in path units and closed sub-paths of every icon the editor draws.
TEST (Icons, EveryIconHasItsExtentAndClosedSubPaths)
{
    using namespace CV::PathDatas;
    // Widths and heights are in path units, checked to within 0.01.
    const IconCase icons[] = {
        { "closed padlock", CV::loadIcon (lockClosed), 42.0f, 43.4f, 3 },
        { "open padlock", CV::loadIcon (lockOpen), 61.0f, 43.8f, 2 },
        { "reset arrow", CV::loadIcon (resetArrow), 16.5f, 19.9f, 1 },
        { "gear", CV::loadIcon (settingsButton), 24.3f, 24.2f, 2 },
        { "chevron", CV::loadIcon (chevron), 5.2f, 8.7f, 1 },
        { "drop-down arrows", CV::loadIcon (arrows), 11.8f, 12.5f, 2 },
        { "full logo", CV::loadIcon (fullLogoPathData), 125.6f, 34.5f, 3 },
        { "wave of the logo", CV::loadIcon (waveOnlyPathData), 125.6f, 34.5f, 1 },
    };

    for (const auto& icon : icons)
    {
        const auto bounds = icon.path.getBounds();
        const auto outline = outlineOf (icon.path);

        // An origin at (0, 0) means an icon is placed by its offset alone.
        EXPECT_NEAR (bounds.getX(), 0.0f, 0.01f) << icon.name;
        EXPECT_NEAR (bounds.getY(), 0.0f, 0.01f) << icon.name;
        EXPECT_NEAR (bounds.getWidth(), icon.width, 0.01f) << icon.name;
        EXPECT_NEAR (bounds.getHeight(), icon.height, 0.01f) << icon.name;
        // Both counts equal to the expected number means as many closes as sub-paths.
        EXPECT_EQ (outline.subPaths, icon.closedSubPaths) << icon.name;
        EXPECT_EQ (outline.closed, icon.closedSubPaths) << icon.name;
    }
}

TEST (Icons, TheDropDownArrowsAreStackedWithAGap)
{
    const auto arrows = CV::loadIcon (CV::PathDatas::arrows);
    // At x = 5.9 the points at y = 4.0 and y = 8.5 lie in the two arrows, and y = 6.25 lies in the
    // gap between them.
    EXPECT_TRUE (arrows.contains (5.9f, 4.0f));
    EXPECT_FALSE (arrows.contains (5.9f, 6.25f));
    EXPECT_TRUE (arrows.contains (5.9f, 8.5f));
}

TEST (Icons, TheGearHasAHoleAndTheChevronPointsRight)
{
    const auto gear = CV::loadIcon (CV::PathDatas::settingsButton);
    // (12.15, 12.1) is the gear's centre, half of 24.3 by 24.2; it must be outside the filled
    // area, which shows there is a hole there.
    EXPECT_FALSE (gear.contains (12.15f, 12.1f));
    EXPECT_TRUE (gear.contains (12.15f, 5.0f));

    const auto chevron = CV::loadIcon (CV::PathDatas::chevron);
    // At half the chevron's 8.7 height, 4.35, a point near the right edge is inside, while one
    // near the top right is not, so the tip points right.
    EXPECT_TRUE (chevron.contains (4.6f, 4.35f));
    EXPECT_FALSE (chevron.contains (4.6f, 1.0f));
}

TEST (Icons, EveryToolShapeLoads)
{
    using namespace CV::PathDatas;

    // No extents are fixed for these shapes; each must be non-empty and have as many closes as
    // sub-paths.
    for (const auto& shape : { CV::loadIcon (productLogo), CV::loadIcon (titleBarTrack), CV::loadIcon (titleBarTrackDiffQuality),
             CV::loadIcon (titleBarTrackEchoOffset), CV::loadIcon (titleBarThumb) })
    {
        EXPECT_FALSE (shape.isEmpty());
        EXPECT_EQ (outlineOf (shape).subPaths, outlineOf (shape).closed);
    }
}
