/*
 * Keeps a biquad's low-pass or high-pass coefficients for one cutoff and Q, recomputing them only
 * when those change. reset zeroes everything and forces the next update.
 */
#include "Filters.h"
#include "FloatingPointGuard.h"

void Filters::reset (float newSampleRate)
{
    sampleRate = newSampleRate;
    coefficients.fill (0.0f);

    for (auto& channelState : state)
        channelState.fill (0.0f);

    needsUpdate = true;
}

void Filters::updateCoefficients (float frequency, float q) noexcept
{
    // Coefficients stay all zero after reset until this runs once.
    if (!needsUpdate && frequency == cachedFrequency && q == cachedQ)
        return;

    static constexpr float twoPi = 6.28318530717958647f;
    const auto theta = twoPi * frequency / sampleRate;
    const auto alpha = std::sin (theta) / (2.0f * q);
    // 0.5 + beta equals 1 / (1 + alpha), so every coefficient is already divided by the cookbook's
    // a0.
    const auto beta = 0.5f * (1.0f - alpha) / (1.0f + alpha);
    const auto gamma = (0.5f + beta) * std::cos (theta);

    // Only the lowest bit of type selects the shape.
    if ((type & 1) == highPass)
    {
        const auto sum = 0.5f + beta + gamma;
        coefficients[0] = sum / 2.0f;
        coefficients[1] = -sum;
    }
    else
    {
        const auto sum = 0.5f + beta - gamma;
        coefficients[0] = sum / 2.0f;
        coefficients[1] = sum;
    }

    coefficients[2] = coefficients[0];
    // Stored as a1 and a2; processBiquad subtracts them.
    coefficients[3] = -2.0f * gamma;
    coefficients[4] = 2.0f * beta;

    cachedFrequency = frequency;
    cachedQ = q;
    needsUpdate = false;
}
