// The editor's whole life, over and over, as hosts put it through: created before the first
// preparation, while audio runs, after the resources were released; painted, ticked by its
// timer, resized and destroyed. Runs in the sanitizer build too (leaks, use after free).
#include "MessageLoop.h"
#include "PluginProcessor.h"
#include "ScopedDataHome.h"
#include "editor/PluginEditor.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
constexpr int rounds = 12;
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
                std::this_thread::yield();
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
