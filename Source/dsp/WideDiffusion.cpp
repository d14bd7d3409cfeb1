/*
 * Decides whether the wide kernel may run, and supplies the plain C++ steps that kernel hands off
 * for its rare cases. available() combines a processor check, made once when the library loads,
 * with a switch that allow() sets at any time. settleLfoValues turns the stored history into each
 * lane's value and previous. stepLfosChecked settles the lanes first, then steps each lane through
 * a Modulation object and writes its history back. readApart and writeApart do one lane at a time
 * the ring accesses that wrap past a ring's end.
 */
#include "WideDiffusion.h"
#include "FloatingPointGuard.h"

#include "Modulation.h"

#include <atomic>

namespace
{
#if QUELLO_SIMD_X86
bool processorHasWideLanes() noexcept
{
    // __builtin_cpu_init has to run before __builtin_cpu_supports when the check runs during
    // static initialisation, as it does here.
    __builtin_cpu_init();
    // Both feature flags are required; a processor that has only one of them uses the portable
    // kernel.
    return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512dq");
}

// Read once when the library loads, so that the audio thread never waits for it.
const bool processorHasThem = processorHasWideLanes();
#else
// Without the x86 path, available() is false whatever allow() is told.
constexpr bool processorHasThem = false;
#endif

// Relaxed ordering is enough because the flag guards no other data: a reader only needs some
// recent value.
std::atomic<bool> allowed { true };

float* ringOf (const WideDiffusion& state, size_t lane) noexcept
{
    // ringAddress holds each lane's ring pointer as a 64-bit integer; this turns it back into a
    // float pointer.
    return reinterpret_cast<float*> (static_cast<std::uintptr_t> (state.ringAddress[lane]));
}
}

bool WideDiffusion::available() noexcept
{
    return processorHasThem && allowed.load (std::memory_order_relaxed);
}

void WideDiffusion::allow (bool allowedNow) noexcept
{
    allowed.store (allowedNow, std::memory_order_relaxed);
}

void WideDiffusion::settleLfoValues() noexcept
{
    for (size_t lane = 0; lane < (size_t) numLanes; ++lane)
    {
        // With one step, previous becomes the old value and value becomes y1. With two or more,
        // previous is y2 and value is y1. With none, both stay as they are.
        if (steps == 1)
            previous[lane] = value[lane];
        else if (steps > 1)
            previous[lane] = (float) y2[lane];

        if (steps > 0)
            value[lane] = (float) y1[lane];
    }

    // Resetting steps keeps a second call from applying the same history again.
    steps = 0;
}

__attribute__ ((noinline, cold)) void WideDiffusionDetail::stepLfosChecked (WideDiffusion& state, float* values) noexcept
{
    // Settling first means each Modulation starts from the current output, and previous records it
    // before the step.
    state.settleLfoValues();

    for (size_t lane = 0; lane < (size_t) WideDiffusion::numLanes; ++lane)
    {
        // Each lane's LFO is the one-channel stage's, stepped as it steps.
        Modulation lfo;
        lfo.coefficient = state.coefficient[lane];
        lfo.cosOmega = state.cosOmega[lane];
        lfo.y1 = state.y1[lane];
        lfo.y2 = state.y2[lane];
        lfo.value = state.value[lane];
        state.previous[lane] = lfo.value;
        values[lane] = state.value[lane] = lfo.next();
        state.y1[lane] = lfo.y1;
        state.y2[lane] = lfo.y2;
    }
}

__attribute__ ((noinline, cold)) void WideDiffusionDetail::readApart (const WideDiffusion& state, const std::uint32_t* newerAt, const float* fraction, float* delayed) noexcept
{
    for (size_t lane = 0; lane < (size_t) WideDiffusion::numLanes; ++lane)
    {
        const auto* ring = ringOf (state, lane);
        const auto newer = newerAt[lane];
        // The older slot is the one before newer, masked so that a newer position of 0 wraps: with
        // mask 1023 it reads slot 1023.
        const auto older = (newer - 1u) & state.mask[lane];
        // A fraction of 0 reads only the newer sample, and 1 reads only the older one.
        delayed[lane] = (1.0f - fraction[lane]) * ring[newer] + fraction[lane] * ring[older];
    }
}

__attribute__ ((noinline, cold)) void WideDiffusionDetail::writeApart (const WideDiffusion& state, const std::uint32_t* positions, const float* pairs) noexcept
{
    for (size_t lane = 0; lane < (size_t) WideDiffusion::numLanes; ++lane)
    {
        auto* ring = ringOf (state, lane);
        ring[positions[lane]] = pairs[2 * lane];
        // The second write goes to the next slot and wraps through the mask: position 1023 with
        // mask 1023 writes slots 1023 and 0.
        ring[(positions[lane] + 1u) & state.mask[lane]] = pairs[2 * lane + 1];
    }
}
