// Completes the LV2 bundle's dsp.ttl after JUCE has written it. JUCE 7.0.5 describes every
// parameter as a bare float, so a host shows "Mode" as a slider from 1 to 7; this adds what the
// plug-in's own parameter objects know: integer steps, the options as scale points (in the values
// the LV2 wrapper exchanges, labelled with the parameter's own texts) and units.
// Usage: quello-lv2-metadata BUNDLE/dsp.ttl
// A file that does not look exactly as expected is an error (exit 1, file untouched), so a
// framework upgrade that changes what it writes stops the build instead of slipping through.

#include "PluginProcessor.h"

#include <cmath>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>

namespace
{
constexpr int exitUnexpectedFile = 1;
constexpr int exitUsage = 2;

// Longer than any name or text of ours, as JUCE asks for them when it writes the file.
constexpr int maximumTextLength = 1024;

// JUCE prints values with six significant digits.
constexpr double printedRelativeTolerance = 1.0e-5;

/** The file or a parameter differs from what this tool knows how to describe. */
struct MetadataError : std::runtime_error
{
    explicit MetadataError (const juce::String& message)
        : std::runtime_error (message.toStdString())
    {
    }
};

/** A problem with the statement of one parameter. */
MetadataError parameterError (const juce::String& symbol, const juce::String& problem)
{
    return MetadataError ("plug:" + symbol + ": " + problem);
}

struct ScalePoint
{
    int value;
    juce::String label;
};

/** What an LV2 host should know of one parameter beyond JUCE's label and range, in the values
    JUCE's LV2 wrapper exchanges: the parameter's own range, not 0..1. */
struct ParameterDescription
{
    juce::String symbol;
    juce::String name;
    juce::NormalisableRange<float> range;
    float defaultValue = 0.0f;
    juce::StringArray portProperties;
    juce::String unit;
    std::vector<ScalePoint> scalePoints;
};

//==============================================================================
/** The LV2 unit of each unit text an integer parameter shows after its number. */
juce::String lv2UnitOfIntegerText (const juce::String& unitText)
{
    static const std::map<juce::String, juce::String> units { { "Semi", "units:semitone12TET" } };
    const auto found = units.find (unitText.trim());

    if (found == units.end())
        throw MetadataError ("no LV2 unit is known for the integer unit \"" + unitText + "\": add it to lv2UnitOfIntegerText");

    return found->second;
}

/** One point per whole number of the range, labelled with the parameter's own text for it. */
std::vector<ScalePoint> scalePointsOf (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    std::vector<ScalePoint> points;

    for (auto value = (int) range.start; value <= (int) range.end; ++value)
        points.push_back ({ value, parameter.getText (parameter.convertTo0to1 ((float) value), maximumTextLength) });

    return points;
}

ParameterDescription describe (const juce::RangedAudioParameter& parameter)
{
    using namespace CV::ParamTypes;

    ParameterDescription description;
    description.symbol = parameter.getParameterID();
    description.name = parameter.getName (maximumTextLength);
    description.range = parameter.getNormalisableRange();
    description.defaultValue = parameter.convertFrom0to1 (parameter.getDefaultValue());

    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
    {
        // Enumeration and toggle, as JUCE itself publishes switches: hosts keep showing them as today.
        description.portProperties = { "lv2:integer", "lv2:enumeration", "lv2:toggled" };
        description.scalePoints = scalePointsOf (parameter);
    }
    else if (dynamic_cast<const OptionInt*> (&parameter) != nullptr)
    {
        description.portProperties = { "lv2:integer", "lv2:enumeration" };
        description.scalePoints = scalePointsOf (parameter);
    }
    else if (dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr)
    {
        description.portProperties = { "lv2:integer" };

        if (const auto* withUnit = dynamic_cast<const UnitInt*> (&parameter))
            description.unit = lv2UnitOfIntegerText (withUnit->unit);
    }
    else if (dynamic_cast<const LegacyNonNormalizedFrequencyRange*> (&parameter) != nullptr)
    {
        // Its range is in Hz, so the host exchanges Hz; the other float ranges are 0..1 or -1..1.
        description.unit = "units:hz";
    }

    return description;
}

std::vector<ParameterDescription> describeParameters (const juce::AudioProcessor& processor)
{
    std::vector<ParameterDescription> descriptions;

    for (const auto* parameter : processor.getParameters())
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            throw MetadataError ("parameter \"" + parameter->getName (maximumTextLength) + "\" has no range: JUCE describes it in 0..1");

        descriptions.push_back (describe (*ranged));
    }

    return descriptions;
}

//==============================================================================
/** A line of the file as an error message shows it. */
juce::String quoted (const juce::String& text)
{
    return "\"" + text.replace ("\t", "\\t") + "\"";
}

juce::String turtleString (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

/** JUCE writes one statement per subject, separated by blank lines, none inside one. */
juce::StringArray splitStatements (const juce::String& text)
{
    juce::StringArray statements;
    int start = 0;

    for (int end = text.indexOf ("\n\n"); end >= 0; end = text.indexOf (start, "\n\n"))
    {
        statements.add (text.substring (start, end));
        start = end + 2;
    }

    statements.add (text.substring (start));
    return statements;
}

/** The prefixes this tool reads and writes must name the vocabularies it means. */
void checkPrefixes (const juce::String& prefixStatement)
{
    const std::map<juce::String, juce::String> expected {
        { "atom:", "<http://lv2plug.in/ns/ext/atom#>" },
        { "lv2:", "<http://lv2plug.in/ns/lv2core#>" },
        { "plug:", "<" JucePlugin_LV2URI ":>" },
        { "rdf:", "<http://www.w3.org/1999/02/22-rdf-syntax-ns#>" },
        { "rdfs:", "<http://www.w3.org/2000/01/rdf-schema#>" },
        { "units:", "<http://lv2plug.in/ns/extensions/units#>" },
    };
    std::map<juce::String, juce::String> declared;

    for (const auto& line : juce::StringArray::fromLines (prefixStatement))
    {
        auto tokens = juce::StringArray::fromTokens (line, " \t", "");
        tokens.removeEmptyStrings();

        if (tokens.size() == 4 && tokens[0] == "@prefix" && tokens[3] == ".")
            declared[tokens[1]] = tokens[2];
    }

    for (const auto& [prefix, iri] : expected)
        if (declared[prefix] != iri)
            throw MetadataError ("expected \"@prefix " + prefix + " " + iri + " .\" in the first statement");
}

bool isParameterStatement (const juce::StringArray& lines)
{
    return lines.size() > 1 && lines[0].startsWith ("plug:") && lines[1] == "\ta lv2:Parameter ;";
}

/** A line "<tab>PREDICATE NUMBER TERMINATOR" whose number is `expected`; gives the number as
    printed and the terminator. */
std::pair<juce::String, juce::String> readValueLine (const juce::String& line, const juce::String& predicate, double expected, const juce::String& symbol)
{
    const auto lead = "\t" + predicate + " ";
    const auto rest = line.substring (lead.length());
    const auto number = rest.initialSectionContainingOnly ("0123456789+-.eE");
    const auto terminator = rest.substring (number.length());
    const bool matches = line.startsWith (lead) && number.isNotEmpty()
        && std::abs (number.getDoubleValue() - expected) <= printedRelativeTolerance * std::max (1.0, std::abs (expected));

    if (!matches)
        throw parameterError (symbol, "expected " + predicate + " " + juce::String (expected) + " (the value in the parameter's own units, as the LV2 wrapper exchanges it), found " + quoted (line));

    return { number, terminator };
}

/** What may follow lv2:maximum: the enumeration JUCE writes for discrete parameters, or an
    earlier run's own properties. All of it is written anew. */
bool isReplacedTailLine (const juce::String& line)
{
    static const juce::StringArray starts { ";", "lv2:portProperty ", "lv2:scalePoint [", "rdfs:label \"", "rdf:value ", "]", "units:unit " };
    const auto trimmed = line.trim();

    for (const auto& start : starts)
        if (trimmed.startsWith (start))
            return true;

    return false;
}

juce::String scalePointList (const std::vector<ScalePoint>& points)
{
    juce::StringArray entries;

    for (const auto& point : points)
        entries.add ("[\n\t\trdfs:label " + turtleString (point.label) + " ;\n\t\trdf:value " + juce::String (point.value) + " ;\n\t]");

    return entries.joinIntoString (" , ");
}

/** JUCE's statement for one parameter, checked line by line, with the description's properties
    in place of anything JUCE wrote after the range. */
juce::String completeStatement (const juce::StringArray& lines, const ParameterDescription& description)
{
    const auto symbol = description.symbol;
    const juce::StringArray expectedStart { "plug:" + symbol, "\ta lv2:Parameter ;", "\trdfs:label \"" + description.name + "\" ;", "\trdfs:range atom:Float ;" };
    constexpr int defaultLine = 4, minimumLine = 5, maximumLine = 6;

    if (lines.size() <= maximumLine)
        throw parameterError (symbol, "expected label, range, default, minimum and maximum, found only " + juce::String (lines.size()) + " lines");

    for (int i = 0; i < expectedStart.size(); ++i)
        if (lines[i] != expectedStart[i])
            throw parameterError (symbol, "expected " + quoted (expectedStart[i]) + ", found " + quoted (lines[i]));

    readValueLine (lines[defaultLine], "lv2:default", description.defaultValue, symbol);
    readValueLine (lines[minimumLine], "lv2:minimum", description.range.start, symbol);
    const auto [maximum, terminator] = readValueLine (lines[maximumLine], "lv2:maximum", description.range.end, symbol);
    const bool endsHere = terminator == " .";

    if (!endsHere && terminator.trim() != ";")
        throw parameterError (symbol, "unexpected end of the lv2:maximum line: " + quoted (lines[maximumLine]));

    for (int i = maximumLine + 1; i < lines.size(); ++i)
        if (endsHere || !isReplacedTailLine (lines[i]))
            throw parameterError (symbol, "unexpected line " + quoted (lines[i]));

    juce::StringArray properties { "\tlv2:maximum " + maximum };

    if (!description.portProperties.isEmpty())
        properties.add ("\tlv2:portProperty " + description.portProperties.joinIntoString (" , "));

    if (description.unit.isNotEmpty())
        properties.add ("\tunits:unit " + description.unit);

    if (!description.scalePoints.empty())
        properties.add ("\tlv2:scalePoint " + scalePointList (description.scalePoints));

    juce::StringArray completed (lines.begin(), maximumLine);
    completed.add (properties.joinIntoString (" ;\n") + " .");
    return completed.joinIntoString ("\n");
}

/** The whole file with every parameter's statement completed; throws when any part of it is
    not as expected, or a parameter is missing or described twice. */
juce::String completeTtl (const juce::String& text, const std::vector<ParameterDescription>& descriptions)
{
    auto statements = splitStatements (text);
    checkPrefixes (statements[0]);

    std::map<juce::String, const ParameterDescription*> bySymbol;

    for (const auto& description : descriptions)
        bySymbol[description.symbol] = &description;

    std::set<juce::String> completedSymbols;

    for (auto& statement : statements)
    {
        const auto lines = juce::StringArray::fromLines (statement);

        if (!isParameterStatement (lines))
            continue;

        const auto symbol = lines[0].fromFirstOccurrenceOf ("plug:", false, false);
        const auto found = bySymbol.find (symbol);

        if (found == bySymbol.end())
            throw parameterError (symbol, "not a parameter of the plug-in");

        if (!completedSymbols.insert (symbol).second)
            throw parameterError (symbol, "described twice");

        statement = completeStatement (lines, *found->second);
    }

    for (const auto& description : descriptions)
        if (completedSymbols.count (description.symbol) == 0)
            throw parameterError (description.symbol, "no lv2:Parameter statement");

    return statements.joinIntoString ("\n\n");
}

/** Written beside the file and moved over it, so a failed write leaves JUCE's file whole. */
void replaceFile (const juce::File& file, const juce::String& text)
{
    const juce::TemporaryFile temporary (file);

    if (!temporary.getFile().replaceWithText (text, false, false, "\n") || !temporary.overwriteTargetFileWithTemporary())
        throw std::runtime_error ("cannot write the file");
}
}

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: quello-lv2-metadata BUNDLE/dsp.ttl\n";
        return exitUsage;
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    try
    {
        if (!file.existsAsFile())
            throw std::runtime_error ("no such file");

        const VantrelDelayAudioProcessor processor;
        const auto descriptions = describeParameters (processor);
        replaceFile (file, completeTtl (file.loadFileAsString(), descriptions));
        std::cout << "quello-lv2-metadata: completed the descriptions of " << descriptions.size() << " parameters in " << file.getFullPathName() << "\n";
        return 0;
    }
    catch (const std::exception& error)
    {
        std::cerr << "quello-lv2-metadata: " << file.getFullPathName() << ": " << error.what() << "\n"
                  << "quello-lv2-metadata: the LV2 bundle is not complete; see \"LV2 metadata\" in README.md\n";
        return exitUnexpectedFile;
    }
}
