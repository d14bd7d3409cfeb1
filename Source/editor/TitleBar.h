#pragma once

#include "ControlLooks.h"
#include "ParameterMenu.h"
#include "gui/ParameterSlider.h"

class VantrelDelayAudioProcessor;

/** The strip under the top bar: the product name (a click on it toggles the global bypass),
    the product's logo, the diffusion quality, and one slider whose meaning follows the mode:
    echo offset, frequency shift in the frequency mode, pitch shift in the pitch mode.
    Message thread only. */
class TitleBar : public juce::Component
{
public:
    explicit TitleBar (VantrelDelayAudioProcessor& processor);
    ~TitleBar() override;

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Binds every control of the panel to its parameter for the right-click menu. */
    void bindParameterMenu (ParameterMenu& menu);

    TitleBarSlidersLook slidersLook;
    CV::ParameterSlider frequencyShiftSlider, pitchShiftSlider;
    juce::Label captionLabel;
    VantrelDelayAudioProcessor* audioProcessor;
    float captionAlpha = 1.0f;
    juce::Rectangle<int> nameArea, logoArea;
    juce::Label nameLabel, diffQualityLabel;
    juce::Font titleFont;
    CV::ParameterSlider diffQualitySlider, echoOffsetSlider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> diffQualityAttachment, echoOffsetAttachment,
        frequencyShiftAttachment, pitchShiftAttachment;
    juce::ParameterAttachment modeAttachment;

    /** Opacity of the caption in the normal mode, where the echo offset does nothing. */
    static constexpr float inactiveCaptionAlpha = 0.3f;

private:
    void showSliderForMode (int mode);

    juce::Path logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TitleBar)
};
