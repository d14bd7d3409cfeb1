/*
 * Wraps one parameter change in begin and end gesture calls, so a host sees it as a single edit.
 */
#include "ParameterControl.h"

namespace CV
{

void setAsCompleteGesture (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}

}
