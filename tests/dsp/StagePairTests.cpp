// The two-channel forms the engine runs against the one-channel stages they are made from:
// every output and the state handed back must agree to the bit, hostile input included.
#include "StereoPair.h"
#include "TestSignals.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace StagePairTests
{
using TestSignals::bitsOf;
namespace
{
// 6000 samples split by the branches below: samples 0 to 1999 are noise, 2000 to 2049 a burst at
// 1000 times that level, 2050 to 5899 silence (3850 samples, long enough for tails to decay into
// subnormals), and 5900 to 5999 noise again.
constexpr float sampleRate = 48000.0f;
constexpr int numSamples = 6000;

/** Noise with a loud burst, a silent stretch long enough for tails to reach subnormal levels,
    and values no converter delivers. */
std::vector<float> hostileSignal (int seed)
{
    // Seeded, so each signal is the same on every run; the test uses seeds 1 and 2 so that left
    // and right differ.
    juce::Random random (seed);
    std::vector<float> signal;

    for (int n = 0; n < numSamples; ++n)
    {
        if (n < numSamples / 3)
            signal.push_back (random.nextFloat() - 0.5f);
        else if (n < numSamples / 3 + 50)
            signal.push_back (1000.0f * (random.nextFloat() - 0.5f));
        else if (n < numSamples - 100)
            signal.push_back (0.0f);
        else
            signal.push_back (random.nextFloat() - 0.5f);
    }

    // The smallest subnormal, a negative subnormal (half the smallest normal), infinity, a quiet
    // NaN and the largest finite float.
    const float specials[] = { std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::min() / 2.0f, std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max() };

    // k runs 0 to 4, which puts the specials at 5960, 5967, 5974, 5981 and 5988, all inside the
    // closing noise stretch.
    for (size_t k = 0; k < std::size (specials); ++k)
        signal[(size_t) numSamples - 40 + 7 * k] = specials[k];

    return signal;
}

/** A stage in both forms: make() gives a step that runs one sample of both channels through
    the two-channel form (paired) and through two one-channel stages (single). */
struct StageCase
{
    const char* name;
    // Each call to make() builds fresh stages. The step it returns takes one left and one right
    // input and fills paired and single, both indexed by channel.
    std::function<std::function<void (float, float, float (&)[2], float (&)[2])>()> make;
};

std::function<void (float, float, float (&)[2], float (&)[2])> envelopes()
{
    // Held by shared_ptr because std::function copies its lambda, and every copy must drive the
    // same stages so their state carries from sample to sample.
    auto followers = std::make_shared<std::array<EnvelopeFollower, 2>>();
    (*followers)[0].prepare (sampleRate);
    (*followers)[1].prepare (sampleRate);
    (*followers)[0].setTimes (0.3f, 40.0f);
    (*followers)[1].setTimes (25.0f, 0.0f);
    // The pair is built once the followers are prepared and timed. After that, the followers keep
    // running on their own next to it.
    auto pair = std::make_shared<StereoPair::EnvelopePair> ((*followers)[0], (*followers)[1]);

    return [followers, pair] (float x0, float x1, float (&paired)[2], float (&single)[2])
    {
        pair->track (StereoPair::make (x0, x1));
        (*followers)[0].track (x0);
        (*followers)[1].track (x1);
        // Both forms are read after every sample, so a difference is caught at the first sample it
        // appears.
        paired[0] = pair->envelope[0];
        paired[1] = pair->envelope[1];
        single[0] = (*followers)[0].envelope;
        single[1] = (*followers)[1].envelope;
    };
}

std::function<void (float, float, float (&)[2], float (&)[2])> frequencyShifters()
{
    auto shifters = std::make_shared<std::array<FrequencyShifter, 2>>();
    (*shifters)[0].prepare (sampleRate);
    (*shifters)[1].prepare (sampleRate);
    (*shifters)[0].setShift (300.0f);
    (*shifters)[1].setShift (-1250.0f);
    auto pair = std::make_shared<StereoPair::FrequencyShifterPair> ((*shifters)[0], (*shifters)[1]);
    // Counts the step's calls and is shared by every copy of the step.
    auto count = std::make_shared<int> (0);

    return [shifters, pair, count] (float x0, float x1, float (&paired)[2], float (&single)[2])
    {
        // The state goes back and forth between the forms now and then, as at block ends.
        if (++*count % 97 == 0)
        {
            // Every 97th sample the pair writes its state back into the one-channel shifters and
            // is rebuilt from them, about 61 times over 6000 samples. Any loss in that round trip
            // would make the two forms part ways.
            pair->storeTo ((*shifters)[0], (*shifters)[1]);
            *pair = StereoPair::FrequencyShifterPair ((*shifters)[0], (*shifters)[1]);
        }

        // The pair works in place, so it is given the inputs in the paired slots.
        paired[0] = x0;
        paired[1] = x1;
        pair->process (paired[0], paired[1]);
        single[0] = (*shifters)[0].process (x0);
        single[1] = (*shifters)[1].process (x1);
    };
}

std::function<void (float, float, float (&)[2], float (&)[2])> biquads()
{
    // The one-channel filter provides the coefficients and the per-channel states for both forms.
    auto filter = std::make_shared<Filters>();
    filter->reset (sampleRate);
    filter->type = Filters::highPass;
    filter->updateCoefficients (180.0f, 4.0f);
    auto coefficients = std::make_shared<BiquadCoefficients<StereoPair::Pair>>();

    // Both channels share one set of coefficients, so each coefficient is broadcast to both halves
    // of the pair.
    for (size_t k = 0; k < coefficients->size(); ++k)
        (*coefficients)[k] = StereoPair::broadcast (filter->coefficients[k]);

    // The paired state starts from the filter's two per-channel states, so both forms start alike.
    auto state = std::make_shared<BiquadState<StereoPair::Pair>> (StereoPair::pairEach (filter->state[0], filter->state[1]));

    return [filter, coefficients, state] (float x0, float x1, float (&paired)[2], float (&single)[2])
    {
        // The same processBiquad runs on a pair here and on a single float below.
        const auto y = processBiquad (*coefficients, *state, StereoPair::make (x0, x1));
        paired[0] = y[0];
        paired[1] = y[1];
        // The one-channel form runs each channel through its own state with the shared
        // coefficients.
        single[0] = processBiquad (filter->coefficients, filter->state[0], x0);
        single[1] = processBiquad (filter->coefficients, filter->state[1], x1);
    };
}

class TwoChannelForm : public ::testing::TestWithParam<StageCase>
{
};
}

TEST_P (TwoChannelForm, MatchesTheOneChannelStageToTheBit)
{
    const auto left = hostileSignal (1);
    const auto right = hostileSignal (2);
    // A fresh step for each run of the test, so state never carries over from another case.
    auto step = GetParam().make();

    for (size_t n = 0; n < (size_t) numSamples; ++n)
    {
        float paired[2], single[2];
        step (left[n], right[n], paired, single);

        for (size_t channel = 0; channel < 2; ++channel)
            ASSERT_EQ (bitsOf (paired[channel]), bitsOf (single[channel])) << "sample " << n << ", channel " << channel;
    }
}

// Each instance is named after its case's name field.
INSTANTIATE_TEST_SUITE_P (Stages,
    TwoChannelForm,
    ::testing::Values (StageCase { "EnvelopeFollower", envelopes }, StageCase { "FrequencyShifter", frequencyShifters }, StageCase { "Biquad", biquads }),
    [] (const auto& info)
    { return std::string (info.param.name); });
} // namespace StagePairTests
