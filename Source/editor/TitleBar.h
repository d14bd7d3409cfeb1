#pragma once

#include "ControlLooks.h"
#include "ParamRanges.h"
#include "ParameterMenu.h"
#include "gui/ParameterSlider.h"
#include "gui/ThemeManager.h"

class VantrelDelayAudioProcessor;

/** The strip under the top bar: the product name (a click on it toggles the global bypass),
    the product's logo, the diffusion quality, and one slider whose meaning follows the mode:
    echo offset, frequency shift in the frequency mode, pitch shift in the pitch mode.
    Message thread only. */
class TitleBar : public juce::Component, private CV::ThemeManager::Listener
{
public:
    explicit TitleBar (VantrelDelayAudioProcessor& processor);
    ~TitleBar() override;

    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;

    /** Shows the shift's value in the caption while hovered is a shift slider or the caption (in
        the frequency and pitch modes), and the mode's caption otherwise; true when hovered is
        one of them. The one writer of the caption. */
    bool updateEchoOffsetLabelText (const juce::Component* hovered);

    /** Draws the product name over whatever was painted, where the title bar shows it, in
        the parent's coordinates (the bypass veil keeps the name readable). */
    void paintProductNameOver (juce::Graphics& g, juce::Colour colour) const;

    /** Binds every control of the panel to its parameter for the right-click menu. */
    void bindParameterMenu (ParameterMenu& menu);

    /** Opacity of the caption in the normal mode, where the echo offset does nothing. */
    static constexpr float inactiveCaptionAlpha = 0.3f;

private:
    /** The product's logo, filled in one colour. */
    class Logo : public juce::Component
    {
    public:
        Logo();
        void paint (juce::Graphics& g) override;

        juce::Colour colour;

    private:
        const juce::Path shape;
    };

    /** The shift sliders' look; the other two sliders each have their own track. */
    TitleBarSlidersLook slidersLook, diffQualityLook, echoOffsetLook;
    CV::ParameterSlider frequencyShiftSlider, pitchShiftSlider;
    juce::Label captionLabel;
    VantrelDelayAudioProcessor* audioProcessor;
    float captionAlpha = 1.0f;
    juce::Rectangle<int> nameArea;
    juce::Label nameLabel, diffQualityLabel;
    juce::Font titleFont;
    CV::ParameterSlider diffQualitySlider, echoOffsetSlider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> diffQualityAttachment, echoOffsetAttachment,
        frequencyShiftAttachment, pitchShiftAttachment;
    juce::ParameterAttachment modeAttachment;
    Logo logo;

    void showSliderForMode (ParamRanges::PlaybackMode mode);

    /** The labels and the logo take the theme's text colour, the caption at its mode's opacity. */
    void themeChanged() override;
    ParamRanges::PlaybackMode currentMode() const;

    bool echoOffsetLabelShowsValue = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TitleBar)
};
