#pragma once

#include "ColourAccent.h"
#include "ComboBoxLook.h"
#include "ControlLooks.h"
#include "ParameterMenu.h"
#include "gui/MultiButtonIntegerAttach.h"
#include "gui/OverlayPanel.h"
#include "gui/ParameterControl.h"
#include "gui/PresetSelector.h"

class VantrelDelayAudioProcessor;

/** The strip along the top of the window: "Randomize!", the A/B switch, the preset browser of
    the live side and the gear that opens the settings panel. Each side has its own browser in
    the same place; only the live side's is shown. Message thread only. */
class TopBar : public juce::Component
{
public:
    /** The browser of one A/B side, bound to that side's preset bookkeeping. Every load asks
        the audio thread to flush the old echoes; files of older versions are converted. */
    class PresetSelector : public CV::PresetSelector
    {
    public:
        PresetSelector (VantrelDelayAudioProcessor& processor, bool forSideA);
    };

    /** settingsPanel is the pop-over the gear opens; it must outlive the top bar. */
    TopBar (VantrelDelayAudioProcessor& processor, CV::OverlayPanel& settingsPanel);
    ~TopBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Binds every control of the panel to its parameter for the right-click menu. */
    void bindParameterMenu (ParameterMenu& menu);

    /** After the host restored a state: shows the live side's buttons and browser and re-binds
        both browsers to the presets the restored state names. */
    void followRestoredState();

    /** Where both browsers tell, in one line for the user, why a preset was not saved or read. */
    void reportProblemsTo (std::function<void (const juce::String&)> report);

    /** The parameters both browsers leave alone when they load a preset file. */
    void keepOnPresetLoads (const juce::StringArray& parameterIDs);

private:
    VantrelDelayAudioProcessor* processor;
    MultiOptButtonLook abButtonLook;
    ButtonsLook buttonsLook;
    ComboBoxLook presetBoxLook;
    juce::TextButton randomizeButton;
    CV::OverlayPanel& settingsPanel;
    CV::ParameterButton aButton, bButton;
    CV::MultiButtonIntegerAttach sideButtons;
    juce::ParameterAttachment sideAttachment;
    CV::SimplePathButtonLook settingsButtonLook;
    juce::TextButton settingsButton;
    PresetSelector presetSelectorA, presetSelectorB;
    juce::Rectangle<int> backgroundArea, randomizeArea, aButtonArea, bButtonArea, selectorArea, settingsButtonArea;

    void showSide (float side);
    void layOutSelector (PresetSelector& selector);

    /** The browsers' arrows, boxes and save buttons and the gear take the theme and the accent. */
    void followTheme (const CV::ThemeManager::Theme& theme, juce::Colour accent);

    /** Last, as it colours the controls from the start. */
    AccentFollower accentFollower;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
};
