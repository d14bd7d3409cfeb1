#pragma once

#include <cmath>
#include <cstdint>

/** Tape wow and flutter: a periodic triangle (wow) plus random glides (flutter), as an offset
    in samples added to the delay length of both channels. */
class TapeModulator
{
public:
    // How often a flutter excursion starts: per-sample probability at tape 0 and its growth up to tape 1.
    static constexpr float flutterChanceAtRest = 0.00004f;
    static constexpr float flutterChancePerTape = 0.00076f;
    // Excursion depth 10..70 samples and glide speed 0.0027..0.0051 samples per sample.
    static constexpr float flutterDepthMinimum = 10.0f;
    static constexpr float flutterDepthRange = 60.0f;
    static constexpr float flutterSpeedMinimum = 0.0027f;
    static constexpr float flutterSpeedRange = 0.0024f;
    // Wow: a triangle up to 50 samples every 1.23 s, rising and falling at 318 samples per second.
    static constexpr float wowDepth = 50.0f;
    static constexpr float wowPeriodSeconds = 1.23f;
    static constexpr float wowSamplesPerSecond = 318.0f;

    /** Seeds the random source with a number of its own (safe on any thread). Not real-time. */
    TapeModulator();

    /** Starts from the given seed, otherwise as new. */
    explicit TapeModulator (std::int64_t seedToUse) noexcept
        : randomSeed (seedToUse)
    {
    }

    /** Restarts the random source from a fixed seed, so that renders repeat exactly. */
    void seed (std::int64_t newSeed) noexcept { randomSeed = newSeed; }

    /** Starts wow and flutter from rest, as a new modulator would, and sets the rate-dependent
        wow period and speed; the random source keeps its sequence. Not real-time. */
    void prepare (float newSampleRate) noexcept;

    /** The next offset in samples before scaling by the tape amount; tape (0..1) sets how
        often flutter excursions start. Audio thread. */
    float next (float tape) noexcept
    {
        return nextFlutter (tape) + nextWow();
    }

    /** Moves the state on exactly as numSamples calls of next (tape) would, for when their
        offsets are not needed (a tape amount of 0 scales them all to 0). Audio thread. */
    void advance (float tape, int numSamples) noexcept;

    float wowValue = 0.0f;
    int flutterState = flutterIdle;
    int wowState = wowDone;
    std::int64_t randomSeed = 0;
    float sampleRate = 44100.0f;
    bool wowActive = false;
    int wowCounter = 0;
    int wowPeriod = 0;
    float wowSpeed = 0.0f;
    float flutterValue = 0.0f;
    float flutterTarget = 0.0f;
    float flutterSpeed = 0.0f;
    /** The chance the threshold below was found for, and the smallest draw (the generator's
        top 32 bits) that does not start an excursion at that chance. */
    float thresholdChance = -1.0f;
    std::uint64_t drawThreshold = 0;

    enum FlutterState
    {
        flutterAttack = 0,
        flutterReturn = 1,
        flutterIdle = 2
    };

    enum WowState
    {
        wowRise = 0,
        wowFall = 1,
        wowDone = 2
    };

private:
    // The 48-bit linear congruential generator of juce::Random.
    static constexpr std::uint64_t multiplier = 0x5deece66dULL;
    static constexpr std::uint64_t increment = 11;
    static constexpr std::uint64_t mask48 = 0xffffffffffffULL;

    static std::int64_t freshSeed() noexcept;

    static std::uint64_t nextState (std::uint64_t state) noexcept { return (state * multiplier + increment) & mask48; }
    static std::uint32_t drawBits (std::uint64_t state) noexcept { return (std::uint32_t) (state >> 16); }

    /** A draw's value in [0, 1): values are clamped below 1. */
    static float drawValue (std::uint32_t bits) noexcept
    {
        static constexpr float twoTo32 = 4294967296.0f;
        static constexpr float largestBelowOne = 0.99999988f;

        const auto value = (float) bits / twoTo32;
        return value < largestBelowOne ? value : largestBelowOne;
    }

    /** Inline because it runs every sample. */
    float nextRandom() noexcept
    {
        randomSeed = (std::int64_t) nextState ((std::uint64_t) randomSeed);
        return drawValue (drawBits ((std::uint64_t) randomSeed));
    }

    static float excursionChance (float tape) noexcept { return flutterChanceAtRest + flutterChancePerTape * tape; }

    /** Advances over the draws, up to maxDraws, that start no excursion; returns their number. */
    int skipQuietDraws (float chance, int maxDraws) noexcept;

    /** continueFlutter and nextWow for samples whose draws start no excursion, a stretch of
        samples with the same course at a time. */
    void continueFlutterQuietly (int numSamples) noexcept;
    void continueWowQuietly (int numSamples) noexcept;

    static float moveTowards (float value, float target, float speed) noexcept
    {
        if (value < target)
            return target - value <= speed ? target : value + speed;

        return value - target <= speed ? target : value - speed;
    }

    float nextFlutter (float tape) noexcept
    {
        if (nextRandom() < excursionChance (tape))
        {
            flutterState = flutterAttack;
            flutterTarget = flutterDepthMinimum + flutterDepthRange * nextRandom();
            flutterSpeed = flutterSpeedMinimum + flutterSpeedRange * nextRandom();
        }

        return continueFlutter();
    }

    /** The flutter's step after the draw that may start an excursion. */
    float continueFlutter() noexcept
    {
        if (flutterState != flutterAttack && flutterValue < 2.0f * flutterSpeed)
        {
            flutterState = flutterIdle;
            return 0.0f;
        }

        if (std::abs (flutterTarget - flutterValue) <= 2.0f * flutterSpeed || flutterState == flutterReturn)
        {
            flutterState = flutterReturn;
            flutterValue = moveTowards (flutterValue, 0.0f, flutterSpeed);
            return flutterValue;
        }

        flutterState = flutterAttack;
        flutterValue = moveTowards (flutterValue, flutterTarget, flutterSpeed);

        if (std::abs (flutterTarget - flutterValue) < 2.0f * flutterSpeed)
            flutterState = flutterReturn;

        return flutterValue;
    }

    float nextWow() noexcept
    {
        ++wowCounter;

        if (wowCounter == wowPeriod)
        {
            wowActive = true;
            wowState = wowRise;
            wowCounter = 0;
        }
        else if (!(wowActive && (wowState == wowRise || wowState == wowFall)))
        {
            wowActive = false;
            wowValue = 0.0f;
            return 0.0f;
        }

        if (wowState == wowRise)
        {
            wowValue = moveTowards (wowValue, wowDepth, wowSpeed);

            if (std::abs (wowDepth - wowValue) < 2.0f * wowSpeed)
                wowState = wowFall;

            return wowValue;
        }

        wowValue = moveTowards (wowValue, 0.0f, wowSpeed);

        if (wowValue < 2.0f * wowSpeed)
            wowState = wowDone;

        return wowValue;
    }
};
