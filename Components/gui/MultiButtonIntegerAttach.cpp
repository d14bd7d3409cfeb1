/*
 * Keeps a row of toggle buttons and one integer parameter in step. The attachment's callback
 * lights the button for each parameter change, and each button's click sets the parameter and
 * lights itself.
 */
#include "MultiButtonIntegerAttach.h"

namespace CV
{

MultiButtonIntegerAttach::MultiButtonIntegerAttach (juce::RangedAudioParameter& parameter, std::vector<juce::ToggleButton*> buttonsToUse, int firstValueToUse)
    : attachment (parameter, [this] (float value)
        { light ((int) value - firstValue); })
    , buttons (std::move (buttonsToUse))
    , firstValue (firstValueToUse)
{
    // Lights the button of the parameter's present value before any click can happen.
    attachment.sendInitialUpdate();

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        buttons[i]->onClick = [this, i]
        {
            attachment.setValueAsCompleteGesture ((float) (firstValue + (int) i));
            // Lit here as well, so the row shows the click at once.
            light ((int) i);
        };
    }
}

void MultiButtonIntegerAttach::light (int index)
{
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState ((int) i == index, juce::dontSendNotification);
}

}
