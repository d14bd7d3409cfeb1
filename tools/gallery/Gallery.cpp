// quello-gallery OUTDIR
// Paints every control kind of the editor kit in each of its states, in every theme and in the
// first theme in every playback mode, into one PNG per sheet plus a contact sheet of them all.
// quello-gallery --screenshots OUTDIR
// Paints the whole window at its default size, in the first theme and in a dark one, for the
// README, and with its settings pop-over open. Needs no display. Fails when any text was drawn without the embedded typeface.

#include "PluginProcessor.h"
#include "editor/ColourAccent.h"
#include "editor/ComboBoxLook.h"
#include "editor/ControlLooks.h"
#include "editor/Fonts.h"
#include "editor/MainControls.h"
#include "editor/ModeSelectBar.h"
#include "editor/PluginEditor.h"
#include "editor/TitleBar.h"
#include "editor/dBMeter.h"
#include "gui/ArcSlider.h"
#include "gui/CVLogo.h"
#include "gui/ComponentSearch.h"
#include "gui/CustomThemeMenu.h"
#include "gui/Icons.h"
#include "gui/SimpleLooks.h"

#include <cstdlib>
#include <iostream>

namespace
{
// A cell is 180 x 120 with an 18-pixel caption band, so eight columns make every sheet 1440 pixels
// wide. The sheet's title band is twice the caption height.
constexpr int cellWidth = 180;
constexpr int cellHeight = 120;
constexpr int captionHeight = 18;
constexpr int columns = 8;
// The contact sheet places three sheets in a row, each at half its size.
constexpr int contactSheetColumns = 3;
constexpr float contactSheetScale = 0.5f;
constexpr int darkThemeIndex = 2;          // "Haunted": light text on a near-black background
constexpr int maximumModeNameLength = 128; // the host's own limit for a value text

/** Counts the typeface lookups of texts whose font was not built on the embedded face. */
struct SystemFontTripwire : public juce::LookAndFeel_V4
{
    // main installs this as the default look, so every typeface lookup that reaches it is counted.
    // The embedded face is still returned, so the pictures look right while main reports the count
    // and exits with 1.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override
    {
        ++requests;
        return CV::getTypefaceDaysOne();
    }

    // main reads this after all painting; any value above 0 is a failure.
    int requests = 0;
};

/** One cell of a sheet: a caption and a control painted in its own box. */
struct Cell
{
    juce::String caption;
    // Called with the area below the caption, already inset from the cell's frame.
    std::function<void (juce::Graphics&, juce::Rectangle<int>)> draw;
};

// The component is sized to the area and painted with the area's top-left corner as its origin.
// The saved state restores the clip and the origin afterwards, so the next cell is drawn in sheet
// coordinates again.
void paintComponent (juce::Graphics& g, juce::Component& component, juce::Rectangle<int> area)
{
    component.setBounds (area.withZeroOrigin());
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area);
    g.setOrigin (area.getPosition());
    // Children are painted too, and the component's alpha is honoured rather than ignored.
    component.paintEntireComponent (g, false);
}

/** Paints a component with a look attached for the time of the paint only. */
void paintWithLook (juce::Graphics& g, juce::Component& component, juce::LookAndFeel& look, juce::Rectangle<int> area)
{
    // The callers' looks are locals, so the look is detached again before returning and the
    // component never keeps a pointer to a look that has gone out of scope.
    component.setLookAndFeel (&look);
    paintComponent (g, component, area);
    component.setLookAndFeel (nullptr);
}

class Sheet
{
public:
    // Holds only the processor. Theme, accent and parameters are read when each cell draws, so
    // main can change the theme and mode between calls to paint.
    Sheet (VantrelDelayAudioProcessor& processorToUse)
        : processor (processorToUse)
    {
    }

    juce::Image paint (const juce::String& title)
    {
        const auto cells = makeCells();
        // Rows round up. The 37 cells that makeCells builds need 5 rows, which gives an image of
        // 1440 x 636 pixels.
        const auto rows = ((int) cells.size() + columns - 1) / columns;
        const auto& theme = processor.themeManager.getCurrentTheme();
        juce::Image image (juce::Image::ARGB, columns * cellWidth, rows * cellHeight + captionHeight * 2, true);
        juce::Graphics g (image);
        g.fillAll (theme.background);

        g.setColour (theme.text);
        g.setFont (Fonts::getMainFont ((float) captionHeight));
        g.drawText (title, 8, 0, image.getWidth() - 16, captionHeight * 2, juce::Justification::centredLeft);

        for (size_t i = 0; i < cells.size(); ++i)
        {
            // Cells fill row by row below the title band. Example: cell 9 sits in column 1, row 1,
            // at (180, 156).
            const juce::Rectangle<int> cell ((int) (i % columns) * cellWidth, captionHeight * 2 + (int) (i / columns) * cellHeight, cellWidth, cellHeight);
            g.setColour (theme.dimmed);
            g.drawRect (cell);
            g.setColour (theme.text);
            g.setFont (Fonts::getMainFont (12.0f));
            g.drawText (cells[i].caption, cell.withHeight (captionHeight).reduced (4, 0), juce::Justification::centredLeft);
            // Example: a 180 x 120 cell minus its 18-pixel caption, inset by 10 and 6, leaves 160
            // x 90 for the control.
            cells[i].draw (g, cell.withTrimmedTop (captionHeight).reduced (10, 6));
        }

        return image;
    }

private:
    const CV::ThemeManager::Theme& theme() const { return processor.themeManager.getCurrentTheme(); }
    juce::Colour accent() const;

    std::vector<Cell> makeCells();
    void addKnobs (std::vector<Cell>& cells);
    void addButtons (std::vector<Cell>& cells);
    void addSliders (std::vector<Cell>& cells);
    void addBoxes (std::vector<Cell>& cells);
    void addLibraryPieces (std::vector<Cell>& cells);

    VantrelDelayAudioProcessor& processor;
};

juce::Colour Sheet::accent() const
{
    // The accent depends on the theme index and on the processor's parameters as well as on the
    // theme, so the mode sheets main paints can differ only in their accent.
    return getColourAccent (theme().accent, processor.themeManager.getCurrentThemeIndex(), processor.parameters);
}

// The cells are rebuilt on every paint. The order of these calls is the order of the cells on the
// sheet.
std::vector<Cell> Sheet::makeCells()
{
    std::vector<Cell> cells;
    addKnobs (cells);
    addButtons (cells);
    addSliders (cells);
    addBoxes (cells);
    addLibraryPieces (cells);
    return cells;
}

void Sheet::addKnobs (std::vector<Cell>& cells)
{
    // hovered only chooses the label text, and timeKnob only chooses the text offset.
    struct KnobState
    {
        const char* caption;
        double value;
        bool hovered, arcFromTop, timeKnob;
    };

    const KnobState knobs[] = {
        { "knob at minimum", 0.0, false, false, false },
        { "knob at half", 0.5, false, false, false },
        { "knob at maximum, value shown", 1.0, true, false, false },
        { "knob from the top", 0.3, false, true, false },
        { "time knob (lower caption)", 0.6, false, false, true },
    };

    for (const auto& knob : knobs)
    {
        // The knob's state is copied into the draw function, so it does not depend on the local
        // array outliving this loop.
        cells.push_back ({ knob.caption, [this, knob] (juce::Graphics& g, juce::Rectangle<int> area)
            {
                CV::ArcSlider slider;
                auto& look = slider.look;
                look.setThemeColours (theme().text, accent());
                // The font is a sixth of the area's height: 15 pixels for a 90-pixel area.
                look.font = Fonts::getMainFont ((float) area.getHeight() / 6.0f);
                look.arcFromTop = knob.arcFromTop;
                look.textOffsetDivisor = knob.timeKnob ? 30.0f : CV::ArcSlider::SliderLook::noTextOffset;
                look.labelFunction = [knob] (juce::String& text)
                { text = knob.hovered ? "100 %" : "Feedback"; };
                slider.slider.setRange (0.0, 1.0);
                slider.slider.setValue (knob.value);
                // The knob is drawn in a square of the area's height, centred: 90 x 90 in a 160 x
                // 90 area.
                paintComponent (g, slider, area.withSizeKeepingCentre (area.getHeight(), area.getHeight()));
            } });
    }
}

void Sheet::addButtons (std::vector<Cell>& cells)
{
    // Returns a draw function for a row of joined toggles. Two captions pick the sides row style;
    // any other count picks the time-modes style.
    const auto segmentRow = [this] (std::vector<const char*> captions, const char* lit)
    {
        return [this, captions, lit] (juce::Graphics& g, juce::Rectangle<int> area)
        {
            MultiOptButtonLook look (processor, captions.size() == 2 ? MultiOptButtonLook::Row::sides : MultiOptButtonLook::Row::timeModes);
            auto row = area.withSizeKeepingCentre (area.getWidth(), 26);
            // Example: a 160-pixel row gives four buttons 40 pixels wide, or two buttons 80 pixels
            // wide.
            const auto width = row.getWidth() / (int) captions.size();

            for (size_t i = 0; i < captions.size(); ++i)
            {
                const auto* caption = captions[i];
                juce::ToggleButton button;
                button.setButtonText (caption);
                // The first button joins only on its right, the last only on its left, and any
                // middle button on both sides, so the row reads as one segmented bar.
                button.setConnectedEdges ((i > 0 ? juce::Button::ConnectedOnLeft : 0) | (i + 1 < captions.size() ? juce::Button::ConnectedOnRight : 0));
                // The button whose caption equals `lit` is the lit one; the comparison is by text.
                button.setToggleState (juce::String (caption) == lit, juce::dontSendNotification);
                paintWithLook (g, button, look, row.removeFromLeft (width));
            }
        };
    };

    cells.push_back ({ "time modes, ms lit", segmentRow ({ "ms", "nrm", "trip", "dot" }, "ms") });
    cells.push_back ({ "time modes, trip lit", segmentRow ({ "ms", "nrm", "trip", "dot" }, "trip") });
    cells.push_back ({ "A/B, A live", segmentRow ({ "A", "B" }, "A") });
    cells.push_back ({ "A/B, B live", segmentRow ({ "A", "B" }, "B") });

    // Each of the four controls below gets one cell off and one on, in that order.
    for (const auto on : { false, true })
    {
        cells.push_back ({ juce::String ("mid/side switch ") + (on ? "on" : "off"), [this, on] (juce::Graphics& g, juce::Rectangle<int> area)
            {
                MidSideButtonLook look (processor);
                juce::ToggleButton button;
                button.setToggleState (on, juce::dontSendNotification);
                paintWithLook (g, button, look, area.withSizeKeepingCentre (70, 36));
            } });
        cells.push_back ({ juce::String ("toggle ") + (on ? "on" : "off"), [this, on] (juce::Graphics& g, juce::Rectangle<int> area)
            {
                ToggleLook look (processor);
                juce::ToggleButton button;
                button.setButtonText (on ? "PiPo" : "Mono");
                button.setToggleState (on, juce::dontSendNotification);
                paintWithLook (g, button, look, area.withSizeKeepingCentre (50, area.getHeight()));
            } });
        cells.push_back ({ juce::String ("text button ") + (on ? "down" : "up"), [this, on] (juce::Graphics& g, juce::Rectangle<int> area)
            {
                ButtonsLook look (processor);
                juce::TextButton button;
                button.setButtonText ("Post");
                button.setToggleState (on, juce::dontSendNotification);
                button.setClickingTogglesState (true);
                juce::ToggleButton toggle;
                toggle.setButtonText ("Fdb Filter");
                toggle.setToggleState (on, juce::dontSendNotification);
                // Only the "Fdb Filter" toggle is painted with the buttons' look.
                paintWithLook (g, toggle, look, area.withSizeKeepingCentre (area.getWidth(), 30));
            } });
        cells.push_back ({ juce::String ("lock ") + (on ? "on" : "off") + ", reset", [this, on] (juce::Graphics& g, juce::Rectangle<int> area)
            {
                LockButtonLook lockLook (processor);
                juce::ToggleButton lock;
                lock.setToggleState (on, juce::dontSendNotification);
                // The lock takes the left half of the area, and the reset button takes what
                // remains; each is inset by 10 pixels.
                paintWithLook (g, lock, lockLook, area.removeFromLeft (area.getWidth() / 2).reduced (10));

                ResetButtonLook resetLook (processor);
                juce::TextButton reset;
                // The reset button is drawn pressed in the "on" cell.
                reset.setState (on ? juce::Button::buttonDown : juce::Button::buttonNormal);
                paintWithLook (g, reset, resetLook, area.reduced (10));
            } });
    }
}

void Sheet::addSliders (std::vector<Cell>& cells)
{
    for (const auto value : { -1.0, 0.0, 0.6 })
    {
        // The captions read "pan at -1", "pan at 0" and "pan at 0.6".
        cells.push_back ({ "pan at " + juce::String (value), [this, value] (juce::Graphics& g, juce::Rectangle<int> area)
            {
                PanSliderLook look (processor);
                juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
                slider.setRange (-1.0, 1.0);
                slider.setValue (value);
                paintWithLook (g, slider, look, area.withSizeKeepingCentre (area.getWidth(), 24));
            } });
    }

    cells.push_back ({ "vertical sliders: gain 0, +6 dB, 0.3", [this] (juce::Graphics& g, juce::Rectangle<int> area)
        {
            VerticalSlidersLook look (processor);
            // Each pair is a slider's range and its value, drawn left to right in the order of the
            // caption.
            const std::pair<juce::Range<double>, double> settings[] = { { { -12.0, 12.0 }, 0.0 }, { { -12.0, 12.0 }, 6.0 }, { { 0.0, 1.0 }, 0.3 } };

            for (const auto& [range, value] : settings)
            {
                juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
                // An interval of 0 keeps the slider continuous, so the values are shown unsnapped.
                slider.setRange (range, 0.0);
                slider.setValue (value);
                paintWithLook (g, slider, look, area.removeFromLeft (area.getWidth() / 3).withSizeKeepingCentre (22, area.getHeight()));
            }
        } });

    using Track = TitleBarSlidersLook::Track;

    for (const auto& [name, track] : { std::pair<const char*, Track> { "Slider", Track::shift }, { "DiffQuality", Track::diffQuality }, { "EchoOffset", Track::echoOffset } })
    {
        // Before C++20 a lambda cannot capture a structured binding, so the track is copied in by
        // an init-capture.
        cells.push_back ({ juce::String ("title bar: ") + name, [this, trackToDraw = track] (juce::Graphics& g, juce::Rectangle<int> area)
            {
                TitleBarSlidersLook look (processor, trackToDraw);
                juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
                slider.setRange (0.0, 1.0);
                slider.setValue (0.4);
                paintWithLook (g, slider, look, area.withSizeKeepingCentre (area.getWidth(), 40));
            } });
    }

    cells.push_back ({ "level meter, 0.7 with a peak", [this] (juce::Graphics& g, juce::Rectangle<int> area)
        {
            PeakLevel level;
            // Both the meter and its level are local, so every draw starts from the same state.
            level.raiseTo (0.9f);
            dBMeter meter (processor, level);
            meter.setBounds (0, 0, 30, area.getHeight());
            meter.meter.update();
            // Twenty more updates before painting, like that many frames of a running editor, so
            // the picture does not show only the meter's first step.
            for (int frame = 0; frame < 20; ++frame)
                meter.meter.update();
            paintComponent (g, meter, area.withSizeKeepingCentre (30, area.getHeight()));
        } });
}

void Sheet::addBoxes (std::vector<Cell>& cells)
{
    // The "Presets" box uses the presets style and the other box the options style, each showing
    // one selected item.
    for (const auto* id : { "Mode", "Presets" })
    {
        cells.push_back ({ juce::String ("box \"") + id + "\"", [this, id] (juce::Graphics& g, juce::Rectangle<int> area)
            {
                juce::ComboBox box;
                ComboBoxLook look (processor, juce::String (id) == "Presets" ? ComboBoxLook::Style::presets : ComboBoxLook::Style::options, box);
                box.setColour (juce::ComboBox::textColourId, theme().text);
                box.addItem (juce::String (id) == "Presets" ? "Endless Cloud" : "Rev Chaos", 1);
                // Selecting without a notification lets the box show its item text and triggers no
                // callbacks.
                box.setSelectedId (1, juce::dontSendNotification);
                paintWithLook (g, box, look, area.withSizeKeepingCentre (area.getWidth(), 30));
            } });
    }

    cells.push_back ({ "popup: plain, highlighted, sub-menu", [this] (juce::Graphics& g, juce::Rectangle<int> area)
        {
            // The look needs a component to belong to; no menu window is ever made, and the items
            // are drawn straight through the look.
            const juce::Component popupOwner;
            ComboBoxLook look (processor, ComboBoxLook::Style::options, popupOwner);
            // The look draws at (0, 0), so the origin is moved to the cell and the clip keeps the
            // drawing inside it.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (area);
            g.setOrigin (area.getPosition());
            look.drawPopupMenuBackground (g, area.getWidth(), area.getHeight());
            const auto item = area.getHeight() / 3;
            // Arguments after the area: separator, active, highlighted, ticked, sub-menu. The
            // three rows differ only in the highlighted flag (second row) and the sub-menu flag
            // (third row), each a third of the area high.
            look.drawPopupMenuItem (g, { 0, 0, area.getWidth(), item }, false, true, false, false, false, "Normal", {}, nullptr, nullptr);
            look.drawPopupMenuItem (g, { 0, item, area.getWidth(), item }, false, true, true, false, false, "Pure Rev", {}, nullptr, nullptr);
            look.drawPopupMenuItem (g, { 0, 2 * item, area.getWidth(), item }, false, true, false, false, true, "Reverse & Chaos with a long name", {}, nullptr, nullptr);
        } });

    for (const auto style : { CV::SimpleDropdownLook::outlined, CV::SimpleDropdownLook::filled })
    {
        cells.push_back ({ style == CV::SimpleDropdownLook::outlined ? "settings box, outlined" : "settings box, filled",
            [this, style] (juce::Graphics& g, juce::Rectangle<int> area)
            {
                juce::ComboBox box;
                // Both styles share everything except the style itself, so the pair of cells
                // compares the two styles directly.
                CV::SimpleDropdownLook look (style, juce::Justification::centredLeft, true, box);
                look.backgroundColour = theme().dimmed;
                look.textColour = theme().text;
                look.font = Fonts::getMainFont (20.0f);
                box.addItem ("144 Hz", 1);
                box.setSelectedId (1, juce::dontSendNotification);
                paintWithLook (g, box, look, area.withSizeKeepingCentre (area.getWidth(), 34));
            } });
    }
}

void Sheet::addLibraryPieces (std::vector<Cell>& cells)
{
    for (const auto down : { false, true })
    {
        cells.push_back ({ juce::String ("simple buttons ") + (down ? "down" : "up"), [this, down] (juce::Graphics& g, juce::Rectangle<int> area)
            {
                // The two button styles are stacked, each taking half of the height that remains.
                for (const auto style : { CV::SimpleButtonLook::filled, CV::SimpleButtonLook::filledAndOutlined })
                {
                    CV::SimpleButtonLook look;
                    look.style = style;
                    look.c0 = theme().background;
                    look.c1 = theme().text;
                    look.c2 = accent();
                    look.font = Fonts::getMainFont (18.0f);
                    juce::TextButton button ("Save");
                    button.setState (down ? juce::Button::buttonDown : juce::Button::buttonNormal);
                    paintWithLook (g, button, look, area.removeFromTop (area.getHeight() / 2).reduced (4));
                }
            } });
        cells.push_back ({ juce::String ("gear buttons ") + (down ? "down" : "up"), [this, down] (juce::Graphics& g, juce::Rectangle<int> area)
            {
                for (const auto style : { CV::SimplePathButtonLook::iconOnly, CV::SimplePathButtonLook::framed, CV::SimplePathButtonLook::iconInset })
                {
                    CV::SimplePathButtonLook look;
                    // The three styles share one settings icon and the same colours, so only the
                    // framing differs between them.
                    look.icon = CV::loadIcon (CV::PathDatas::settingsButton);
                    look.style = style;
                    look.iconColour = theme().text;
                    look.iconColourDown = accent();
                    look.frameOutlineColour = theme().text;
                    look.frameColour = theme().background;
                    look.frameColourDown = theme().dimmed;
                    look.pressedScale = 0.9f;
                    juce::TextButton button;
                    button.setState (down ? juce::Button::buttonDown : juce::Button::buttonNormal);
                    paintWithLook (g, button, look, area.removeFromLeft (area.getWidth() / 3).withSizeKeepingCentre (40, 40));
                }
            } });
    }

    cells.push_back ({ "maker's logo and links", [this] (juce::Graphics& g, juce::Rectangle<int> area)
        {
            CV::CVLogo logo;
            logo.setColours (theme().text, accent());
            // paintComponent resets these bounds to the same size at a zero origin and paints at
            // this position.
            logo.setBounds (area.withSizeKeepingCentre (area.getWidth(), area.getWidth() * 109 / 236));
            paintComponent (g, logo, logo.getBounds());
        } });

    cells.push_back ({ "icons", [this] (juce::Graphics& g, juce::Rectangle<int> area)
        {
            using namespace CV::PathDatas;
            const juce::Path icons[] = { CV::loadIcon (productLogo), CV::loadIcon (chevron), CV::loadIcon (arrows), CV::loadIcon (resetArrow) };
            // Example: a 160-pixel area gives four 40-pixel slots, and each icon is fitted into 28
            // pixels after the 6-pixel inset.
            const auto slot = area.getWidth() / (int) std::size (icons);
            g.setColour (theme().text);

            for (const auto& icon : icons)
                CV::fillFitted (g, icon, area.removeFromLeft (slot).reduced (6).toFloat());
        } });

    cells.push_back ({ "custom theme menu", [this] (juce::Graphics& g, juce::Rectangle<int> area)
        {
            // The menu gets preferences in a temporary file, so drawing it reads or writes nothing
            // of the user's. The file is deleted after the paint.
            const auto file = juce::File::createTempFile (".preferences");
            CV::PreferencesManager preferences (file);
            CV::CustomThemeMenu menu (40.0f, 70.0f, 10.0f, 6.4f, preferences, {}, true);
            menu.rowSpacingDivisor = 2.0f;
            menu.setColours ({ theme().background, theme().text, theme().dimmed, accent() });
            // The custom colours and the four editors' label texts are set to the same four
            // colours, in the same order.
            menu.customColours = { juce::Colour (0xff202830), juce::Colour (0xffe0e0e0), juce::Colour (0xff505a64), juce::Colour (0xffff8040) };
            menu.bgColourEditor.setLabelValue ("ff202830");
            menu.textColourEditor.setLabelValue ("ffe0e0e0");
            menu.dimmedColourEditor.setLabelValue ("ff505a64");
            menu.accentColourEditor.setLabelValue ("ffff8040");
            menu.widthDivisor = 12.0f;
            menu.heightDivisor = 30.0f;
            paintComponent (g, menu, area.withSizeKeepingCentre (area.getWidth(), area.getHeight()));
            file.deleteFile();
        } });
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // A JUCE FileOutputStream appends to an existing file, so the old picture is deleted first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    // Returns false when the file cannot be opened or the PNG cannot be encoded.
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}

/** Paints a panel on the theme's background at the size it has in a window of the given width. */
juce::Image paintPanel (VantrelDelayAudioProcessor& processor, juce::Component& panel, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (processor.themeManager.getCurrentTheme().background);
    paintComponent (g, panel, { 0, 0, width, height });
    return image;
}

/** The three panels at their sizes in an 880 x 586 and a 1500 x 1000 window. */
bool writePanels (VantrelDelayAudioProcessor& processor, const juce::File& folder, const juce::String& prefix)
{
    // Each panel is built once and painted at both sizes below.
    MainControls controls (processor);
    ModeSelectBar modeBar (processor);
    TitleBar titleBar (processor);
    // Each entry holds the panel, its file-name part, and its size in the smaller and in the
    // larger window.
    const std::tuple<juce::Component*, const char*, juce::Rectangle<int>, juce::Rectangle<int>> panels[] = {
        { &controls, "main-controls", { 836, 302 }, { 1424, 514 } },
        { &modeBar, "mode-select-bar", { 880, 42 }, { 1500, 72 } },
        { &titleBar, "title-bar", { 852, 90 }, { 1450, 152 } },
    };
    auto written = true;

    // Three panels at two sizes make six files, named like prefix-title-bar-880.png. The new write
    // comes before `&& written`, so a failed file never stops the others from being written.
    for (const auto& [panel, name, small, large] : panels)
        for (const auto& [size, window] : { std::pair<juce::Rectangle<int>, const char*> { small, "880" }, { large, "1500" } })
            written = writePng (paintPanel (processor, *panel, size.getWidth(), size.getHeight()),
                          folder.getChildFile (prefix + "-" + name + "-" + window + ".png"))
                && written;

    return written;
}

/** The whole window at its first-run size, as a person sees it, in the first and in a dark theme,
    and with the settings pop-over open. */
bool writeScreenshots (const juce::File& folder)
{
    // The window stores its width and its browsers make their folders: not in the user's own.
    const auto scratch = juce::File::createTempFile ("quello-gallery-home");
    // createDirectory also creates the scratch folder that holds it. The config folder is left for
    // the code that writes to it.
    scratch.getChildFile ("data").createDirectory();
    // Overwriting both variables sends this process's settings and library folders into the
    // scratch folder.
    setenv ("XDG_CONFIG_HOME", scratch.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", scratch.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
    auto written = true;
    {
        // The processor and the editor live in this block, so both are destroyed before the
        // scratch folder is deleted.
        VantrelDelayAudioProcessor processor;
        VantrelDelayAudioProcessorEditor editor (processor);
        const auto snapshot = [&] (const char* name)
        {
            // The snapshot is written before `&& written`, so every picture is attempted even
            // after a failure.
            written = writePng (editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f), folder.getChildFile (name)) && written;
        };

        // The dark theme is painted first and the first theme second, so the settings pop-over is
        // opened on the first theme.
        processor.themeManager.setCurrentThemeIndex (darkThemeIndex);
        snapshot ("editor-dark-theme.png");
        processor.themeManager.setCurrentThemeIndex (0);
        snapshot ("editor-default-theme.png");
        // Clicking the settings button opens the pop-over, which the last snapshot then shows.
        CV::findComponent<juce::Button> (editor, "Settings")->onClick();
        snapshot ("editor-settings.png");
    }
    scratch.deleteRecursively();
    return written;
}

juce::Image contactSheet (const std::vector<juce::Image>& sheets)
{
    // Needs at least one sheet. Every slot takes half of the first sheet's width, 720 pixels for
    // 1440-pixel sheets, while the row height comes from the tallest sheet.
    const auto width = (int) ((float) sheets.front().getWidth() * contactSheetScale);
    auto rowHeight = 0;

    for (const auto& sheet : sheets)
        rowHeight = juce::jmax (rowHeight, (int) ((float) sheet.getHeight() * contactSheetScale));

    // Rows round up. Example: 10 sheets in three columns need 4 rows.
    const auto rows = ((int) sheets.size() + contactSheetColumns - 1) / contactSheetColumns;
    juce::Image image (juce::Image::ARGB, width * contactSheetColumns, rowHeight * rows, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::darkgrey);

    for (size_t i = 0; i < sheets.size(); ++i)
    {
        const juce::Rectangle<int> slot ((int) (i % contactSheetColumns) * width, (int) (i / contactSheetColumns) * rowHeight, width, rowHeight);
        // Each sheet is scaled into its slot with its aspect ratio kept, anchored at the top left,
        // so a shorter sheet leaves grey below it.
        g.drawImage (sheets[i], slot.toFloat(), juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop);
    }

    return image;
}
}

int main (int argc, char** argv)
{
    // The screenshot mode needs exactly two arguments after the program name; the gallery mode
    // needs exactly one.
    const auto screenshots = argc == 3 && juce::String (argv[1]) == "--screenshots";

    if (argc != 2 && !screenshots)
    {
        std::cerr << "usage: quello-gallery OUTDIR\n       quello-gallery --screenshots OUTDIR\n";
        return 2;
    }

    // The GUI framework must be running before any image, font or component is used.
    juce::ScopedJuceInitialiser_GUI framework;
    SystemFontTripwire tripwire;
    // Clearing the typeface cache after installing the tripwire sends every later lookup through
    // it, with nothing already cached to bypass it.
    juce::LookAndFeel::setDefaultLookAndFeel (&tripwire);
    juce::Typeface::clearTypefaceCache();

    // The output folder is the last argument, resolved against the working directory; it is
    // created if missing.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[argc - 1]);
    folder.createDirectory();

    if (screenshots)
    {
        const auto written = writeScreenshots (folder);
        // The default look is reset before the tripwire, a local, goes out of scope.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        std::cout << "wrote the window's pictures to " << folder.getFullPathName() << "\n";
        // Any failed write or any lookup of a non-embedded font makes the exit status 1.
        return written && tripwire.requests == 0 ? 0 : 1;
    }

    VantrelDelayAudioProcessor processor;
    Sheet sheet (processor);
    std::vector<juce::Image> sheets;
    auto written = true;

    // Sets the theme and the mode, paints one sheet, keeps it for the contact sheet and writes it
    // as its own PNG.
    const auto render = [&] (int themeIndex, int mode, const juce::String& name, const juce::String& title)
    {
        processor.themeManager.setCurrentThemeIndex (themeIndex);
        processor.setParamValue (ParamIDs::mode, (float) mode);
        sheets.push_back (sheet.paint (title));
        written = writePng (sheets.back(), folder.getChildFile (name + ".png")) && written;
    };

    const auto& themes = processor.themeManager.getThemes();

    for (int index = 0; index < (int) themes.size(); ++index)
    {
        const auto& name = themes[(size_t) index].name;
        // Example: theme index 2 named "Two Words" becomes theme-03-two words.png, under the title
        // "Theme 3: Two Words".
        render (index, 1, juce::String::formatted ("theme-%02d-", index + 1) + name.toLowerCase(), "Theme " + juce::String (index + 1) + ": " + name);
    }

    // Every mode with an accent of its own, named as the mode parameter names it.
    const auto& modeParameter = *processor.parameters.getParameter (ParamIDs::mode);
    const auto& modes = modeParameter.getNormalisableRange();

    // Every whole mode after the range's start up to its end, inclusive. Example: a range from 0
    // to 4 paints modes 1 to 4.
    for (auto mode = (int) modes.start + 1; mode <= (int) modes.end; ++mode)
    {
        // getText takes a normalised value, so the mode number is first converted into the 0 to 1
        // range.
        const auto name = modeParameter.getText (modes.convertTo0to1 ((float) mode), maximumModeNameLength);
        // Example: mode 3 named "Two Words" becomes mode-3-two-words.png.
        render (0, mode, "mode-" + juce::String (mode) + "-" + name.toLowerCase().replaceCharacter (' ', '-'), "Default theme, mode " + name);
    }

    // The contact sheet gathers every theme sheet and every mode sheet, in the order they were
    // painted.
    written = writePng (contactSheet (sheets), folder.getChildFile ("contact-sheet.png")) && written;

    // The panels in the first theme, in the normal and the chaos mode, and in a dark theme.
    for (const auto& [themeIndex, mode, prefix] : { std::tuple<int, int, const char*> { 0, 1, "panels-theme-01-normal" }, { 0, 4, "panels-theme-01-chaos" }, { darkThemeIndex, 1, "panels-dark" } })
    {
        // The theme and the mode stay set at whatever the last sheet left, so each panel set sets
        // both again.
        processor.themeManager.setCurrentThemeIndex (themeIndex);
        processor.setParamValue (ParamIDs::mode, (float) mode);
        written = writePanels (processor, folder, prefix) && written;
    }
    // Reset before the tripwire, a local of main, is destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    std::cout << "wrote " << sheets.size() << " sheets and contact-sheet.png to " << folder.getFullPathName() << "\n";

    // A lookup of a non-embedded font fails the run even when every file was written.
    if (tripwire.requests > 0)
    {
        std::cerr << tripwire.requests << " texts were drawn without the embedded typeface\n";
        return 1;
    }

    return written ? 0 : 1;
}
