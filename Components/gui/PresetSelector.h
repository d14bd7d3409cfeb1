#pragma once

#include "SimpleLooks.h"
#include "presets/PresetLibrary.h"

namespace CV
{

/** The on-screen preset browser: a box with the loaded preset's name and one sub-menu per
    category, previous and next arrows, and a save button. It is only a view: listing,
    numbering, loading, saving, restoring and the modified mark are the library's, and the
    name, number and path live in the library's bookkeeping. Message thread only. */
class PresetSelector : public juce::Component, private juce::Timer
{
public:
    /** Shows and drives the given library, which it keeps for its whole life. */
    explicit PresetSelector (std::unique_ptr<PresetLibrary> library);
    ~PresetSelector() override;

    /** Re-reads the preset folders and shows the new list. */
    void updatePresetsList();

    /** Re-binds the loaded preset after the host restored a project, and shows it, with its
        modified mark when the browser is shown. */
    void initialize();

    /** Adds or removes the "*" of the name, then shows the name shortened to fit the box. */
    void updatePresetName (bool addMark, bool removeMark);

    /** What the save dialog does with the file the user chose; an empty file (a cancelled
        dialog) changes nothing. A failure is reported. */
    void savePresetTo (const juce::File& file);

    /** Told, in one line for the user, when a preset cannot be saved or read. */
    std::function<void (const juce::String&)> reportProblem;

    void resized() override;
    void paint (juce::Graphics&) override {}

    PresetLibrary& getLibrary() { return *library; }

    /** The text the box shows: the name, shortened to fit. */
    juce::String getShownName() const { return presetBox.getTextWhenNothingSelected(); }

    /** Arrow colour and arrow pressed colour. */
    struct Colours
    {
        juce::Colour arrow { 0xff0d0c0d }, arrowPressed { 0xffbd3b3b };
    };

    /** Sets the colours of both arrows at once. */
    void setArrowColours (juce::Colour normal, juce::Colour pressed);

    /** One tick of the browser's timer: while it is shown, marks the name as modified when the
        parameters differ from the loaded preset, and unmarks it when they match again. */
    void timerCallback() override;

private:
    std::unique_ptr<PresetLibrary> library;

public:
    /** IDs a preset file load leaves alone (the dry/wet lock); the library's own list. */
    juce::StringArray& excludedParameterIDs;

    Colours selectorColours;
    float boxInsetDivisor = 23.0f;
    float saveButtonWidthDivisor = 6.0f;
    float arrowAreaWidthDivisor = 5.5f;
    float arrowInsetDivisor = 4.0f;
    float arrowXOffset = 0.0f;

    SimpleDropdownLook dropdownLook { SimpleDropdownLook::outlined, juce::Justification::left, false, presetBox };
    juce::ComboBox presetBox;
    SimpleButtonLook saveButtonLook;
    juce::Font font = getFontDaysOne (SimpleDropdownLook::defaultFontHeight);
    juce::TextButton saveButton;
    juce::ShapeButton prevPresetButton, nextPresetButton;

    /** Built when the save button is pressed: building one probes for the desktop's dialog
        programs, which a window that may be opened without a display must not do. */
    std::unique_ptr<juce::FileChooser> fileChooser;

    static constexpr int timerIntervalMs = 100;
    static constexpr float nameWidthShare = 0.79f; // room left for the arrows at the right end of the box

private:
    void presetChosen();
    void report (const juce::String& problem);
    void showPresetsList();
    void showName();
    void launchSaveDialog();

    juce::String shownFullName;
    int shownBoxWidth = -1;
    juce::Font shownFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSelector)
};

}
