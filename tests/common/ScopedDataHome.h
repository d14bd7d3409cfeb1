#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <unistd.h>

/** Points XDG_DATA_HOME, HOME and XDG_DATA_DIRS at a fresh temporary folder for one test, so
    nothing touches the real home folders and no system-wide factory presets are listed. The
    system data folder is "system" inside it (not created). */
class ScopedDataHome
{
public:
    // CTest runs tests as parallel processes: the process ID keeps their folders apart.
    ScopedDataHome()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quello-preset-test-" + juce::String (getpid()), {}, false))
    {
        folder.createDirectory();
        setenv ("XDG_DATA_HOME", folder.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
        setenv ("HOME", folder.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_DIRS", systemData.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedDataHome() { folder.deleteRecursively(); }

    const juce::File folder;
    const juce::File systemData = folder.getChildFile ("system");
};
