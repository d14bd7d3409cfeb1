#pragma once

#include "ComboBoxLook.h"
#include "ControlLooks.h"
#include "ParameterMenu.h"
#include "gui/ParameterControl.h"
#include "gui/ThemeManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VantrelDelayAudioProcessor;

/** The strip above the help line: the playback mode, the distortion curve, and where the
    filters and the distortion sit in the signal path. Message thread only. */
class ModeSelectBar : public juce::Component, private CV::ThemeManager::Listener
{
public:
    explicit ModeSelectBar (VantrelDelayAudioProcessor& processor);
    ~ModeSelectBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Binds every control of the panel to its parameter for the right-click menu. */
    void bindParameterMenu (ParameterMenu& menu);

private:
    VantrelDelayAudioProcessor* audioProcessor;
    juce::Rectangle<int> backgroundArea;
    juce::Label modeLabel, distLabel;
    ComboBoxLook comboBoxLook;
    CV::ParameterComboBox modeBox, distFunctionBox;
    ButtonsLook buttonsLook;
    CV::ParameterButton fdbFilButton, postDistButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> modeAttachment, distFunctionAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> fdbFilAttachment, postDistAttachment;

    /** The labels sit on the bar, which is filled with the text colour: they take the background's.
        The boxes are filled with the background and write in the text colour. */
    void themeChanged() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeSelectBar)
};
