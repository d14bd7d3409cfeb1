#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The host's window around the plug-in's editor, on the desktop as a host shows it, for as long
    as it lives. Needs an X display (the checks that use it run on a private one). */
class HostEditorWindow
{
public:
    explicit HostEditorWindow (juce::AudioPluginInstance& instance)
        : editor (instance.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;

        editor->setOpaque (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
    }

    /** On the desktop; it embeds the plug-in's view as the message loop turns. */
    bool isOpen() const { return editor != nullptr && editor->isOnDesktop() && editor->isShowing(); }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
