// Completes the LV2 bundle's dsp.ttl after the framework's wrapper has written it. The wrapper
// (with the build's edit) gives every parameter an input control port, but as a bare float, so a
// host would show "Mode" as a slider from 1 to 7; this adds to each port what the plug-in's own
// parameter objects know: integer steps, switches, the options as scale points (in the values the
// port takes, labelled with the parameter's own texts) and units.
// Usage: quello-lv2-metadata BUNDLE/dsp.ttl
// A file that does not look exactly as expected is an error (exit 1, file untouched), so a
// framework upgrade that changes what it writes stops the build instead of slipping through.

#include "PluginProcessor.h"

#include <algorithm>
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

/** A problem with the port of one parameter. */
MetadataError portError (const juce::String& symbol, const juce::String& problem)
{
    return MetadataError ("port \"" + symbol + "\": " + problem);
}

/** Hosts save port values by symbol: this rule must never change. */
juce::String portSymbolOf (const juce::String& parameterID)
{
    static const juce::String symbolCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789");

    if (!parameterID.containsOnly (symbolCharacters))
        throw MetadataError ("parameter ID \"" + parameterID + "\" has characters an LV2 port symbol cannot hold");

    return "p_" + parameterID;
}

struct ScalePoint
{
    int value;
    juce::String label;
};

/** What an LV2 host should know of one parameter's port beyond its name and range, in the values
    the port takes: the parameter's own range, not 0..1. */
struct ParameterDescription
{
    int index = 0;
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
    description.index = parameter.getParameterIndex();
    description.symbol = portSymbolOf (parameter.getParameterID());
    description.name = parameter.getName (maximumTextLength);
    description.range = parameter.getNormalisableRange();
    description.defaultValue = parameter.convertFrom0to1 (parameter.getDefaultValue());

    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
    {
        // Enumeration and toggle, as the framework itself publishes switches.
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

/** The wrapper writes one statement per subject, separated by blank lines, none inside one. */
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
        { "lv2:", "<http://lv2plug.in/ns/lv2core#>" },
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

/** Parameters described as patch properties (the wrapper without the build's edit) would show
    twice, or as controls most hosts cannot automate. */
void refuseParameterProperties (const juce::String& text)
{
    for (const auto& line : juce::StringArray::fromLines (text))
        if (line.contains ("a lv2:Parameter") || line.contains ("patch:writable") || line.contains ("patch:readable"))
            throw MetadataError ("parameters described as patch properties (" + quoted (line) + "): the wrapper was built without the edit that makes them ports");
}

/** A port line "<tab><tab>PREDICATE NUMBER ;" whose number is `expected`; gives the number as printed. */
juce::String readValueLine (const juce::String& line, const juce::String& predicate, double expected, const juce::String& symbol)
{
    const auto lead = "\t\t" + predicate + " ";
    const auto rest = line.substring (lead.length());
    const auto number = rest.initialSectionContainingOnly ("0123456789+-.eE");
    const bool matches = line.startsWith (lead) && number.isNotEmpty() && rest.substring (number.length()) == " ;"
        && std::abs (number.getDoubleValue() - expected) <= printedRelativeTolerance * std::max (1.0, std::abs (expected));

    if (!matches)
        throw portError (symbol, "expected " + predicate + " " + juce::String (expected) + " (the value in the parameter's own units, which the port takes), found " + quoted (line));

    return number;
}

/** What may follow lv2:maximum in a parameter's port: nothing, as the wrapper writes it, or an
    earlier run's own properties. All of it is written anew. */
bool isReplacedTailLine (const juce::String& line)
{
    static const juce::StringArray starts { "lv2:portProperty ", "lv2:scalePoint [", "rdfs:label \"", "rdf:value ", "] , [", "] ;", "units:unit " };
    const auto trimmed = line.trim();

    if (!line.startsWith ("\t\t"))
        return false;

    for (const auto& start : starts)
        if (trimmed.startsWith (start))
            return true;

    return false;
}

juce::String scalePointList (const std::vector<ScalePoint>& points)
{
    juce::StringArray entries;

    for (const auto& point : points)
        entries.add ("[\n\t\t\trdfs:label " + turtleString (point.label) + " ;\n\t\t\trdf:value " + juce::String (point.value) + " ;\n\t\t]");

    return entries.joinIntoString (" , ");
}

/** One port of the plug-in's port list: its lines between the separators "<tab>] , [". */
struct PortLines
{
    int first = 0, end = 0; // in the file's lines

    juce::String valueOf (const juce::StringArray& lines, const juce::String& predicate) const
    {
        const auto lead = "\t\t" + predicate + " ";

        for (int i = first; i < end; ++i)
            if (lines[i].startsWith (lead) && lines[i].endsWith (" ;"))
                return lines[i].substring (lead.length()).dropLastCharacters (2);

        return {};
    }
};

/** The ports of the file, each up to the line that closes it (one tab, then "]"). */
std::vector<PortLines> findPorts (const juce::StringArray& lines)
{
    std::vector<PortLines> ports;
    int opened = -1;

    for (int i = 0; i < lines.size(); ++i)
    {
        const bool closes = lines[i].startsWith ("\t]");

        if (closes && opened >= 0)
            ports.push_back ({ opened, i });

        if (lines[i] == "\tlv2:port [" || lines[i] == "\t] , [")
            opened = i + 1;
        else if (closes)
            opened = -1;
    }

    return ports;
}

/** The port's lines, checked against what the wrapper writes, with the description's properties
    in place of anything after the range. */
juce::StringArray completePort (const juce::StringArray& lines, const PortLines& port, const ParameterDescription& description, int expectedIndex)
{
    const auto symbol = description.symbol;
    const juce::StringArray expectedStart { "\t\ta lv2:InputPort , lv2:ControlPort ;", "\t\tlv2:index " + juce::String (expectedIndex) + " ;",
        "\t\tlv2:symbol \"" + symbol + "\" ;", "\t\tlv2:name " + turtleString (description.name) + " ;" };
    constexpr int defaultLine = 4, minimumLine = 5, maximumLine = 6;

    if (port.end - port.first <= maximumLine)
        throw portError (symbol, "expected class, index, symbol, name, default, minimum and maximum, found only " + juce::String (port.end - port.first) + " lines");

    for (int i = 0; i < expectedStart.size(); ++i)
        if (lines[port.first + i] != expectedStart[i])
            throw portError (symbol, "expected " + quoted (expectedStart[i]) + ", found " + quoted (lines[port.first + i]));

    readValueLine (lines[port.first + defaultLine], "lv2:default", description.defaultValue, symbol);
    readValueLine (lines[port.first + minimumLine], "lv2:minimum", description.range.start, symbol);
    readValueLine (lines[port.first + maximumLine], "lv2:maximum", description.range.end, symbol);

    for (int i = port.first + maximumLine + 1; i < port.end; ++i)
        if (!isReplacedTailLine (lines[i]))
            throw portError (symbol, "unexpected line " + quoted (lines[i]));

    juce::StringArray completed (lines.begin() + port.first, maximumLine + 1);

    if (!description.portProperties.isEmpty())
        completed.add ("\t\tlv2:portProperty " + description.portProperties.joinIntoString (" , ") + " ;");

    if (description.unit.isNotEmpty())
        completed.add ("\t\tunits:unit " + description.unit + " ;");

    if (!description.scalePoints.empty())
        completed.add ("\t\tlv2:scalePoint " + scalePointList (description.scalePoints) + " ;");

    return completed;
}

/** The whole file with every parameter's port completed; throws when any part of it is not as
    expected, or a parameter has no port, two ports or one out of place. */
juce::String completeTtl (const juce::String& text, const std::vector<ParameterDescription>& descriptions)
{
    checkPrefixes (splitStatements (text)[0]);
    refuseParameterProperties (text);

    const auto lines = juce::StringArray::fromLines (text.trimEnd());
    const auto ports = findPorts (lines);

    // The parameters' ports follow the wrapper's last own port, in the parameters' order.
    const auto enabled = std::find_if (ports.begin(), ports.end(), [&] (const PortLines& port)
        { return port.valueOf (lines, "lv2:symbol") == "\"enabled\""; });

    if (enabled == ports.end() || enabled->valueOf (lines, "lv2:index").isEmpty())
        throw MetadataError ("no port \"enabled\" with an index: the wrapper writes its ports differently");

    const auto firstParameterIndex = enabled->valueOf (lines, "lv2:index").getIntValue() + 1;

    std::map<juce::String, const ParameterDescription*> bySymbol;

    for (const auto& description : descriptions)
        bySymbol[description.symbol] = &description;

    std::set<juce::String> completedSymbols;
    juce::StringArray result;
    int copiedUpTo = 0;

    for (const auto& port : ports)
    {
        const auto symbol = port.valueOf (lines, "lv2:symbol").unquoted();

        if (!symbol.startsWith ("p_"))
            continue;

        const auto found = bySymbol.find (symbol);

        if (found == bySymbol.end())
            throw portError (symbol, "not the port of a parameter of the plug-in");

        if (!completedSymbols.insert (symbol).second)
            throw portError (symbol, "described twice");

        result.addArray (lines, copiedUpTo, port.first - copiedUpTo);
        result.addArray (completePort (lines, port, *found->second, firstParameterIndex + found->second->index));
        copiedUpTo = port.end;
    }

    result.addArray (lines, copiedUpTo, lines.size() - copiedUpTo);

    for (const auto& description : descriptions)
        if (completedSymbols.count (description.symbol) == 0)
            throw portError (description.symbol, "no input control port for the parameter");

    return result.joinIntoString ("\n") + "\n";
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
        std::cout << "quello-lv2-metadata: completed the ports of " << descriptions.size() << " parameters in " << file.getFullPathName() << "\n";
        return 0;
    }
    catch (const std::exception& error)
    {
        std::cerr << "quello-lv2-metadata: " << file.getFullPathName() << ": " << error.what() << "\n"
                  << "quello-lv2-metadata: the LV2 bundle is not complete; see \"LV2 metadata\" in README.md\n";
        return exitUnexpectedFile;
    }
}
