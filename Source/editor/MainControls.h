#pragma once

#include "ColourAccent.h"
#include "ControlLooks.h"
#include "ParameterMenu.h"
#include "dBMeter.h"
#include "gui/ArcSlider.h"
#include "gui/MultiButtonIntegerAttach.h"
#include "gui/ParameterControl.h"
#include "gui/ParameterSlider.h"

class VantrelDelayAudioProcessor;

/** The large middle panel: the everyday knobs, the small sliders, the switches, the time
    mode row and, at its edges, the two level meters. Holds no values of its own; every control
    is attached to its parameter. Message thread only. */
class MainControls : public juce::Component
{
public:
    explicit MainControls (VantrelDelayAudioProcessor& processor);
    ~MainControls() override;

    void resized() override;

    /** Shows the knob of a time mode alone and lets only it take clicks; a value outside
        0 to 3 shows the milliseconds knob. */
    void showTimeKnob (int timeMode);

    /** Shows a small slider's value in its pair's caption ("I/O" or "Q") while it is under or
        dragged by the mouse, and the caption otherwise; true when hovered is one of them.
        The one writer of both captions. */
    bool updateValueLabels (const juce::Component* hovered);

    /** Binds every control of the panel to its parameter for the right-click menu. */
    void bindParameterMenu (ParameterMenu& menu);

    /** One frame of both meters: the editor's timer calls this. */
    void updateMeters();

    /** Lets both meters keep their speed in seconds at a new frame rate. */
    void setMeterRefreshRate (int rate);

private:
    dBMeter leftMeter;
    dBMeter rightMeter;
    juce::Label resonanceLabel;
    juce::Label inOutLabel;
    VerticalSlidersLook verticalSlidersLook;
    PanSliderLook panSliderLook;
    CV::ParameterSlider lowCutQSlider, highCutQSlider, inSlider, outSlider, panSlider;
    VantrelDelayAudioProcessor* audioProcessor;
    CV::ArcSlider diffAmt, diffSize, lowCut, highCut, duckAttack, duckRelease, duck, timeMs, timeNrm, timeTrip, timeDot,
        dry, wet, modAmt, modRate, spread, distortion, feedback, tape;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> lowCutQAttachment, highCutQAttachment,
        inAttachment, outAttachment, panAttachment;
    MultiOptButtonLook multiOptButtonLook;
    ToggleLook toggleLook;
    MidSideButtonLook midSideButtonLook;
    CV::ParameterButton pipoButton, monoButton, msButton, nrmButton, tripButton, dotButton, midSideButton;
    CV::MultiButtonIntegerAttach timeModeButtons;
    juce::ParameterAttachment timeModeAttachment;
    juce::Label leftRightLabel, midSideLabel, panLeftLabel, panRightLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> pipoAttachment, monoAttachment, midSideModeAttachment;
    juce::ParameterAttachment midSideAttachment;

    /** Puts the help text of every control into its "description" property. */
    void setupDescriptions();

    /** The nineteen knobs, in the order they are added. */
    std::array<CV::ArcSlider*, 19> knobs();

    /** The four time knobs, in the order of the values of "timeMode". */
    std::array<CV::ArcSlider*, 4> timeKnobs();

    /** The six labels, whose text takes the theme's text colour. */
    std::array<juce::Label*, 6> labels();

    /** The knobs take the accent, the labels the theme's text colour. */
    void followTheme (const CV::ThemeManager::Theme& theme, juce::Colour accent);

    void initKnobs();
    void attachControls();

    /** The parameter's text for its current value, as the host shows it. */
    juce::String valueText (const char* parameterID) const;

    bool updateInOutLabel (const juce::Component* hovered);
    bool updateResonanceLabel (const juce::Component* hovered);
    bool showValueWhileHovered (juce::Label& label, const juce::String& caption, bool& showsValue, const juce::Component* hovered,
        std::initializer_list<std::pair<const juce::Component*, const char*>> sliders);

    bool resonanceLabelShowsValue = false;
    bool inOutLabelShowsValue = false;

    /** A caption that shows the value text while the knob is hovered or dragged. */
    std::function<void (juce::String&)> captionOrValue (CV::ArcSlider& knob, const char* parameterID, const juce::String& caption);

    /** Last, as it colours the controls from the start. */
    AccentFollower accentFollower;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainControls)
};
