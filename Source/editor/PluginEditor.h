#pragma once

#include "ControlLooks.h"
#include "MainControls.h"
#include "ModeSelectBar.h"
#include "ParameterMenu.h"
#include "SettingsPanel.h"
#include "TitleBar.h"
#include "TopBar.h"
#include "gui/FixedRatioConstrainer.h"
#include "gui/PreferencesManager.h"
#include "gui/ThemeManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VantrelDelayAudioProcessor;

/** The plug-in window: owns every panel, lays them out in a window of ratio 1.5 that the host
    and the corner resize, polls the processor from one timer, and runs the help line, the three
    value labels, the reset and lock buttons and the bypass veil. Built with no display as well
    (the LV2 build step creates one to learn whether it resizes). Message thread only.
    Its parts are found through the component tree by their component IDs: "TopBar", "TitleBar",
    "MainControls", "ModeSelectBar", "SettingsPanel", "HelpLine", "ResetButton", "LockButton". */
class VantrelDelayAudioProcessorEditor : public juce::AudioProcessorEditor,
                                         public juce::Timer,
                                         private CV::PreferencesManager::Listener,
                                         private CV::ThemeManager::Listener
{
public:
    explicit VantrelDelayAudioProcessorEditor (VantrelDelayAudioProcessor& processor);
    ~VantrelDelayAudioProcessorEditor() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** True while the help line shows a problem instead of help. */
    bool isShowingProblem() const { return problemShownUntil != 0; }

    /** Copies the four custom colours from the settings file into the last theme and repaints;
        returns them as background, text, dimmed, accent. */
    std::array<juce::Colour, 4> updateCustomTheme();

    /** The right-click menu that every control bound to a parameter shares; the panels bind their
        controls into it. Its items depend on the host, so it is reached here rather than only
        through a click. */
    ParameterMenu& getParameterMenu() noexcept { return parameterMenu; }

    /** Width limits and ratio of the window; the height follows the width, truncated. */
    static constexpr double aspectRatio = 1.5;
    static constexpr int minimumWidth = 550;
    static constexpr int maximumWidth = 1500;
    /** Long enough to read a line, short enough not to hide the help for long. */
    static constexpr juce::uint32 problemShownMs = 4000;
    /** The timer's period until the settings choose a refresh rate. */
    static constexpr int initialTimerMilliseconds = 16;

private:
    /** First, so that it outlives everything that may ask it. */
    CV::FixedRatioConstrainer windowLimits { aspectRatio, minimumWidth, maximumWidth };
    VantrelDelayAudioProcessor& audioProcessor;
    bool lastPreparedFlag = false;
    /** The processor's count of restored states when the window last followed it. */
    int lastStateRestoreCount = 0;
    int currentTimerHz = 60;
    /** The settings every window in the process shares. */
    std::shared_ptr<CV::PreferencesManager> preferences;
    juce::Label descriptionLabel;
    ModeSelectBar modeSelectBar;
    MainControls mainControls;
    TitleBar titleBar;
    /** Before the top bar, whose gear opens it: it outlives the top bar. */
    SettingsPanel settingsPanel;
    TopBar topBar;
    ResetButtonLook resetButtonLook;
    juce::TextButton resetButton;
    LockButtonLook lockButtonLook;
    juce::ToggleButton lockButton;
    juce::StringArray lockedParameterIDs;
    juce::ParameterAttachment bypassAttachment;
    bool isBypassed = false;
    /** The right-click menu of every control bound to a parameter. */
    ParameterMenu parameterMenu;
    /** When the shown problem gives the help line back (millisecond counter); 0 for none. */
    juce::uint32 problemShownUntil = 0;

    /** Shows the description of the current playback mode in the help line. */
    void setDescriptionForMode();

    /** Puts a one-line reason for a failure into the help line, where it stays for
        problemShownMs whatever the mouse does. */
    void showProblem (const juce::String& problem);

    /** Writes the lock into the processor (saved with the plug-in's state) and into both
        browsers, whose file loads then leave dry and wet alone. */
    void updateDryWetLocked (bool locked);

    /** Shows what a preparation or a restored state may have changed: the lock, the browsers'
        presets and exclusions, the live side. */
    void followProcessorState();

    /** Follows a custom colour changed in this window or another: the theme and the colour
        editors show it. */
    void settingChanged (const juce::String& key) override;

    /** The help line takes the theme's text colour and the window repaints in the new theme. */
    void themeChanged() override;
    void showCustomColours();

    /** Lets only the controls that use keys (sliders, text boxes) take the keyboard focus when
        clicked: a click anywhere else leaves the keys with the host, Space included. */
    void keepKeysForTheHost (juce::Component& component);

    /** A slider gives the keys back to the host when the mouse leaves the window; a text box
        being typed into keeps them. */
    void giveBackKeyboardFocus();

    /** Names the panels, the help line and its buttons, by which tools and tests find them. */
    void nameParts();

    /** Binds every control of every panel to its parameter for the right-click menu. */
    void bindParameterMenu();

    /** Lets both meters keep their speed in seconds at a new timer rate, then restarts the timer. */
    void followRefreshRate (int rate);

    /** Lets the panels show a control's value in its caption while it is under or dragged by
        the mouse. */
    void updateValueLabels (juce::Component* c);

    int currentMode() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantrelDelayAudioProcessorEditor)
};
