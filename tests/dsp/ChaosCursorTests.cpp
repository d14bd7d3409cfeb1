/*
 * Checks ChaosCursor against hand-worked numbers for a delay and target of 1000 samples and a
 * chaos period of 2500. step moves the cursor. synchronise sets its phase from the song position
 * and echoOffset when playback starts. synchronise returns how far the position lies into a
 * segment of the target length, or nothing while stopped.
 */
#include "ChaosCursor.h"

#include <gtest/gtest.h>

namespace ChaosCursorTests
{
namespace
{
constexpr float target = 1000.0f;

// Fixes delay, target and period, so each test varies only the position and echoOffset.
TransportSnapshot playingAt (std::int64_t position, float echoOffset = 0.0f)
{
    TransportSnapshot transport;
    transport.playing = true;
    transport.positionSamples = position;
    transport.delayTime = target;
    transport.targetTime = target;
    transport.chaosPeriod = 2.5f * target;
    transport.echoOffset = echoOffset;
    transport.chaosMode = true;
    return transport;
}
}

TEST (ChaosCursor, RisesOverTwiceTheDelayAndFallsOverHalfOfIt)
{
    struct Row
    {
        int samples;
        float cursor;
    };
    // Period 2.5 T: 2 T rising at half speed, T / 2 falling at -2.
    const Row rows[] = { { 1, 0.5f }, { 1000, 500.0f }, { 2000, 1000.0f }, { 2250, 500.0f }, { 2500, 0.0f }, { 2501, 0.5f }, { 4500, 1000.0f }, { 5000, 0.0f } };

    ChaosCursor chaos;
    int done = 0;
    // The cursor rises half a sample per step for 2000 steps, then falls 2 per step: at 2250 it is
    // 1000 - 2 × 250 = 500, and step 2501 starts the next period at 0.5.
    for (const auto& row : rows)
    {
        // done carries over between rows, so each row's samples value is a running total of steps,
        // not an extra count.
        for (; done < row.samples; ++done)
            chaos.step (target, target);

        EXPECT_FLOAT_EQ (chaos.chaosCursor, row.cursor) << "after " << row.samples << " samples";
    }
}

TEST (ChaosCursor, StandsStillWhileTheDelayIsAtMostOneSample)
{
    ChaosCursor chaos;
    for (int n = 0; n < 100; ++n)
        chaos.step (target, 1.0f);

    EXPECT_EQ (chaos.chaosCursor, 0.0f);
}

TEST (ChaosCursor, StartsFromTheSongPositionWhenPlaybackStarts)
{
    struct Row
    {
        std::int64_t position;
        float echoOffset;
        float cursor;
        bool returning;
    };
    const Row rows[] = {
        { 0, 0.0f, 0.0f, false },
        { 1000, 0.0f, 500.0f, false },
        { 2500 * 7 + 1000, 0.0f, 500.0f, false }, // whole periods later, same phase
        { 2250, 0.0f, 500.0f, true },             // a quarter of the way down
        { 0, 0.4f, 500.0f, false },               // echoOffset shifts the cycle by 0.4 P = 1000 samples
        { 1600, 0.4f, 50.0f, false },             // wraps past the period end
    };

    for (const auto& row : rows)
    {
        ChaosCursor chaos;
        // An arbitrary start value, so the check shows that synchronise overwrites whatever the
        // cursor held.
        chaos.chaosCursor = 321.0f;
        chaos.synchronise (playingAt (row.position, row.echoOffset));
        EXPECT_FLOAT_EQ (chaos.chaosCursor, row.cursor) << "position " << row.position;
        EXPECT_EQ (chaos.chaosReturning, row.returning) << "position " << row.position;
    }
}

TEST (ChaosCursor, RunsFreelyOnceStarted)
{
    ChaosCursor chaos;
    chaos.synchronise (playingAt (1000));
    chaos.step (target, target);
    chaos.synchronise (playingAt (1001 + 800));

    // Had the second synchronise reset the phase, position 1801 would give 900.5; 500.5 is the
    // first synchronise's 500 plus one step.
    EXPECT_FLOAT_EQ (chaos.chaosCursor, 500.5f);
}

TEST (ChaosCursor, AlignsReverseSegmentsToTheSongPosition)
{
    ChaosCursor chaos;
    EXPECT_EQ (chaos.synchronise (playingAt (12345)), 345);

    auto stopped = playingAt (12345);
    stopped.playing = false;
    EXPECT_FALSE (chaos.synchronise (stopped).has_value());
    EXPECT_FALSE (chaos.wasPlaying);

    // A pre-roll counts on through the song start: 250 samples before it, a segment of 1000
    // is 750 samples in.
    EXPECT_EQ (chaos.synchronise (playingAt (-250)), 750);
    EXPECT_EQ (chaos.synchronise (playingAt (-1000)), 0);
    // Negative positions count on modulo 1000 towards positive offsets: -12345 lies 655 samples
    // into its segment.
    EXPECT_EQ (chaos.synchronise (playingAt (-12345)), 655);
}

TEST (ChaosCursor, TempoModeAddsBackTheTruncatedFraction)
{
    ChaosCursor chaos;
    auto transport = playingAt (100000);
    transport.tempoMode = true;
    transport.exactTargetTime = 1000.5; // half a sample lost per segment: 50 after 100 segments
    // The expected 950 is the position less the 50 lost samples, modulo the integer segment length
    // of 1000.
    EXPECT_EQ (chaos.synchronise (transport), (100000 - 50) % 1000);
}
} // namespace ChaosCursorTests
