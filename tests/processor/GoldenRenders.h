#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** Short renders that pin the product's sound: the start of the demonstration phrase through
    every playback mode and the main stages, reduced to one digest line per stretch of output. */
namespace GoldenRenders
{
/** One pinned sound: a name and the parameter values (own units) that differ from the defaults
    (every case starts from a shorter delay time than the default, so that its echoes are heard).
    A case with settling time first runs that long on silence with the transport stopped, so that
    every value has settled when the phrase starts, as it has in a session left running. */
struct Case
{
    const char* name;
    std::vector<std::pair<const char*, float>> settings;
    double settleSeconds = 0.0;
};

const std::vector<Case>& cases();

/** Renders a case and describes its output, one line per stretch of samples:
    "name stretch hash rms peak"; the hash covers the exact bits of every sample. */
juce::StringArray digest (const Case& renderCase);

/** Every case's digest, in the order of cases(). */
juce::StringArray digestAll();

/** Where the committed digests live. */
juce::File storedFile (const juce::File& sourceRoot);
}
