/*
 * Tests theme colours and the embedded font. The accent of the first theme follows the mode, while
 * other themes keep their own accent. ThemeManager holds a list of themes with the custom one
 * last. Both font helpers and the embedded look-and-feel hand out one shared Days One face. Each
 * accent row goes through getModeAccent directly and, where the mode parameter can hold the value,
 * through getColourAccent after the processor's mode is set, so both paths must agree.
 */
#include "PictureTest.h"

#include "PluginProcessor.h"
#include "editor/ColourAccent.h"
#include "editor/Fonts.h"
#include "gui/Fonts.h"

namespace
{
constexpr int defaultTheme = 0;
constexpr int rusticTheme = 3;
// The custom theme sits at the end of the list, as the theme-count test checks.
constexpr int customTheme = CV::ThemeManager::customThemeIndex;

struct AccentCase
{
    int themeIndex;
    int mode;
    // The expected colour is compared against getARGB().
    juce::uint32 expected;
};

// The first theme's accent follows the mode 2..7; mode 1, values outside the table and every
// other theme keep the theme's own accent.
const AccentCase accentCases[] = {
    { defaultTheme, 1, 0xff7a8ca9 },
    { defaultTheme, 2, 0xff28afb0 },
    { defaultTheme, 3, 0xffaf4d98 },
    { defaultTheme, 4, 0xffffa400 },
    { defaultTheme, 5, 0xff8fb339 },
    { defaultTheme, 6, 0xffec4e20 },
    { defaultTheme, 7, 0xfffc60a8 },
    { defaultTheme, 0, 0xff7a8ca9 },
    { defaultTheme, 8, 0xff7a8ca9 },
    { rusticTheme, 4, 0xffd5a021 },
    { customTheme, 3, 0xff999999 },
};
}

TEST (Themes, AccentFollowsTheModeInTheFirstThemeOnly)
{
    VantrelDelayAudioProcessor processor;
    auto& themes = processor.themeManager.getThemes();

    for (const auto& row : accentCases)
    {
        // The parameter's range stops at 1..7, so out-of-table modes go through the plain rule.
        const auto accent = themes[(size_t) row.themeIndex].accent;
        EXPECT_EQ (getModeAccent (accent, row.themeIndex, row.mode).getARGB(), row.expected)
            << "theme " << row.themeIndex << ", mode " << row.mode;

        // Only modes 1 to 7 can be set on the parameter, so modes 0 and 8 are checked through
        // getModeAccent alone.
        if (row.mode >= 1 && row.mode <= 7)
        {
            processor.setParamValue (ParamIDs::mode, (float) row.mode);
            EXPECT_EQ (getColourAccent (accent, row.themeIndex, processor.parameters).getARGB(), row.expected)
                << "theme " << row.themeIndex << ", mode parameter " << row.mode;
        }
    }
}

TEST (Themes, ElevenThemesWithTheCustomOneLastAndTheFirstInUse)
{
    const CV::ThemeManager manager;

    // ASSERT stops the test on a wrong count, before back() and the index checks read the list.
    ASSERT_EQ (manager.getThemes().size(), 11u);
    EXPECT_EQ (manager.getCurrentThemeIndex(), 0);
    EXPECT_EQ (manager.getCurrentTheme().name, "Default");

    const auto& custom = manager.getThemes().back();
    EXPECT_EQ (custom.name, "Custom");
    EXPECT_EQ (custom.background.getARGB(), 0xff000000);
    EXPECT_EQ (custom.text.getARGB(), 0xffffffff);
    EXPECT_EQ (custom.dimmed.getARGB(), 0xff474747);
    EXPECT_EQ (custom.accent.getARGB(), 0xff999999);
}

TEST (Themes, TheThemeIndexLivesInTheProcessor)
{
    VantrelDelayAudioProcessor processor;
    // No editor exists here: the theme is chosen and read on the processor's own ThemeManager.
    processor.themeManager.setCurrentThemeIndex (rusticTheme);
    EXPECT_EQ (processor.themeManager.getCurrentTheme().name, "Rustic");
}

using Typeface = PictureTest;

TEST_F (Typeface, BothFontFunctionsGiveTheEmbeddedFaceAtTheAskedHeight)
{
    for (const auto& font : { Fonts::getMainFont (23.0f), CV::getFontDaysOne (23.0f) })
    {
        EXPECT_EQ (font.getTypefaceName(), "Days One");
        // The identical typeface pointer shows that both helpers share one loaded face rather than
        // loading two.
        EXPECT_EQ (font.getTypefacePtr().get(), CV::getTypefaceDaysOne().get());
        EXPECT_FLOAT_EQ (font.getHeight(), 23.0f);
    }

    // A factor of 1 keeps JUCE from squeezing text horizontally to fit its bounds.
    EXPECT_FLOAT_EQ (juce::Font::getDefaultMinimumHorizontalScaleFactor(), 1.0f);
    // A negative height becomes the framework's smallest one.
    EXPECT_LE (CV::getFontDaysOne (-4.0f).getHeight(), 0.1f);
}

TEST_F (Typeface, EveryCharacterTheEditorWritesHasAGlyph)
{
    // Digits, hex letters, signs and units of the captions and the colour fields.
    const juce::String characters ("0123456789#ABCDEFabcdef.-+%:/ ()&'msHzkdBinfQuelloPresetsCustom");
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    // getGlyphPositions gives one more offset than glyphs, so offsets[i + 1] - offsets[i] is the
    // advance of character i.
    CV::getFontDaysOne (20.0f).getGlyphPositions (characters, glyphs, offsets);

    // With one glyph per character, i + 1 stays within the offsets array in the loop below.
    ASSERT_EQ (glyphs.size(), characters.length());
    for (int i = 0; i < glyphs.size(); ++i)
    {
        if (characters[i] != ' ')
        {
            // An advance above 1 px at height 20 means the face draws the character instead of
            // giving it no width.
            EXPECT_GT (offsets[i + 1] - offsets[i], 1.0f) << "character '" << characters.substring (i, i + 1) << "'";
        }
    }
}

TEST_F (Typeface, TheTextOfTheFrameworksOwnComponentsUsesTheEmbeddedFace)
{
    CV::EmbeddedFontLook look;
    juce::Label label ({}, "Feedback");
    label.setLookAndFeel (&look);
    label.setColour (juce::Label::textColourId, juce::Colours::black);

    const auto picture = paint (label, 120, 24);
    // The look is detached once painting is done.
    label.setLookAndFeel (nullptr);

    // The look is asked for its fonts directly, independent of what the picture shows.
    EXPECT_EQ (look.getLabelFont (label).getTypefaceName(), "Days One");
    EXPECT_EQ (look.getPopupMenuFont().getTypefaceName(), "Days One");
    EXPECT_TRUE (picture.isValid());
}
