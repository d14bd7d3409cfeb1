#pragma once

#include <algorithm>
#include <cmath>
#include <type_traits>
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

        /** What a read derives from its delay, offset and echo offset. */
        struct Segment
        {
            Segment (const Cursor& cursor, float delay, float offset, float echoOffset) noexcept
                : delayTime (delay)
                , length (delay - 1.0f)
                , fade (std::max (cursor.minFade, std::min (length * 0.5f, cursor.maxFade)))
                , fadeOutStart (length - fade)
                , offsetMagnitude (std::abs ((double) offset))
                , echoStart ((int) (delay * echoOffset))
            {
            }

            /** An offset of whole samples puts every read on a sample: no interpolation. */
            bool hasWholeOffset() const noexcept
            {
                static constexpr double largestWholeOffset = 16777216.0; // 2^24: exact in a float and an int
                return offsetMagnitude <= largestWholeOffset && offsetMagnitude == (double) (int) offsetMagnitude;
            }

            float delayTime, length, fade, fadeOutStart;
            double offsetMagnitude;
            int echoStart;
        };

        /** Plays the next reversed sample, for a delay D > 1 samples. `offset` moves the read
            position (modulation, tape, chaos), `echoOffset` (0..1) moves the start of each
            segment back by that share of D. */
        float read (float delayTime, float offset, float echoOffset) noexcept
        {
            return read<false> (Segment (*this, delayTime, offset, echoOffset));
        }

        /** write() then, for a delay above one sample, read() for each sample of a run at one
            delay and offset; without a read the output keeps its values. */
        void play (const float* input, float* output, int numSamples, float delayTime, float offset, float echoOffset) noexcept
        {
            const Segment segment (*this, delayTime, offset, echoOffset);

            if (!(delayTime > 1.0f))
            {
                for (auto i = 0; i < numSamples; ++i)
                    write (input[i]);
            }
            else if (segment.hasWholeOffset())
            {
                playRun<true> (input, output, numSamples, segment);
            }
            else
            {
                playRun<false> (input, output, numSamples, segment);
            }
        }

        float* samples;
        int mask, readPosition, writePosition, segmentCounter;
        float maxFade, minFade;

        /** True when two buffers' cursors stand at the same positions, so that one location
            serves both. */
        bool isInStepWith (const Cursor& other) const noexcept
        {
            return mask == other.mask && readPosition == other.readPosition && writePosition == other.writePosition
                && segmentCounter == other.segmentCounter && minFade == other.minFade && maxFade == other.maxFade;
        }

        /** play() on two buffers in step (isInStepWith) at the same delay and offsets: the
            window, the interpolation and the positions are worked out once for both. */
        template <typename OffsetAt>
        static void playBoth (Cursor& first, Cursor& second, const float* input0, const float* input1, float* output0, float* output1, int numSamples, float delayTime, OffsetAt&& offsetAt, float echoOffset) noexcept
        {
            Segment segment (first, delayTime, 0.0f, echoOffset);

            for (auto i = 0; i < numSamples; ++i)
            {
                first.write (input0[i]);
                second.write (input1[i]);

                if (delayTime > 1.0f)
                {
                    segment.offsetMagnitude = std::abs ((double) offsetAt (i));
                    const auto location = first.locate<false> (segment);
                    output0[i] = first.sampleAt (location);
                    output1[i] = second.sampleAt (location);
                    first.moveOn (segment);
                    second.readPosition = first.readPosition;
                    second.segmentCounter = first.segmentCounter;
                }
            }
        }

        /** play() with the offset of each sample from offsetAt (i), and the delay from
            delayAt (i) or, given as a number, the same for every sample. */
        template <typename DelayAt, typename OffsetAt>
        void play (const float* input, float* output, int numSamples, DelayAt&& delayAt, OffsetAt&& offsetAt, float echoOffset) noexcept
        {
            if constexpr (std::is_floating_point_v<std::decay_t<DelayAt>>)
            {
                if (!(delayAt > 1.0f))
                {
                    play (input, output, numSamples, delayAt, 0.0f, echoOffset);
                    return;
                }

                // Only the offset moves: the rest of the segment is derived once.
                Segment segment (*this, delayAt, 0.0f, echoOffset);

                for (auto i = 0; i < numSamples; ++i)
                {
                    write (input[i]);
                    segment.offsetMagnitude = std::abs ((double) offsetAt (i));
                    output[i] = read<false> (segment);
                }
            }
            else
            {
                for (auto i = 0; i < numSamples; ++i)
                {
                    write (input[i]);

                    if (const auto delay = delayAt (i); delay > 1.0f)
                        output[i] = read<false> (Segment (*this, delay, offsetAt (i), echoOffset));
                }
            }
        }

    private:
        template <bool wholeOffset>
        void playRun (const float* input, float* output, int numSamples, const Segment& segment) noexcept
        {
            for (auto i = 0; i < numSamples; ++i)
            {
                write (input[i]);
                output[i] = read<wholeOffset> (segment);
            }
        }

        /** Where a read takes its sample and how loud: worked out from the positions alone. */
        struct Location
        {
            float gain;
            int index;
            float fraction;
        };

        template <bool wholeOffset>
        Location locate (const Segment& segment) const noexcept
        {
            if constexpr (wholeOffset)
                return { windowGain (segment), readPosition - (int) segment.offsetMagnitude, 0.0f };

            // Interpolate from the floor so that negative fractional positions interpolate too.
            const auto position = (double) readPosition - segment.offsetMagnitude;
            const auto index = floorToInt (position);
            return { windowGain (segment), index, (float) (position - (double) index) };
        }

        float sampleAt (const Location& location) const noexcept
        {
            const auto older = samples[location.index & mask];
            const auto newer = samples[(location.index + 1) & mask];
            return location.gain * (older + location.fraction * (newer - older));
        }

        /** The read position after a read: one back, or the start of the next segment. */
        void moveOn (const Segment& segment) noexcept
        {
            --readPosition;

            if ((float) segmentCounter >= segment.length)
            {
                readPosition = writePosition - 1 - segment.echoStart;
                segmentCounter = 0;
            }
            else
            {
                ++segmentCounter;
            }
        }

        template <bool wholeOffset>
        float read (const Segment& segment) noexcept
        {
            const auto y = sampleAt (locate<wholeOffset> (segment));
            moveOn (segment);
            return y;
        }

        float windowGain (const Segment& segment) const noexcept
        {
            const auto counter = (float) segmentCounter;

            if (counter <= segment.fade)
                return counter / segment.fade;

            if (counter < segment.fadeOutStart)
                return 1.0f;

            return 1.0f - (counter - segment.fadeOutStart) / segment.fade;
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
