#include "TapeModulator.h"

#include <juce_core/juce_core.h>

#include <array>

TapeModulator::TapeModulator()
{
    randomSeed = juce::Random::getSystemRandom().nextInt64();
}

void TapeModulator::prepare (float newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    wowPeriod = (int) (wowPeriodSeconds * sampleRate);
    wowSpeed = wowSamplesPerSecond / sampleRate;
}

void TapeModulator::advance (float tape, int numSamples) noexcept
{
    for (auto done = 0; done < numSamples;)
    {
        const auto quiet = skipQuietDraws (excursionChance (tape), numSamples - done);

        for (auto i = 0; i < quiet; ++i)
        {
            continueFlutter();
            nextWow();
        }

        done += quiet;

        if (done < numSamples)
        {
            next (tape);
            ++done;
        }
    }
}

int TapeModulator::skipQuietDraws (float chance, int maxDraws) noexcept
{
    // The draws' values never fall as their bits rise, so the draws that start an excursion are
    // exactly those below one threshold, found once per chance.
    if (chance != thresholdChance)
    {
        std::uint64_t low = 0, high = std::uint64_t (1) << 32;

        while (low < high)
        {
            const auto middle = (low + high) / 2;

            if (drawValue ((std::uint32_t) middle) < chance)
                low = middle + 1;
            else
                high = middle;
        }

        thresholdChance = chance;
        drawThreshold = low;
    }

    // Four states from one: s(n + j) = a(j) s(n) + c(j), so the four draws do not wait for each other.
    struct Jump
    {
        std::uint64_t factor, offset;
    };

    static constexpr auto jumps = []
    {
        std::array<Jump, 4> result {};
        Jump jump { multiplier, increment };

        for (auto& entry : result)
        {
            entry = jump;
            jump = { (jump.factor * multiplier) & mask48, (jump.offset * multiplier + increment) & mask48 };
        }

        return result;
    }();

    const auto quiet = [this] (std::uint64_t state)
    { return drawBits (state) >= drawThreshold; };

    auto state = (std::uint64_t) randomSeed;
    auto count = 0;

    for (; count + (int) jumps.size() <= maxDraws; count += (int) jumps.size())
    {
        std::array<std::uint64_t, jumps.size()> ahead {};

        for (size_t j = 0; j < jumps.size(); ++j)
            ahead[j] = (jumps[j].factor * state + jumps[j].offset) & mask48;

        if (!(quiet (ahead[0]) && quiet (ahead[1]) && quiet (ahead[2]) && quiet (ahead[3])))
            break;

        state = ahead.back();
    }

    for (; count < maxDraws && quiet (nextState (state)); ++count)
        state = nextState (state);

    randomSeed = (std::int64_t) state;
    return count;
}
