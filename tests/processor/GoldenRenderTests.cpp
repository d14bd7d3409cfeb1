#include "GoldenRenders.h"
#include "WideDiffusion.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// Bit-exact: the digests pin the exact float output, so any change of the sound fails here,
// however small. A change made on purpose is regenerated with `make golden` and explained in its commit.
namespace
{
void expectTheCommittedDigests()
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::StringArray stored;
    GoldenRenders::storedFile (juce::File (QUELLO_SOURCE_DIR)).readLines (stored);
    stored.removeEmptyStrings();

    const auto actual = GoldenRenders::digestAll();
    ASSERT_EQ (stored.size(), actual.size()) << "the set of golden renders changed: run `make golden` on purpose";

    for (int i = 0; i < actual.size(); ++i)
        EXPECT_EQ (actual[i], stored[i]) << "columns: name, stretch of 4096 samples, hash, RMS, peak";
}
}

TEST (GoldenRenders, EveryCaseSoundsExactlyAsCommitted)
{
    expectTheCommittedDigests();
}

// On a processor with AVX-512 the engine runs the diffusers in its lanes; the portable path must
// sound the same to the bit (elsewhere both runs take the portable path).
TEST (GoldenRenders, ThePortablePathSoundsTheSame)
{
    WideDiffusion::allow (false);
    expectTheCommittedDigests();
    WideDiffusion::allow (true);
}
