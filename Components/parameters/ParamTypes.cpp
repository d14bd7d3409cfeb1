/*
 * Parameter types that each turn a normalised value into display text and typed text back into a
 * normalised value, over shared text-parsing rules and a logarithmic range builder. Each type
 * overrides getText and getValueForText; GenericRange and LinearRange share end-text matching and
 * number formatting through matchEndTexts and formatValueToString. Typed text is first reduced to
 * its numeric characters or a suffix is stripped, then read, clamped to a range and normalised.
 */
#include "ParamTypes.h"

#include "AudibleRange.h"

#include <cmath>
#include <sstream>

namespace CV
{

juce::NormalisableRange<float> LogNormRange (float min, float max)
{
    // Double precision, so that the ends of the range map exactly onto min and max.
    const double logMin = std::log ((double) min);
    // Example: min 20 and max 20000 give logRange = ln 1000, so normalised 0.5 maps to 20 *
    // sqrt(1000) ≈ 632.5.
    const double logRange = std::log ((double) max) - logMin;

    return { min, max,
        [logMin, logRange] (float start, float end, float normalised)
        {
            const double x = juce::jlimit (0.0f, 1.0f, normalised);
            return juce::jlimit (start, end, (float) std::exp (x * logRange + logMin));
        },
        [logMin, logRange] (float start, float end, float value)
        {
            // The value is clamped into the range before its log is taken, so out-of-range input
            // normalises to 0 or 1.
            return (float) ((std::log ((double) juce::jlimit (start, end, value)) - logMin) / logRange);
        },
        [] (float start, float end, float value)
        { return juce::jlimit (start, end, value); } };
}

namespace TextRules
{
// Example: "-12.5 dB" becomes "-12.5"; letters, spaces and unit text are dropped, an exponent's
// "e" included.
juce::String keepNumericCharacters (const juce::String& text)
{
    return text.retainCharacters ("+-0123456789.");
}

double readNumber (const juce::String& text)
{
    return text.getDoubleValue();
}

int readLeadingInteger (const juce::String& text)
{
    // Reads only a leading integer: spaces, then one optional sign, then digits up to the first
    // non-digit. "12.7" reads as 12, "-5x" as -5 and text with no digits as 0.
    auto p = text.getCharPointer();

    while (*p == ' ')
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = (*p == '-');
        ++p;
    }

    // Wide enough that an absurdly long digit string saturates instead of overflowing.
    long long magnitude = 0;
    constexpr long long saturation = std::numeric_limits<int>::max();

    while (*p >= '0' && *p <= '9')
    {
        // Saturates at the int maximum: "99999999999" reads as 2147483647, and its negative as
        // -2147483647.
        magnitude = std::min (saturation, magnitude * 10 + (long long) (*p - '0'));
        ++p;
    }

    return (int) (negative ? -magnitude : magnitude);
}

juce::String formatGeneral (double value)
{
    std::ostringstream stream;
    // The classic locale keeps the decimal point a '.' whatever the user's locale. The default six
    // significant digits give "0.1" for 0.1 and "1e+06" for one million.
    stream.imbue (std::locale::classic());
    stream << value;
    return stream.str();
}

int roundHalfAway (double value)
{
    constexpr double limit = (double) std::numeric_limits<int>::max();
    // Clamped into int range first so the cast cannot overflow; lround rounds halves away from
    // zero, so 2.5 gives 3 and -2.5 gives -3.
    return (int) std::lround (juce::jlimit (-limit, limit, value));
}
}

namespace ParamTypes
{
const juce::NormalisableRange<float> fullFrequencyRange = LogNormRange (lowestAudibleHz, highestAudibleHz);

//==============================================================================
Precentage::Precentage (const juce::ParameterID& parameterID, const juce::String& name, juce::NormalisableRange<float> range, float defaultValue)
    : MetaParameter (parameterID, name, range, defaultValue)
{
}

Precentage::~Precentage() = default;

juce::String Precentage::getText (float normalisedValue, int) const
{
    // Shows the normalised value itself, not the converted one: 0.426 gives 42.6 + 0.5, truncated
    // to "43%".
    return juce::String ((int) (normalisedValue * 100.0f + 0.5f)) + "%";
}

float Precentage::getValueForText (const juce::String& text) const
{
    const double percent = TextRules::readNumber (text.removeCharacters ("%").trim());
    // Returns a normalised value directly: "50 %" reads 50 and gives 0.5, and anything above 100
    // gives 1.
    return (float) (juce::jlimit (0.0, 100.0, percent) / 100.0);
}

//==============================================================================
GenericRange::GenericRange (const juce::ParameterID& parameterID, const juce::String& name, juce::NormalisableRange<float> range, float defaultValue, const Options& optionsToUse)
    : MetaParameter (parameterID, name, range, defaultValue)
    , options (optionsToUse)
{
}

GenericRange::~GenericRange() = default;

juce::String GenericRange::getText (float normalisedValue, int) const
{
    // The normalised value is passed along so formatValueToString can show the end texts exactly
    // at the range's ends.
    return formatValueToString (convertFrom0to1 (normalisedValue), normalisedValue);
}

std::optional<float> GenericRange::matchEndTexts (const juce::String& text) const
{
    // Typed text is lowercased and trimmed before the exact comparison with the end texts.
    const auto typed = text.toLowerCase().trim();

    if (typed == options.minText)
        return 0.0f;

    if (typed == options.maxText)
        return 1.0f;

    return {};
}

float GenericRange::getValueForText (const juce::String& text) const
{
    if (const auto endValue = matchEndTexts (text))
        return *endValue;

    const auto number = (float) TextRules::readNumber (TextRules::keepNumericCharacters (text));
    return convertTo0to1 (number);
}

juce::String GenericRange::formatValueToString (float value, float normalisedValue) const
{
    // The end texts replace the number only when set and only at the very ends of the range.
    if (options.minText.isNotEmpty() && juce::approximatelyEqual (normalisedValue, 0.0f))
        return options.minText;

    if (options.maxText.isNotEmpty() && juce::approximatelyEqual (normalisedValue, 1.0f))
        return options.maxText;

    const auto scale = (float) (int) std::pow (10.0, options.decimals);
    // Example: decimals 2 gives scale 100, so 3.14159 becomes 314.159, rounds to 314 and shows as
    // 3.14.
    const float rounded = std::round (value * scale) / scale;

    auto text = TextRules::formatGeneral ((double) rounded);

    // A whole number written without a point is padded: 3 with two decimals becomes "3.00".
    if (options.decimals > 0 && !text.containsChar ('.'))
        text << "." << juce::String::repeatedString ("0", options.decimals);

    // Zero is not negative, so it also gets the plus sign.
    if (options.showPlusSign && !text.startsWithChar ('-'))
        text = "+" + text;

    if (options.appendUnit)
        text << options.unit;

    return text;
}

//==============================================================================
LinearRange::LinearRange (const juce::ParameterID& parameterID, const juce::String& name, juce::NormalisableRange<float> range, float defaultValue, const Options& optionsToUse, float minToShow, float maxToShow)
    : GenericRange (parameterID, name, range, defaultValue, optionsToUse)
    , min (minToShow)
    , max (maxToShow)
{
}

LinearRange::~LinearRange() = default;

juce::String LinearRange::getText (float normalisedValue, int) const
{
    // Shows a linear map over min..max, set apart from the parameter's own range: min -100, max 0
    // and normalised 0.25 show -75.
    return formatValueToString ((max - min) * normalisedValue + min, normalisedValue);
}

float LinearRange::getValueForText (const juce::String& text) const
{
    if (const auto endValue = matchEndTexts (text))
        return *endValue;

    const auto number = (float) TextRules::readNumber (TextRules::keepNumericCharacters (text));
    // Typed numbers are clamped to min..max and mapped back linearly: with -100..0, "-50" gives
    // 0.5.
    return (juce::jlimit (min, max, number) - min) / (max - min);
}

//==============================================================================
LegacyNonNormalizedFrequencyRange::LegacyNonNormalizedFrequencyRange (const juce::ParameterID& parameterID, const juce::String& name, juce::NormalisableRange<float> range, float defaultValue)
    : MetaParameter (parameterID, name, range, defaultValue)
{
}

LegacyNonNormalizedFrequencyRange::~LegacyNonNormalizedFrequencyRange() = default;

juce::String LegacyNonNormalizedFrequencyRange::getText (float normalisedValue, int) const
{
    constexpr int hertzPerKilohertz = 1000;
    // Example: 999.6 Hz rounds to 1000, so it is shown in kHz: 1000 / 1000 * 10 + 0.5 = 10.5,
    // truncated to 10, gives "1 kHz". 15450 Hz gives 155 / 10 = "15.5 kHz", and 440.4 Hz gives
    // "440 Hz".
    const int hertz = TextRules::roundHalfAway (convertFrom0to1 (normalisedValue));

    if (hertz < hertzPerKilohertz)
        return juce::String (hertz) + " Hz";

    // One decimal of kHz, halves rounded up.
    const double kilohertz = (double) (int) ((double) hertz / hertzPerKilohertz * 10.0 + 0.5) / 10.0;
    return TextRules::formatGeneral (kilohertz) + " kHz";
}

float LegacyNonNormalizedFrequencyRange::getValueForText (const juce::String& text) const
{
    const auto typed = text.toLowerCase().trim();
    double hertz = 0.0;

    // "khz" is tested before "hz" because "2khz" also ends in "hz"; a bare "k" counts as kilo, so
    // "2.5k" reads as 2500 Hz.
    if (typed.endsWith ("khz"))
        hertz = TextRules::readNumber (typed.dropLastCharacters (3)) * 1000.0;
    else if (typed.endsWith ("hz"))
        hertz = TextRules::readNumber (typed.dropLastCharacters (2));
    else if (typed.endsWith ("k"))
        hertz = TextRules::readNumber (typed.dropLastCharacters (1)) * 1000.0;
    else
        hertz = TextRules::readNumber (typed);

    const auto& range = getNormalisableRange();
    // The reading is clamped into the range before normalising, so "50 khz" gives the top of the
    // range.
    return convertTo0to1 ((float) juce::jlimit ((double) range.start, (double) range.end, hertz));
}

//==============================================================================
OptionInt::OptionInt (const juce::ParameterID& parameterID, const juce::String& name, int min, int max, int defaultValue, const juce::StringArray& optionTexts)
    : MetaParameter (parameterID, name, min, max, defaultValue)
    , options (optionTexts)
{
    // One text is needed per integer: min 0 and max 2 need three texts.
    jassert (options.size() == max - min + 1);
}

OptionInt::~OptionInt() = default;

juce::String OptionInt::getText (float normalisedValue, int) const
{
    const int value = (int) std::floor (convertFrom0to1 (normalisedValue) + 0.5f);
    // The real value is rounded to the nearest integer, and min is subtracted to index the texts.
    return options[value - getRange().getStart()];
}

float OptionInt::getValueForText (const juce::String& text) const
{
    const auto squashed = [] (const juce::String& s)
    { return s.toLowerCase().removeCharacters (" "); };
    const auto typed = squashed (text);

    for (int i = 0; i < options.size(); ++i)
        if (squashed (options[i]) == typed)
            return (float) i / (float) (options.size() - 1);

    // Unmatched text selects the first option.
    return 0.0f;
}

//==============================================================================
UnitInt::UnitInt (const juce::ParameterID& parameterID, const juce::String& name, int min, int max, int defaultValue, const juce::String& unitText)
    : MetaParameter (parameterID, name, min, max, defaultValue)
    , unit (unitText)
{
}

UnitInt::~UnitInt() = default;

juce::String UnitInt::getText (float normalisedValue, int) const
{
    // The unit is appended with no space added, so any spacing must be in the unit text.
    return juce::String ((int) std::floor (convertFrom0to1 (normalisedValue) + 0.5f)) + unit;
}

float UnitInt::getValueForText (const juce::String& text) const
{
    // "12.7 ms" keeps "12.7" and reads as 12: the fraction is dropped, not rounded, before
    // clamping to the range.
    const int typed = TextRules::readLeadingInteger (TextRules::keepNumericCharacters (text));
    const auto range = getRange();
    return convertTo0to1 ((float) juce::jlimit (range.getStart(), range.getEnd(), typed));
}
}

}
