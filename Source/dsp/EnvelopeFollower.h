#pragma once

#include "SimdLanes.h"

#include <cmath>
#include <limits>

/** Mean-square level detector with separate attack and release times, used for ducking. */
struct EnvelopeFollower
{
    /** Not real-time: zeroes the envelope and the coefficients. */
    void prepare (float newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        envelope = 0.0f;
        attackCoefficient = 0.0f;
        releaseCoefficient = 0.0f;
    }

    /** Once per block; times in milliseconds (0 responds instantly). */
    void setTimes (float attackMs, float releaseMs) noexcept
    {
        attackCoefficient = coefficientFor (attackMs);
        releaseCoefficient = coefficientFor (releaseMs);
    }

    /** Feeds one sample into the detector. */
    void track (float x) noexcept { envelope = nextEnvelope (envelope, x, attackCoefficient, releaseCoefficient); }

    /** The envelope after sample x, in one value type: a float for one channel, or a Simd::Pair
        for channels side by side. Both products are formed before the choice between them,
        which equals choosing the coefficient first but does not wait for the comparison; and
        the envelope is never negative (it moves between itself and the power), so the flush
        compares it as it is. Together they shorten the path from one sample's envelope to the
        next. */
    template <typename Value>
    static Value nextEnvelope (Value envelope, Value x, Value attack, Value release) noexcept
    {
        const auto power = x * x;
        const auto difference = envelope - power;
        const auto attacking = difference * attack;
        const auto releasing = difference * release;
        const auto moved = (power > envelope ? attacking : releasing) + power;
        return moved < Simd::broadcastTo<Value> (std::numeric_limits<float>::min()) ? Simd::broadcastTo<Value> (0.0f) : moved;
    }

    /** The detected RMS level. */
    float level() const noexcept { return std::sqrt (envelope); }

    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
    float sampleRate = 44100.0f;
    float envelope = 0.0f;

private:
    float coefficientFor (float milliseconds) const noexcept
    {
        // ln 0.368: the envelope covers 63.2 % of a step in the given time.
        static constexpr float logOfTimeConstantShare = -0.99967235f;

        if (milliseconds <= 0.0f)
            return 0.0f;

        return std::exp (logOfTimeConstantShare / (milliseconds * sampleRate * 0.001f));
    }
};
