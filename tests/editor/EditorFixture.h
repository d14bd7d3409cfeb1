#pragma once

#include "Controls.h"
#include "PictureTest.h"

#include "PluginProcessor.h"
#include "ScopedDataHome.h"
#include "editor/PluginEditor.h"

#include <cstdlib>

/** The window's parts, found through the component tree by the names the window gives them. */
inline TopBar& topBarOf (juce::Component& window) { return controlIn<TopBar> (window, "TopBar"); }
inline TitleBar& titleBarOf (juce::Component& window) { return controlIn<TitleBar> (window, "TitleBar"); }
inline MainControls& mainControlsOf (juce::Component& window) { return controlIn<MainControls> (window, "MainControls"); }
inline ModeSelectBar& modeSelectBarOf (juce::Component& window) { return controlIn<ModeSelectBar> (window, "ModeSelectBar"); }
inline SettingsPanel& settingsPanelOf (juce::Component& window) { return controlIn<SettingsPanel> (window, "SettingsPanel"); }
inline juce::Label& helpLineOf (juce::Component& window) { return controlIn<juce::Label> (window, "HelpLine"); }
inline juce::Button& resetButtonOf (juce::Component& window) { return controlIn<juce::Button> (window, "ResetButton"); }
inline juce::Button& lockButtonOf (juce::Component& window) { return controlIn<juce::Button> (window, "LockButton"); }

/** A mouse event on a component, as the framework delivers it to the component's listeners. */
inline juce::MouseEvent mouseOn (juce::Component& component, juce::ModifierKeys modifiers = {}, juce::Point<float> position = { 1.0f, 1.0f })
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, modifiers, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
        &component, &component, now, position, now, 1, false };
}

/** Points the settings file at a fresh folder for the life of a test. */
class FreshSettings
{
public:
    FreshSettings()
    {
        folder.createDirectory();
        setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~FreshSettings()
    {
        unsetenv ("XDG_CONFIG_HOME");
        folder.deleteRecursively();
    }

    juce::File settingsFile() const { return CV::PreferencesManager::getDefaultFile(); }

private:
    juce::File folder = juce::File::createTempFile ("quello-settings");
};
