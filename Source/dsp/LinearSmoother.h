#pragma once

#include <cmath>

/** A per-sample glide towards a target in straight segments: the step is recomputed from the
    remaining distance once per block, so the approach slows down as the target nears. */
struct LinearSmoother
{
    /** Sets the target and the step that would cover the remaining distance in smoothingSamples. */
    void setTarget (float newTarget, float smoothingSamples) noexcept
    {
        target = newTarget;
        step = std::abs (target - current) / smoothingSamples;
    }

    /** One sample of glide. Once a step no longer changes the value (it fell below half the
        float resolution near the target) the value creeps on by the smallest step a float can
        take: landing on the target at once would jump, which a long delay time makes audible
        (28 samples of a one-second delay at 48 kHz). */
    void next() noexcept
    {
        const auto distance = target - current;

        if (std::abs (distance) > step)
        {
            const auto moved = distance > 0.0f ? current + step : current - step;
            current = moved == current ? std::nextafter (current, target) : moved;
        }
        else
        {
            current = target;
        }
    }

    bool isSettled() const noexcept { return current == target; }

    float current = 0.0f;
    float step = 0.0f;
    float target = 0.0f;
};
