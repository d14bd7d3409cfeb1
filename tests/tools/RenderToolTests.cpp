/*
 * Tests the offline renderer in two ways: as the built command-line program, run in a shell inside
 * scratch folders, and as the in-process render functions driving a probe processor.
 * RendererFixture runs the program with its home and data folders pointed at a scratch home, so
 * presets and states it saves stay there. It reads stdout through a pipe and stderr from a capture
 * file, and its helpers write input audio into the work folder and read the outputs back. The
 * program tests cover error messages, exit codes and leftover files, formats and lengths,
 * parameter text, presets, states, settling, seeds, batches and preset tours. ProbeProcessor
 * records block sizes, playhead positions and prepare/release calls so the host-like behaviour of
 * renderBuffer and renderThroughProcessor can be checked.
 */
#include "AudioFiles.h"
#include "OfflineRender.h"
#include "ParameterSettings.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
/** What one run of the renderer printed and returned. */
struct RunResult
{
    // Stays -1 when popen fails or when the child did not exit normally, for example when a signal
    // killed it.
    int exitCode = -1;
    // out is what the run wrote to stdout, read from the pipe; err is its stderr, read from the
    // capture file once the run has finished.
    juce::String out, err;
};

// Wraps text in single quotes so the shell takes it literally, spaces and dollar signs included;
// each quote inside becomes '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s'.
juce::String shellQuoted (const juce::String& text)
{
    return "'" + text.replace ("'", "'\\''") + "'";
}

/** Scratch folders for one test: the renderer runs inside `work`, with its home folders pointed
    at `home`, and its stderr captured beside them so that listing `work` sees only its files. */
class RendererFixture : public ::testing::Test
{
protected:
    // Everything lives under root, so TearDown removes all of it with one recursive delete.
    juce::File root, work, home, capture;

    void SetUp() override
    {
        // CTest runs tests as parallel processes: the process ID keeps their folders apart.
        const auto name = "quello-render-test-" + juce::String (getpid());
        // The empty suffix makes the name a folder name; if the name is already taken, a free
        // variant of it is chosen.
        root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (name, "");
        work = root.getChildFile ("work");
        home = root.getChildFile ("home");
        // The capture file sits in root rather than in work, so it never shows up in workFiles and
        // the "no file left behind" checks stay exact.
        capture = root.getChildFile ("stderr.txt");
        // A failed ASSERT in SetUp ends the test before its body runs.
        ASSERT_TRUE (work.createDirectory().wasOk());
        ASSERT_TRUE (home.createDirectory().wasOk());
    }

    // Removes inputs, outputs, saved presets and states alike, so each test starts from empty
    // folders.
    void TearDown() override { root.deleteRecursively(); }

    RunResult run (const juce::StringArray& arguments) const
    {
        // cd makes relative file arguments resolve inside work. env points HOME and the XDG config
        // and data folders at the scratch home, and the data search path at a folder under it that
        // the fixture never creates, so the run cannot see or touch the real user's files.
        juce::String command = "cd " + shellQuoted (work.getFullPathName()) + " && env HOME=" + shellQuoted (home.getFullPathName())
            + " XDG_CONFIG_HOME=" + shellQuoted (home.getFullPathName())
            + " XDG_DATA_HOME=" + shellQuoted (home.getFullPathName())
            + " XDG_DATA_DIRS=" + shellQuoted (home.getChildFile ("system").getFullPathName()) + " " + shellQuoted (QUELLO_RENDER_PATH);

        // Each argument is quoted on its own, so "350 ms" or "Rev Chaos" reaches the program as
        // one argument.
        for (const auto& argument : arguments)
            command << " " << shellQuoted (argument);

        // popen only gives one stream, so stderr goes to a file and stdout stays on the pipe.
        command << " 2>" << shellQuoted (capture.getFullPathName());

        RunResult result;
        auto* pipe = popen (command.toRawUTF8(), "r");

        if (pipe == nullptr)
            return result;

        char chunk[4096];

        // fread returns 0 at end of stream, which ends the loop; each chunk is appended as UTF-8
        // text.
        while (const auto length = std::fread (chunk, 1, sizeof (chunk), pipe))
            result.out += juce::String::fromUTF8 (chunk, (int) length);

        // pclose waits for the shell and returns its wait status; WEXITSTATUS is only meaningful
        // when WIFEXITED says the process ended normally.
        const auto status = pclose (pipe);
        result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        // Read after pclose, so the child has finished writing it.
        result.err = capture.loadFileAsString();
        return result;
    }

    /** The parameter's line of --list-params after these arguments (its current value is the
        last column), or the error message when the run printed none. */
    juce::String lineAfter (const juce::StringArray& arguments, const juce::String& id) const
    {
        const auto result = run (arguments);

        // Requires the id to be followed by a space, so asking for "pipo" cannot match a longer id
        // that merely starts with it.
        for (const auto& line : juce::StringArray::fromLines (result.out))
            if (line.startsWith (id + " "))
                return line.trimEnd();

        // Returning the error text makes the caller's endsWith check fail instead of quietly
        // matching nothing.
        return result.err;
    }

    /** Writes a test file of a sine tone in any format JUCE writes. */
    juce::File writeTone (const juce::String& name, juce::AudioFormat& format, int numChannels, double sampleRate, int numSamples) const
    {
        static constexpr double toneHz = 441.0;
        static constexpr float toneLevel = 0.5f;
        juce::AudioBuffer<float> tone (numChannels, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int sample = 0; sample < numSamples; ++sample)
                tone.setSample (channel, sample, toneLevel * (float) std::sin (juce::MathConstants<double>::twoPi * toneHz * sample / sampleRate + channel));

        const auto file = work.getChildFile (name);
        // The stream is held by a unique_ptr until a writer exists, so it is deleted if
        // createWriterFor fails.
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        // 24-bit output with no metadata and quality option 0.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, 24, {}, 0));

        if (writer != nullptr)
        {
            // On success the writer owns the stream, so the unique_ptr lets go of it to avoid a
            // second delete.
            stream.release();
            // The writer is destroyed at the end of the if, which flushes the data and finishes
            // the file header.
            writer->writeFromAudioSampleBuffer (tone, 0, numSamples);
        }

        // Returned even when no writer could be made, in which case the file may be empty.
        return file;
    }

    // The defaults give 0.1 s of stereo at 48 kHz (4800 samples).
    juce::File writeWavTone (const juce::String& name, int numChannels = 2, double sampleRate = 48000.0, int numSamples = 4800) const
    {
        juce::WavAudioFormat wav;
        return writeTone (name, wav, numChannels, sampleRate, numSamples);
    }

    /** Silence with a full-scale one-sample click, as a 48 kHz stereo WAV file. */
    juce::File writeClick (const juce::String& name, double seconds, double clickSeconds) const
    {
        static constexpr double sampleRate = 48000.0;
        // For example, seconds 2.5 gives 120000 samples, and clickSeconds 0.5 puts the click at
        // sample 24000 on both channels.
        juce::AudioBuffer<float> audio (2, (int) (seconds * sampleRate));
        audio.clear();

        for (int channel = 0; channel < 2; ++channel)
            audio.setSample (channel, (int) (clickSeconds * sampleRate), 1.0f);

        const auto file = work.getChildFile (name);
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0));

        if (writer != nullptr)
        {
            stream.release();
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }

        return file;
    }

    // Returns null when the file is missing or is in none of the basic formats, which include WAV,
    // AIFF and FLAC.
    std::unique_ptr<juce::AudioFormatReader> openOutput (const juce::String& name) const
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (work.getChildFile (name)));
    }

    /** The whole of an output file; empty when it cannot be read. */
    juce::AudioBuffer<float> readOutput (const juce::String& name) const
    {
        juce::AudioBuffer<float> audio;

        // When no reader can be made, the buffer stays at 0 channels and 0 samples.
        if (const auto reader = openOutput (name))
        {
            audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            // The two trues ask for both left and right to be filled; for a mono file only channel
            // 0 is sized and read.
            reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        }

        return audio;
    }

    /** Every file in a folder, hidden ones included, sorted. */
    static juce::StringArray filesIn (const juce::File& folder)
    {
        juce::StringArray names;

        // Non-recursive, and without the flag that skips hidden files, so a left-over dot-file
        // still counts.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        // The sort is case-sensitive, so comparisons against literal name lists depend on exact
        // case and order.
        names.sort (false);
        return names;
    }

    /** Every file in the work folder, hidden ones (a left-over temporary file) included. */
    juce::StringArray workFiles() const { return filesIn (work); }
};

//==============================================================================
struct BadInvocation
{
    // Used with SCOPED_TRACE to name the failing row.
    const char* label;
    juce::StringArray arguments;
    // Only a fragment is checked, so the rest of the wording may change.
    const char* messageFragment;
};

TEST_F (RendererFixture, BadInvocationsFailWithOneLineAndStatusTwo)
{
    // in.wav is valid stereo input; six.wav has six channels; slow.wav is at 4000 Hz; text.wav has
    // a .wav name but holds text.
    writeWavTone ("in.wav");
    writeWavTone ("six.wav", 6);
    writeWavTone ("slow.wav", 2, 4000.0, 400);
    work.getChildFile ("text.wav").replaceWithText ("this is not audio");
    work.getChildFile ("folder").createDirectory();

    // Each row expects exit status 2 and one stderr line containing its fragment, for usage
    // errors, unreadable inputs, bad values, bad outputs and option combinations that cannot go
    // together.
    const std::vector<BadInvocation> rows {
        { "no files", {}, "missing input and output files" },
        { "no output", { "in.wav" }, "missing output file" },
        { "too many files", { "in.wav", "a.wav", "b.wav" }, "too many files" },
        { "missing input", { "nothing.wav", "out.wav" }, "not found" },
        { "folder as input", { "folder", "out.wav" }, "is a folder" },
        { "not audio", { "text.wav", "out.wav" }, "not a WAV, AIFF or FLAC file" },
        { "six channels", { "six.wav", "out.wav" }, "only mono and stereo" },
        { "sample rate too low", { "slow.wav", "out.wav" }, "sample rate of 4000 Hz" },
        { "unknown option", { "--blok", "64", "in.wav", "out.wav" }, "unknown option --blok; did you mean --block?" },
        { "option without value", { "in.wav", "out.wav", "--block" }, "--block needs a value" },
        { "block zero", { "--block", "0", "in.wav", "out.wav" }, "block size must be 1 to 65536" },
        { "block not a number", { "--block", "big", "in.wav", "out.wav" }, "bad value \"big\" for --block" },
        { "negative tail", { "--tail", "-1", "in.wav", "out.wav" }, "tail must be 0 to 3600" },
        { "20 bits", { "--bits", "20", "in.wav", "out.wav" }, "expected 16, 24 or 32f" },
        { "tempo not a number", { "--tempo", "fast", "in.wav", "out.wav" }, "bad value \"fast\" for --tempo" },
        { "tempo zero", { "--tempo", "0", "in.wav", "out.wav" }, "tempo must be" },
        { "set without equals", { "--set", "feedback", "in.wav", "out.wav" }, "--set needs ID=VALUE" },
        { "unknown parameter", { "--set", "feedbak=50%", "in.wav", "out.wav" }, "unknown parameter \"feedbak\"; did you mean \"feedback\"?" },
        { "garbage number text", { "--set", "feedback=lots", "in.wav", "out.wav" }, "cannot read \"lots\" as a value of feedback" },
        { "garbage option", { "--set", "mode=Reverse", "in.wav", "out.wav" }, "one of Normal, Rev Forw" },
        { "garbage on/off", { "--set", "pipo=maybe", "in.wav", "out.wav" }, "On or Off" },
        { "own units out of range", { "--set", "timeMs=350", "in.wav", "out.wav" }, "outside its range 0 .. 1" },
        { "output not wav", { "in.wav", "out.mp3" }, "must be a .wav file" },
        { "output folder missing", { "in.wav", "no/such/folder/out.wav" }, "its folder does not exist" },
        { "output is a folder", { "in.wav", "folder.wav" }, "is a folder" },
        { "output unwritable", { "in.wav", "/proc/quello-render-test.wav" }, "cannot write into the folder" },
        { "demo with input", { "in.wav", "--demo", "out.wav" }, "takes no input file" },
        { "jobs zero", { "--jobs", "0", "--out-dir", "renders", "in.wav" }, "expected 1 to 64" },
        { "seed not a number", { "--seed", "7x", "in.wav", "out.wav" }, "bad value \"7x\" for --seed" },
        { "batch without inputs", { "--out-dir", "renders" }, "--out-dir needs at least one input file" },
        { "batch writing one file twice", { "--out-dir", "renders", "in.wav", "folder/in.wav" }, "would both be rendered to" },
        { "batch replacing its input", { "--out-dir", ".", "in.wav" }, "would replace it" },
        { "batch and tour", { "--out-dir", "renders", "--preset-tour", "tour", "in.wav" }, "cannot be combined" },
        { "demo and batch", { "--demo", "out.wav", "--out-dir", "renders" }, "cannot be combined with --out-dir" },
        { "tour of two inputs", { "--preset-tour", "tour", "in.wav", "in.wav" }, "renders one input file" },
        { "tour and preset", { "--preset-tour", "tour", "--preset", "-init-", "in.wav" }, "cannot be combined with --preset" },
        { "tour of unreadable input", { "--preset-tour", "tour", "text.wav" }, "not a WAV, AIFF or FLAC file" },
    };
    // Created before the snapshot, so it belongs to the baseline; the "output is a folder" row
    // uses it.
    work.getChildFile ("folder.wav").createDirectory();
    // The baseline that every row must leave unchanged.
    const auto filesBefore = workFiles();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        const auto result = run (row.arguments);
        EXPECT_EQ (result.exitCode, 2);
        // Every message starts with the program name and a colon.
        EXPECT_TRUE (result.err.startsWith ("quello-render: ")) << result.err;
        EXPECT_TRUE (result.err.contains (row.messageFragment)) << result.err;
        // trimEnd removes the final newline, so any newline left means the message took more than
        // one line.
        EXPECT_EQ (result.err.trimEnd().indexOfChar ('\n'), -1) << "not one line: " << result.err;
        EXPECT_TRUE (result.out.isEmpty()) << result.out;
        // Checked after every row, so no failure, even one found late such as an unwritable
        // output, may leave a partial or temporary file.
        EXPECT_EQ (workFiles(), filesBefore) << "a failed run left a file behind";
    }
}

TEST_F (RendererFixture, ExistingOutputSurvivesFailedRunAndIsReplacedBySuccessfulOne)
{
    const auto output = work.getChildFile ("out.wav");
    output.replaceWithText ("an earlier render");

    // Fails while reading the parameter text, so the earlier out.wav must keep its content.
    EXPECT_EQ (run ({ "--demo", "out.wav", "--set", "feedback=lots" }).exitCode, 2);
    EXPECT_EQ (output.loadFileAsString(), "an earlier render");

    // With --tail 0 the successful run replaces out.wav with real audio.
    EXPECT_EQ (run ({ "--demo", "out.wav", "--tail", "0" }).exitCode, 0);
    EXPECT_NE (openOutput ("out.wav"), nullptr);
    // Only out.wav may be left in work, so any temporary file used while writing must have been
    // renamed or removed.
    EXPECT_EQ (workFiles(), juce::StringArray { "out.wav" }) << "no temporary file may remain";
}

TEST_F (RendererFixture, DemoToursEveryModeWithThePhrasePlusTail)
{
    static constexpr double tailSeconds = 1.5;
    static constexpr double demoRate = 48000.0;
    // 7 × 2.5 s = 17.5 s; with the 1.5 s tail the file should be 19 s, 912000 samples at 48 kHz.
    static constexpr double demoSeconds = 7 * 2.5; // the phrase's opening once per mode

    // A block size of 333 does not divide the length evenly, so the last block is partial.
    const auto result = run ({ "--demo", "demo.wav", "--tail", "1.5", "--bits", "32f", "--block", "333" });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    // A successful run prints a summary with the render speed and a level in dBFS on stdout.
    EXPECT_TRUE (result.out.contains ("Rendered ") && result.out.contains ("x realtime") && result.out.contains ("dBFS")) << result.out;
    EXPECT_TRUE (result.err.isEmpty()) << result.err;

    const auto reader = openOutput ("demo.wav");
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, demoRate);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    // --bits 32f gives 32-bit floating-point samples.
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->lengthInSamples, (juce::int64) ((demoSeconds + tailSeconds) * demoRate));

    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&audio, 0, audio.getNumSamples(), 0, true, true));

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto* samples = audio.getReadPointer (channel);
        EXPECT_TRUE (std::all_of (samples, samples + audio.getNumSamples(), [] (float x)
            { return std::isfinite (x); }));
        // An RMS above 0.01 (-40 dBFS) on each channel shows both carry sound.
        EXPECT_GT (audio.getRMSLevel (channel, 0, audio.getNumSamples()), 0.01f) << "channel " << channel << " is silent";
    }
}

TEST_F (RendererFixture, DemoWithAChosenModeRendersTheWholePhraseInThatMode)
{
    const auto result = run ({ "--demo", "demo.wav", "--tail", "0", "--set", "mode=Rev Chaos" });
    ASSERT_EQ (result.exitCode, 0) << result.err;

    const auto reader = openOutput ("demo.wav");
    ASSERT_NE (reader, nullptr);
    // With one mode chosen and no tail, the file is 4 s (192000 samples at 48 kHz), unlike the
    // 17.5 s mode tour.
    EXPECT_EQ (reader->lengthInSamples, (juce::int64) (4.0 * 48000.0));
}

/** The processor's whole-effect bypass passes the input untouched, so a render must give back
    exactly the input, sample for sample, whatever the format and however blocks divide it. */
TEST_F (RendererFixture, EveryInputFormatRendersSampleAccurately)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    // 10007 is not a multiple of the 100-sample block, so the last input block holds 7 samples.
    static constexpr int numSamples = 10007;
    static constexpr double sampleRate = 44100.0;
    // Far above one 24-bit step (about 1.2e-7) and far below any audible change.
    static constexpr float tolerance = 1.0e-5f;

    const struct
    {
        const char* name;
        juce::AudioFormat& format;
        int numChannels;
    } rows[] { { "in.wav", wav, 1 }, { "in.aiff", aiff, 2 }, { "in.flac", flac, 2 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        writeTone (row.name, row.format, row.numChannels, sampleRate, numSamples);
        // The 0.5 s tail adds 22050 samples at 44100 Hz, giving 32057 samples in all.
        const auto result = run ({ row.name, "out.wav", "--set", "bypassAll=On", "--block", "100", "--tail", "0.5" });
        ASSERT_EQ (result.exitCode, 0) << result.err;

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> input (formats.createReaderFor (work.getChildFile (row.name)));
        const auto output = openOutput ("out.wav");
        ASSERT_NE (input, nullptr);
        ASSERT_NE (output, nullptr);
        // The output keeps the input's channel count and sample rate, and 24 bits when --bits is
        // not given.
        EXPECT_EQ (output->numChannels, (unsigned int) row.numChannels);
        EXPECT_EQ (output->sampleRate, sampleRate);
        EXPECT_EQ (output->bitsPerSample, 24u);
        ASSERT_EQ (output->lengthInSamples, numSamples + (juce::int64) (0.5 * sampleRate));

        juce::AudioBuffer<float> expected (row.numChannels, numSamples), rendered (row.numChannels, (int) output->lengthInSamples);
        input->read (&expected, 0, numSamples, 0, true, true);
        output->read (&rendered, 0, rendered.getNumSamples(), 0, true, true);

        for (int channel = 0; channel < row.numChannels; ++channel)
        {
            for (int sample = 0; sample < numSamples; ++sample)
                ASSERT_NEAR (rendered.getSample (channel, sample), expected.getSample (channel, sample), tolerance) << "sample " << sample;

            // The tail must be exactly zero, not merely quiet.
            EXPECT_EQ (rendered.getMagnitude (channel, numSamples, rendered.getNumSamples() - numSamples), 0.0f) << "the tail must be silent";
        }
    }
}

/** Both ways of writing a value reach the parameter; spread is given before pipo on purpose,
    since its text is read in percent only once pipo is on. */
TEST_F (RendererFixture, SetValuesReachTheParameters)
{
    // The values use different spellings: a unit, a plain fraction, a mode name in another case, a
    // sign with a unit, a k suffix and a bare number.
    const auto result = run ({ "--set", "timeMs=350 ms", "--set", "feedback=0.75", "--set", "mode=rev chaos",
        "--set", "pitchShift=+7 Semi", "--set", "lowCut=1.2k", "--set", "highCut=5000",
        "--set", "spread=50%", "--set", "pipo=On", "--list-params" });
    ASSERT_EQ (result.exitCode, 0) << result.err;

    // The current value is the last column of the parameter's line.
    const auto lineOf = [&result] (const juce::String& id)
    {
        for (const auto& line : juce::StringArray::fromLines (result.out))
            if (line.startsWith (id + " "))
                return line.trimEnd();

        return juce::String();
    };

    // The expected text is the raw value followed by its display text in brackets; "1.2k" must
    // come out as 1200, shown as 1.2 kHz. tape is never set, so it keeps 0.
    const std::pair<const char*, const char*> expectations[] {
        { "timeMs", "(350 ms)" },
        { "feedback", "0.75 (75%)" },
        { "mode", "5 (Rev Chaos)" },
        { "pitchShift", "7 (7 Semi)" },
        { "lowCut", "1200 (1.2 kHz)" },
        { "highCut", "5000 (5 kHz)" },
        { "spread", "0.5 (50%)" },
        { "pipo", "1 (On)" },
        { "tape", "0 (0%)" },
    };

    for (const auto& [id, current] : expectations)
        EXPECT_TRUE (lineOf (id).endsWith (current)) << lineOf (id);
}

//==============================================================================
/** A stand-in processor that records what a host-like render shows it. */
class ProbeProcessor : public juce::AudioProcessor
{
public:
    // Stereo input and output buses, both enabled by default.
    ProbeProcessor()
        : AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    // One entry per processBlock call: its size, the playhead's time and musical position, its
    // tempo and whether it was playing.
    struct Block
    {
        int numSamples;
        juce::int64 timeInSamples;
        double ppq, bpm;
        bool playing;
    };

    // Appended in call order, so index 0 is the first block the render sent.
    std::vector<Block> blocks;
    int prepareCalls = 0, releaseCalls = 0, channelsWhenPrepared = 0;
    bool nonRealtimeWhenPrepared = false;

    // Records the channel count and the non-realtime flag at prepare time, which shows the layout
    // and mode were set before preparing.
    void prepareToPlay (double, int) override
    {
        ++prepareCalls;
        channelsWhenPrepared = getTotalNumInputChannels();
        nonRealtimeWhenPrepared = isNonRealtime();
    }

    void releaseResources() override { ++releaseCalls; }

    using AudioProcessor::processBlock;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // Reads the playhead the render installs; the test expects time, position and tempo to be
        // present in every block.
        const auto position = getPlayHead()->getPosition();
        blocks.push_back ({ buffer.getNumSamples(), *position->getTimeInSamples(), *position->getPpqPosition(), *position->getBpm(), position->getIsPlaying() });
    }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        // Accepts any layout whose input matches its output, so a mono input can be rendered as
        // mono in and mono out.
        return layouts.getMainInputChannelSet() == layouts.getMainOutputChannelSet();
    }

    const juce::String getName() const override { return "Probe"; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

TEST (OfflineRender, DrivesTheProcessorLikeAHost)
{
    static constexpr double sampleRate = 48000.0;
    static constexpr int inputSamples = 1000;
    RenderSettings settings;
    settings.blockSize = 256;
    settings.tempoBpm = 90.0;
    // 0.01 s at 48 kHz is 480 samples, so the output is 1000 + 480 = 1480 samples.
    settings.tailSeconds = 0.01; // 480 samples

    ProbeProcessor probe;
    juce::AudioBuffer<float> mono (1, inputSamples), output;
    mono.clear();
    ASSERT_TRUE (renderBuffer (probe, mono, sampleRate, settings, output).wasOk());

    EXPECT_EQ (probe.prepareCalls, 1);
    EXPECT_EQ (probe.releaseCalls, 1);
    EXPECT_EQ (probe.channelsWhenPrepared, 1);
    EXPECT_TRUE (probe.nonRealtimeWhenPrepared);
    EXPECT_EQ (output.getNumSamples(), 1480);

    // 1480 samples in blocks of 256 give five full blocks (1280 samples) and a last one of 200.
    const std::vector<int> expectedSizes { 256, 256, 256, 256, 256, 200 };
    ASSERT_EQ (probe.blocks.size(), expectedSizes.size());
    juce::int64 position = 0;

    for (size_t index = 0; index < expectedSizes.size(); ++index)
    {
        const auto& block = probe.blocks[index];
        EXPECT_EQ (block.numSamples, expectedSizes[index]);
        EXPECT_EQ (block.timeInSamples, position);
        // Position in quarter notes is seconds × bpm / 60; the second block starts at 256 / 48000
        // × 90 / 60 = 0.008.
        EXPECT_DOUBLE_EQ (block.ppq, (double) position / sampleRate * settings.tempoBpm / 60.0);
        EXPECT_EQ (block.bpm, settings.tempoBpm);
        EXPECT_TRUE (block.playing);
        position += block.numSamples;
    }
}

TEST (OfflineRender, RefusesWhatItCannotRender)
{
    ProbeProcessor probe;
    juce::AudioBuffer<float> audio (3, 100), output;
    audio.clear();

    // Three channels are refused, since only mono and stereo are rendered.
    EXPECT_TRUE (renderBuffer (probe, audio, 48000.0, {}, output).failed());
    audio.setSize (2, 100);
    // A sample rate of 1000 Hz is refused too.
    EXPECT_TRUE (renderBuffer (probe, audio, 1000.0, {}, output).failed());
    // Both refusals happen before prepareToPlay, so the processor is never prepared.
    EXPECT_EQ (probe.prepareCalls, 0);
}

/** The pre-roll plays silence on a stopped transport until the check says settled (or its bound
    passes), writes none of it, and leaves the input's blocks exactly as without it. */
TEST (OfflineRender, PreRollRunsOnAStoppedTransportUntilSettled)
{
    // 700 samples in blocks of 300 give input blocks of 300, 300 and 100 with no tail, hence the
    // three blocks after the pre-roll.
    static constexpr double sampleRate = 8000.0;
    static constexpr int inputSamples = 700;
    RenderSettings settings;
    settings.blockSize = 300;
    settings.tailSeconds = 0.0;
    // The most pre-roll blocks allowed: maxPreRollSeconds of audio in 300-sample blocks, rounded
    // up.
    const auto boundBlocks = (int) std::ceil (RenderSettings::maxPreRollSeconds * sampleRate / settings.blockSize);

    const struct
    {
        const char* label;
        int checksUntilSettled;
        int preRollBlocks;
        bool timedOut;
    } rows[] {
        { "settles after three blocks", 3, 3, false },
        { "settled at once still runs one block", 1, 1, false },
        { "never settles", std::numeric_limits<int>::max(), boundBlocks, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        ProbeProcessor probe;
        juce::AudioBuffer<float> mono (1, inputSamples);
        mono.clear();
        auto input = RenderInput::fromBuffer (mono, sampleRate);
        auto checks = 0, written = 0;
        RenderSummary summary;

        const auto rendered = renderThroughProcessor (
            probe, input, settings, [&]
            { return ++checks >= row.checksUntilSettled; },
            [&written] (const juce::AudioBuffer<float>& block)
            {
                written += block.getNumSamples();
                return true;
            },
            {}, summary);
        ASSERT_TRUE (rendered.wasOk());

        // Only the input's samples reach the writer: pre-roll audio is never written.
        EXPECT_EQ (written, inputSamples);
        EXPECT_EQ (summary.preRollTimedOut, row.timedOut);
        ASSERT_EQ ((int) probe.blocks.size(), row.preRollBlocks + 3);

        for (int index = 0; index < (int) probe.blocks.size(); ++index)
        {
            const auto& block = probe.blocks[(size_t) index];
            const auto inPreRoll = index < row.preRollBlocks;
            EXPECT_EQ (block.playing, !inPreRoll) << "block " << index;
            // Pre-roll blocks play on a stopped transport at time 0; input blocks then start at 0
            // again and go up by 300 samples each.
            EXPECT_EQ (block.timeInSamples, inPreRoll ? 0 : (index - row.preRollBlocks) * settings.blockSize) << "block " << index;
        }
    }
}
}

TEST_F (RendererFixture, PresetsAreSavedListedAndLoadedBeforeSetValues)
{
    // Inside the scratch home, where the program's preset library looks because of the env
    // settings in run.
    const auto category = home.getChildFile ("Corvalen/Quello/Presets/Mixing");
    // The path is given without an extension; the check below expects .cvpreset to be added.
    const auto saved = run ({ "--set", "feedback=20%", "--set", "timeMs=300 ms", "--save-preset", category.getChildFile ("Tight").getFullPathName() });
    ASSERT_EQ (saved.exitCode, 0) << saved.err;
    EXPECT_TRUE (category.getChildFile ("Tight.cvpreset").existsAsFile());

    const auto listed = run ({ "--list-presets" });
    ASSERT_EQ (listed.exitCode, 0) << listed.err;
    // -init- comes first with number 1, then each category name on its own line with its presets
    // indented under it; numbering runs on across categories.
    EXPECT_TRUE (listed.out.contains ("    1  -init-\nMixing\n    2  Tight\nUser\n")) << listed.out;

    // A preset can be chosen by name, by category/name in any case, by its number from the
    // listing, or by file path.
    EXPECT_TRUE (lineAfter ({ "--preset", "Tight", "--list-params" }, "feedback").endsWith ("(20%)"));
    // --set is given before --preset here, yet 70% wins: the preset is loaded first and the set
    // values are applied after it.
    EXPECT_TRUE (lineAfter ({ "--set", "feedback=70%", "--preset", "mixing/tight", "--list-params" }, "feedback").endsWith ("(70%)"));
    EXPECT_TRUE (lineAfter ({ "--preset", "2", "--list-params" }, "timeMs").endsWith ("(300 ms)"));
    EXPECT_TRUE (lineAfter ({ "--preset", category.getChildFile ("Tight.cvpreset").getFullPathName(), "--list-params" }, "feedback").endsWith ("(20%)"));

    const auto missing = run ({ "--preset", "Loose", "--list-params" });
    EXPECT_EQ (missing.exitCode, 2);
    // A name that matches no file and no preset fails with status 2.
    EXPECT_TRUE (missing.err.contains ("no preset file or preset named \"Loose\"")) << missing.err;
}

TEST_F (RendererFixture, StatesAreSavedAndRestoredWithBothSplitTestingSides)
{
    // Side A at 20% feedback, then side B live at 70%.
    const auto saved = run ({ "--set", "feedback=20%", "--set", "splitTestingSide=B", "--set", "feedback=70%", "--save-state", "session.state" });
    ASSERT_EQ (saved.exitCode, 0) << saved.err;
    EXPECT_TRUE (work.getChildFile ("session.state").existsAsFile());

    EXPECT_TRUE (lineAfter ({ "--state", "session.state", "--list-params" }, "feedback").endsWith ("(70%)"));
    EXPECT_TRUE (lineAfter ({ "--state", "session.state", "--list-params" }, "splitTestingSide").endsWith ("(B)"));
    // Switching back to A after loading shows side A's 20% was stored too.
    EXPECT_TRUE (lineAfter ({ "--state", "session.state", "--set", "splitTestingSide=A", "--list-params" }, "feedback").endsWith ("(20%)"));

    // A failed run, or a state that cannot be read or written, leaves the files as they were.
    const auto before = work.getChildFile ("session.state").loadFileAsString();
    work.getChildFile ("notes.state").replaceWithText ("not a state");
    // The input state cannot be read, so the run stops before --save-state can touch
    // session.state.
    const auto unreadable = run ({ "--state", "notes.state", "--save-state", "session.state" });
    EXPECT_EQ (unreadable.exitCode, 2);
    EXPECT_TRUE (unreadable.err.contains ("no Quello state in")) << unreadable.err;
    EXPECT_EQ (work.getChildFile ("session.state").loadFileAsString(), before);

    // The folder does not exist, so the state cannot be written.
    const auto unwritable = run ({ "--save-state", "no-such-folder/session.state" });
    EXPECT_EQ (unwritable.exitCode, 2);
    EXPECT_TRUE (unwritable.err.contains ("cannot write the state file")) << unwritable.err;
    // Neither failure may leave a temporary file beside the two state files.
    EXPECT_EQ (workFiles(), (juce::StringArray { "notes.state", "session.state" })) << "no temporary file may remain";
}

//==============================================================================
/** The sample of the loudest output within [start, end) of the left channel. */
int loudestSample (const juce::AudioBuffer<float>& audio, int start, int end)
{
    const auto* samples = audio.getReadPointer (0);
    // Compares absolute values, so a negative peak counts; max_element returns the first of equal
    // peaks, and the result is an index into the whole channel.
    return (int) (std::max_element (samples + start, samples + end, [] (float a, float b)
                      { return std::abs (a) < std::abs (b); })
        - samples);
}

/** A click at 0.5 s through a 300 ms delay with 50% feedback: settled, every echo comes 300 ms
    after the one before (plus the engine's one-sample minimum offset of the stereo stage);
    from a fresh processor the delay time still glides up from zero, so the first echoes come
    early and the gaps grow (278.7, 292.1, 297.1, 299.0, 299.6 ms). */
TEST_F (RendererFixture, SettlingPutsEveryEchoAtTheDelayTime)
{
    static constexpr double sampleRate = 48000.0;
    static constexpr double clickSeconds = 0.5;
    // 300 ms × 48000 Hz = 14400 samples.
    static constexpr int delaySamples = 14400; // 300 ms
    static constexpr int numEchoes = 5;
    writeClick ("click.wav", 2.5, clickSeconds);

    const struct
    {
        const char* label;
        juce::StringArray extraArguments;
        double firstGapMs, lastGapMs;
    } rows[] {
        { "settled", {}, 300.0, 300.0 },
        { "no settle", { "--no-settle" }, 278.7, 299.6 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        // 32-bit float output keeps the echo peaks free of quantisation.
        juce::StringArray arguments { "click.wav", "out.wav", "--set", "timeMs=300 ms", "--set", "feedback=50%", "--bits", "32f", "--tail", "0" };
        arguments.addArray (row.extraArguments);
        const auto result = run (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.err;

        const auto audio = readOutput ("out.wav");
        ASSERT_EQ (audio.getNumSamples(), (int) (2.5 * sampleRate));
        std::vector<double> gapsMs;
        // The first source is the click itself, at sample 24000.
        auto source = (int) (clickSeconds * sampleRate);

        for (int echo = 0; echo < numEchoes; ++echo)
        {
            // Each echo lies between 200 ms and one sample past 300 ms after its source.
            const auto next = loudestSample (audio, source + delaySamples * 2 / 3, source + delaySamples + 2);
            gapsMs.push_back ((next - source) * 1000.0 / sampleRate);
            // Each echo becomes the source of the next, so the five gaps follow the chain of
            // repeats.
            source = next;
        }

        EXPECT_NEAR (gapsMs.front(), row.firstGapMs, 0.05);
        EXPECT_NEAR (gapsMs.back(), row.lastGapMs, 0.05);

        // Non-decreasing gaps: constant when settled, growing while the delay time glides.
        for (size_t echo = 1; echo < gapsMs.size(); ++echo)
            EXPECT_GE (gapsMs[echo], gapsMs[echo - 1]) << "echo " << echo;
    }
}

/** The tape's flutter is random: only the seed makes a render repeat. */
TEST_F (RendererFixture, TheSameCommandGivesTheSameFile)
{
    // 0.5 s of stereo at 48 kHz.
    writeWavTone ("in.wav", 2, 48000.0, 24000);
    const juce::StringArray arguments { "in.wav", "--set", "tape=100%", "--set", "feedback=70%", "--tail", "1" };

    // Adds the output name after the shared arguments, then any extra ones.
    const auto renderTo = [&] (const juce::String& output, const juce::StringArray& more)
    {
        auto all = arguments;
        all.add (output);
        all.addArray (more);
        const auto result = run (all);
        EXPECT_EQ (result.exitCode, 0) << result.err;
        return work.getChildFile (output);
    };

    const auto first = renderTo ("first.wav", {});
    // Two runs of the same command must give byte-identical files.
    EXPECT_TRUE (renderTo ("again.wav", {}).hasIdenticalContentTo (first));
    EXPECT_TRUE (renderTo ("seed1.wav", { "--seed", "1" }).hasIdenticalContentTo (first)) << "1 is the default seed";
    // A different seed must change the file, which shows the flutter depends on the seed.
    EXPECT_FALSE (renderTo ("seed2.wav", { "--seed", "2" }).hasIdenticalContentTo (first));
}

TEST_F (RendererFixture, BatchRendersEveryInputAndNamesTheOneThatFailed)
{
    writeWavTone ("a.wav");
    // A mono FLAC input; its output is named c.wav and must stay mono.
    writeWavTone ("c.flac", 1);
    work.getChildFile ("b.wav").replaceWithText ("this is not audio");
    const auto renders = work.getChildFile ("renders");
    ASSERT_TRUE (renders.createDirectory().wasOk());
    // A file already in the place of b.wav's render, which the failure must not touch.
    renders.getChildFile ("b.wav").replaceWithText ("an earlier render");

    const auto result = run ({ "--out-dir", "renders", "--jobs", "2", "a.wav", "b.wav", "c.flac" });
    // One failed input makes the whole run exit with 2, while the others are still rendered.
    EXPECT_EQ (result.exitCode, 2);

    const auto errorLines = juce::StringArray::fromLines (result.err.trimEnd());
    ASSERT_EQ (errorLines.size(), 1) << result.err;
    // The one error line names the failed input by its own name.
    EXPECT_TRUE (errorLines[0].startsWith ("quello-render: b.wav: cannot read ")) << result.err;

    for (const auto* name : { "a.wav", "c.wav" })
        EXPECT_TRUE (result.out.contains ("Rendered " + renders.getChildFile (name).getFullPathName() + ": ")) << result.out;

    // The summary counts the successes out of all inputs, then the failures.
    EXPECT_TRUE (result.out.contains ("Rendered 2 of 3 files into " + renders.getFullPathName())) << result.out;
    EXPECT_TRUE (result.out.contains ("; 1 failed")) << result.out;
    EXPECT_EQ (filesIn (renders), (juce::StringArray { "a.wav", "b.wav", "c.wav" })) << "no temporary file may remain";
    // The failed render keeps the earlier file as it was.
    EXPECT_EQ (renders.getChildFile ("b.wav").loadFileAsString(), "an earlier render");
    EXPECT_EQ (openOutput ("renders/c.wav")->numChannels, 1u);
}

/** One worker or two, each file is rendered by a processor of its own: the files are the
    same, and the same as a render of that file alone. */
TEST_F (RendererFixture, BatchFilesDoNotDependOnTheNumberOfJobs)
{
    for (const auto* name : { "a.wav", "b.wav", "c.wav" })
        writeWavTone (name, 2, 44100.0, 30000);

    const juce::StringArray settings { "--set", "tape=100%", "--set", "mode=Chaos", "--tail", "1" };
    auto alone = settings;
    alone.addArray ({ "b.wav", "alone.wav" });
    // The reference render of b.wav on its own, with the same settings.
    ASSERT_EQ (run (alone).exitCode, 0);

    // Each pass writes into its own folder, jobs1 or jobs2; the summary states the job count,
    // singular for one.
    for (const auto& [jobs, total] : { std::pair { "1", "with 1 job" }, std::pair { "2", "with 2 jobs" } })
    {
        auto arguments = settings;
        arguments.addArray ({ "--jobs", jobs, "--out-dir", juce::String ("jobs") + jobs, "a.wav", "b.wav", "c.wav" });
        const auto result = run (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.err;
        EXPECT_TRUE (result.out.contains (total)) << result.out;
    }

    for (const auto* name : { "a.wav", "b.wav", "c.wav" })
        EXPECT_TRUE (work.getChildFile ("jobs1").getChildFile (name).hasIdenticalContentTo (work.getChildFile ("jobs2").getChildFile (name))) << name;

    // A batch file matches the render of the same file alone, so no state carries over from one
    // file to the next.
    EXPECT_TRUE (work.getChildFile ("jobs2/b.wav").hasIdenticalContentTo (work.getChildFile ("alone.wav")));
}

TEST_F (RendererFixture, PresetTourRendersTheInputThroughEveryPreset)
{
    const auto presets = home.getChildFile ("Corvalen/Quello/Presets");

    // Two presets in different categories, differing only in feedback.
    for (const auto& [path, feedback] : { std::pair { "Ambient/Long Wash", "90%" }, std::pair { "Mixing/Short Slap", "10%" } })
        ASSERT_EQ (run ({ "--set", juce::String ("feedback=") + feedback, "--save-preset", presets.getChildFile (path).getFullPathName() }).exitCode, 0);

    writeWavTone ("in.wav");
    // The --set given with the tour goes to every render of it.
    const auto result = run ({ "--preset-tour", "tour", "in.wav", "--set", "timeMs=100 ms" });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_TRUE (result.out.contains ("Rendered 3 files into ")) << result.out;

    const auto tour = work.getChildFile ("tour");
    // Files are numbered in listing order, with the category and name joined by " - "; -init-
    // comes first.
    EXPECT_EQ (filesIn (tour), (juce::StringArray { "1 -init-.wav", "2 Ambient - Long Wash.wav", "3 Mixing - Short Slap.wav" }));

    // Each file has its preset's sound: more feedback, a longer ring-out.
    const auto ringOut = [this] (const juce::String& name)
    {
        const auto audio = readOutput ("tour/" + name);
        return audio.getRMSLevel (0, audio.getNumSamples() / 2, audio.getNumSamples() / 2);
    };

    // At 90% feedback the echoes must ring well above -init-; at 10% they must fall well below it.
    EXPECT_GT (ringOut ("2 Ambient - Long Wash.wav"), 4.0f * ringOut ("1 -init-.wav"));
    EXPECT_LT (ringOut ("3 Mixing - Short Slap.wav"), 0.5f * ringOut ("1 -init-.wav"));
}
