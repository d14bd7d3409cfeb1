// Replaces the global allocation functions of this test program to prove that the audio
// callback never allocates or frees memory.
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace
{
// Thread-local, so only allocations on the thread that switched counting on are counted; other
// threads running at the same time neither add to the tally nor see it.
thread_local bool countingOnThisThread = false;
// Counts allocations and frees together. Each measurement resets it to zero just before the code
// it measures.
thread_local int allocationCalls = 0;

// Backs every unaligned form of operator new with malloc and throws std::bad_alloc on failure, as
// a replacement operator new has to.
void* allocate (std::size_t size)
{
    if (countingOnThisThread)
        ++allocationCalls;

    // A zero-byte request is raised to one byte, so malloc is never asked for zero and a null
    // result always means the allocation failed.
    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (countingOnThisThread)
        ++allocationCalls;

    const auto align = (std::size_t) alignment;

    // aligned_alloc needs a size that is a multiple of the alignment, so the size is rounded up:
    // 100 bytes at 64-byte alignment gives (100 + 63) / 64 * 64 = 128.
    if (auto* memory = std::aligned_alloc (align, (size + align - 1) / align * align))
        return memory;

    throw std::bad_alloc();
}

// A free counts as a call too, so one new followed by one delete counts 2. Deleting a null pointer
// is not counted.
void release (void* memory) noexcept
{
    if (countingOnThisThread && memory != nullptr)
        ++allocationCalls;

    // Memory from both malloc and aligned_alloc goes back through std::free, which is why every
    // aligned and sized delete below shares this one function.
    std::free (memory);
}
}

// These replace the global operators for the whole test program, so allocations inside the
// processor and the libraries it calls pass through the counter too.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void operator delete (void* memory) noexcept { release (memory); }
void operator delete[] (void* memory) noexcept { release (memory); }
void operator delete (void* memory, std::size_t) noexcept { release (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { release (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { release (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { release (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { release (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { release (memory); }

namespace
{
TEST (AllocationCounter, SeesAnAllocation)
{
    // Counting is on only around the new-and-delete pair, so the test framework's own allocations
    // stay out of the tally.
    countingOnThisThread = true;
    allocationCalls = 0;
    delete new int (1);
    countingOnThisThread = false;
    EXPECT_EQ (allocationCalls, 2);
}

TEST (RealTimeSafety, ProcessBlockNeitherAllocatesNorFreesWithEveryStageOnAndParametersMoving)
{
    static constexpr int blockSize = 512;
    static constexpr int numBlocks = 600;
    ProcessorFixture fixture (48000.0, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (3);

    fixture.set (ParamIDs::lowCut, 200.0f);
    fixture.set (ParamIDs::highCut, 8000.0f);
    fixture.set (ParamIDs::lowCutQ, 0.6f);
    fixture.set (ParamIDs::highCutQ, 0.6f);
    fixture.set (ParamIDs::fdbFil, 1.0f);
    fixture.set (ParamIDs::distortion, 0.7f);
    fixture.set (ParamIDs::duck, 0.5f);
    fixture.set (ParamIDs::tape, 1.0f);
    fixture.set (ParamIDs::modAmt, 1.0f);
    fixture.set (ParamIDs::modRate, 0.5f);
    fixture.set (ParamIDs::diffSize, 0.5f);
    fixture.set (ParamIDs::spread, 0.5f);

    int callsDuringProcessing = 0;

    for (int block = 0; block < numBlocks; ++block)
    {
        // Every block: time and feedback move; now and then switches, modes and the transport change.
        fixture.set (ParamIDs::timeMs, random.nextFloat());
        fixture.set (ParamIDs::feedback, random.nextFloat());
        // Each switch flips on a cycle of its own length. Ping-pong is off for blocks 0 to 49, on
        // for 50 to 99, and so on, so the switches change at different blocks.
        fixture.set (ParamIDs::pipo, (float) ((block / 50) % 2));
        fixture.set (ParamIDs::midSideMode, (float) ((block / 70) % 2));
        fixture.set (ParamIDs::mono, (float) ((block / 90) % 2));
        fixture.set (ParamIDs::postDist, (float) ((block / 30) % 2));
        fixture.set (ParamIDs::timeMode, (float) ((block / 40) % 4));
        // Mode steps through 1 to 7 every 80 blocks; 600 blocks cover all seven and return to mode
        // 1 for blocks 560 to 599.
        fixture.set (ParamIDs::mode, (float) (1 + (block / 80) % 7));
        // Each mode runs with diffusion on, then switches it off; the character controls move.
        fixture.set (ParamIDs::diffAmt, block % 80 < 60 ? 0.5f : 0.0f);
        // Quality moves through 1 to 8 on every block.
        fixture.set (ParamIDs::diffQuality, (float) (1 + block % 8));
        // Pitch climbs from -12 to +12 semitones, holding each step for 10 blocks.
        fixture.set (ParamIDs::pitchShift, (float) ((block / 10) % 25 - 12));
        fixture.set (ParamIDs::frequencyShift, random.nextFloat() * 2.0f - 1.0f);
        fixture.set (ParamIDs::echoOffset, random.nextFloat());
        fixture.set (ParamIDs::distFunction, (float) (1 + block % 15));
        // Bypass is on only at blocks 0, 97, 194, 291, 388, 485 and 582.
        fixture.set (ParamIDs::bypassAll, (float) (block % 97 == 0));
        fixture.setBpm (90.0 + block % 60);
        // The transport is stopped for the first 21 blocks of every 200.
        fixture.playHead.position.setIsPlaying (block % 200 > 20);
        fixture.playHead.position.setTimeInSamples ((juce::int64) block * blockSize);
        // A reset is requested at blocks 149, 299, 449 and 599.
        fixture.processor.resetRequest = block % 150 == 149;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

        // Counting wraps only processBlock. Parameter changes and filling the buffer happen before
        // it, where allocation does not count.
        countingOnThisThread = true;
        allocationCalls = 0;
        fixture.processor.processBlock (buffer, fixture.midi);
        countingOnThisThread = false;
        // Summed over the blocks, so an allocation in any one of the 600 fails the final check.
        callsDuringProcessing += allocationCalls;
    }

    EXPECT_EQ (callsDuringProcessing, 0);
}
}
