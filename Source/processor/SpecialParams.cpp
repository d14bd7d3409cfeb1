/*
 * Gives two parameters their own text, both ways. DelayTime shows its 0..1 value through the
 * millisecond display range. Spread shows a signed value centred on zero, over a width chosen from
 * the live "pipo" value each time it is called. Typed text is read the same way by both: only its
 * numeric characters are kept, a number is parsed and clamped to the displayed interval, then
 * mapped back to 0..1.
 */
#include "SpecialParams.h"
#include "ParamIDs.h"
#include "ParamRanges.h"

namespace SpecialParams
{
using CV::TextRules::keepNumericCharacters;
using CV::TextRules::readNumber;
using CV::TextRules::roundHalfAway;

DelayTime::DelayTime (const juce::ParameterID& parameterID, const juce::String& name, juce::NormalisableRange<float> range, float defaultValue)
    : MetaParameter (parameterID, name, range, defaultValue)
    , displayRange (ParamRanges::delayTimeMs())
{
}

DelayTime::~DelayTime() = default;

juce::String DelayTime::getText (float normalisedValue, int) const
{
    return juce::String (roundHalfAway (displayRange.convertFrom0to1 (normalisedValue))) + " ms";
}

float DelayTime::getValueForText (const juce::String& text) const
{
    // Clamping comes first, so any number typed beyond the display range lands on 0 or 1.
    const auto ms = (float) juce::jlimit ((double) displayRange.start, (double) displayRange.end, readNumber (keepNumericCharacters (text)));
    return displayRange.convertTo0to1 (ms);
}

//==============================================================================
namespace
{
constexpr float pingPongWidthPercent = 200.0f;
// Twice the Haas maximum, because the display runs symmetrically from minus to plus that maximum.
constexpr float haasWidthMs = 2.0f * ParamRanges::maximumHaasMs;
}

Spread::Spread (const juce::ParameterID& parameterID, const juce::String& name, juce::NormalisableRange<float> range, float defaultValue, juce::AudioProcessorValueTreeState& parameterTree)
    : MetaParameter (parameterID, name, range, defaultValue)
    , tree (parameterTree)
{
}

Spread::~Spread() = default;

float Spread::displayWidth() const
{
    const auto* pingPong = tree.getParameter (ParamIDs::pipo);
    // A missing "pipo" parameter counts as off, which gives the millisecond width.
    const bool pingPongOn = pingPong != nullptr && pingPong->getValue() != 0.0f;
    return pingPongOn ? pingPongWidthPercent : haasWidthMs;
}

juce::String Spread::getText (float normalisedValue, int) const
{
    const float width = displayWidth();
    const auto unit = width == pingPongWidthPercent ? "%" : " ms";
    // Maps 0..1 onto -width/2 .. +width/2: with width 200, a value of 0.75 gives 150 - 100 = 50,
    // shown as "50%".
    return juce::String (roundHalfAway (normalisedValue * width - width / 2.0f)) + unit;
}

float Spread::getValueForText (const juce::String& text) const
{
    const float width = displayWidth();
    const auto typed = (float) readNumber (keepNumericCharacters (text));
    // The inverse of getText: with width 200, typing 50 gives (50 + 100) / 200 = 0.75, and typing
    // 300 clamps to 100 and gives 1.
    return (juce::jlimit (-width / 2.0f, width / 2.0f, typed) + width / 2.0f) / width;
}
}
