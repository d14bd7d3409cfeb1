#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace CV
{

/** Binds a row of plain toggle buttons to one integer parameter as a radio group: button i
    stands for the value firstValue + i, exactly the matching button is lit, and a click is one
    complete change gesture for the host. The buttons must outlive the attachment. */
class MultiButtonIntegerAttach
{
public:
    MultiButtonIntegerAttach (juce::RangedAudioParameter& parameter, std::vector<juce::ToggleButton*> buttons, int firstValue);

    /** Lights the button of the parameter's value now, without waiting for the attachment's
        asynchronous update of a change made on another thread. */
    void showCurrentValue() { attachment.sendInitialUpdate(); }

private:
    /** Lights button `index` alone; an index outside the row leaves every button dark. */
    void light (int index);

    juce::ParameterAttachment attachment;
    std::vector<juce::ToggleButton*> buttons;
    int firstValue;

    JUCE_DECLARE_NON_COPYABLE (MultiButtonIntegerAttach)
};

}
