/*
 * Renders every golden case and writes the digest lines, each ending in a newline, to the stored
 * file under the source root given as the only argument; it exits with 2 on wrong usage or when
 * the folder or file cannot be written.
 */
#include "GoldenRenders.h"

#include <juce_events/juce_events.h>

#include <iostream>

/** Writes the golden digests: only on purpose, when the sound is meant to change. */
int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: quello-golden-write SOURCE_ROOT\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto file = GoldenRenders::storedFile (juce::File (juce::String (argv[1])));
    const auto lines = GoldenRenders::digestAll();

    if (!file.getParentDirectory().createDirectory() || !file.replaceWithText (lines.joinIntoString ("\n") + "\n"))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return 2;
    }

    std::cout << "Golden renders: " << lines.size() << " lines in " << file.getFullPathName() << "\n";
    return 0;
}
