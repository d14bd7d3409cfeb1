/*
 * Tests that pin the layout of three editor panels: the main controls, the mode select bar and the
 * title bar. Each test sets a panel's bounds and compares every child's resulting rectangle with
 * tabled values, at the default size and, for two panels, at a larger one. expectSaneAt then
 * resizes a panel to its smallest size. There it requires every child to be non-empty and no two
 * visible children to intersect, apart from pairs the test lists. Each test builds its own
 * processor and panel, so only setBounds drives the layout. The mode bar test also paints the bar
 * and probes pixels against the theme's text colour.
 */
#include "Controls.h"
#include "PictureTest.h"

#include "PluginProcessor.h"
#include "editor/MainControls.h"
#include "editor/ModeSelectBar.h"
#include "editor/TitleBar.h"

namespace
{
/** The panel painted alone at its size, on a transparent ground. */
juce::Image paintPanel (juce::Component& panel) { return panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f); }

// One tabled row: the rectangles a child must have at each of the two panel sizes. A row is only
// meaningful once the panel has been laid out at that size.
struct TabledBounds
{
    // Printed with a failing comparison, because the rectangles alone do not say which child went
    // wrong.
    const char* name;
    juce::Rectangle<int> small, large; // in the default window and in a 1500-pixel-wide one
};

/** Every child's bounds at both tabled sizes. */
template <typename Panel>
void expectBounds (Panel& panel, juce::Rectangle<int> smallSize, juce::Rectangle<int> largeSize,
    const std::vector<std::pair<TabledBounds, std::function<juce::Rectangle<int>()>>>& rows)
{
    // The small pass runs first and the large pass last, so the panel is left at the large size
    // afterwards. Each row's callable runs after setBounds, so it reads the bounds the layout just
    // produced, not bounds captured when the rows were built.
    for (const auto large : { false, true })
    {
        panel.setBounds (large ? largeSize : smallSize);
        // Adds the current size, such as "836 x 302", to every failure in this pass, so a mismatch
        // shows which of the two sizes produced it.
        SCOPED_TRACE (juce::String (panel.getWidth()) + " x " + juce::String (panel.getHeight()));

        for (const auto& [expected, actual] : rows)
            EXPECT_EQ (actual(), large ? expected.large : expected.small) << expected.name;
    }
}

/** No child of a panel at the smallest window has a negative size, and no two visible
    controls overlap, except those the layout lays over each other on purpose. */
void expectSaneAt (juce::Component& panel, int width, int height, const std::vector<std::pair<juce::Component*, juce::Component*>>& allowedOverlaps)
{
    // Only the width and height matter, because children are placed in the panel's own
    // coordinates.
    panel.setBounds (0, 0, width, height);
    // The test is symmetric: a listed pair (a, b) also allows (b, a), so callers need to list each
    // overlap only once.
    const auto allowed = [&] (juce::Component* a, juce::Component* b)
    {
        return std::any_of (allowedOverlaps.begin(), allowedOverlaps.end(), [&] (const auto& pair)
            { return (pair.first == a && pair.second == b) || (pair.first == b && pair.second == a); });
    };

    // The size checks cover every child, hidden ones included. Only the overlap check below skips
    // invisible children.
    for (auto* child : panel.getChildren())
    {
        EXPECT_GE (child->getWidth(), 0) << child->getComponentID();
        EXPECT_GE (child->getHeight(), 0) << child->getComponentID();
        // isEmpty is true for a zero width or height, so this check is stricter than the two above
        // and catches a child squeezed to nothing.
        EXPECT_FALSE (child->getBounds().isEmpty()) << "child " << panel.getIndexOfChildComponent (child);

        // Every unordered pair is visited twice, once from each side, so one real overlap reports
        // two failures.
        for (auto* other : panel.getChildren())
        {
            if (other == child || !child->isVisible() || !other->isVisible() || allowed (child, other))
                continue;

            EXPECT_FALSE (child->getBounds().intersects (other->getBounds()))
                << "children " << panel.getIndexOfChildComponent (child) << " and " << panel.getIndexOfChildComponent (other)
                << " overlap at " << width << " x " << height;
        }
    }
}

// A rectangle at the origin, used for whole-panel sizes passed to expectBounds.
juce::Rectangle<int> size (int w, int h) { return { 0, 0, w, h }; }
}

// 836 x 302 is the default size and 1424 x 514 the large one, roughly 1.7 times in both
// directions. At the large size neighbouring knobs tile without gaps: 96 + 186 = 282 and 282 + 187
// = 469. That is why adjacent widths alternate between 186 and 187 rather than all being rounded
// the same way.
TEST (MainControlsLayout, EveryChildAtTheDefaultAndTheLargestSize)
{
    VantrelDelayAudioProcessor processor;
    MainControls panel (processor);
    // Returns a closure that holds the component by reference and reads its bounds only when
    // called. It must not outlive the panel.
    const auto at = [] (juce::Component& c)
    { return [&c]
      { return c.getBounds(); }; };

    // The four time knobs (ms, nrm, trip, dot) are tabled at one and the same rectangle. The
    // meters start at y 9 (16 when large) with the panel's full height, so their bottoms, 311 and
    // 530, lie below the panel's 302 and 514.
    expectBounds (panel, size (836, 302), size (1424, 514), {
                                                                { { "leftMeter", { 0, 9, 34, 302 }, { 0, 16, 59, 514 } }, at (controlIn<dBMeter> (panel, "LeftMeter")) },
                                                                { { "rightMeter", { 802, 9, 34, 302 }, { 1365, 16, 59, 514 } }, at (controlIn<dBMeter> (panel, "RightMeter")) },
                                                                { { "diffAmt", { 55, 10, 110, 100 }, { 96, 17, 186, 171 } }, at (controlIn<CV::ArcSlider> (panel, ParamIDs::diffAmt)) },
                                                                { { "diffSize", { 165, 10, 110, 100 }, { 282, 17, 187, 171 } }, at (controlIn<CV::ArcSlider> (panel, ParamIDs::diffSize)) },
                                                                { { "lowCut", { 55, 110, 110, 100 }, { 96, 188, 186, 171 } }, at (controlIn<CV::ArcSlider> (panel, ParamIDs::lowCut)) },
                                                                { { "highCut", { 165, 110, 110, 100 }, { 282, 188, 187, 171 } }, at (controlIn<CV::ArcSlider> (panel, ParamIDs::highCut)) },
                                                                { { "tape", { 55, 210, 110, 102 }, { 96, 359, 186, 172 } }, at (controlIn<CV::ArcSlider> (panel, ParamIDs::tape)) },
                                                                { { "distortion", { 165, 210, 110, 102 }, { 282, 359, 187, 172 } }, at (controlIn<CV::ArcSlider> (panel, ParamIDs::distortion)) },
                                                                { { "lowCutQSlider", { 145, 123, 20, 60 }, { 249, 210, 33, 103 } }, at (controlIn<CV::ParameterSlider> (panel, ParamIDs::lowCutQ)) },
                                                                { { "highCutQSlider", { 165, 123, 20, 60 }, { 282, 210, 34, 103 } }, at (controlIn<CV::ParameterSlider> (panel, ParamIDs::highCutQ)) },
                                                                { { "resonanceLabel", { 125, 181, 80, 20 }, { 216, 310, 133, 33 } }, at (controlIn<juce::Label> (panel, "ResonanceLabel")) },
                                                                { { "duckAttack", { 287, 15, 88, 100 }, { 490, 26, 150, 171 } }, at (controlIn<CV::ArcSlider> (panel, ParamIDs::duckAttack)) },
                                                                { { "duck", { 363, 10, 110, 100 }, { 619, 17, 187, 171 } }, at (controlIn<CV::ArcSlider> (panel, ParamIDs::duck)) },
                                                                { { "duckRelease", { 461, 15, 88, 100 }, { 785, 26, 150, 171 } }, at (controlIn<CV::ArcSlider> (panel, ParamIDs::duckRelease)) },
                                                                { { "leftRightLabel", { 332, 115, 52, 22 }, { 566, 197, 88, 38 } }, at (controlIn<juce::Label> (panel, "LeftRightLabel")) },
                                                                { { "midSideButton", { 384, 115, 68, 22 }, { 654, 197, 117, 38 } }, at (controlIn<CV::ParameterButton> (panel, ParamIDs::midSideMode)) },
                                                                { { "midSideLabel", { 452, 115, 52, 22 }, { 771, 197, 88, 38 } }, at (controlIn<juce::Label> (panel, "MidSideLabel")) },
                                                                { { "pipoButton", { 286, 155, 44, 69 }, { 487, 265, 77, 117 } }, at (controlIn<CV::ParameterButton> (panel, "PiPo")) },
                                                                { { "timeMs", { 348, 140, 140, 105 }, { 595, 240, 235, 177 } }, at (controlIn<CV::ArcSlider> (panel, ParamIDs::timeMs)) },
                                                                { { "timeNrm", { 348, 140, 140, 105 }, { 595, 240, 235, 177 } }, at (controlIn<CV::ArcSlider> (panel, ParamIDs::timeNrm)) },
                                                                { { "timeTrip", { 348, 140, 140, 105 }, { 595, 240, 235, 177 } }, at (controlIn<CV::ArcSlider> (panel, ParamIDs::timeTrip)) },
                                                                { { "timeDot", { 348, 140, 140, 105 }, { 595, 240, 235, 177 } }, at (controlIn<CV::ArcSlider> (panel, ParamIDs::timeDot)) },
                                                                { { "monoButton", { 506, 155, 44, 69 }, { 861, 265, 77, 117 } }, at (controlIn<CV::ParameterButton> (panel, "Mono")) },
                                                                { { "msButton", { 310, 249, 54, 22 }, { 529, 424, 91, 38 } }, at (controlIn<CV::ParameterButton> (panel, "ms")) },
                                                                { { "nrmButton", { 364, 249, 54, 22 }, { 620, 424, 91, 38 } }, at (controlIn<CV::ParameterButton> (panel, "nrm")) },
                                                                { { "tripButton", { 418, 249, 54, 22 }, { 711, 424, 91, 38 } }, at (controlIn<CV::ParameterButton> (panel, "trip")) },
                                                                { { "dotButton", { 472, 249, 54, 22 }, { 802, 424, 94, 38 } }, at (controlIn<CV::ParameterButton> (panel, "dot")) },
                                                                { { "panLeftLabel", { 275, 281, 30, 25 }, { 469, 478, 52, 42 } }, at (controlIn<juce::Label> (panel, "PanLeftLabel")) },
                                                                { { "panSlider", { 305, 281, 226, 25 }, { 521, 478, 383, 42 } }, at (controlIn<CV::ParameterSlider> (panel, ParamIDs::pan)) },
                                                                { { "panRightLabel", { 531, 281, 30, 25 }, { 904, 478, 52, 42 } }, at (controlIn<juce::Label> (panel, "PanRightLabel")) },
                                                                { { "modAmt", { 561, 10, 110, 100 }, { 956, 17, 186, 171 } }, at (controlIn<CV::ArcSlider> (panel, ParamIDs::modAmt)) },
                                                                { { "modRate", { 671, 10, 110, 100 }, { 1142, 17, 187, 171 } }, at (controlIn<CV::ArcSlider> (panel, ParamIDs::modRate)) },
                                                                { { "feedback", { 561, 110, 110, 100 }, { 956, 188, 186, 171 } }, at (controlIn<CV::ArcSlider> (panel, ParamIDs::feedback)) },
                                                                { { "spread", { 671, 110, 110, 100 }, { 1142, 188, 187, 171 } }, at (controlIn<CV::ArcSlider> (panel, ParamIDs::spread)) },
                                                                { { "dry", { 561, 210, 110, 102 }, { 956, 359, 186, 172 } }, at (controlIn<CV::ArcSlider> (panel, ParamIDs::dry)) },
                                                                { { "wet", { 671, 210, 110, 102 }, { 1142, 359, 187, 172 } }, at (controlIn<CV::ArcSlider> (panel, ParamIDs::wet)) },
                                                                { { "inSlider", { 651, 223, 20, 62 }, { 1109, 380, 33, 104 } }, at (controlIn<CV::ParameterSlider> (panel, ParamIDs::in)) },
                                                                { { "outSlider", { 671, 223, 20, 62 }, { 1142, 380, 34, 104 } }, at (controlIn<CV::ParameterSlider> (panel, ParamIDs::out)) },
                                                                { { "inOutLabel", { 631, 283, 80, 20 }, { 1076, 482, 133, 34 } }, at (controlIn<juce::Label> (panel, "InOutLabel")) },
                                                            });
}

// 522 x 189 is the smallest size tested for the main controls. At that size the listed overlaps
// are the only intersections allowed.
TEST (MainControlsLayout, SmallestWindowKeepsEveryControlApart)
{
    VantrelDelayAudioProcessor processor;
    MainControls panel (processor);
    // Sets the size for the direct checks below. expectSaneAt sets the same size again.
    panel.setBounds (0, 0, 522, 189);
    // These checks fix the scale at the smallest size. The meter is 21 wide against 34 by default,
    // and diffAmt is 68 x 63 against 110 x 100, about 0.62 times in both directions.
    EXPECT_EQ (controlIn<dBMeter> (panel, "LeftMeter").getWidth(), 21);
    EXPECT_EQ (controlIn<CV::ArcSlider> (panel, ParamIDs::diffAmt).getBounds().getWidth(), 68);
    EXPECT_EQ (controlIn<CV::ArcSlider> (panel, ParamIDs::diffAmt).getBounds().getHeight(), 63);

    // The pairs of small sliders and their captions lie over the knobs between which they sit,
    // the side duck knobs lean into the middle one, the meters hang over the edge.
    expectSaneAt (panel, 522, 189, {
                                       { &controlIn<CV::ParameterSlider> (panel, ParamIDs::lowCutQ), &controlIn<CV::ArcSlider> (panel, ParamIDs::lowCut) },
                                       { &controlIn<CV::ParameterSlider> (panel, ParamIDs::highCutQ), &controlIn<CV::ArcSlider> (panel, ParamIDs::highCut) },
                                       { &controlIn<juce::Label> (panel, "ResonanceLabel"), &controlIn<CV::ArcSlider> (panel, ParamIDs::lowCut) },
                                       { &controlIn<juce::Label> (panel, "ResonanceLabel"), &controlIn<CV::ArcSlider> (panel, ParamIDs::highCut) },
                                       { &controlIn<juce::Label> (panel, "ResonanceLabel"), &controlIn<CV::ParameterSlider> (panel, ParamIDs::lowCutQ) },
                                       { &controlIn<juce::Label> (panel, "ResonanceLabel"), &controlIn<CV::ParameterSlider> (panel, ParamIDs::highCutQ) },
                                       { &controlIn<CV::ParameterSlider> (panel, ParamIDs::in), &controlIn<CV::ArcSlider> (panel, ParamIDs::dry) },
                                       { &controlIn<CV::ParameterSlider> (panel, ParamIDs::out), &controlIn<CV::ArcSlider> (panel, ParamIDs::wet) },
                                       { &controlIn<juce::Label> (panel, "InOutLabel"), &controlIn<CV::ArcSlider> (panel, ParamIDs::dry) },
                                       { &controlIn<juce::Label> (panel, "InOutLabel"), &controlIn<CV::ArcSlider> (panel, ParamIDs::wet) },
                                       { &controlIn<juce::Label> (panel, "InOutLabel"), &controlIn<CV::ParameterSlider> (panel, ParamIDs::in) },
                                       { &controlIn<juce::Label> (panel, "InOutLabel"), &controlIn<CV::ParameterSlider> (panel, ParamIDs::out) },
                                       { &controlIn<CV::ArcSlider> (panel, ParamIDs::duckAttack), &controlIn<CV::ArcSlider> (panel, ParamIDs::duck) },
                                       { &controlIn<CV::ArcSlider> (panel, ParamIDs::duckRelease), &controlIn<CV::ArcSlider> (panel, ParamIDs::duck) },
                                   });
}

// Only the default size 880 x 42 is tabled here. The smallest size is checked for overlaps at the
// end.
TEST (ModeSelectBarLayout, EveryChildAtTheDefaultSize)
{
    VantrelDelayAudioProcessor processor;
    ModeSelectBar bar (processor);
    bar.setBounds (0, 0, 880, 42);

    // Kept by reference because its font height is checked after the pixel probes.
    auto& modeLabel = labelIn (bar, "Mode");
    // Each label sits directly left of its box: 35 + 78 = 113 and 296 + 78 = 374. The label spans
    // 78 and the box 157. The two toggles span 570 to 689 and 713 to 832.
    const std::pair<juce::Component*, juce::Rectangle<int>> rows[] = {
        { &modeLabel, { 35, 8, 78, 26 } },
        { &controlIn (bar, "Mode"), { 113, 8, 157, 26 } },
        { &labelIn (bar, "Dist"), { 296, 8, 78, 26 } },
        { &controlIn (bar, "DistFunction"), { 374, 8, 157, 26 } },
        { &controlIn (bar, "Fdb Fil"), { 570, 8, 119, 26 } },
        { &controlIn (bar, "Post Dist"), { 713, 8, 119, 26 } },
    };

    // A failure is reported by the child's index in the bar.
    for (const auto& [child, expected] : rows)
        EXPECT_EQ (child->getBounds(), expected) << bar.getIndexOfChildComponent (child);

    // The band (22, 0, 836, 42), filled with the text colour, its rounded corners left aside.
    const auto picture = paintPanel (bar);
    // The probe compares pixels exactly with ==, with no channel tolerance. So the band's fill
    // must match the theme colour exactly.
    const auto text = processor.themeManager.getCurrentTheme().text;
    // 21 and 858 lie just outside the band, which starts at x 22 and is 836 wide (22 + 836 = 858).
    // 22 and 857 are its first and last columns. Probes at x 440 on rows 0 and 41 test the full
    // height in the middle, away from the rounded corners.
    for (const auto& [x, y, inside] : { std::tuple { 21, 21, false }, { 22, 21, true }, { 857, 21, true }, { 858, 21, false }, { 440, 0, true }, { 440, 41, true } })
        EXPECT_EQ (picture.getPixelAt (x, y) == text, inside) << x << ", " << y;

    EXPECT_NEAR (modeLabel.getFont().getHeight(), 23.6f, 0.05f); // 26 / 1.1, tabled to one decimal
    // Runs after the picture is taken, because it resizes the bar to 550 x 26. No two visible
    // children may overlap there.
    expectSaneAt (bar, 550, 26, {});
}

// The default size is 852 x 90 and the large one 1450 x 152, again about 1.7 times.
TEST (TitleBarLayout, EveryChildAtTheDefaultAndTheLargestSize)
{
    VantrelDelayAudioProcessor processor;
    TitleBar bar (processor);
    // These references are taken once, because the font checks and the allowed overlap pairs after
    // the table use them too.
    auto& nameLabel = labelIn (bar, "Quello");
    auto& caption = controlIn<juce::Label> (bar, "Caption");
    auto& echoOffset = controlIn (bar, "EchoOffset");
    auto& frequencyShift = controlIn (bar, "FrequencyShift");
    auto& pitchShift = controlIn (bar, "PitchShift");
    // Same closure as in the main controls test: it reads bounds lazily and holds the component by
    // reference.
    const auto at = [] (juce::Component& c)
    { return [&c]
      { return c.getBounds(); }; };

    // The name label starts above the bar (y -3, or -6 when large). The three shift sliders share
    // one rectangle, and only those three pairs are later allowed to overlap.
    expectBounds (bar, size (852, 90), size (1450, 152), {
                                                             { { "nameLabel", { 0, -3, 230, 90 }, { 0, -6, 391, 152 } }, at (nameLabel) },
                                                             { { "logo", { 244, 14, 242, 68 }, { 415, 24, 413, 114 } }, at (controlIn (bar, "Logo")) },
                                                             { { "echoOffsetSlider", { 520, 0, 154, 45 }, { 886, 0, 261, 76 } }, at (echoOffset) },
                                                             { { "frequencyShiftSlider", { 520, 0, 154, 45 }, { 886, 0, 261, 76 } }, at (frequencyShift) },
                                                             { { "pitchShiftSlider", { 520, 0, 154, 45 }, { 886, 0, 261, 76 } }, at (pitchShift) },
                                                             { { "captionLabel", { 512, 45, 170, 45 }, { 872, 76, 289, 76 } }, at (caption) },
                                                             { { "diffQualitySlider", { 690, 0, 154, 45 }, { 1175, 0, 261, 76 } }, at (controlIn (bar, "DiffQuality")) },
                                                             { { "diffQualityLabel", { 682, 45, 170, 45 }, { 1161, 76, 289, 76 } }, at (labelIn (bar, "Diff Quality")) },
                                                         });

    // expectBounds leaves the bar at the large size, so the bar is set back to the default before
    // the font heights are read.
    bar.setBounds (size (852, 90));
    // At the default height of 90 the name label's font must be exactly 72. The caption's height
    // is only checked to within 0.01.
    EXPECT_FLOAT_EQ (nameLabel.getFont().getHeight(), 72.0f);
    EXPECT_NEAR (caption.getFont().getHeight(), 20.45f, 0.01f);
    // 533 x 56 is the smallest title bar tested. The three stacked shift sliders may overlap one
    // another, and nothing else may.
    expectSaneAt (bar, 533, 56, { { &echoOffset, &frequencyShift }, { &echoOffset, &pitchShift }, { &frequencyShift, &pitchShift } });
}
