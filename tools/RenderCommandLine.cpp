/*
 * Turns the tool's arguments into a RenderCommand, and prints its help and error messages. Every
 * option is a row of one table, whose apply function writes its value into the command. parse
 * walks the arguments, sends each "--" option to its row and collects everything else as a file
 * name. Once all options are applied, it validates the render settings and lets assignFiles check
 * the file names against the chosen mode. usage prints its options from the same table, so the
 * help and the parser list the same options in the same order.
 */
#include "RenderCommandLine.h"

#include <functional>
#include <iostream>
#include <limits>

namespace
{
/** One option of the table: its name, the name of its value (none for a switch), its help
    line and what it does to the command. New options are one more row. */
struct OptionSpec
{
    // Compared exactly with the part of an argument before any '='.
    const char* name;
    // A null valueName marks a switch: parse then takes no following argument and rejects
    // "=value".
    const char* valueName;
    const char* help;
    // For a switch this receives an empty string. A failed result stops parsing with that message.
    std::function<juce::Result (RenderCommand&, const juce::String&)> apply;
};

// For example: bad value "fast" for --block: expected a whole number of samples.
juce::Result badValue (const juce::String& option, const juce::String& value, const juce::String& expected)
{
    return juce::Result::fail ("bad value \"" + value + "\" for " + option + ": expected " + expected);
}

bool readWholeNumber (const juce::String& text, int& number)
{
    double value = 0.0;

    // Allowing only digits rejects signs, decimal points and exponents: "256" passes, while "-1",
    // "2.5" and "1e3" fail. The test against int's maximum comes before the cast, because
    // converting a larger double to int is undefined.
    if (!text.containsOnly ("0123456789") || !ParameterSettings::readBareNumber (text, value) || value > std::numeric_limits<int>::max())
        return false;

    number = (int) value;
    return true;
}

// Returned by either option when the other has already been given, so the order on the command
// line does not matter.
juce::Result onlyOneOfTheManyFileModes()
{
    return juce::Result::fail ("--out-dir and --preset-tour cannot be combined");
}

/** Up to 18 digits always fit a 64-bit integer. */
bool readSeed (const juce::String& text, std::int64_t& seed)
{
    static constexpr int maxDigits = 18;
    // The minus sign is removed only for the digit check, and the whole text is parsed, so "-42"
    // gives -42. A lone "-" leaves no digits and fails.
    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;

    // Eighteen digits reach at most 999,999,999,999,999,999, which is below the 64-bit maximum of
    // about 9.22e18.
    if (digits.isEmpty() || digits.length() > maxDigits || !digits.containsOnly ("0123456789"))
        return false;

    seed = text.getLargeIntValue();
    return true;
}

juce::File resolvePath (const juce::String& path)
{
    // Relative paths are resolved against the working directory at parse time.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

const std::vector<OptionSpec>& optionTable()
{
    // Built once, on first use. The order of its rows is the order of the help's option list.
    static const std::vector<OptionSpec> table {
        { "--state", "FILE", "restore a saved plug-in state (as --save-state writes it) before any --preset and --set",
            [] (RenderCommand& command, const juce::String& value)
            {
                // Like most rows, this one overwrites its field, so when an option is repeated the
                // last value wins. --set is the exception and appends.
                command.stateFile = resolvePath (value);
                return juce::Result::ok();
            } },
        { "--preset", "FILE|NAME", "load a preset before any --set: a .cvpreset file, or a name or number from --list-presets",
            [] (RenderCommand& command, const juce::String& value)
            {
                command.preset = value;
                return juce::Result::ok();
            } },
        { "--set", "ID=VALUE", "set a parameter before rendering (repeatable); see \"Values\" below",
            [] (RenderCommand& command, const juce::String& value)
            {
                ParameterAssignment assignment;
                // An assignment that does not parse is dropped, and its failure ends parsing.
                const auto parsed = ParameterAssignment::parse (value, assignment);

                if (parsed.wasOk())
                    command.assignments.push_back (assignment);

                return parsed;
            } },
        { "--block", "N", "block size in samples (default 512)",
            [] (RenderCommand& command, const juce::String& value)
            {
                // Only the number format is checked here. The range 1..maxBlockSize is checked by
                // settings.validate once all options are read.
                return readWholeNumber (value, command.settings.blockSize) ? juce::Result::ok()
                                                                           : badValue ("--block", value, "a whole number of samples");
            } },
        { "--tempo", "BPM", "host tempo the processor sees (default 120)",
            [] (RenderCommand& command, const juce::String& value)
            {
                // The tempo range, like the tail range below, is checked later by
                // settings.validate.
                return ParameterSettings::readBareNumber (value, command.settings.tempoBpm) ? juce::Result::ok()
                                                                                            : badValue ("--tempo", value, "a tempo in BPM");
            } },
        { "--tail", "SECONDS", "silence appended to the input so echoes ring out (default 2)",
            [] (RenderCommand& command, const juce::String& value)
            {
                return ParameterSettings::readBareNumber (value, command.settings.tailSeconds) ? juce::Result::ok()
                                                                                               : badValue ("--tail", value, "a number of seconds");
            } },
        { "--bits", "16|24|32f", "output sample format: 16 or 24 bit integer, 32 bit float (default 24)",
            [] (RenderCommand& command, const juce::String& value)
            {
                // The position of value in formats picks the bit depth at the same position: "32f"
                // is index 2, which gives 32.
                static const juce::StringArray formats { "16", "24", "32f" };
                static constexpr int bitDepths[] { 16, 24, 32 };
                const auto index = formats.indexOf (value);

                if (index < 0)
                    return badValue ("--bits", value, "16, 24 or 32f");

                command.bitsPerSample = bitDepths[index];
                return juce::Result::ok();
            } },
        { "--no-settle", nullptr, "render from the freshly created processor, its values still gliding up from zero (no silent pre-roll)",
            [] (RenderCommand& command, const juce::String&)
            {
                command.settle = false;
                return juce::Result::ok();
            } },
        { "--seed", "N", "seed of the processor's random sources (tape flutter): the same seed gives the same file (default 1)",
            [] (RenderCommand& command, const juce::String& value)
            {
                return readSeed (value, command.seed) ? juce::Result::ok()
                                                      : badValue ("--seed", value, "a whole number of up to 18 digits");
            } },
        { "--out-dir", "DIR", "render every INPUT to DIR/<name>.wav with the same settings, several at once",
            [] (RenderCommand& command, const juce::String& value)
            {
                if (command.presetTour)
                    return onlyOneOfTheManyFileModes();

                command.outputFolder = resolvePath (value);
                return juce::Result::ok();
            } },
        { "--preset-tour", "DIR", "render INPUT once through every preset, into DIR/<number> <Category> - <Name>.wav, several at once",
            [] (RenderCommand& command, const juce::String& value)
            {
                // Rejects only an earlier --out-dir. A repeated --preset-tour, with presetTour
                // already set, passes and replaces the folder.
                if (command.rendersManyFiles() && !command.presetTour)
                    return onlyOneOfTheManyFileModes();

                command.outputFolder = resolvePath (value);
                command.presetTour = true;
                return juce::Result::ok();
            } },
        { "--jobs", "N", "files rendered at once by --out-dir and --preset-tour (default: the number of cores)",
            [] (RenderCommand& command, const juce::String& value)
            {
                // readWholeNumber writes jobs before the range test, but a value outside
                // 1..maxJobs makes parse return a failure anyway.
                return readWholeNumber (value, command.jobs) && command.jobs >= 1 && command.jobs <= RenderCommand::maxJobs
                    ? juce::Result::ok()
                    : badValue ("--jobs", value, "1 to " + juce::String (RenderCommand::maxJobs));
            } },
        { "--demo", "OUT.wav", "render the built-in demonstration phrase instead of an input file: once per playback mode, one after another, unless --set mode or --preset picks the sound",
            [] (RenderCommand& command, const juce::String& value)
            {
                // Whether --demo is combined with files or with many-file modes is checked later,
                // in assignFiles.
                command.renderDemo = true;
                command.output = resolvePath (value);
                return juce::Result::ok();
            } },
        { "--list-params", nullptr, "print every parameter (ID, name, range, default, current value after --set) and exit",
            [] (RenderCommand& command, const juce::String&)
            {
                command.listParameters = true;
                return juce::Result::ok();
            } },
        { "--save-preset", "FILE", "save the parameters (after --preset and --set) as a preset file; \".cvpreset\" is added when missing",
            [] (RenderCommand& command, const juce::String& value)
            {
                command.savePresetFile = resolvePath (value);
                return juce::Result::ok();
            } },
        { "--save-state", "FILE", "write the plug-in state (after --state, --preset and --set) as a host stores it in a project",
            [] (RenderCommand& command, const juce::String& value)
            {
                command.saveStateFile = resolvePath (value);
                return juce::Result::ok();
            } },
        { "--list-presets", nullptr, "print the presets folder and every preset with its number, and exit",
            [] (RenderCommand& command, const juce::String&)
            {
                command.listPresets = true;
                return juce::Result::ok();
            } },
        { "--help", nullptr, "print this help and exit",
            [] (RenderCommand& command, const juce::String&)
            {
                command.showHelp = true;
                return juce::Result::ok();
            } },
    };

    return table;
}

const OptionSpec* findOption (const juce::String& name)
{
    // A linear search with an exact match, so an abbreviated option name is not accepted.
    for (const auto& option : optionTable())
        if (name == option.name)
            return &option;

    return nullptr;
}

juce::StringArray optionNames()
{
    // Every option name, offered to closestMatch when an argument names no option.
    juce::StringArray names;

    for (const auto& option : optionTable())
        names.add (option.name);

    return names;
}

/** The files named outside options, checked against what the chosen mode needs. */
juce::Result assignFiles (const juce::StringArray& files, RenderCommand& command)
{
    // The order of these checks sets precedence: help accepts any files, then the listings, then
    // --demo, and the plain INPUT OUTPUT pair comes last.
    if (command.showHelp)
        return juce::Result::ok();

    if (command.listParameters)
        return files.isEmpty() ? juce::Result::ok() : juce::Result::fail ("--list-params takes no files, but got \"" + files[0] + "\"");

    if (command.listPresets)
        return files.isEmpty() ? juce::Result::ok() : juce::Result::fail ("--list-presets takes no files, but got \"" + files[0] + "\"");

    if (command.renderDemo)
    {
        if (command.rendersManyFiles())
            return juce::Result::fail ("--demo writes one file and cannot be combined with --out-dir or --preset-tour");

        return files.isEmpty() ? juce::Result::ok() : juce::Result::fail ("--demo renders the built-in phrase and takes no input file, but got \"" + files[0] + "\"");
    }

    if (command.presetTour)
    {
        // After these checks a preset tour goes on to the checks below.
        if (command.preset.isNotEmpty())
            return juce::Result::fail ("--preset-tour renders every preset and cannot be combined with --preset");

        if (files.size() != 1)
            return juce::Result::fail (files.isEmpty() ? "--preset-tour needs an input file (see --help)"
                                                       : "--preset-tour renders one input file, but got \"" + files.joinIntoString ("\" \"") + "\"");
    }

    if (command.rendersManyFiles())
    {
        if (files.isEmpty())
            return juce::Result::fail ("--out-dir needs at least one input file (see --help)");

        // Every file name becomes an input. The output names are derived in DIR by the chosen
        // mode.
        for (const auto& file : files)
            command.inputs.add (resolvePath (file));

        return juce::Result::ok();
    }

    // Saving a preset or a state is a complete job of its own; rendering is then optional.
    if ((command.savePresetFile != juce::File() || command.saveStateFile != juce::File()) && files.isEmpty())
        return juce::Result::ok();

    // For example, with only "in.wav" given, this reports the missing output file.
    if (files.size() < 2)
        return juce::Result::fail (files.isEmpty() ? "missing input and output files (see --help)" : "missing output file (see --help)");

    if (files.size() > 2)
        return juce::Result::fail ("too many files: expected INPUT OUTPUT.wav, got \"" + files.joinIntoString ("\" \"") + "\"");

    // The first file name is the input and the second is the output.
    command.input = resolvePath (files[0]);
    command.output = resolvePath (files[1]);
    return juce::Result::ok();
}
}

int RenderCommandLine::fail (const juce::String& message)
{
    // Every error goes to stderr on one line, prefixed with the tool's name.
    std::cerr << "quello-render: " << message << std::endl;
    return exitFailure;
}

juce::Result RenderCommandLine::parse (const juce::StringArray& arguments, RenderCommand& command)
{
    juce::StringArray files;
    // Set before the options are read, so --jobs can override it. The CPU count is clamped to
    // 1..maxJobs.
    command.jobs = juce::jlimit (1, RenderCommand::maxJobs, juce::SystemStats::getNumCpus());

    for (int index = 0; index < arguments.size(); ++index)
    {
        const auto& argument = arguments[index];

        // Anything not starting with "--", including "-x" or a lone "-", is treated as a file
        // name.
        if (!argument.startsWith ("--"))
        {
            files.add (argument);
            continue;
        }

        // Both "--block 256" and "--block=256" are accepted.
        const auto name = argument.upToFirstOccurrenceOf ("=", false, false);
        const auto* option = findOption (name);

        // Any argument starting with "--" that matches no row fails here, "--" alone included.
        // closestMatch suggests a name from the table.
        if (option == nullptr)
            return juce::Result::fail ("unknown option " + name + "; did you mean " + ParameterSettings::closestMatch (name, optionNames()) + "? (see --help)");

        juce::String value;

        if (option->valueName != nullptr)
        {
            // "--tail=" gives an empty value. Without '=', the next argument is taken as the value
            // even when it starts with "--", so "--set --tail" sets "--tail".
            if (argument.containsChar ('='))
                value = argument.fromFirstOccurrenceOf ("=", false, false);
            else if (index + 1 < arguments.size())
                value = arguments[++index];
            else
                return juce::Result::fail (name + " needs a value: " + option->valueName);
        }
        else if (argument.containsChar ('='))
        {
            return juce::Result::fail (name + " takes no value");
        }

        // The first option that fails to apply ends parsing, and options after it are not read.
        if (const auto applied = option->apply (command, value); applied.failed())
            return applied;
    }

    // Checked after every option is applied, so the settings are validated whatever order they
    // were given in, and before the file names are considered.
    if (const auto valid = command.settings.validate(); valid.failed())
        return valid;

    return assignFiles (files, command);
}

juce::String RenderCommandLine::usage()
{
    juce::String text;
    text << "quello-render: runs an audio file through the Quello delay, exactly as a host would.\n\n"
         << "Usage:\n"
         << "  quello-render [options] INPUT OUTPUT.wav\n"
         << "  quello-render [options] --demo OUTPUT.wav\n"
         << "  quello-render [options] --out-dir DIR INPUT...\n"
         << "  quello-render [options] --preset-tour DIR INPUT\n"
         << "  quello-render [--preset FILE|NAME] [--set ID=VALUE ...] --list-params\n"
         << "  quello-render [--preset FILE|NAME] [--set ID=VALUE ...] --save-preset FILE\n"
         << "  quello-render [--state FILE] [--preset FILE|NAME] [--set ID=VALUE ...] --save-state FILE\n"
         << "  quello-render --list-presets\n\n"
         << "Options:\n";

    // Wide enough for the longest left column, "--preset FILE|NAME" at 18 characters, so every
    // help text starts in the same column.
    static constexpr int optionColumnWidth = 24;

    for (const auto& option : optionTable())
    {
        // A switch shows its name alone. An option with a value shows the name followed by the
        // value's placeholder, as in "--jobs N".
        const auto left = juce::String (option.name) + (option.valueName != nullptr ? " " + juce::String (option.valueName) : juce::String());
        text << "  " << left.paddedRight (' ', optionColumnWidth) << option.help << "\n";
    }

    text << "\nInput: WAV, AIFF or FLAC, mono or stereo, 8 to 192 kHz. Output: WAV at the input's rate and channel count,\n"
         << "written to a temporary file beside OUTPUT.wav and moved over it only when the render succeeds.\n"
         << "Before the first sample the processor runs on silence until every value has glided to its setting, as in\n"
         << "a host that has been running the plug-in before play is pressed; this pre-roll is not written.\n"
         << "--out-dir and --preset-tour create DIR when it is missing; a file that fails is named on stderr and\n"
         << "the others go on.\n\n"
         << "Values (--set ID=VALUE):\n"
         << "  A bare number (0.35, 350, -3, 1e3) is the value in the parameter's own units, as --list-params shows\n"
         << "  its range: most controls run 0 .. 1, frequencies in Hz, options by number. Anything else is read as the\n"
         << "  parameter's own display text, as a host reads a typed value: \"350 ms\", \"75%\", \"1.2k\", \"+7 Semi\",\n"
         << "  \"Rev Chaos\", \"On\". Values are set in the order given, before processing starts; a text that depends\n"
         << "  on another parameter (spread is ms, or % when pipo is on) is read again once all are set.\n\n"
         << "Examples:\n"
         << "  quello-render --demo demo.wav\n"
         << "  quello-render guitar.wav guitar-echo.wav --set timeMs=\"350 ms\" --set feedback=70%\n"
         << "  quello-render vocal.flac out.wav --set mode=\"Rev Chaos\" --set pitchShift=\"+7 Semi\" --tail 4\n"
         << "  quello-render drums.aiff out.wav --set timeMode=nrm --set timeNrm=1/8 --tempo 96 --bits 32f\n"
         << "  quello-render --set feedback=0.8 --list-params\n"
         << "  quello-render guitar.wav out.wav --preset \"Dotted Eighth Lead\" --set wet=30%\n"
         << "  quello-render click.wav click-warp.wav --set timeMs=\"300 ms\" --no-settle\n"
         << "  quello-render --out-dir echoes --set timeMs=\"350 ms\" --jobs 2 takes/*.wav\n"
         << "  quello-render --preset-tour tour guitar.wav\n"
         << "  quello-render --preset \"Ambient/Endless Cloud\" --set feedback=60% --save-preset \"Smaller Cloud\"\n"
         << "  quello-render --state session.state --set wet=50% --list-params\n\n"
         << "Exit status: 0 on success, 2 on any error (a one-line message on stderr; no output file is left behind);\n"
         << "for many files, 2 when any of them failed.\n";
    return text;
}
