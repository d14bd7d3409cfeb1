#include "TapeModulator.h"
#include "FloatingPointGuard.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>

namespace
{
/** Takes at once up to maxSteps steps of `value = value + step` that provably end where the
    steps one by one would. Inside one binade, away from its edges, every sum rounds to the
    value plus the same multiple of the binade's spacing (unless the step lies exactly halfway
    between two multiples), so n steps add n times that multiple, exactly. `going (v)` must
    hold at every value the steps pass through; it is checked at the last one only, so once
    false along the steps it must stay false. Returns the number of steps taken. */
template <typename Going>
int leapSteps (float& value, float step, int maxSteps, Going&& going) noexcept
{
    // Shorter runs are left to the caller's loop.
    static constexpr int shortestLeap = 4;
    static constexpr int fractionBits = std::numeric_limits<float>::digits - 1;

    if (maxSteps < shortestLeap || !(value >= std::numeric_limits<float>::min()) || !(value <= std::numeric_limits<float>::max()))
        return 0;

    auto exponent = 0;
    std::frexp (value, &exponent);
    const auto bottom = std::ldexp (1.0, exponent - 1);
    const auto spacing = std::ldexp (bottom, -fractionBits);
    const auto units = (double) step / spacing;
    const auto multiple = std::round (units);

    if (multiple == 0.0 || std::abs (units - std::trunc (units)) == 0.5)
        return 0;

    const auto increment = (float) (multiple * spacing);
    const auto lowest = bottom + spacing, highest = 2.0 * bottom - spacing;
    const auto room = ((step > 0.0f ? highest : lowest) - (double) value) / (double) increment;

    for (auto steps = (int) std::min ((double) maxSteps, std::floor (room)); steps >= shortestLeap; steps /= 2)
    {
        // Exact: fewer than 2^23 spacings, and a multiple of the spacing inside the binade.
        const auto landed = value + (float) steps * increment;

        if (landed >= lowest && landed <= highest && going (landed))
        {
            value = landed;
            return steps;
        }
    }

    return 0;
}
}

TapeModulator::TapeModulator()
    : randomSeed (freshSeed())
{
}

std::int64_t TapeModulator::freshSeed() noexcept
{
    // Hosts create instances on several threads at once: each takes its own number from an
    // atomic counter, mixed with the clock so that instances of different runs differ too
    // (splitmix64's finaliser spreads both over every bit).
    static std::atomic<std::uint64_t> instancesCreated { 0 };
    static constexpr std::uint64_t goldenGamma = 0x9e3779b97f4a7c15ULL;

    auto z = (instancesCreated.fetch_add (1, std::memory_order_relaxed) + 1) * goldenGamma
        + (std::uint64_t) juce::Time::getHighResolutionTicks();
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return (std::int64_t) (z ^ (z >> 31));
}

void TapeModulator::prepare (float newSampleRate) noexcept
{
    const auto seedKept = randomSeed;
    *this = TapeModulator (seedKept);
    sampleRate = newSampleRate;
    wowPeriod = (int) (wowPeriodSeconds * sampleRate);
    wowSpeed = wowSamplesPerSecond / sampleRate;
}

void TapeModulator::advance (float tape, int numSamples) noexcept
{
    for (auto done = 0; done < numSamples;)
    {
        const auto quiet = skipQuietDraws (excursionChance (tape), numSamples - done);
        continueFlutterQuietly (quiet);
        continueWowQuietly (quiet);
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

// The stretches below step with a plain addition or subtraction where moveTowards() provably
// takes that branch (more than the speed away from where it moves to), so that each step waits
// only for the one addition before it, not for a comparison and a choice as well; and they leap
// over the steps that leapSteps() can add at once, most of a glide.
void TapeModulator::continueFlutterQuietly (int numSamples) noexcept
{
    for (auto remaining = numSamples; remaining > 0;)
    {
        const auto twiceSpeed = 2.0f * flutterSpeed;

        // Idle, nothing moves until the next excursion starts.
        if (flutterState != flutterAttack && flutterValue < twiceSpeed)
        {
            flutterState = flutterIdle;
            return;
        }

        if (flutterState == flutterReturn)
        {
            // At twice the speed or more above 0, each step falls by the speed.
            auto value = flutterValue;
            const auto falling = [twiceSpeed] (float v)
            { return !(v < twiceSpeed); };

            for (; remaining > 0 && falling (value); --remaining)
            {
                remaining -= leapSteps (value, -flutterSpeed, remaining - 1, falling);
                value = value - flutterSpeed;
            }

            flutterValue = value;
        }
        else if (flutterState == flutterAttack && !(std::abs (flutterTarget - flutterValue) <= twiceSpeed))
        {
            // More than twice the speed from the target, each step moves the speed towards it.
            auto value = flutterValue;
            const auto step = value < flutterTarget ? flutterSpeed : -flutterSpeed;
            const auto approaching = [this, twiceSpeed, rising = step > 0.0f] (float v)
            { return (rising ? v < flutterTarget : v > flutterTarget) && !(std::abs (flutterTarget - v) <= twiceSpeed); };

            while (remaining > 0 && !(std::abs (flutterTarget - value) <= twiceSpeed))
            {
                remaining -= leapSteps (value, step, remaining - 1, approaching);
                value = value + step;
                --remaining;

                if (std::abs (flutterTarget - value) < twiceSpeed)
                {
                    flutterState = flutterReturn;
                    break;
                }
            }

            flutterValue = value;
        }
        else
        {
            continueFlutter();
            --remaining;
        }
    }
}

void TapeModulator::continueWowQuietly (int numSamples) noexcept
{
    for (auto remaining = numSamples; remaining > 0;)
    {
        const auto moving = wowActive && (wowState == wowRise || wowState == wowFall);
        const auto untilNextCycle = wowCounter < wowPeriod ? wowPeriod - 1 - wowCounter : remaining;
        const auto stretch = std::min (remaining, untilNextCycle);

        if (stretch <= 0)
        {
            nextWow();
            --remaining;
            continue;
        }

        // Between cycles only the counter moves, up to the sample that starts the next cycle.
        if (!moving)
        {
            wowCounter += stretch;
            wowActive = false;
            wowValue = 0.0f;
            remaining -= stretch;
            continue;
        }

        const auto twiceSpeed = 2.0f * wowSpeed;
        auto value = wowValue;
        auto steps = 0;

        if (wowState == wowRise)
        {
            // Below the depth by twice the speed or more, a step neither stops nor ends the rise.
            const auto rising = [this, twiceSpeed] (float v)
            { return v < wowDepth && !(wowDepth - v <= wowSpeed) && !(std::abs (wowDepth - v) < twiceSpeed); };

            while (steps < stretch && value < wowDepth && !(wowDepth - value <= wowSpeed))
            {
                steps += leapSteps (value, wowSpeed, stretch - steps - 1, rising);
                value = value + wowSpeed;
                ++steps;

                if (std::abs (wowDepth - value) < twiceSpeed)
                {
                    wowState = wowFall;
                    break;
                }
            }
        }
        else
        {
            const auto falling = [this, twiceSpeed] (float v)
            { return !(v < 0.0f) && !(v <= wowSpeed) && !(v < twiceSpeed); };

            while (steps < stretch && !(value < 0.0f) && !(value <= wowSpeed))
            {
                steps += leapSteps (value, -wowSpeed, stretch - steps - 1, falling);
                value = value - wowSpeed;
                ++steps;

                if (value < twiceSpeed)
                {
                    wowState = wowDone;
                    break;
                }
            }
        }

        wowValue = value;
        wowCounter += steps;
        remaining -= steps;

        // A step the stretch does not cover takes the general course.
        if (steps == 0)
        {
            nextWow();
            --remaining;
        }
    }
}
