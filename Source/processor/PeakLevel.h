#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>

/** The largest magnitude of one output channel since the meter last took it. The audio thread
    raises it once per block; the meter takes it with an exchange, which starts the next period,
    so no peak between two frames of the meter is lost. Samples count as |min (sample, 1)|, as
    the meters always read them. Lock-free and allocation-free on both sides. */
class PeakLevel
{
public:
    /** Audio thread: one pass over the block. */
    void keepLargest (const float* samples, int numSamples) noexcept
    {
        auto largest = 0.0f;

        for (int i = 0; i < numSamples; ++i)
            largest = std::max (largest, std::abs (std::min (samples[i], 1.0f)));

        raiseTo (largest);
    }

    /** Any thread: makes the level at least this. */
    void raiseTo (float magnitude) noexcept
    {
        auto current = level.load (std::memory_order_relaxed);

        while (magnitude > current && !level.compare_exchange_weak (current, magnitude, std::memory_order_relaxed))
        {
        }
    }

    /** The meter's frame: the largest magnitude since the last take, and a fresh start. */
    float take() noexcept { return level.exchange (0.0f, std::memory_order_relaxed); }

    /** The level as it stands, without taking it. */
    float peek() const noexcept { return level.load (std::memory_order_relaxed); }

private:
    std::atomic<float> level { 0.0f };
};
