#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

/** Reverse playback buffer of one channel: records the input forwards and plays it
    backwards in segments of the delay time, each faded in and out. Plain value class:
    `prepare` allocates (preparation thread), everything else runs on the audio thread. */
class ReverseBuffer
{
public:
    /** Sizes the buffer for at least four seconds, clears it and restarts the segments. */
    void prepare (float sampleRate);

    /** Zeroes the recorded material; positions and segment counter are kept. */
    void flush() noexcept;

    /** The positions and the data of one buffer as plain values, for loops that keep them in
        registers: write() and read() act on the buffer through one of these. */
    struct Cursor
    {
        /** Records one input sample. */
        void write (float x) noexcept
        {
            samples[writePosition] = x;
            writePosition = (writePosition + 1) & mask;
        }

        /** Plays the next reversed sample, for a delay D > 1 samples. `offset` moves the read
            position (modulation, tape, chaos), `echoOffset` (0..1) moves the start of each
            segment back by that share of D. */
        float read (float delayTime, float offset, float echoOffset) noexcept
        {
            const auto segmentLength = delayTime - 1.0f;
            const auto gain = windowGain (segmentLength);

            // Interpolate from the floor so that negative fractional positions interpolate too.
            const auto position = (double) readPosition - std::abs ((double) offset);
            const auto index = floorToInt (position);
            const auto fraction = (float) (position - (double) index);
            const auto older = samples[index & mask];
            const auto newer = samples[(index + 1) & mask];
            const auto y = older + fraction * (newer - older);

            --readPosition;

            if ((float) segmentCounter >= segmentLength)
            {
                readPosition = writePosition - 1 - (int) (delayTime * echoOffset);
                segmentCounter = 0;
            }
            else
            {
                ++segmentCounter;
            }

            return gain * y;
        }

        float* samples;
        int mask, readPosition, writePosition, segmentCounter;
        float maxFade, minFade;

    private:
        float windowGain (float segmentLength) const noexcept
        {
            const auto fade = std::max (minFade, std::min (segmentLength * 0.5f, maxFade));
            const auto counter = (float) segmentCounter;

            if (counter <= fade)
                return counter / fade;

            if (counter < segmentLength - fade)
                return 1.0f;

            return 1.0f - (counter - (segmentLength - fade)) / fade;
        }

        /** std::floor for positions within the int range, without a library call per sample. */
        static int floorToInt (double x) noexcept
        {
            const auto truncated = (int) x;
            return (double) truncated > x ? truncated - 1 : truncated;
        }
    };

    Cursor cursor() noexcept { return { data.data(), mask, readPosition, writePosition, segmentCounter, maxFade, minFade }; }

    /** Takes over the positions a cursor of this buffer moved to. */
    void moveTo (const Cursor& moved) noexcept
    {
        readPosition = moved.readPosition;
        writePosition = moved.writePosition;
        segmentCounter = moved.segmentCounter;
    }

    /** Records one input sample. */
    void write (float x) noexcept
    {
        auto c = cursor();
        c.write (x);
        moveTo (c);
    }

    /** Cursor::read on this buffer. */
    float read (float delayTime, float offset, float echoOffset) noexcept
    {
        auto c = cursor();
        const auto y = c.read (delayTime, offset, echoOffset);
        moveTo (c);
        return y;
    }

    int readPosition = 0;
    int writePosition = 0;
    int mask = 0;
    int size = 0;
    int segmentCounter = 0;
    float maxFade = 0.0f;
    float minFade = 0.0f;
    std::vector<float> data;
};
