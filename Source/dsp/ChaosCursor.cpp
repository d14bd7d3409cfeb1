#include "ChaosCursor.h"
#include "FloatingPointGuard.h"

#include <cmath>

namespace
{
// Share of the chaos period spent rising (2 T of 2.5 T).
constexpr float risingShare = 2.0f;

/** The place of t in a cycle of the given length, in [0, length) for negative t too: a pre-roll
    or count-in before the song start is time like any other, so the cycles run on through 0. */
std::int64_t placeInCycle (std::int64_t t, std::int64_t length) noexcept
{
    const auto remainder = t % length;
    return remainder < 0 ? remainder + length : remainder;
}

/** Whole samples of a drift, rounded down so that negative positions drift evenly too (at or
    after the song start this is the truncation it always was). */
std::int64_t wholeSamplesOf (double drift) noexcept
{
    return (std::int64_t) std::floor (drift);
}
}

std::optional<int> ChaosCursor::synchronise (const TransportSnapshot& transport) noexcept
{
    if (!transport.playing)
    {
        wasPlaying = false;
        return std::nullopt;
    }

    if (transport.delayTime <= 1.0f || transport.targetTime <= 1.0f)
    {
        wasPlaying = true;
        return std::nullopt;
    }

    const auto t = transport.positionSamples;

    // The target was truncated to whole samples: add back the fraction lost since the song start.
    std::int64_t drift = 0;
    if (transport.tempoMode)
        drift = wholeSamplesOf (((double) t / transport.delayTime) * (transport.exactTargetTime - transport.targetTime));

    const auto segmentLength = (std::int64_t) transport.delayTime;
    const auto segmentCounter = (int) placeInCycle (t - drift, segmentLength);

    syncCursor = transport.chaosMode ? cursorForSongPosition (transport) : chaosCursor;

    if (!wasPlaying)
        chaosCursor = syncCursor;

    wasPlaying = true;
    return segmentCounter;
}

float ChaosCursor::cursorForSongPosition (const TransportSnapshot& transport) noexcept
{
    const auto period = transport.chaosPeriod;
    const auto target = transport.targetTime;

    if (period < 1.0f)
        return 0.0f;

    const auto t = transport.positionSamples;
    const auto wholePeriod = (std::int64_t) period;
    const auto fractionDrift = wholeSamplesOf ((double) (period - std::trunc (period)) * (double) t / period);
    const auto phase = placeInCycle (t - fractionDrift, wholePeriod);

    auto cursor = transport.echoOffset * period + (float) phase;
    if (cursor > period)
        cursor -= period;

    if (cursor >= risingShare * target)
    {
        chaosReturning = true;
        return target + returningStep * (cursor - risingShare * target);
    }

    chaosReturning = false;
    return cursor * risingStep;
}
