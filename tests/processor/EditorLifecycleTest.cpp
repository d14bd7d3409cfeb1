// The editor's whole life, over and over, as hosts put it through: created before the first
// preparation, while audio runs, after the resources were released; painted, ticked by its
// timer, resized and destroyed. Runs in the sanitizer build too (leaks, use after free).
#include "MessageLoop.h"
#include "PluginProcessor.h"
#include "ScopedDataHome.h"
#include "editor/MainControls.h"
#include "editor/ModeSelectBar.h"
#include "editor/PluginEditor.h"
#include "editor/TitleBar.h"
#include "gui/ComponentSearch.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace
{
constexpr int rounds = 12;

// A host's audio thread waits for its device between blocks; so does this one, and longer
// while there is no audio to process.
constexpr std::chrono::milliseconds pauseBetweenBlocks { 1 };

// Between two rounds of parameter changes from the host's thread.
constexpr std::chrono::microseconds automationPause { 100 };
}

TEST (EditorLifecycle, SurvivesBeingCreatedAndDestroyedInEveryProcessorState)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    ScopedDataHome home;
    setenv ("XDG_CONFIG_HOME", home.folder.getChildFile ("config").getFullPathName().toRawUTF8(), 1);

    VantrelDelayAudioProcessor processor;
    std::atomic<bool> audioRuns { false }, stop { false };
    std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;

            while (!stop)
            {
                if (audioRuns)
                {
                    buffer.clear();
                    buffer.setSample (0, 0, 0.5f);
                    processor.processBlock (buffer, midi);
                }
                std::this_thread::sleep_for (pauseBetweenBlocks);
            } });

    for (int round = 0; round < rounds; ++round)
    {
        if (round == 2)
        {
            processor.prepareToPlay (48000.0, 256);
            audioRuns = true;
        }
        if (round == 8)
        {
            audioRuns = false;
            processor.releaseResources();
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        ASSERT_NE (editor, nullptr);
        editor->setSize (550 + round * 80, (int) ((550 + round * 80) / 1.5));
        processor.setParamValue (ParamIDs::bypassAll, (float) (round % 2));
        processor.setParamValue (ParamIDs::mode, (float) (1 + round % 7));
        runMessageLoopFor (40.0);
        EXPECT_EQ (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f).getWidth(), editor->getWidth());
    }

    stop = true;
    audio.join();
    unsetenv ("XDG_CONFIG_HOME");
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

// The panels attach to parameters a host moves from its own thread at any moment: creating and
// destroying them meanwhile must touch no attachment that is gone, and the panels that remain
// must show the values the host left.
TEST (PanelLifetime, CreatedAndDestroyedWhileAnotherThreadMovesParameters)
{
    static constexpr int minimumRounds = 100;
    static constexpr double boundMilliseconds = 20000.0;

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    ScopedDataHome home;
    VantrelDelayAudioProcessor processor;
    std::atomic<bool> running { true };
    std::atomic<int> steps { 0 };
    std::thread automation ([&]
        {
            while (running.load())
            {
                for (const auto* id : { ParamIDs::timeMode, ParamIDs::midSideMode, ParamIDs::mode, ParamIDs::feedback, ParamIDs::pan })
                    processor.parameters.getParameter (id)->setValueNotifyingHost ((float) (steps % 8) / 7.0f);
                ++steps;
                std::this_thread::sleep_for (automationPause);
            } });

    // Panels keep coming and going until the host has moved the parameters meanwhile, however
    // late the machine lets its thread run.
    std::unique_ptr<MainControls> controls;
    std::unique_ptr<ModeSelectBar> bar;
    std::unique_ptr<TitleBar> title;
    const auto stepsBefore = steps.load();
    const auto end = juce::Time::getMillisecondCounterHiRes() + boundMilliseconds;

    for (int round = 0; round < minimumRounds || (steps.load() == stepsBefore && juce::Time::getMillisecondCounterHiRes() < end); ++round)
    {
        title.reset();
        bar.reset();
        controls.reset();
        controls = std::make_unique<MainControls> (processor);
        bar = std::make_unique<ModeSelectBar> (processor);
        title = std::make_unique<TitleBar> (processor);
        controls->setBounds (0, 0, 836, 302);
        bar->setBounds (0, 0, 880, 42);
        title->setBounds (0, 0, 852, 90);
        deliverPendingMessages();
    }

    const auto stepsMeanwhile = steps.load() - stepsBefore;
    running = false;
    automation.join();
    deliverPendingMessages();

    EXPECT_GT (stepsMeanwhile, 0) << "the host moved the parameters while the panels came and went";
    auto* pan = CV::findComponent<juce::Slider> (*controls, ParamIDs::pan);
    ASSERT_NE (pan, nullptr);
    EXPECT_FLOAT_EQ ((float) pan->getValue(), processor.parameters.getRawParameterValue (ParamIDs::pan)->load());
    // Modes 1 to 7 are the box's items in order.
    auto* modeBox = CV::findComponent<juce::ComboBox> (*bar, "Mode");
    ASSERT_NE (modeBox, nullptr);
    EXPECT_EQ (modeBox->getSelectedItemIndex() + 1, juce::roundToInt (processor.parameters.getRawParameterValue (ParamIDs::mode)->load()));
}
