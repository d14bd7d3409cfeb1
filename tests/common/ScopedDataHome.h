#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <unistd.h>

/** Points XDG_DATA_HOME and HOME at a fresh temporary folder for one test, so nothing touches
    the real home folders. */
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
    }

    ~ScopedDataHome() { folder.deleteRecursively(); }

    const juce::File folder;
};
