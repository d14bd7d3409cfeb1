/*
 * Builds the title strip's four parameter sliders from one table, along with its labels and a logo
 * filled from an icon path. The mode parameter's attachment calls showSliderForMode. That method
 * shows one of the three mode sliders, sets the caption's text and opacity, and reapplies the
 * colours through themeChanged. The theme manager also calls themeChanged, so captionAlpha, which
 * is set per mode, is the state both paths share. updateEchoOffsetLabelText swaps the caption for
 * the live shift value while the pointer hovers, and restores the mode's name once afterwards.
 * resized cuts the width from left to right into the name, the logo block and two halves.
 */
#include "TitleBar.h"

#include "Fonts.h"
#include "HelpText.h"
#include "PluginProcessor.h"
#include "gui/Icons.h"

namespace
{
using ParamRanges::PlaybackMode;

// Proportions of the bar, as divisors of the length they cut.
constexpr float nameWidthDivisor = 3.7f;
constexpr int nameLiftDivisor = 25;             // the name sits a little high, of the height
constexpr float logoBlockDivisor = 2.2f;        // of what is right of the name
constexpr int logoInsetDivisor = 14;            // of the logo's block, on each side
constexpr int logoShiftDivisor = 40;            // the logo leans towards the name
constexpr float logoMargin = 0.125f;            // above and below the logo, of the height
constexpr int logoDropDivisor = 20;             // of the logo's height
constexpr int sliderInsetDivisor = 20;          // of the slider's half, on each side
constexpr float titleFontDivisor = 1.25f;       // of the height
constexpr float titleCaptionFontDivisor = 2.2f; // of the caption row

// Any mode other than frequency or pitch gets "Echo Offset". This matches showSliderForMode, which
// shows the echo offset slider in those same modes.
const char* captionFor (PlaybackMode mode)
{
    return mode == PlaybackMode::frequency ? "Frequency Shift" : (mode == PlaybackMode::pitch ? "Pitch Shift" : "Echo Offset");
}
}

TitleBar::TitleBar (VantrelDelayAudioProcessor& processor)
    : slidersLook (processor, TitleBarSlidersLook::Track::shift)
    , diffQualityLook (processor, TitleBarSlidersLook::Track::diffQuality)
    , echoOffsetLook (processor, TitleBarSlidersLook::Track::echoOffset)
    , audioProcessor (&processor)
    , modeAttachment (*processor.parameters.getParameter (ParamIDs::mode), [this] (float value)
          { showSliderForMode ((PlaybackMode) (int) value); })
{
    auto& tree = processor.parameters;
    // Each row holds a slider, its parameter ID, its component ID, its look and the attachment
    // slot to fill. The frequency and pitch sliders share slidersLook.
    const std::tuple<CV::ParameterSlider*, const char*, const char*, TitleBarSlidersLook*, std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>*> sliders[] = {
        { &diffQualitySlider, ParamIDs::diffQuality, "DiffQuality", &diffQualityLook, &diffQualityAttachment },
        { &echoOffsetSlider, ParamIDs::echoOffset, "EchoOffset", &echoOffsetLook, &echoOffsetAttachment },
        { &frequencyShiftSlider, ParamIDs::frequencyShift, "FrequencyShift", &slidersLook, &frequencyShiftAttachment },
        { &pitchShiftSlider, ParamIDs::pitchShift, "PitchShift", &slidersLook, &pitchShiftAttachment },
    };

    for (const auto& [slider, id, componentID, look, attachment] : sliders)
    {
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider->setLookAndFeel (look);
        slider->setComponentID (componentID);
        *attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, id, *slider);
        slider->describeParameter (*tree.getParameter (id));
    }

    nameLabel.setText ("Quello", juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    // The name label ignores clicks, so a click on the name reaches TitleBar::mouseUp.
    nameLabel.setInterceptsMouseClicks (false, false);
    diffQualityLabel.setText ("Diff Quality", juce::dontSendNotification);

    for (auto* label : { &diffQualityLabel, &captionLabel })
        label->setJustificationType (juce::Justification::centredTop);

    captionLabel.setComponentID ("Caption");
    logo.setComponentID ("Logo");
    logo.setInterceptsMouseClicks (false, false);

    describe (diffQualityLabel, "Move to the left to save CPU or to the right to make the diffusion more \"smeared\".");
    // The slider takes a copy of the label's properties after describe has run, so both carry the
    // same ones.
    diffQualitySlider.getProperties() = diffQualityLabel.getProperties();
    describe (echoOffsetSlider, "Change the offset of the echoes in reverse and chaos modes relative to the delay time.");
    describe (frequencyShiftSlider, "Change the amount of frequency shifting.");
    describe (pitchShiftSlider, "Change the amount of pitch shifting.");

    for (auto* child : std::initializer_list<juce::Component*> { &logo, &nameLabel, &diffQualityLabel, &diffQualitySlider, &captionLabel,
             &echoOffsetSlider, &frequencyShiftSlider, &pitchShiftSlider })
        addAndMakeVisible (child);

    // The listener is registered before sendInitialUpdate. That call reaches themeChanged through
    // showSliderForMode, so the colours are set once before any theme change arrives.
    processor.themeManager.addListener (this);
    modeAttachment.sendInitialUpdate();
}

TitleBar::~TitleBar()
{
    // Every slider drops its look, so none keeps a pointer to a look member while the bar is torn
    // down.
    audioProcessor->themeManager.removeListener (this);

    for (auto* slider : { &diffQualitySlider, &echoOffsetSlider, &frequencyShiftSlider, &pitchShiftSlider })
        slider->setLookAndFeel (nullptr);
}

void TitleBar::showSliderForMode (PlaybackMode mode)
{
    // Only the normal mode dims the caption, to inactiveCaptionAlpha (0.3); every other mode shows
    // it at full opacity.
    captionAlpha = mode == PlaybackMode::normal ? inactiveCaptionAlpha : 1.0f;

    // Frequency picks the frequency slider and pitch picks the pitch slider. Any other mode picks
    // the echo offset slider.
    const auto shown = mode == PlaybackMode::frequency ? &frequencyShiftSlider : (mode == PlaybackMode::pitch ? &pitchShiftSlider : &echoOffsetSlider);

    for (auto* slider : { &echoOffsetSlider, &frequencyShiftSlider, &pitchShiftSlider })
    {
        slider->setVisible (slider == shown);
        // The hidden sliders also stop taking clicks, so only the visible one can be dragged, even
        // though all three share one set of bounds.
        slider->setInterceptsMouseClicks (slider == shown, slider == shown);
    }

    captionLabel.setText (captionFor (mode), juce::dontSendNotification);
    // Reapplies the colours so the caption takes the new captionAlpha.
    themeChanged();
    repaint();
}

void TitleBar::themeChanged()
{
    const auto text = audioProcessor->themeManager.getCurrentTheme().text;
    logo.colour = text;
    logo.repaint();
    nameLabel.setColour (juce::Label::textColourId, text);
    diffQualityLabel.setColour (juce::Label::textColourId, text);
    // captionAlpha is clamped to the range 0 to 1 before it is used as the opacity.
    captionLabel.setColour (juce::Label::textColourId, text.withAlpha (juce::jlimit (0.0f, 1.0f, captionAlpha)));
}

bool TitleBar::updateEchoOffsetLabelText (const juce::Component* hovered)
{
    const auto mode = currentMode();

    // Only the two shift sliders and the caption count as hovered; the echo offset slider does
    // not.
    if (hovered == &frequencyShiftSlider || hovered == &pitchShiftSlider || hovered == &captionLabel)
    {
        echoOffsetLabelShowsValue = true;

        // In the other modes the flag is still set and true is returned, but the caption text is
        // left as it is.
        if (mode == PlaybackMode::pitch || mode == PlaybackMode::frequency)
        {
            const auto* id = mode == PlaybackMode::pitch ? ParamIDs::pitchShift : ParamIDs::frequencyShift;
            captionLabel.setText (audioProcessor->parameters.getParameter (id)->getCurrentValueAsText(), juce::dontSendNotification);
        }

        return true;
    }

    // The mode's caption is restored only on the first call after the hover ends; later calls
    // change nothing.
    if (echoOffsetLabelShowsValue)
    {
        echoOffsetLabelShowsValue = false;
        captionLabel.setText (captionFor (mode), juce::dontSendNotification);
    }

    return false;
}

void TitleBar::paintProductNameOver (juce::Graphics& g, juce::Colour colour) const
{
    // Exactly where the name label draws it.
    g.setFont (titleFont);
    g.setColour (colour);
    // The name area is shifted by the bar's own position into the parent's coordinates and inset
    // by the label's left border. This lines the text up with where the label draws it, in the
    // same titleFont.
    g.drawText (nameLabel.getText(), nameArea.translated (getX() + nameLabel.getBorderSize().getLeft(), getY()), juce::Justification::centredLeft, true);
}

ParamRanges::PlaybackMode TitleBar::currentMode() const
{
    // The raw float is truncated to an int and cast to the enum.
    return (PlaybackMode) (int) audioProcessor->parameters.getRawParameterValue (ParamIDs::mode)->load();
}

void TitleBar::mouseUp (const juce::MouseEvent& e)
{
    // nameArea is the lifted rectangle from resized, so clicks elsewhere on the bar do nothing.
    if (!nameArea.contains (e.getPosition()))
        return;

    auto* bypass = audioProcessor->parameters.getParameter (ParamIDs::bypassAll);
    // Toggles the bypass: a raw value of 0 sets 1, and any other value sets 0. Going through
    // setValueNotifyingHost lets the host see the change.
    bypass->setValueNotifyingHost (audioProcessor->parameters.getRawParameterValue (ParamIDs::bypassAll)->load() == 0.0f ? 1.0f : 0.0f);
}

void TitleBar::bindParameterMenu (ParameterMenu& menu)
{
    menu.bind (diffQualitySlider, ParamIDs::diffQuality);
    menu.bind (echoOffsetSlider, ParamIDs::echoOffset);
    menu.bind (frequencyShiftSlider, ParamIDs::frequencyShift);
    menu.bind (pitchShiftSlider, ParamIDs::pitchShift);
}

TitleBar::Logo::Logo()
    : shape (CV::loadIcon (CV::PathDatas::productLogo))
{
}

void TitleBar::Logo::paint (juce::Graphics& g)
{
    g.setColour (colour);
    // fillFitted fits the path to the logo's bounds.
    CV::fillFitted (g, shape, getLocalBounds().toFloat());
}

void TitleBar::resized()
{
    const auto height = getHeight();
    auto area = getLocalBounds();

    // Example: with a width of 740 and a height of 40, the name gets 740 / 3.7 = 200 pixels and is
    // lifted by 40 / 25 = 1 pixel.
    nameArea = area.removeFromLeft ((int) ((float) getWidth() / nameWidthDivisor)).translated (0, -(height / nameLiftDivisor));
    nameLabel.setBounds (nameArea);

    // Continuing the example, 540 pixels remain, so logoBlock = 245 and inset = 17. That gives
    // logoWidth = 211, margin = 5 and logoHeight = 30, so the logo sits at x = 200 + 17 - 5 = 212
    // and y = 5 + 1 = 6.
    const auto logoBlock = (int) ((float) area.getWidth() / logoBlockDivisor);
    const auto inset = logoBlock / logoInsetDivisor;
    const auto logoWidth = logoBlock - 2 * inset;
    const auto margin = (int) ((float) height * logoMargin);
    const auto logoHeight = height - 2 * margin;
    logo.setBounds (area.getX() + inset - logoWidth / logoShiftDivisor, margin + logoHeight / logoDropDivisor, logoWidth, logoHeight);
    area.removeFromLeft (logoBlock);

    // The remaining 295 pixels split into 147 for the mode slider and 148 for the diffusion
    // quality. In each half, the bottom half of the height (20 pixels) is the caption row.
    auto leftHalf = area.removeFromLeft (area.getWidth() / 2);
    auto rightHalf = area;
    const auto captionHeight = height / 2;
    captionLabel.setBounds (leftHalf.removeFromBottom (captionHeight));
    diffQualityLabel.setBounds (rightHalf.removeFromBottom (captionHeight));

    // Example: the inset is 147 / 20 = 7 pixels on each side. All three mode sliders share these
    // bounds, since only one is visible at a time.
    const auto sliderArea = leftHalf.reduced (leftHalf.getWidth() / sliderInsetDivisor, 0);
    for (auto* slider : { &echoOffsetSlider, &frequencyShiftSlider, &pitchShiftSlider })
        slider->setBounds (sliderArea);

    diffQualitySlider.setBounds (rightHalf.reduced (rightHalf.getWidth() / sliderInsetDivisor, 0));

    // titleFont is kept as a member so paintProductNameOver draws with the same font. With a
    // height of 40 it is 32, and the caption font is 20 / 2.2 ≈ 9.1.
    titleFont = Fonts::getMainFont ((float) height / titleFontDivisor);
    nameLabel.setFont (titleFont);
    const auto captionFont = Fonts::getMainFont ((float) captionHeight / titleCaptionFontDivisor);
    diffQualityLabel.setFont (captionFont);
    captionLabel.setFont (captionFont);
}
