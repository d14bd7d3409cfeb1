/*
 * Exercises the preset library that ProcessorPresets builds for the processor's live split-test
 * side. It covers where the preset folders live, and how a save and reload round-trips every
 * preset parameter. It also covers how older files and odd attribute values load, how the modified
 * mark and numbering behave, and how factory banks from XDG data folders merge with the user's own
 * files. Each fixture creates a scoped data home, a fresh processor and a library built from that
 * processor, in that order. Tests that change the side or the dry/wet lock first build the library
 * again. Preset files are XML whose root holds one attribute per value, so writePreset lets a test
 * decide exactly which attributes exist.
 */
#include "PluginProcessor.h"
#include "ProcessorPresets.h"
#include "QuelloVersion.h"
#include "ScopedDataHome.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace
{
using Attributes = std::map<juce::String, juce::String>;

// Writes a preset file whose root carries exactly the given attributes and nothing else. Any
// attribute the loader reads but that is absent here shows how missing values are handled.
void writePreset (const juce::File& file, const Attributes& attributes)
{
    // The root name matches the one a real save produces, which the round-trip test checks at the
    // start of the file text.
    juce::XmlElement preset ("xmlToSave");

    for (const auto& [name, value] : attributes)
        preset.setAttribute (name, value);

    // juce::File::createDirectory also creates missing parents, so nested paths such as a
    // category's subfolder can be written directly.
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (preset.writeTo (file));
}

// Returns the parameter's plain value, not the normalised 0..1 one. The id must name an existing
// parameter, because the returned pointer is dereferenced without a check.
float valueOf (VantrelDelayAudioProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

// Members are built in declaration order. The data home is redirected before the processor and
// library exist, and root is copied only after the library has computed it.
class PresetTest : public ::testing::Test
{
protected:
    ScopedDataHome dataHome;
    VantrelDelayAudioProcessor processor;
    std::unique_ptr<CV::PresetLibrary> library = ProcessorPresets::createLiveSideLibrary (processor);
    const juce::File root = library->presetsRoot;
};
}

// The presets root is a fixed relative path below the scoped data folder, and the User folder
// exists as soon as the library is created.
TEST_F (PresetTest, PresetsRootFollowsXdgDataHomeAndHoldsUserFolder)
{
    EXPECT_EQ (root, dataHome.folder.getChildFile ("data/Corvalen/Quello/Presets"));
    EXPECT_TRUE (root.getChildFile ("User").isDirectory());
}

// Side and bypass are set to 1 first, so the test can tell whether loading touched them. Every
// preset parameter is then set to 73% of its range and saved. Selecting number 1 resets the
// parameters before the file is reloaded.
TEST_F (PresetTest, SaveThenLoadReproducesEveryPresetParameterAndLeavesSideAndBypassAlone)
{
    processor.setParamValue (ParamIDs::splitTestingSide, 1.0f);
    processor.setParamValue (ParamIDs::bypassAll, 1.0f);

    // A value near the top of each range, away from the default, so every parameter is exercised.
    std::map<juce::String, float> saved;

    for (const auto& id : ProcessorPresets::parameterIDs())
    {
        auto* parameter = processor.parameters.getParameter (id);
        const auto& range = parameter->getNormalisableRange();
        // For a range of 20..20000, this sets 20 + 0.73 * 19980 = 14605.4.
        processor.setParamValue (id, range.start + 0.73f * (range.end - range.start));
        // The value is read back after setting, so the saved reference already includes any
        // snapping the parameter applies to the requested value.
        saved[id] = valueOf (processor, id.toRawUTF8());
    }

    ASSERT_TRUE (library->savePreset (library->userFolder.getChildFile ("Round Trip")));
    const auto file = library->userFolder.getChildFile ("Round Trip.cvpreset");
    // Number 1 is the -init- entry, which returns every parameter to its default, so the reload
    // has values to restore.
    ASSERT_TRUE (library->selectPreset (1));

    ASSERT_TRUE (library->loadPresetFile (file));

    for (const auto& [id, value] : saved)
        EXPECT_NEAR (valueOf (processor, id.toRawUTF8()), value, 1.0e-5 * std::max (1.0f, std::abs (value))) << id;

    EXPECT_EQ (valueOf (processor, ParamIDs::splitTestingSide), 1.0f);
    EXPECT_EQ (valueOf (processor, ParamIDs::bypassAll), 1.0f);
    // Right after a load, the live state must count as unmodified.
    EXPECT_FALSE (library->isModified());

    const auto text = file.loadFileAsString();
    // The saved text starts with the XML declaration followed by CRLF line breaks and one blank
    // line.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<xmlToSave"));
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    // The 36 parameter attributes come first, in parameterIDs() order, so the remaining two
    // attributes are the name and version checked below.
    ASSERT_EQ (xml->getNumAttributes(), 38);

    for (int index = 0; index < 36; ++index)
        EXPECT_EQ (xml->getAttributeName (index), "preset_" + ProcessorPresets::parameterIDs()[(size_t) index]);

    EXPECT_EQ (xml->getStringAttribute ("preset_name"), "Round Trip");
    EXPECT_EQ (xml->getStringAttribute ("plugin_version"), QuelloVersion::string);
}

// Each row writes a file with only its listed attributes and checks one parameter after loading
// it. Files from 1.2 and earlier, or with no version (read as 1.0), derive timeMode from switch
// attributes; "true" and "false" count as switch values. From 1.3 the switches are ignored and
// preset_timeMode is read. A missing, non-finite or non-numeric value gives the default, and an
// oversized value is clamped.
TEST_F (PresetTest, FileVersionsAndAttributeValuesLoadAsDocumented)
{
    struct Row
    {
        const char* what;
        Attributes attributes;
        const char* id;
        float expected;
    };

    const std::vector<Row> rows {
        { "1.2 switches convert", { { "plugin_version", "1.2.0" }, { "preset_trip", "1" } }, ParamIDs::timeMode, 2.0f },
        { "1.3 ignores switches", { { "plugin_version", "1.3.1" }, { "preset_trip", "1" } }, ParamIDs::timeMode, 0.0f },
        { "no version is 1.0", { { "preset_trip", "1" } }, ParamIDs::timeMode, 2.0f },
        { "switch words count", { { "plugin_version", "1.1.3" }, { "preset_ms", "false" }, { "preset_nrm", "true" } }, ParamIDs::timeMode, 1.0f },
        { "no switch on keeps the stored mode", { { "plugin_version", "1.0.0" }, { "preset_timeMode", "3" } }, ParamIDs::timeMode, 3.0f },
        { "1.3 reads timeMode", { { "plugin_version", "1.3.1" }, { "preset_timeMode", "3" } }, ParamIDs::timeMode, 3.0f },
        { "missing attribute loads default", { { "plugin_version", "1.3.1" } }, ParamIDs::feedback, 0.5f },
        { "not a number loads default", { { "preset_highCut", "nan" } }, ParamIDs::highCut, 20000.0f },
        { "infinity loads default", { { "preset_timeMs", "inf" } }, ParamIDs::timeMs, 1.0f },
        { "huge value clamps", { { "preset_lowCut", "1e300" } }, ParamIDs::lowCut, 20000.0f },
        { "text reads as zero", { { "preset_dry", "loud" } }, ParamIDs::dry, 0.0f },
    };

    for (const auto& row : rows)
    {
        // Starting the target at 1 means a value that is not updated shows up as a mismatch,
        // unless the row expects 1.
        processor.setParamValue (row.id, 1.0f);
        // Each row gets its own file under a Cases folder, named after the row.
        const auto file = root.getChildFile ("Cases").getChildFile (juce::String (row.what) + ".cvpreset");
        writePreset (file, row.attributes);

        ASSERT_TRUE (library->loadPresetFile (file)) << row.what;
        // The tolerance scales with the expected value, so 20000 allows 0.02, while 0.5 or 0
        // allows 1e-6.
        EXPECT_NEAR (valueOf (processor, row.id), row.expected, 1.0e-6 * std::max (1.0f, row.expected)) << row.what;
        EXPECT_FALSE (library->isModified()) << row.what;
    }
}

// With the dry/wet lock on, selecting a file keeps the live dry and wet and loads everything else.
// The name gets a star because the live mix differs from the file. Selecting number 1 (-init-)
// still resets every parameter, including dry and wet, and clears the recorded path.
TEST_F (PresetTest, DryWetLockKeepsDryAndWetButInitResetsEverything)
{
    writePreset (root.getChildFile ("Mixing/Full.cvpreset"), { { "preset_dry", "1" }, { "preset_wet", "1" }, { "preset_feedback", "0.8" } });
    processor.splitTestRecords.setDryWetLocked (true);
    library = ProcessorPresets::createLiveSideLibrary (processor);
    processor.setParamValue (ParamIDs::dry, 0.3f);
    processor.setParamValue (ParamIDs::wet, 0.4f);

    ASSERT_TRUE (library->selectPreset (2));

    EXPECT_NEAR (valueOf (processor, ParamIDs::dry), 0.3f, 1.0e-6);
    EXPECT_NEAR (valueOf (processor, ParamIDs::wet), 0.4f, 1.0e-6);
    EXPECT_NEAR (valueOf (processor, ParamIDs::feedback), 0.8f, 1.0e-6);
    EXPECT_EQ (processor.splitTestRecords.getLoadedPreset (SplitTestRecords::Side::a).name, "Full*");

    processor.setParamValue (ParamIDs::mode, 5.0f);
    ASSERT_TRUE (library->selectPreset (1));

    for (const auto& id : ProcessorPresets::parameterIDs())
    {
        auto* parameter = processor.parameters.getParameter (id);
        EXPECT_EQ (valueOf (processor, id.toRawUTF8()), parameter->convertFrom0to1 (parameter->getDefaultValue())) << id;
    }

    EXPECT_EQ (processor.splitTestRecords.getLoadedPreset (SplitTestRecords::Side::a).name, "-init-");
    EXPECT_TRUE (processor.splitTestRecords.getLoadedPreset (SplitTestRecords::Side::a).path.isEmpty());
}

// After loading, the name carries a star only while some parameter differs from the loaded state
// by more than a tolerance. updateModifiedMark must be called for the name to change. The file
// stores fractional and off-grid values, yet the name is unstarred right after loading. Feedback,
// absent from the file, loads its default of 0.5. A change of 0.0005 leaves the name unstarred,
// 0.002 stars it, and returning to 0.5 removes the star.
TEST_F (PresetTest, ModifiedMarkFollowsChangesBeyondATolerance)
{
    writePreset (root.getChildFile ("Mixing/Bright.cvpreset"),
        { { "plugin_version", "1.3.1" }, { "preset_highCut", "15000.3" }, { "preset_lowCut", "19876.5" }, { "preset_spread", "0.005" }, { "preset_mode", "2.4" } });
    ASSERT_TRUE (library->selectPreset (2));
    EXPECT_EQ (processor.splitTestRecords.getLoadedPreset (SplitTestRecords::Side::a).name, "Bright");

    processor.setParamValue (ParamIDs::feedback, 0.5005f);
    library->updateModifiedMark();
    EXPECT_EQ (processor.splitTestRecords.getLoadedPreset (SplitTestRecords::Side::a).name, "Bright");

    processor.setParamValue (ParamIDs::feedback, 0.502f);
    library->updateModifiedMark();
    EXPECT_EQ (processor.splitTestRecords.getLoadedPreset (SplitTestRecords::Side::a).name, "Bright*");

    processor.setParamValue (ParamIDs::feedback, 0.5f);
    library->updateModifiedMark();
    EXPECT_EQ (processor.splitTestRecords.getLoadedPreset (SplitTestRecords::Side::a).name, "Bright");
}

// When side B is live, loading writes side B's record (name, list number, full path) and raises
// the reset request, while side A keeps -init-.
TEST_F (PresetTest, LoadingRaisesResetRequestAndWritesTheLiveSide)
{
    writePreset (root.getChildFile ("Mixing/Side.cvpreset"), { { "preset_feedback", "0.2" } });
    processor.sideAActive = false;
    library = ProcessorPresets::createLiveSideLibrary (processor);
    // The flag is cleared so that the later check can only pass if the load sets it.
    processor.resetRequest = false;

    ASSERT_TRUE (library->selectPreset (2));

    EXPECT_TRUE (processor.resetRequest.load());
    EXPECT_EQ (processor.splitTestRecords.getLoadedPreset (SplitTestRecords::Side::b).name, "Side");
    EXPECT_EQ (processor.splitTestRecords.getLoadedPreset (SplitTestRecords::Side::b).number, 2);
    EXPECT_EQ (processor.splitTestRecords.getLoadedPreset (SplitTestRecords::Side::b).path, root.getChildFile ("Mixing/Side.cvpreset").getFullPathName());
    EXPECT_EQ (processor.splitTestRecords.getLoadedPreset (SplitTestRecords::Side::a).name, "-init-");
}

//==============================================================================
namespace
{
/** Ambient: "Preset 2", "Preset 10", "sub/Deep"; beta: "Twice" (extension twice); User: empty;
    plus a stray file in the root and a text file, neither of which is numbered. */
class PresetFolderTest : public PresetTest
{
protected:
    // The files are written out of natural order, so the listed order must come from sorting. Each
    // file gets a distinct feedback (0.2, 0.3, …, 0.6), so a load can be identified by its
    // feedback value.
    void SetUp() override
    {
        const std::vector<juce::String> files { "Ambient/Preset 10.cvpreset", "Ambient/Preset 2.cvpreset", "Ambient/sub/Deep.cvpreset",
            "beta/Twice.cvpreset.cvpreset", "stray.cvpreset" };
        auto feedback = 0.1;

        for (const auto& path : files)
            writePreset (root.getChildFile (path), { { "preset_feedback", juce::String (feedback += 0.1) } });

        // A non-preset file in a category must not get a number.
        root.getChildFile ("Ambient/notes.txt").replaceWithText ("not a preset");
        // The fixture's library was built before these files existed, so the list has to be
        // rescanned.
        library->updatePresetsList();
    }

    juce::String pathOf (const char* relative) const { return root.getChildFile (relative).getFullPathName(); }
};
}

// Number 1 is -init-, so files are numbered from 2. "Preset 2" precedes "Preset 10", and a
// subfolder's file joins its top-level category. The stray root file is not listed, and the empty
// User category still appears. That gives 5 items: -init- plus 4 files.
TEST_F (PresetFolderTest, CategoriesListInNaturalOrderWithNamesWithoutExtension)
{
    std::vector<juce::String> listed;

    for (const auto& category : library->getCategories())
        for (const auto& preset : category.presets)
            listed.push_back (category.name + "/" + juce::String (preset.number) + " " + preset.name);

    const std::vector<juce::String> expected { "Ambient/2 Preset 2", "Ambient/3 Preset 10", "Ambient/4 Deep", "beta/5 Twice" };
    EXPECT_EQ (listed, expected);
    ASSERT_EQ (library->getCategories().size(), 3u);
    EXPECT_EQ (library->getCategories()[2].name, "User");
    EXPECT_EQ (library->getNumberOfItems(), 5);
}

// Each row starts side A from a given number, name and path, performs one action, and checks the
// resulting record and whether a file was loaded. Out-of-range numbers and stepping from -init- or
// the ends wrap within files 2..5, never landing on 1. With a start number of 1, initialize gives
// -init- even if a path is recorded; otherwise a recorded path that still exists overrides the
// number. Without a path, initialize loads only when the number and name match exactly, otherwise
// keeping the stored name at number 1.
TEST_F (PresetFolderTest, NumberingSteppingAndRestoringFollowTheRules)
{
    enum class Action
    {
        select,
        previous,
        next,
        initialize
    };

    struct Row
    {
        const char* what;
        int startId;
        juce::String startName, startPath;
        Action action;
        int argument;
        int expectedId;
        juce::String expectedName;
        bool expectsLoadedPreset;
    };

    const auto deep = pathOf ("Ambient/sub/Deep.cvpreset");
    const std::vector<Row> rows {
        { "select first file", 1, "-init-", {}, Action::select, 2, 2, "Preset 2", true },
        { "natural order", 1, "-init-", {}, Action::select, 3, 3, "Preset 10", true },
        { "recursive below category", 1, "-init-", {}, Action::select, 4, 4, "Deep", true },
        { "double extension", 1, "-init-", {}, Action::select, 5, 5, "Twice", true },
        { "stale number loads first", 3, "Preset 10", {}, Action::select, 9, 2, "Preset 2", true },
        { "next wraps to first", 5, "Twice", {}, Action::next, 0, 2, "Preset 2", true },
        { "next from init", 1, "-init-", {}, Action::next, 0, 2, "Preset 2", true },
        { "next steps", 3, "Preset 10", {}, Action::next, 0, 4, "Deep", true },
        { "previous from first wraps", 2, "Preset 2", {}, Action::previous, 0, 5, "Twice", true },
        { "previous from init wraps", 1, "-init-", {}, Action::previous, 0, 5, "Twice", true },
        { "previous steps", 4, "Deep", {}, Action::previous, 0, 3, "Preset 10", true },
        { "previous beyond the list", 9, "Gone", {}, Action::previous, 0, 2, "Preset 2", true },
        { "init keeps init", 1, "Stale", deep, Action::initialize, 0, 1, "-init-", false },
        { "path found", 7, "Old", deep, Action::initialize, 0, 4, "Deep", true },
        { "path gone", 3, "Gone", pathOf ("Ambient/Gone.cvpreset"), Action::initialize, 0, 1, "Gone", false },
        { "number and name match", 3, "Preset 10", {}, Action::initialize, 0, 3, "Preset 10", true },
        { "modified name falls back", 3, "Preset 10*", {}, Action::initialize, 0, 1, "Preset 10*", false },
        { "number beyond the list", 40, "Far", {}, Action::initialize, 0, 1, "Far", false },
    };

    for (const auto& row : rows)
    {
        // The record is overwritten directly, bypassing any load, to set up the row's starting
        // state.
        processor.splitTestRecords.setLoadedPreset (SplitTestRecords::Side::a, { row.startName, row.startPath, row.startId });
        // lastLoadedPreset is cleared, so preset_feedback appears in it only if this row actually
        // loads a file.
        library->lastLoadedPreset = juce::XmlElement ("lastLoadedPreset");

        switch (row.action)
        {
            case Action::select:
                EXPECT_TRUE (library->selectPreset (row.argument)) << row.what;
                break;
            case Action::previous:
                EXPECT_TRUE (library->selectPreviousPreset()) << row.what;
                break;
            case Action::next:
                EXPECT_TRUE (library->selectNextPreset()) << row.what;
                break;
            case Action::initialize:
                library->initialize();
                break;
        }

        EXPECT_EQ (processor.splitTestRecords.getLoadedPreset (SplitTestRecords::Side::a).number, row.expectedId) << row.what;
        EXPECT_EQ (processor.splitTestRecords.getLoadedPreset (SplitTestRecords::Side::a).name, row.expectedName) << row.what;
        EXPECT_EQ (library->lastLoadedPreset.hasAttribute ("preset_feedback"), row.expectsLoadedPreset) << row.what;

        // Only the rows that step or select are all known to load; some initialize rows load
        // nothing.
        if (row.action != Action::initialize)
        {
            EXPECT_NEAR (valueOf (processor, ParamIDs::feedback), library->lastLoadedPreset.getDoubleAttribute ("preset_feedback"), 1.0e-6) << row.what;
        }
    }
}

// A file that exists but cannot be read as a preset makes both a direct load and a numbered
// selection return false. Parameters, the side A record, lastLoadedPreset and the reset flag are
// all left as before.
TEST_F (PresetFolderTest, UnreadableOrUnparsableFilesChangeNothing)
{
    const std::vector<std::pair<const char*, std::function<void (const juce::File&)>>> rows {
        { "empty", [] (const juce::File& file)
            { file.replaceWithText ({}); } },
        { "binary garbage", [] (const juce::File& file)
            {
                const unsigned char bytes[] = { 0x00, 0xff, 0x3c, 0x13, 0x88, 0x00, 0x7f };
                file.replaceWithData (bytes, sizeof (bytes));
            } },
        { "no root element", [] (const juce::File& file)
            { file.replaceWithText ("<?xml version=\"1.0\"?>\njust text"); } },
        { "dangling link", [] (const juce::File& file)
            { ASSERT_EQ (symlink ("/nonexistent/quello.cvpreset", file.getFullPathName().toRawUTF8()), 0); } },
    };

    for (const auto& [what, makeBad] : rows)
    {
        ASSERT_TRUE (library->selectPreset (3));
        // Tape is changed after the load so the test can detect any parameter write from the
        // failed attempts.
        processor.setParamValue (ParamIDs::tape, 0.6f);
        const auto bad = root.getChildFile ("Ambient/Preset 3.cvpreset");
        makeBad (bad);
        ASSERT_EQ (library->getPresetFiles()[1], bad) << what;
        processor.resetRequest = false;

        EXPECT_FALSE (library->loadPresetFile (bad)) << what;
        EXPECT_FALSE (library->selectPreset (3)) << what;

        EXPECT_EQ (processor.splitTestRecords.getLoadedPreset (SplitTestRecords::Side::a).number, 3) << what;
        EXPECT_EQ (processor.splitTestRecords.getLoadedPreset (SplitTestRecords::Side::a).name, "Preset 10") << what;
        EXPECT_EQ (processor.splitTestRecords.getLoadedPreset (SplitTestRecords::Side::a).path, pathOf ("Ambient/Preset 10.cvpreset")) << what;
        EXPECT_NEAR (library->lastLoadedPreset.getDoubleAttribute ("preset_feedback"), valueOf (processor, ParamIDs::feedback), 1.0e-6) << what;
        EXPECT_NEAR (valueOf (processor, ParamIDs::tape), 0.6f, 1.0e-6) << what;
        EXPECT_FALSE (processor.resetRequest.load()) << what;
        bad.deleteFile();
    }
}

// Saving appends the extension and records the new file on side A. The User category comes last,
// so the file becomes number 6 (-init- plus 5 files). A later save that cannot write must leave
// the earlier file's contents unchanged.
TEST_F (PresetFolderTest, SavingAddsTheExtensionAndAFailedSaveKeepsTheOldFile)
{
    processor.setParamValue (ParamIDs::feedback, 0.9f);
    ASSERT_TRUE (library->savePreset (library->userFolder.getChildFile ("Big Room")));

    const auto saved = library->userFolder.getChildFile ("Big Room.cvpreset");
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_EQ (processor.splitTestRecords.getLoadedPreset (SplitTestRecords::Side::a).name, "Big Room");
    EXPECT_EQ (processor.splitTestRecords.getLoadedPreset (SplitTestRecords::Side::a).number, 6);
    EXPECT_EQ (processor.splitTestRecords.getLoadedPreset (SplitTestRecords::Side::a).path, saved.getFullPathName());
    EXPECT_EQ (library->getNumberOfItems(), 6);

    // Block the temporary file with a folder: writing fails whatever the user's rights are.
    const auto before = saved.loadFileAsString();
    // create() makes the missing parent folders too, so ".Big Room.saving" exists as a non-empty
    // folder.
    library->userFolder.getChildFile (".Big Room.saving/blocker").create();
    processor.setParamValue (ParamIDs::feedback, 0.1f);

    EXPECT_FALSE (library->savePreset (saved));
    EXPECT_EQ (saved.loadFileAsString(), before);
}

// Every preset shipped in the source tree must read as XML, and must store each preset parameter,
// the current version and a name equal to its file name. It must also load without being marked
// modified.
TEST_F (PresetTest, FactoryBankIsCompleteAndInTheCurrentFormat)
{
    const auto bank = juce::File (QUELLO_SOURCE_DIR).getChildFile ("presets");
    // The search is recursive, so presets in category subfolders are included.
    const auto files = bank.findChildFiles (juce::File::findFiles, true, juce::String ("*") + CV::PresetFile::extension);
    ASSERT_FALSE (files.isEmpty());

    for (const auto& file : files)
    {
        const auto preset = CV::PresetFile::read (file);
        ASSERT_NE (preset, nullptr) << file.getFullPathName();

        for (const auto& id : ProcessorPresets::parameterIDs())
            EXPECT_TRUE (preset->hasAttribute ("preset_" + id)) << file.getFileName() << " " << id;

        EXPECT_EQ (preset->getStringAttribute ("plugin_version"), QuelloVersion::string) << file.getFileName();
        EXPECT_EQ (preset->getStringAttribute ("preset_name"), CV::PresetFile::nameOf (file)) << file.getFileName();
        ASSERT_TRUE (library->loadPresetFile (file));
        EXPECT_FALSE (library->isModified()) << file.getFileName();
    }
}

//==============================================================================
namespace
{
/** Two system data folders in order of precedence, each with a factory bank, and the user's own
    root: "Ambient/Shared" and "Ambient/Cloud" exist in more than one place. */
class FactoryPresetTest : public PresetTest
{
protected:
    // XDG_DATA_DIRS lists first before second, and overwrite is set to 1, replacing any existing
    // value. Feedback values rise by 0.1 in file order, from 0.2 for first's Cloud to 0.9 for the
    // user's Own, which identifies which copy loads. The library is rebuilt afterwards so it reads
    // both the variable and the new files.
    void SetUp() override
    {
        setenv ("XDG_DATA_DIRS", (first.getFullPathName() + ":" + second.getFullPathName()).toRawUTF8(), 1);

        const std::vector<std::pair<juce::File, const char*>> files {
            { factoryRoot (first), "Ambient/Cloud.cvpreset" },
            { factoryRoot (first), "Ambient/Shared.cvpreset" },
            { factoryRoot (first), "Rhythmic/Eighths.cvpreset" },
            { factoryRoot (second), "Ambient/Cloud.cvpreset" },
            { factoryRoot (second), "Tape/Wobble.cvpreset" },
            { root, "Ambient/Shared.cvpreset" },
            { root, "Ambient/Mine.cvpreset" },
            { root, "User/Own.cvpreset" },
        };
        auto feedback = 0.1;

        for (const auto& [folder, path] : files)
            writePreset (folder.getChildFile (path), { { "preset_feedback", juce::String (feedback += 0.1) } });

        library = ProcessorPresets::createLiveSideLibrary (processor);
    }

    // Factory presets live under quello/presets inside each data folder.
    static juce::File factoryRoot (const juce::File& dataDir) { return dataDir.getChildFile ("quello/presets"); }

    const juce::File first = dataHome.folder.getChildFile ("system-first");
    const juce::File second = dataHome.folder.getChildFile ("system-second");
};
}

// getFactoryRoots reads XDG_DATA_DIRS on each call. When it is unset or empty, two fixed system
// folders are used. Empty and relative entries are skipped, and a trailing slash is dropped. The
// fixture's library, built after SetUp set the variable, holds first and second in that order.
TEST_F (FactoryPresetTest, FactoryRootsFollowXdgDataDirsInOrder)
{
    struct Row
    {
        const char* what;
        std::optional<juce::String> dataDirs;
        std::vector<juce::String> expected;
    };

    const std::vector<Row> rows {
        { "unset", std::nullopt, { "/usr/local/share/quello/presets", "/usr/share/quello/presets" } },
        { "empty", juce::String(), { "/usr/local/share/quello/presets", "/usr/share/quello/presets" } },
        { "one", juce::String ("/opt/data"), { "/opt/data/quello/presets" } },
        { "relative and empty entries ignored", juce::String ("/b/::relative:/a/"), { "/b/quello/presets", "/a/quello/presets" } },
    };

    for (const auto& row : rows)
    {
        if (row.dataDirs.has_value())
            setenv ("XDG_DATA_DIRS", row.dataDirs->toRawUTF8(), 1);
        else
            unsetenv ("XDG_DATA_DIRS");

        std::vector<juce::String> roots;

        for (const auto& folder : CV::PresetLibrary::getFactoryRoots ("Quello"))
            roots.push_back (folder.getFullPathName());

        EXPECT_EQ (roots, row.expected) << row.what;
    }

    EXPECT_EQ (library->factoryRoots, (std::vector<juce::File> { factoryRoot (first), factoryRoot (second) }));
}

// Files from all roots merge by category into one numbered list. For the same relative path, the
// user's file replaces the factory copy, and the earlier data folder beats the later one. The
// Cloud in the list is therefore first's copy, and Shared is the user's. getPresetFiles follows
// the list order, so index i holds number i + 2.
TEST_F (FactoryPresetTest, FactoryAndUserPresetsMergeIntoOneListWhereTheUsersFileWins)
{
    struct Row
    {
        int number;
        juce::String category, name;
        juce::File file;
    };

    const std::vector<Row> expected {
        { 2, "Ambient", "Cloud", factoryRoot (first).getChildFile ("Ambient/Cloud.cvpreset") },
        { 3, "Ambient", "Mine", root.getChildFile ("Ambient/Mine.cvpreset") },
        { 4, "Ambient", "Shared", root.getChildFile ("Ambient/Shared.cvpreset") },
        { 5, "Rhythmic", "Eighths", factoryRoot (first).getChildFile ("Rhythmic/Eighths.cvpreset") },
        { 6, "Tape", "Wobble", factoryRoot (second).getChildFile ("Tape/Wobble.cvpreset") },
        { 7, "User", "Own", root.getChildFile ("User/Own.cvpreset") },
    };

    std::vector<Row> listed;

    for (const auto& category : library->getCategories())
        for (const auto& preset : category.presets)
            listed.push_back ({ preset.number, category.name, preset.name, preset.file });

    ASSERT_EQ (listed.size(), expected.size());
    const auto files = library->getPresetFiles();
    ASSERT_EQ (files.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (listed[i].number, expected[i].number) << expected[i].name;
        EXPECT_EQ (listed[i].category, expected[i].category) << expected[i].name;
        EXPECT_EQ (listed[i].name, expected[i].name) << expected[i].name;
        EXPECT_EQ (listed[i].file, expected[i].file) << expected[i].name;
        EXPECT_EQ (files[i], expected[i].file) << expected[i].name;
    }

    ASSERT_TRUE (library->selectPreset (4));
    EXPECT_EQ (processor.splitTestRecords.getLoadedPreset (SplitTestRecords::Side::a).path, expected[2].file.getFullPathName());
    EXPECT_NEAR (valueOf (processor, ParamIDs::feedback), 0.7f, 1.0e-6); // the user's "Shared", not the factory's 0.3
}

// Saving to a factory file's path writes to the same relative path under the user's root instead.
// The factory file is untouched. The user copy takes the replaced entry's number (5) and slot, so
// the item count stays 7 and the state reads unmodified.
TEST_F (FactoryPresetTest, SavingOverAFactoryPresetWritesTheUsersCopyAndLeavesTheFactoryFile)
{
    const auto factoryFile = factoryRoot (first).getChildFile ("Rhythmic/Eighths.cvpreset");
    const auto factoryText = factoryFile.loadFileAsString();
    const auto userCopy = root.getChildFile ("Rhythmic/Eighths.cvpreset");
    processor.setParamValue (ParamIDs::feedback, 0.95f);

    // The factory path is given without an extension, and the result is the user-side file with
    // the extension added.
    EXPECT_EQ (library->getFileForSaving (factoryFile.withFileExtension ({})), userCopy);
    ASSERT_TRUE (library->savePreset (factoryFile));

    EXPECT_EQ (factoryFile.loadFileAsString(), factoryText);
    ASSERT_TRUE (userCopy.existsAsFile());
    EXPECT_EQ (processor.splitTestRecords.getLoadedPreset (SplitTestRecords::Side::a).path, userCopy.getFullPathName());
    EXPECT_EQ (processor.splitTestRecords.getLoadedPreset (SplitTestRecords::Side::a).number, 5);
    EXPECT_EQ (library->getPresetFiles()[3], userCopy);
    EXPECT_EQ (library->getNumberOfItems(), 7);
    EXPECT_FALSE (library->isModified());
}
