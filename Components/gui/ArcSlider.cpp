#include "ArcSlider.h"

namespace CV
{

namespace
{
// Proportions of the knob, all relative to the dial's diameter d or the component's height.
constexpr float dialCentreLift = 1.15f;  // the dial sits above the middle, leaving room for the caption
constexpr float discInsetDivisor = 9.5f; // the disc is smaller than the track circle by d / 9.5 per side
constexpr float trackThicknessDivisor = 11.0f;
constexpr float valueThicknessDivisor = 10.0f; // the value arc is a little wider than the track it covers
constexpr float captionDrop = 1.54f;           // caption baseline below the dial's centre, in radii

void strokeRounded (juce::Graphics& g, const juce::Path& path, float thickness)
{
    if (!path.isEmpty() && thickness > 0.0f)
        g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
}

void ArcSlider::SliderLook::drawRotarySlider (juce::Graphics& g, int, int, int, int, float sliderPos,
    float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto w = (float) slider.getWidth();
    const auto h = (float) slider.getHeight();
    const auto d = juce::jmin (w, h) / sizeDivisor;
    const auto r = d / 2.0f;
    const auto cx = w / 2.0f;
    const auto cy = (h / 2.0f) / dialCentreLift;
    const auto inset = d / discInsetDivisor;

    g.setColour (colours[bodyColour]);
    const auto discSize = juce::jmax (0.0f, d - 2.0f * inset);
    g.fillEllipse (cx - r + inset, cy - r + inset, discSize, discSize);

    juce::Path track;
    track.addCentredArc (cx, cy, r, r, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    strokeRounded (g, track, d / trackThicknessDivisor);

    const auto from = arcFromTop ? juce::MathConstants<float>::twoPi : rotaryStartAngle;
    const auto to = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    juce::Path valueArc;
    valueArc.addCentredArc (cx, cy, r, r, 0.0f, from, to, true);

    g.setColour (colours[useValueColour ? valueColour : idleValueColour]);
    strokeRounded (g, valueArc, d / valueThicknessDivisor);

    juce::Path pointer;
    pointer.startNewSubPath (cx, cy);
    pointer.lineTo (valueArc.getCurrentPosition());
    strokeRounded (g, pointer, d / trackThicknessDivisor);

    g.setColour (colours[bodyColour]);
    g.setFont (font);
    juce::String caption;
    labelFunction (caption);
    auto baseline = (int) (r * captionDrop + cy);

    if (textOffsetDivisor != noTextOffset)
        baseline += (int) (h / (textOffsetPositive ? textOffsetDivisor : -textOffsetDivisor));

    g.drawSingleLineText (caption, (int) cx, baseline, juce::Justification::horizontallyCentred);
}

ArcSlider::ArcSlider()
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setLookAndFeel (&look);
    addAndMakeVisible (slider);

    // The slider fills the knob, so the knob hears about the mouse through it.
    slider.addMouseListener (this, false);
}

ArcSlider::~ArcSlider()
{
    slider.removeMouseListener (this);
    attachment.reset();
    slider.setLookAndFeel (nullptr);
}

void ArcSlider::init (const juce::String& parameterID, juce::AudioProcessorValueTreeState* tree,
    std::function<void (juce::String&)> labelFunction, bool arcFromTop)
{
    look.labelFunction = std::move (labelFunction);
    look.arcFromTop = arcFromTop;
    setComponentID (parameterID);

    if (tree == nullptr)
        return;

    if (auto* parameter = tree->getParameter (parameterID))
    {
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (*tree, parameterID, slider);
        slider.describeParameter (*parameter);
    }
}

void ArcSlider::resized() { slider.setBounds (getLocalBounds()); }

void ArcSlider::setHovered (bool isHovered)
{
    if (hovered != isHovered)
    {
        hovered = isHovered;
        slider.repaint();
    }
}

void ArcSlider::setDragged (bool isDragged)
{
    if (dragged != isDragged)
    {
        dragged = isDragged;
        slider.repaint();
    }
}

}
