/*
 * Builds the strip that chooses the playback mode and the distortion curve in two labelled
 * drop-down boxes and switches two signal-path options with toggles. The constructor fills each
 * box with the texts of its parameter's whole values before attaching it. It also gives every
 * control its look, help text and parameter attachment, and registers for theme changes. `resized`
 * cuts the bar into two box sections and two toggle sections from fixed proportions. `paint` fills
 * the bar in the theme's text colour, which is why `themeChanged` writes the labels in the
 * background colour.
 */
#include "ModeSelectBar.h"

#include "Fonts.h"
#include "HelpText.h"
#include "PluginProcessor.h"

namespace
{
// Proportions of the bar, as divisors of the length they cut.
constexpr int modeBarSideMarginDivisor = 40;
constexpr float boxSectionDivisor = 3.2f;         // the mode and the distortion sections, of the bar
constexpr int sectionInsetDivisor = 20;           // of the section's own width
constexpr int labelShareDivisor = 3;              // the label takes a third of its section
constexpr float modeBarChildMarginDivisor = 4.8f; // above and below every child, of the height
constexpr float toggleInset = 0.125f;             // of the toggle's section, on each side
constexpr int toggleShiftDivisor = 15;            // the toggles move towards each other, of their width
constexpr float modeLabelFontDivisor = 1.1f;      // of the children's height
constexpr float modeBarCornerDivisor = 5.0f;      // of the bar's height

constexpr int maximumOptionTextLength = 128; // the host's own limit for a value text

/** One item per whole value of the parameter's range, named by the parameter itself, with the
    item IDs counting from 1 (the box attachment's item index is the value minus the first). */
void fillBox (juce::ComboBox& box, const juce::RangedAudioParameter& parameter)
{
    // The range is taken in the parameter's own units, so casting its ends to int gives the first
    // and last whole values.
    const auto& range = parameter.getNormalisableRange();

    // For a range of 0 to 3, the values 0, 1, 2 and 3 become items 1 to 4. Each item's text is the
    // parameter's text for that value's normalised position.
    for (auto value = (int) range.start; value <= (int) range.end; ++value)
        box.addItem (parameter.getText (range.convertTo0to1 ((float) value), maximumOptionTextLength), value - (int) range.start + 1);
}

}

ModeSelectBar::ModeSelectBar (VantrelDelayAudioProcessor& processor)
    : audioProcessor (&processor)
    , comboBoxLook (processor, ComboBoxLook::Style::options, modeBox)
    , buttonsLook (processor)
{
    for (auto [label, text] : { std::pair<juce::Label*, const char*> { &modeLabel, "Mode" }, { &distLabel, "Dist" } })
    {
        label->setText (text, juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centred);
    }

    // The boxes are filled before their attachments are made further down, so the attachment's
    // first selection of the current value finds its item.
    auto& tree = processor.parameters;
    fillBox (modeBox, *tree.getParameter (ParamIDs::mode));
    fillBox (distFunctionBox, *tree.getParameter (ParamIDs::distFunction));

    modeBox.setComponentID ("Mode");
    distFunctionBox.setComponentID ("DistFunction");
    for (auto [button, caption] : { std::pair<juce::Button*, const char*> { &fdbFilButton, "Fdb Fil" }, { &postDistButton, "Post Dist" } })
    {
        button->setComponentID (caption);
        button->setButtonText (caption);
    }

    for (auto* box : { &modeBox, &distFunctionBox })
        box->setLookAndFeel (&comboBoxLook);

    for (auto* button : { &fdbFilButton, &postDistButton })
        button->setLookAndFeel (&buttonsLook);

    using Attachments = juce::AudioProcessorValueTreeState;
    modeAttachment = std::make_unique<Attachments::ComboBoxAttachment> (tree, ParamIDs::mode, modeBox);
    distFunctionAttachment = std::make_unique<Attachments::ComboBoxAttachment> (tree, ParamIDs::distFunction, distFunctionBox);
    fdbFilAttachment = std::make_unique<Attachments::ButtonAttachment> (tree, ParamIDs::fdbFil, fdbFilButton);
    postDistAttachment = std::make_unique<Attachments::ButtonAttachment> (tree, ParamIDs::postDist, postDistButton);

    modeBox.describeParameter (*tree.getParameter (ParamIDs::mode));
    distFunctionBox.describeParameter (*tree.getParameter (ParamIDs::distFunction));
    fdbFilButton.describeParameter (*tree.getParameter (ParamIDs::fdbFil));
    postDistButton.describeParameter (*tree.getParameter (ParamIDs::postDist));

    describe (modeLabel, "Change the way the delayed signal is played back.");
    // The box takes the label's whole property set, so the box carries the same help text as its
    // label.
    modeBox.getProperties() = modeLabel.getProperties();
    describe (distLabel, "Change the distortion sound that is controlled with the \"Distortion\" slider.");
    distFunctionBox.getProperties() = distLabel.getProperties();
    describe (fdbFilButton, "When this is enabled, the high and low cut are processed on the delayed signal. By default, the filtering is done on the input signal.");
    describe (postDistButton, "When this is enabled, the distortion is done just before the output. By default the distortion is done on the input signal.");

    for (auto* child : std::initializer_list<juce::Component*> { &modeLabel, &modeBox, &distLabel, &distFunctionBox, &fdbFilButton, &postDistButton })
        addAndMakeVisible (child);

    // Calling `themeChanged` once here colours the labels and boxes for the current theme without
    // waiting for the first change.
    processor.themeManager.addListener (this);
    themeChanged();
}

ModeSelectBar::~ModeSelectBar()
{
    // Unregistering first keeps a theme change from reaching a component that is being destroyed.
    audioProcessor->themeManager.removeListener (this);

    // Clearing the looks leaves no box or button pointing at a look object while the members are
    // torn down.
    for (auto* box : { &modeBox, &distFunctionBox })
        box->setLookAndFeel (nullptr);

    for (auto* button : { &fdbFilButton, &postDistButton })
        button->setLookAndFeel (nullptr);
}

void ModeSelectBar::bindParameterMenu (ParameterMenu& menu)
{
    menu.bind (modeBox, ParamIDs::mode);
    menu.bind (distFunctionBox, ParamIDs::distFunction);
    menu.bind (fdbFilButton, ParamIDs::fdbFil);
    menu.bind (postDistButton, ParamIDs::postDist);
}

void ModeSelectBar::paint (juce::Graphics& g)
{
    g.setColour (audioProcessor->themeManager.getCurrentTheme().text);
    // The corner radius is a fifth of the bar's height, for example 10 for a bar 50 high.
    g.fillRoundedRectangle (backgroundArea.toFloat(), (float) backgroundArea.getHeight() / modeBarCornerDivisor);
}

void ModeSelectBar::themeChanged()
{
    const auto& theme = audioProcessor->themeManager.getCurrentTheme();
    modeLabel.setColour (juce::Label::textColourId, theme.background);
    distLabel.setColour (juce::Label::textColourId, theme.background);

    for (auto* box : { &modeBox, &distFunctionBox })
        box->setColour (juce::ComboBox::textColourId, theme.text);
}

void ModeSelectBar::resized()
{
    const auto height = getHeight();
    // For a bar 800 wide, 20 is cut from each side, leaving 760.
    backgroundArea = getLocalBounds().reduced (getWidth() / modeBarSideMarginDivisor, 0);

    auto area = backgroundArea;
    // For the example, 760 / 3.2 gives 237, so the mode and distortion sections each get 237. The
    // remaining 286 is halved, giving 143 for each toggle.
    const auto boxSection = (int) ((float) area.getWidth() / boxSectionDivisor);
    auto modeSection = area.removeFromLeft (boxSection);
    auto distSection = area.removeFromLeft (boxSection);
    auto fdbFilSection = area.removeFromLeft (area.getWidth() / 2);
    auto postDistSection = area;

    // For a height of 40, the margin is 40 / 4.8, which truncates to 8, leaving 24 for every
    // child.
    const auto margin = (int) ((float) height / modeBarChildMarginDivisor);
    const auto childHeight = height - 2 * margin;

    // The section is inset by 237 / 20, which is 11, on each side, leaving 215; the label takes
    // 215 / 3, which is 71.
    modeSection = modeSection.reduced (boxSection / sectionInsetDivisor, 0).withY (margin).withHeight (childHeight);
    const auto labelWidth = modeSection.getWidth() / labelShareDivisor;
    modeLabel.setBounds (modeSection.removeFromLeft (labelWidth));
    modeBox.setBounds (modeSection);

    // Both box sections are `boxSection` wide, so the mode section's label width fits the
    // distortion label too.
    distSection = distSection.reduced (distSection.getWidth() / sectionInsetDivisor, 0).withY (margin).withHeight (childHeight);
    distLabel.setBounds (distSection.removeFromLeft (labelWidth));
    distFunctionBox.setBounds (distSection);

    // For 143, the inset on each side is 17, leaving 109; the shift is then 109 / 15, which is 7.
    fdbFilSection = fdbFilSection.reduced ((int) ((float) fdbFilSection.getWidth() * toggleInset), 0);
    const auto shift = fdbFilSection.getWidth() / toggleShiftDivisor;
    fdbFilButton.setBounds (fdbFilSection.withY (margin).withHeight (childHeight).translated (shift, 0));
    // This section still has the bar's full height, so reducing it by the margin vertically gives
    // the same y and height as the other children. The opposite shift brings the two toggles
    // towards each other.
    postDistButton.setBounds (postDistSection.reduced ((int) ((float) postDistSection.getWidth() * toggleInset), margin).translated (-shift, 0));

    // For a child height of 24, the label font is about 21.8 high.
    const auto font = Fonts::getMainFont ((float) childHeight / modeLabelFontDivisor);
    modeLabel.setFont (font);
    distLabel.setFont (font);
}
