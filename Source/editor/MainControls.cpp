/*
 * Builds and lays out the delay's main panel: two meters, two 2 x 3 knob grids, a centre column
 * with the duck knobs, switches, time knobs and pan row, and the small Q and I/O slider pairs. The
 * constructor sets looks, IDs and captions, then runs initKnobs (knob text), attachControls
 * (parameter attachments), adds the children and their help text, and finally sends the time-mode
 * and mid/side updates so the visible time knob and pan letters match the parameters. The accent
 * follower recolours knobs and labels, and resized cuts the bounds top-down by fixed divisors and
 * sizes the fonts from the knob row height. updateValueLabels swaps the Q and I/O captions for
 * values while one of their sliders is hovered.
 */
#include "MainControls.h"

#include "ColourAccent.h"
#include "Fonts.h"
#include "HelpText.h"
#include "PluginProcessor.h"

namespace
{
// The cut limits of the filters, where the filter is switched off.
constexpr float lowCutOffBelow = 20.5f;
constexpr float highCutOffAbove = 19990.0f;

// Every proportion of the panel, as a divisor of the length it cuts. They reproduce the
// panel's layout at every window size, integer truncation included.
constexpr int meterWidthDivisor = 24;
// At a height of 450 the meters drop (int) (450 * 0.03125) = 14 pixels.
constexpr float meterDrop = 0.03125f;         // the meters hang a 32nd of the height low; the panel clips them
constexpr int controlsDropDivisor = 30;       // everything but the meters sits a little lower
constexpr int blockGapDivisor = 35;           // the gaps between the meters and the knob grids
// With 831 pixels between the gaps, each grid gets (int) (831 / 3.3) = 251, leaving 329 for the
// centre.
constexpr float gridWidthDivisor = 3.3f;      // each knob grid of the space between the gaps
// resized also divides the full panel height by this, so a 450-pixel panel has 150-pixel knob
// rows.
constexpr int gridRows = 3;                   // 2 x 3 knob cells per grid
constexpr float sliderPairDivisor = 5.5f;     // width of the Q and I/O slider pair, of the grid
constexpr float sliderPairGapDivisor = 3.65f; // free space under the pair, of its row
// Of the row height: a 150-pixel row gives a pair (int) (150 / 1.645) = 91 pixels tall.
constexpr float sliderPairHeightDivisor = 1.645f;
constexpr float pairLabelTopDivisor = 1.395f;       // the pair's caption, down its row
constexpr float resonanceLabelHeightDivisor = 4.0f; // of the caption's width
constexpr float inOutLabelHeightDivisor = 3.9f;
constexpr int duckSideNudgeDivisor = 7;         // the side duck knobs lean towards the middle one
constexpr float duckSideDropDivisor = 18.5f;    // and hang a little lower, of the row
constexpr float switchRowHeightDivisor = 4.45f; // the mid/side and time-mode rows, of a knob row
constexpr float midSideRowWidthDivisor = 1.66f; // of the centre
constexpr float midSideLabelDivisor = 3.3f;     // "L/R" and "M/S", of their row
constexpr float lowerBandDivisor = 2.75f;       // time-mode buttons and pan row, of what is under the switch row
constexpr float toggleColumnDivisor = 5.12f;    // the PiPo and Mono columns, of the centre
constexpr float toggleWidthDivisor = 1.23f;     // the switch inside its column, towards the time knob
constexpr float toggleTopGapDivisor = 6.1f;     // space above and below the switches, of their band
constexpr float toggleBottomGapDivisor = 4.4f;
constexpr float timeKnobSideDivisor = 9.4f; // the time knob's side margins, of its column
// Both divide the height of the middle band; the knob is shortened by twice the top trim so it
// keeps a gap below as well.
constexpr int timeKnobTopDivisor = 32;
constexpr int timeKnobShortfallDivisor = 15;
constexpr float timeButtonsInsetDivisor = 8.1f; // of the centre, on each side
// The first button takes a quarter of the row, the next two copy its width and the last takes what
// is left.
constexpr int timeButtons = 4;
constexpr int panBottomDivisor = 45; // below the pan row, of the panel's height
// Of the panel's height, like panBottomDivisor.
constexpr int panRowHeightDivisor = 12;
constexpr float panLetterDivisor = 9.3f; // the letters at each end, of the centre

// Fonts.
constexpr float captionFontDivisor = 5.8f; // of a knob row
// Scales of the caption height for the time knobs and for the duck attack/release knobs and the Q
// and I/O captions.
constexpr float timeKnobFontScale = 1.09f;
constexpr float smallCaptionFontScale = 0.9f;
constexpr float letterFontDivisor = 1.3f;   // of the pan row
// Passed to each time knob's look as its text offset divisor, with the offset made positive.
constexpr float timeKnobTextOffset = 30.0f; // the value text of the time knobs sits lower

// Sets text without notifying listeners, so no change callbacks fire from layout or caption swaps.
void setCaption (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
}

/** Places a pair of small sliders between the two knob columns of a grid, with its caption
    under it. */
void placeSliderPair (juce::Rectangle<int> grid, juce::Rectangle<int> row, juce::Slider& left, juce::Slider& right,
    juce::Label& label, float labelHeightDivisor)
{
    // Worked example, grid 330 wide and row 150 tall: pair width 60, its bottom 41 above the row's
    // bottom, height 91, so it spans row.y + 18 to row.y + 109, centred 135 in from the grid's
    // left.
    const auto rowHeight = row.getHeight();
    const auto pairWidth = (int) ((float) grid.getWidth() / sliderPairDivisor);
    const auto pairBottom = row.getBottom() - (int) ((float) rowHeight / sliderPairGapDivisor);
    const auto pairHeight = (int) ((float) rowHeight / sliderPairHeightDivisor);
    juce::Rectangle<int> pair (grid.getX() + (grid.getWidth() - pairWidth) / 2, pairBottom - pairHeight, pairWidth, pairHeight);

    // The caption is twice the pair's width (120 in the example), starts at row.y + 107 and is 120
    // / 4 = 30 tall for "Q".
    const auto labelArea = pair.expanded (pairWidth / 2, 0);
    label.setBounds (labelArea.withY (row.getY() + (int) ((float) rowHeight / pairLabelTopDivisor))
                         .withHeight ((int) ((float) labelArea.getWidth() / labelHeightDivisor)));

    // The left slider takes half the pair's width, truncated; the right one takes the remainder.
    left.setBounds (pair.removeFromLeft (pairWidth / 2));
    right.setBounds (pair);
}

/** Lays out a 2 x 3 knob grid, row by row, and returns its rows. */
std::array<juce::Rectangle<int>, gridRows> placeGrid (juce::Rectangle<int> grid, int rowHeight, const std::array<CV::ArcSlider*, 6>& knobs)
{
    // Knobs are taken in pairs per row: indices 0 and 1 fill the top row, 2 and 3 the middle, 4
    // and 5 the bottom.
    std::array<juce::Rectangle<int>, gridRows> rows;
    const auto cellWidth = grid.getWidth() / 2;

    for (size_t row = 0; row < rows.size(); ++row)
    {
        // Every row but the last takes exactly rowHeight; the last takes whatever remains, so
        // rounding leftovers land in the bottom row.
        rows[row] = row + 1 < rows.size() ? grid.removeFromTop (rowHeight) : grid;
        auto cells = rows[row];
        // The left cell is half the width truncated; the right cell gets the remainder, one pixel
        // wider when the width is odd.
        knobs[row * 2]->setBounds (cells.removeFromLeft (cellWidth));
        knobs[row * 2 + 1]->setBounds (cells);
    }

    return rows;
}
}

// Both attachments' callbacks touch children, so they are only fired by hand at the end, once
// everything is built.
MainControls::MainControls (VantrelDelayAudioProcessor& processor)
    : leftMeter (processor, processor.meterLevelLeft)
    , rightMeter (processor, processor.meterLevelRight)
    , verticalSlidersLook (processor)
    , panSliderLook (processor)
    , audioProcessor (&processor)
    , multiOptButtonLook (processor, MultiOptButtonLook::Row::timeModes)
    , toggleLook (processor)
    , midSideButtonLook (processor)
    , timeModeButtons (*processor.parameters.getParameter (ParamIDs::timeMode), { &msButton, &nrmButton, &tripButton, &dotButton }, 0)
    , timeModeAttachment (*processor.parameters.getParameter (ParamIDs::timeMode), [this] (float value)
          { showTimeKnob ((int) value); })
    , midSideAttachment (*processor.parameters.getParameter (ParamIDs::midSideMode), [this] (float value)
          {
              // Any non-zero mid/side value switches the pan row's end letters from "L" and "R" to
              // "M" and "S".
              panLeftLabel.setText (value != 0.0f ? "M" : "L", juce::dontSendNotification);
              panRightLabel.setText (value != 0.0f ? "S" : "R", juce::dontSendNotification); })
    , accentFollower (processor.themeManager, processor.parameters, [this] (const CV::ThemeManager::Theme& theme, juce::Colour accent)
          { followTheme (theme, accent); })
{
    // The Q and I/O pairs share one vertical look.
    for (auto* slider : { &lowCutQSlider, &highCutQSlider, &inSlider, &outSlider })
    {
        slider->setSliderStyle (juce::Slider::LinearVertical);
        slider->setLookAndFeel (&verticalSlidersLook);
    }

    panSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    panSlider.setLookAndFeel (&panSliderLook);

    // No text boxes: the values of the small sliders appear in their shared caption while hovered,
    // through updateValueLabels.
    for (auto* slider : { &lowCutQSlider, &highCutQSlider, &inSlider, &outSlider, &panSlider })
        slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);

    setCaption (leftRightLabel, "L/R");
    setCaption (midSideLabel, "M/S");
    setCaption (resonanceLabel, "Q");
    setCaption (inOutLabel, "I/O");
    setCaption (panLeftLabel, "L");
    // These letters are overwritten by the initial mid/side update at the end of the constructor.
    setCaption (panRightLabel, "R");

    // The time mode's buttons are titled by their captions, which tell them apart.
    for (auto* button : { &msButton, &nrmButton, &tripButton, &dotButton })
        button->describeParameter (*processor.parameters.getParameter (ParamIDs::timeMode));

    // ID, title and text are the same string; the toggle and segment looks draw the button's text
    // as its caption.
    const std::pair<juce::ToggleButton*, const char*> buttonIDs[] = {
        { &pipoButton, "PiPo" }, { &monoButton, "Mono" }, { &msButton, "ms" }, { &nrmButton, "nrm" }, { &tripButton, "trip" }, { &dotButton, "dot" }
    };

    for (const auto& [button, id] : buttonIDs)
    {
        button->setComponentID (id);
        button->setTitle (id);
        button->setButtonText (id);
    }

    // The mid/side switch is the one button whose ID is its parameter ID.
    midSideButton.setComponentID (ParamIDs::midSideMode);
    leftMeter.setComponentID ("LeftMeter");
    rightMeter.setComponentID ("RightMeter");

    for (auto [label, id] : { std::pair<juce::Label*, const char*> { &resonanceLabel, "ResonanceLabel" }, { &inOutLabel, "InOutLabel" },
             { &leftRightLabel, "LeftRightLabel" }, { &midSideLabel, "MidSideLabel" }, { &panLeftLabel, "PanLeftLabel" }, { &panRightLabel, "PanRightLabel" } })
        label->setComponentID (id);

    pipoButton.setLookAndFeel (&toggleLook);
    monoButton.setLookAndFeel (&toggleLook);

    for (auto* button : { &msButton, &nrmButton, &tripButton, &dotButton })
        button->setLookAndFeel (&multiOptButtonLook);

    // The segment look rounds only unconnected sides, so "ms" is rounded on the left, "dot" on the
    // right and the middle two on neither.
    msButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    nrmButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    tripButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    dotButton.setConnectedEdges (juce::Button::ConnectedOnLeft);

    midSideButton.setLookAndFeel (&midSideButtonLook);

    // initKnobs gives the knobs their parameters and text before attachControls binds the sliders
    // and buttons.
    initKnobs();
    attachControls();

    for (auto* knob : knobs())
        addAndMakeVisible (knob);

    for (juce::Component* child : std::initializer_list<juce::Component*> { &lowCutQSlider, &highCutQSlider, &resonanceLabel, &inSlider, &outSlider, &inOutLabel,
             &pipoButton, &monoButton, &msButton, &nrmButton, &tripButton, &dotButton, &midSideButton,
             &leftRightLabel, &midSideLabel, &panLeftLabel, &panRightLabel, &panSlider })
        addAndMakeVisible (child);

    setupDescriptions();

    addAndMakeVisible (leftMeter);
    addAndMakeVisible (rightMeter);

    // Fired last so showTimeKnob and the pan letters act on children that already exist and match
    // the stored parameter values.
    midSideAttachment.sendInitialUpdate();
    timeModeAttachment.sendInitialUpdate();
}

MainControls::~MainControls()
{
    // Every control given a member look at construction is reset to the default here.
    for (auto* slider : { &lowCutQSlider, &highCutQSlider, &inSlider, &outSlider, &panSlider })
        slider->setLookAndFeel (nullptr);

    for (auto* button : { &pipoButton, &monoButton, &msButton, &nrmButton, &tripButton, &dotButton, &midSideButton })
        button->setLookAndFeel (nullptr);
}

// All nineteen knobs, for adding them as children, theming and font sizing; the order carries no
// meaning for those uses.
std::array<CV::ArcSlider*, 19> MainControls::knobs()
{
    return { &diffAmt, &diffSize, &lowCut, &highCut, &duck, &duckAttack, &duckRelease, &timeMs, &timeNrm, &timeTrip, &timeDot,
        &dry, &wet, &modAmt, &modRate, &spread, &distortion, &feedback, &tape };
}

// Ordered as the time-mode parameter's values: ms, normal, triplet, dotted.
std::array<CV::ArcSlider*, 4> MainControls::timeKnobs() { return { &timeMs, &timeNrm, &timeTrip, &timeDot }; }

// The six captions recoloured with the theme's text colour.
std::array<juce::Label*, 6> MainControls::labels()
{
    return { &leftRightLabel, &midSideLabel, &resonanceLabel, &inOutLabel, &panLeftLabel, &panRightLabel };
}

// The parameter's current value, formatted as the parameter formats it.
juce::String MainControls::valueText (const char* parameterID) const
{
    return audioProcessor->parameters.getParameter (parameterID)->getCurrentValueAsText();
}

// Returns true when the hovered component is one of the four small sliders; the I/O pair is
// checked first, and once it matches, the Q check is skipped.
bool MainControls::updateValueLabels (const juce::Component* hovered)
{
    if (updateInOutLabel (hovered))
        return true;

    return updateResonanceLabel (hovered);
}

bool MainControls::updateInOutLabel (const juce::Component* hovered)
{
    return showValueWhileHovered (inOutLabel, "I/O", inOutLabelShowsValue, hovered, { { &inSlider, ParamIDs::in }, { &outSlider, ParamIDs::out } });
}

bool MainControls::updateResonanceLabel (const juce::Component* hovered)
{
    return showValueWhileHovered (resonanceLabel, "Q", resonanceLabelShowsValue, hovered,
        { { &lowCutQSlider, ParamIDs::lowCutQ }, { &highCutQSlider, ParamIDs::highCutQ } });
}

// The showsValue flag makes the caption be restored only once after the hover ends, rather than
// its text being set on every call.
bool MainControls::showValueWhileHovered (juce::Label& label, const juce::String& caption, bool& showsValue, const juce::Component* hovered,
    std::initializer_list<std::pair<const juce::Component*, const char*>> sliders)
{
    for (const auto& [slider, id] : sliders)
    {
        if (hovered == slider)
        {
            showsValue = true;
            label.setText (valueText (id), juce::dontSendNotification);
            return true;
        }
    }

    if (showsValue)
    {
        showsValue = false;
        label.setText (caption, juce::dontSendNotification);
    }

    return false;
}

// The returned callback captures this and the knob by reference, so it depends on both still
// existing; while the knob is hovered or dragged it writes the value, otherwise the fixed caption.
std::function<void (juce::String&)> MainControls::captionOrValue (CV::ArcSlider& knob, const char* parameterID, const juce::String& caption)
{
    return [this, &knob, parameterID, caption] (juce::String& text)
    { text = knob.isHoveredOrDragged() ? valueText (parameterID) : caption; };
}

void MainControls::initKnobs()
{
    auto* tree = &audioProcessor->parameters;

    // Every captioned knob but the two filters and the four time knobs, which need different text
    // rules below.
    const std::tuple<CV::ArcSlider*, const char*, const char*> captioned[] = {
        { &diffAmt, ParamIDs::diffAmt, "Diff Amt" }, { &diffSize, ParamIDs::diffSize, "Diff Size" },
        { &duckAttack, ParamIDs::duckAttack, "Duck Att" }, { &duck, ParamIDs::duck, "Duck" },
        { &duckRelease, ParamIDs::duckRelease, "Duck Rel" }, { &modAmt, ParamIDs::modAmt, "Mod Amt" },
        { &modRate, ParamIDs::modRate, "Mod Rate" }, { &feedback, ParamIDs::feedback, "Feedback" },
        { &spread, ParamIDs::spread, "Spread" }, { &tape, ParamIDs::tape, "Tape" },
        { &distortion, ParamIDs::distortion, "Distortion" }, { &dry, ParamIDs::dry, "Dry" }, { &wet, ParamIDs::wet, "Wet" }
    };

    for (const auto& [knob, id, caption] : captioned)
        knob->init (id, tree, captionOrValue (*knob, id, caption), false);

    // The filters show "Off" at the limits where they do nothing.
    const auto* lowCutValue = tree->getRawParameterValue (ParamIDs::lowCut);
    const auto showLowCut = captionOrValue (lowCut, ParamIDs::lowCut, "Low Cut");
    lowCut.init (
        ParamIDs::lowCut, tree, [this, lowCutValue, showLowCut] (juce::String& text)
        {
            showLowCut (text);
            if (lowCut.isHoveredOrDragged() && lowCutValue->load() < lowCutOffBelow)
                text = "Off"; },
        false);

    const auto* highCutValue = tree->getRawParameterValue (ParamIDs::highCut);
    const auto showHighCut = captionOrValue (highCut, ParamIDs::highCut, "High Cut");
    highCut.init (
        ParamIDs::highCut, tree, [this, highCutValue, showHighCut] (juce::String& text)
        {
            showHighCut (text);
            if (highCut.isHoveredOrDragged() && highCutValue->load() > highCutOffAbove)
                text = "Off"; },
        false);

    // Paired by index with timeKnobs(), so timeIDs[i] belongs to the i-th time mode.
    const char* timeIDs[] = { ParamIDs::timeMs, ParamIDs::timeNrm, ParamIDs::timeTrip, ParamIDs::timeDot };
    const auto time = timeKnobs();

    for (size_t i = 0; i < time.size(); ++i)
    {
        const auto* id = timeIDs[i];
        time[i]->init (
            id, tree, [this, id] (juce::String& text)
            { text = valueText (id); },
            false);
        time[i]->look.textOffsetDivisor = timeKnobTextOffset;
        time[i]->look.textOffsetPositive = true;
    }
}

void MainControls::attachControls()
{
    auto& tree = audioProcessor->parameters;
    // Each attachment is created first and then the slider takes its parameter's description; the
    // returned unique_ptr keeps the attachment alive in its member.
    const auto attachSlider = [&tree] (CV::ParameterSlider& slider, const char* id)
    {
        auto attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, id, slider);
        slider.describeParameter (*tree.getParameter (id));
        return attachment;
    };

    // The small sliders' component IDs are their parameter IDs.
    for (auto [slider, id] : { std::pair<CV::ParameterSlider*, const char*> { &lowCutQSlider, ParamIDs::lowCutQ }, { &highCutQSlider, ParamIDs::highCutQ },
             { &inSlider, ParamIDs::in }, { &outSlider, ParamIDs::out }, { &panSlider, ParamIDs::pan } })
        slider->setComponentID (id);

    lowCutQAttachment = attachSlider (lowCutQSlider, ParamIDs::lowCutQ);
    highCutQAttachment = attachSlider (highCutQSlider, ParamIDs::highCutQ);
    inAttachment = attachSlider (inSlider, ParamIDs::in);
    outAttachment = attachSlider (outSlider, ParamIDs::out);
    panAttachment = attachSlider (panSlider, ParamIDs::pan);

    // Same as attachSlider, with the description set before the attachment is made.
    const auto attachButton = [&tree] (CV::ParameterButton& button, const char* id)
    {
        button.describeParameter (*tree.getParameter (id));
        return std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (tree, id, button);
    };

    pipoAttachment = attachButton (pipoButton, ParamIDs::pipo);
    monoAttachment = attachButton (monoButton, ParamIDs::mono);
    midSideModeAttachment = attachButton (midSideButton, ParamIDs::midSideMode);
}

// Every control on the panel is bound; the four time-mode buttons all bind the one time-mode
// parameter.
void MainControls::bindParameterMenu (ParameterMenu& menu)
{
    const std::pair<juce::Component*, const char*> bindings[] = {
        { &diffAmt, ParamIDs::diffAmt },
        { &diffSize, ParamIDs::diffSize },
        { &lowCut, ParamIDs::lowCut },
        { &highCut, ParamIDs::highCut },
        { &duckAttack, ParamIDs::duckAttack },
        { &duckRelease, ParamIDs::duckRelease },
        { &duck, ParamIDs::duck },
        { &timeMs, ParamIDs::timeMs },
        { &timeNrm, ParamIDs::timeNrm },
        { &timeTrip, ParamIDs::timeTrip },
        { &timeDot, ParamIDs::timeDot },
        { &dry, ParamIDs::dry },
        { &wet, ParamIDs::wet },
        { &modAmt, ParamIDs::modAmt },
        { &modRate, ParamIDs::modRate },
        { &spread, ParamIDs::spread },
        { &distortion, ParamIDs::distortion },
        { &feedback, ParamIDs::feedback },
        { &tape, ParamIDs::tape },
        { &lowCutQSlider, ParamIDs::lowCutQ },
        { &highCutQSlider, ParamIDs::highCutQ },
        { &inSlider, ParamIDs::in },
        { &outSlider, ParamIDs::out },
        { &panSlider, ParamIDs::pan },
        { &pipoButton, ParamIDs::pipo },
        { &monoButton, ParamIDs::mono },
        { &midSideButton, ParamIDs::midSideMode },
        { &msButton, ParamIDs::timeMode },
        { &nrmButton, ParamIDs::timeMode },
        { &tripButton, ParamIDs::timeMode },
        { &dotButton, ParamIDs::timeMode },
    };

    for (const auto& [control, parameterID] : bindings)
        menu.bind (*control, parameterID);
}

// Each meter refreshes from its own level, given at construction.
void MainControls::updateMeters()
{
    leftMeter.meter.update();
    rightMeter.meter.update();
}

void MainControls::setMeterRefreshRate (int rate)
{
    leftMeter.meter.setRefreshRate (rate);
    rightMeter.meter.setRefreshRate (rate);
}

// A mode outside 0 to 3 falls back to the ms knob. Mode 2 shows the triplet knob and lets it take
// clicks; the others are hidden and ignore clicks, which matters because all four share the same
// bounds.
void MainControls::showTimeKnob (int timeMode)
{
    const auto time = timeKnobs();
    const auto shown = juce::isPositiveAndBelow (timeMode, (int) time.size()) ? (size_t) timeMode : 0;

    for (size_t i = 0; i < time.size(); ++i)
    {
        time[i]->setVisible (i == shown);
        time[i]->setInterceptsMouseClicks (i == shown, i == shown);
    }
}

// Help text read from each control's properties by the editor's help line.
void MainControls::setupDescriptions()
{
    const std::pair<juce::Component*, const char*> descriptions[] = {
        { &diffAmt, "Diffusion amount controls the buildup in echo density making the delayed sound more diffused." },
        { &diffSize, "Diffusion size controls the apparent size of the space the echoes are diffused in." },
        { &lowCut, "Low cut controls the cutoff of a high pass filter for the wet signal." },
        { &highCut, "High cut controls the cutoff of a low pass filter for the wet signal." },
        { &duck, "Duck makes space for the dry signal by sidechaining the wet signal." },
        { &duckAttack, "Duck attack controls the speed in which the wet signal ducks the dry signal." },
        { &duckRelease, "Duck release controls the speed in which the wet signal fades back in after a duck." },
        { &feedback, "Feedback controls the number of echoes. No feedback results in a single echo." },
        { &timeMs, "Control how much the dry signal is delayed." },
        { &dry, "Change the gain of the dry signal." },
        { &wet, "Change the gain of the wet signal." },
        { &modAmt, "Modulation amount controls the amount of sinusoidal modulation added to the delay time." },
        { &modRate, "Modulation rate controls how fast the delay time modulator is oscillating." },
        { &spread, "Spread makes the wet signal wider using the Haas effect. When ping pong mode is enabled, this controls the panning." },
        { &distortion, "Controls the amount of distortion added to the wet signal using the selected type in the \"Dist\" dropdown menu." },
        { &msButton, "Switch to millisecond mode." },
        { &nrmButton, "Switch to normal sync mode." },
        { &tripButton, "Switch to triplet sync mode." },
        { &dotButton, "Switch to dotted sync mode." },
        { &tape, "Add random flutter and constant wow characteristic of an analog tape delay." },
        { &pipoButton, "PiPo toggles ping pong mode. Use the \"Spread\" slider to control stereo separation." },
        { &monoButton, "Mono folds the wet signal to the center of the stereo field." },
        { &midSideButton, "Switch between Left/Right and Mid/Side modes." },
        { &lowCutQSlider, "Control the resonance of the low cut filter." },
        { &highCutQSlider, "Control the resonance of the high cut filter." },
        { &inSlider, "Adjust input volume." },
        { &outSlider, "Adjust output volume." },
        { &panSlider, "Control panning of the wet signal." },
    };

    for (const auto& [control, text] : descriptions)
        describe (*control, text);

    // The three sync knobs copy the ms knob's text, so this must run after the loop above.
    for (auto* knob : { &timeNrm, &timeTrip, &timeDot })
        knob->getProperties().set ("description", timeMs.getProperties()["description"]);
}

// Knobs take the theme's text colour and the accent; the labels take only the text colour.
void MainControls::followTheme (const CV::ThemeManager::Theme& theme, juce::Colour accent)
{
    for (auto* knob : knobs())
        knob->look.setThemeColours (theme.text, accent);

    for (auto* label : labels())
        label->setColour (juce::Label::textColourId, theme.text);

    repaint();
}

// Worked example at 960 x 450: meters 40 wide, dropped 14; gaps 25 and 24; grids 251 wide; centre
// 329; knob rows 150.
void MainControls::resized()
{
    const auto height = getHeight();
    auto area = getLocalBounds();

    const auto meterWidth = getWidth() / meterWidthDivisor;
    const auto drop = (int) ((float) height * meterDrop);
    leftMeter.setBounds (area.removeFromLeft (meterWidth).translated (0, drop));
    rightMeter.setBounds (area.removeFromRight (meterWidth).translated (0, drop));

    // translate moves the area without shrinking it, so its bottom reaches height / 30 below the
    // panel; the pan row is measured from that moved bottom.
    area.translate (0, height / controlsDropDivisor);
    // The right gap is taken from the already-narrowed width: 880 / 35 = 25, then 855 / 35 = 24.
    area.removeFromLeft (area.getWidth() / blockGapDivisor);
    area.removeFromRight (area.getWidth() / blockGapDivisor);

    const auto gridWidth = (int) ((float) area.getWidth() / gridWidthDivisor);
    const auto leftGrid = area.removeFromLeft (gridWidth);
    const auto rightGrid = area.removeFromRight (gridWidth);
    const auto rowHeight = height / gridRows;

    const auto leftRows = placeGrid (leftGrid, rowHeight, { &diffAmt, &diffSize, &lowCut, &highCut, &tape, &distortion });
    const auto rightRows = placeGrid (rightGrid, rowHeight, { &modAmt, &modRate, &feedback, &spread, &dry, &wet });
    placeSliderPair (leftGrid, leftRows[1], lowCutQSlider, highCutQSlider, resonanceLabel, resonanceLabelHeightDivisor);
    placeSliderPair (rightGrid, rightRows[2], inSlider, outSlider, inOutLabel, inOutLabelHeightDivisor);

    // The centre: the duck knobs, the mid/side switch, PiPo, the time knob and Mono, the
    // time-mode buttons and the pan row, from top to bottom.
    auto centre = area;
    const auto centreWidth = centre.getWidth();
    auto duckRow = centre.removeFromTop (rowHeight);
    // The larger half of the grid width: 251 gives 126, so the duck knob matches a grid cell; each
    // side knob then gets (329 - 126) / 2 = 101.
    const auto duckWidth = gridWidth - gridWidth / 2;
    const auto duckSide = (centreWidth - duckWidth) / 2;
    // The side knobs move 101 / 7 = 14 pixels inwards and 150 / 18.5 = 8 down in the example.
    const auto nudge = duckSide / duckSideNudgeDivisor;
    const auto sideDrop = (int) ((float) rowHeight / duckSideDropDivisor);
    duckAttack.setBounds (duckRow.removeFromLeft (duckSide).translated (nudge, sideDrop));
    duck.setBounds (duckRow.removeFromLeft (duckWidth));
    duckRelease.setBounds (duckRow.translated (-nudge, sideDrop));

    // The rows below start beneath the lowered side knobs.
    centre.removeFromTop (sideDrop);
    const auto switchRowHeight = (int) ((float) rowHeight / switchRowHeightDivisor);
    auto midSideRow = centre.removeFromTop (switchRowHeight);
    // The switch row is 33 tall and 198 wide, centred; each letter takes 60 of it, the switch the
    // middle 78.
    midSideRow = midSideRow.withSizeKeepingCentre ((int) ((float) centreWidth / midSideRowWidthDivisor), switchRowHeight);
    const auto letterWidth = (int) ((float) midSideRow.getWidth() / midSideLabelDivisor);
    leftRightLabel.setBounds (midSideRow.removeFromLeft (letterWidth));
    midSideLabel.setBounds (midSideRow.removeFromRight (letterWidth));
    midSideButton.setBounds (midSideRow);

    // Of the 259 pixels left in the example, 94 go to the lower band and 165 to the toggles and
    // time knob.
    auto lower = centre.removeFromBottom ((int) ((float) centre.getHeight() / lowerBandDivisor));
    auto middle = centre;
    const auto middleHeight = middle.getHeight();
    const auto toggleColumn = (int) ((float) centreWidth / toggleColumnDivisor);
    const auto placeToggle = [&] (juce::ToggleButton& button, juce::Rectangle<int> column, bool towardsRight)
    {
        // A 64-pixel column gives a 52-pixel switch, pushed against the time knob's side, with 27
        // above and 37 below in the example.
        const auto width = (int) ((float) column.getWidth() / toggleWidthDivisor);
        column = towardsRight ? column.removeFromRight (width) : column.removeFromLeft (width);
        column.removeFromTop ((int) ((float) middleHeight / toggleTopGapDivisor));
        column.removeFromBottom ((int) ((float) middleHeight / toggleBottomGapDivisor));
        button.setBounds (column);
    };
    placeToggle (pipoButton, middle.removeFromLeft (toggleColumn), true);
    placeToggle (monoButton, middle.removeFromRight (toggleColumn), false);

    // The middle's remaining 201 pixels lose 21 on each side, giving a time area 159 wide,
    // starting 5 down and 154 tall.
    const auto timeArea = middle.reduced ((int) ((float) middle.getWidth() / timeKnobSideDivisor), 0)
                              .withTrimmedTop (middleHeight / timeKnobTopDivisor)
                              .withHeight (middleHeight - middleHeight / timeKnobShortfallDivisor);
    for (auto* knob : timeKnobs())
        knob->setBounds (timeArea);

    // The 249-pixel row gives 62, 62, 62 and 63 for the four time-mode buttons in the example.
    auto buttonRow = lower.removeFromTop (switchRowHeight).reduced ((int) ((float) centreWidth / timeButtonsInsetDivisor), 0);
    msButton.setBounds (buttonRow.removeFromLeft (buttonRow.getWidth() / timeButtons));
    nrmButton.setBounds (buttonRow.removeFromLeft (msButton.getWidth()));
    tripButton.setBounds (buttonRow.removeFromLeft (msButton.getWidth()));
    dotButton.setBounds (buttonRow);

    // After the buttons, 61 remain; the bottom 10 stay empty and the pan row takes the next 37 up.
    lower.removeFromBottom (height / panBottomDivisor);
    auto panRow = lower.removeFromBottom (height / panRowHeightDivisor);
    const auto panLetterWidth = (int) ((float) centreWidth / panLetterDivisor);
    panLeftLabel.setBounds (panRow.removeFromLeft (panLetterWidth));
    panRightLabel.setBounds (panRow.removeFromRight (panLetterWidth));
    panSlider.setBounds (panRow);

    // Fonts follow the knob rows.
    const auto captionHeight = (float) rowHeight / captionFontDivisor;

    // Every knob gets the base font first; the two loops below then overwrite it for the time and
    // side duck knobs, so their order matters.
    for (auto* knob : knobs())
        knob->look.font = Fonts::getMainFont (captionHeight);

    for (auto* knob : timeKnobs())
        knob->look.font = Fonts::getMainFont (captionHeight * timeKnobFontScale);

    for (auto* knob : { &duckAttack, &duckRelease })
        knob->look.font = Fonts::getMainFont (captionHeight * smallCaptionFontScale);

    resonanceLabel.setFont (Fonts::getMainFont (captionHeight * smallCaptionFontScale));
    inOutLabel.setFont (Fonts::getMainFont (captionHeight * smallCaptionFontScale));

    // The letters follow the pan row instead: 37 / 1.3 is about 28.5 in the example.
    for (auto* label : { &leftRightLabel, &midSideLabel, &panLeftLabel, &panRightLabel })
        label->setFont (Fonts::getMainFont ((float) panRow.getHeight() / letterFontDivisor));
}
