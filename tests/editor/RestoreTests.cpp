#include "Controls.h"
#include "EditorFixture.h"
#include "MessageLoop.h"

#include "ProcessorPresets.h"

#include <thread>

namespace
{
using Editor = VantrelDelayAudioProcessorEditor;

/** An open window over a preset folder with two presets, and a state block, made by another
    instance, that differs from the window's state in everything the window shows of it. */
class RestoreWhileOpen : public PictureTest
{
protected:
    void SetUp() override
    {
        PictureTest::SetUp();

        for (const auto& [name, feedback] : { std::pair { "Deep", "0.2" }, std::pair { "Round", "0.3" } })
        {
            juce::XmlElement preset ("xmlToSave");
            preset.setAttribute ("preset_feedback", feedback);
            const auto file = root.getChildFile ("Bass").getChildFile (juce::String (name) + ".cvpreset");
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE (preset.writeTo (file));
        }

        editor = std::make_unique<Editor> (processor);
        editor->timerCallback();
    }

    /** Lock on; side A has "Deep" loaded; side B, live, has "Round" loaded and changed since. */
    juce::MemoryBlock otherInstancesState()
    {
        VantrelDelayAudioProcessor other;
        other.splitTestRecords.setDryWetLocked (true);
        EXPECT_TRUE (ProcessorPresets::createLibrary (other, true)->selectPreset (2));
        other.setParamValue (ParamIDs::splitTestingSide, 1.0f);
        EXPECT_TRUE (ProcessorPresets::createLibrary (other, false)->selectPreset (3));
        other.setParamValue (ParamIDs::feedback, 0.8f);

        juce::MemoryBlock state;
        other.getStateInformation (state);
        return state;
    }

    ScopedDataHome dataHome;
    FreshSettings settings;
    const juce::File root = CV::PresetLibrary::getPresetsRoot ("Quello");
    VantrelDelayAudioProcessor processor;
    std::unique_ptr<Editor> editor;
};
}

TEST_F (RestoreWhileOpen, TheWindowShowsTheRestoredStateOnItsNextTick)
{
    auto& topBar = topBarOf (*editor);
    ASSERT_FALSE (lockButtonOf (*editor).getToggleState());
    ASSERT_EQ (browserIn (topBar, "B").getShownName(), "-init-");
    const auto state = otherInstancesState();

    // Hosts restore on threads of their own: the parameter attachments then follow only a
    // message later, and no message is delivered here before the tick.
    std::thread host ([&]
        { processor.setStateInformation (state.getData(), (int) state.getSize()); });
    host.join();
    editor->timerCallback();

    EXPECT_TRUE (lockButtonOf (*editor).getToggleState());
    EXPECT_EQ (browserIn (topBar, "A").excludedParameterIDs, juce::StringArray ("dry", "wet"));
    EXPECT_EQ (browserIn (topBar, "B").excludedParameterIDs, juce::StringArray ("dry", "wet"));
    EXPECT_FALSE (controlIn<juce::Button> (topBar, "A").getToggleState());
    EXPECT_TRUE (controlIn<juce::Button> (topBar, "B").getToggleState());
    EXPECT_FALSE (browserIn (topBar, "A").isVisible());
    EXPECT_TRUE (browserIn (topBar, "B").isVisible());
    EXPECT_EQ (browserIn (topBar, "A").getShownName(), "Deep");
    EXPECT_EQ (browserIn (topBar, "B").getShownName(), "Round*") << "the live side's mark at once";

    // Restoring the window's earlier state (an undo) takes it all back.
    VantrelDelayAudioProcessor fresh;
    juce::MemoryBlock earlier;
    fresh.getStateInformation (earlier);
    processor.setStateInformation (earlier.getData(), (int) earlier.getSize());
    editor->timerCallback();

    EXPECT_FALSE (lockButtonOf (*editor).getToggleState());
    EXPECT_TRUE (browserIn (topBar, "A").excludedParameterIDs.isEmpty());
    EXPECT_TRUE (controlIn<juce::Button> (topBar, "A").getToggleState());
    EXPECT_TRUE (browserIn (topBar, "A").isVisible());
    EXPECT_EQ (browserIn (topBar, "A").getShownName(), "-init-");
    EXPECT_EQ (browserIn (topBar, "B").getShownName(), "-init-");
}

TEST_F (RestoreWhileOpen, AnUnreadableBlockChangesNothingInTheWindow)
{
    lockButtonOf (*editor).setToggleState (true, juce::dontSendNotification);
    lockButtonOf (*editor).onClick();
    const auto before = processor.stateRestoreCount.load();

    const char garbage[] = "not a state";
    processor.setStateInformation (garbage, (int) sizeof (garbage));
    editor->timerCallback();

    EXPECT_EQ (processor.stateRestoreCount.load(), before);
    EXPECT_TRUE (lockButtonOf (*editor).getToggleState());
    EXPECT_TRUE (processor.splitTestRecords.isDryWetLocked());
}
