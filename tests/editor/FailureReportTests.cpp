/*
 * Tests that the editor says on its help line when a preset save, a preset load or a web link
 * fails, and that a failure changes nothing else. Each test builds a processor and editor over a
 * scoped data home and fresh settings, and holds preset selector "A" from the top bar. FullDisk
 * makes writes fail for as long as it lives. The tests then check the message text, that files and
 * parameters are unchanged, and when the message gives way to the normal help.
 */
#include "Controls.h"
#include "EditorFixture.h"
#include "MessageLoop.h"

#include <csignal>
#include <sys/resource.h>

namespace
{
using Editor = VantrelDelayAudioProcessorEditor;

/** Makes every write that grows a file past a few bytes fail, as a full disk does; works for
    root as well, which ignores the permissions a test could take away. */
class FullDisk
{
public:
    FullDisk()
    {
        // The default action of SIGXFSZ ends the process, so it is ignored first; the write then
        // only returns an error.
        std::signal (SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
        // The current limits are kept so the destructor can put them back.
        getrlimit (RLIMIT_FSIZE, &previous);
        rlimit tight = previous;
        // Only the soft limit is lowered and the hard limit stays, so the destructor may raise it
        // again without privileges.
        tight.rlim_cur = roomLeft;
        setrlimit (RLIMIT_FSIZE, &tight);
    }

    ~FullDisk() { setrlimit (RLIMIT_FSIZE, &previous); }

private:
    static constexpr rlim_t roomLeft = 64; // bytes: far less than a preset file
    rlimit previous {};
};

class Failures : public PictureTest
{
protected:
    juce::String helpLine() const { return helpLineOf (*editor).getText(); }
    float feedback() const { return processor.parameters.getRawParameterValue (ParamIDs::feedback)->load(); }

    // Members are built in declaration order, so the data home and settings exist before the
    // processor and editor read them.
    ScopedDataHome dataHome;
    FreshSettings settings;
    VantrelDelayAudioProcessor processor;
    std::unique_ptr<Editor> editor = std::make_unique<Editor> (processor);
    // The selector is a reference into the editor's top bar, so it must be declared after the
    // editor and is valid only while the editor lives.
    CV::PresetSelector& selector = browserIn (topBarOf (*editor), "A");
};
}

TEST_F (Failures, ASaveThatCannotWriteIsSaidAndTheOldFileIsKept)
{
    const auto file = selector.getLibrary().userFolder.getChildFile ("Kept.cvpreset");
    // This first save runs under normal limits and gives the content the failed save must leave
    // untouched.
    selector.savePresetTo (file);
    ASSERT_TRUE (file.existsAsFile());
    const auto saved = file.loadFileAsString();
    EXPECT_FALSE (editor->isShowingProblem());

    // Changing feedback makes the second save's content differ, so an unchanged file shows the old
    // one was kept.
    processor.setParamValue (ParamIDs::feedback, 0.9f);
    {
        // The limit ends with this scope, before the checks below read files.
        FullDisk full;
        selector.savePresetTo (file);
    }

    EXPECT_EQ (helpLine(), "Preset not saved: the disk is full or failing.");
    EXPECT_EQ (file.loadFileAsString(), saved) << "the old preset is intact";
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file is left";

    // Hovering a knob would normally replace the help line with that knob's help.
    editor->mouseMove (mouseOn (controlIn<CV::ArcSlider> (mainControlsOf (*editor), ParamIDs::feedback)));
    EXPECT_EQ (helpLine(), "Preset not saved: the disk is full or failing.") << "the mouse does not wipe it away at once";

    const auto blocker = selector.getLibrary().userFolder.getChildFile ("blocker");
    // A plain file named "blocker" stops a folder of that name from being created.
    ASSERT_TRUE (blocker.replaceWithText ("a file where a folder should be"));
    selector.savePresetTo (blocker.getChildFile ("Elsewhere.cvpreset"));
    EXPECT_EQ (helpLine(), "Preset not saved: the folder \"blocker\" cannot be made.");
}

TEST_F (Failures, APresetThatCannotBeReadIsSaidAndChangesNothing)
{
    const auto broken = CV::PresetLibrary::getPresetsRoot ("Quello").getChildFile ("Bass/Broken.cvpreset");
    ASSERT_TRUE (broken.getParentDirectory().createDirectory());
    ASSERT_TRUE (broken.replaceWithText ("not a preset at all"));
    selector.updatePresetsList();
    processor.setParamValue (ParamIDs::feedback, 0.7f);
    selector.getLibrary().updateModifiedMark(); // as the browser's own timer would meanwhile
    // Side A's loaded preset is recorded so a failed load can be shown to leave it as it was.
    const auto loadedBefore = processor.splitTestRecords.getLoadedPreset (SplitTestRecords::Side::a);

    // The expected message names "Broken", so this step is expected to land on the file written
    // above.
    selector.nextPresetButton.triggerClick();
    // Queued messages are run so the load and its report have happened before the checks.
    deliverPendingMessages();

    EXPECT_EQ (helpLine(), "Preset not loaded: \"Broken\" cannot be read.");
    EXPECT_NEAR (feedback(), 0.7f, 1.0e-6f);
    const auto loadedAfter = processor.splitTestRecords.getLoadedPreset (SplitTestRecords::Side::a);
    EXPECT_EQ (loadedAfter.name, loadedBefore.name);
    EXPECT_EQ (loadedAfter.number, loadedBefore.number);
}

TEST_F (Failures, ALinkThatCannotOpenIsSaidForAFewSecondsThenTheHelpComesBack)
{
    // The link opener is replaced by one that reports failure, so no browser is started.
    settingsPanelOf (*editor).openLink = [] (const juce::URL&)
    { return false; };

    controlIn<CV::CVLogo> (settingsPanelOf (*editor), "Logo").bugReportLink.triggerClick();
    deliverPendingMessages();
    EXPECT_EQ (helpLine(), "Page not opened: no web browser could be started.");
    EXPECT_TRUE (editor->isShowingProblem());

    // Waits up to three times the time a problem is shown, failing if the problem never clears.
    EXPECT_TRUE (deliverMessagesUntil ([this]
        { return !editor->isShowingProblem(); },
        3.0 * Editor::problemShownMs));
    EXPECT_EQ (helpLine(), "The normal mode simply plays back the dry signal.");

    // Once the problem has cleared, hovering updates the help line at once.
    editor->mouseMove (mouseOn (resetButtonOf (*editor)));
    EXPECT_EQ (helpLine(), "Reset sound.");
}
