#pragma once

#include "Diffusion.h"
#include "SimdLanes.h"

#include <array>
#include <cstdint>
#include <type_traits>

/** Both channels' diffuser stages in sixteen lanes, lane 2 × stage + channel, for the
    sample-by-sample loop: the state rests here between loops as plain arrays, and a loop takes
    it into a DiffusionKernel, which keeps every stage in registers from sample to sample. One
    kernel, written once over the lane operations of SimdLanes.h, compiled for the baseline
    (PortableKernel) and for AVX-512 (WideKernel, where the processor has it). */
struct WideDiffusion
{
    static constexpr int numLanes = 16;

    /** True when this processor and system run AVX-512 and allow() has not ruled it out; never
        in the portable build. */
    static bool available() noexcept;

    /** Whether the engine may use the AVX-512 kernel where the processor has it (it does unless
        told otherwise): for comparing it with the portable one. Not for the audio thread. */
    static void allow (bool allowed) noexcept;

    /** value and previous as Modulation keeps them, from the history: the steps taken since
        they were last set had no peak, so the history holds the newest outputs. */
    void settleLfoValues() noexcept;

    /** What Diffusion::processAPFCascaded derives from a sample's smoothed values. */
    struct Values
    {
        Values (float delayTime, float amount, float sizeShare, float modulationFactor) noexcept
            : lengthScale (Diffusion::lengthScaleOf (delayTime, sizeShare, modulationFactor))
            , size (sizeShare)
            , gain (Diffusion::gainOf (amount))
        {
        }

        float lengthScale, size, gain;
    };

    // The stages: LFO coefficients and history, each ring's address, the stage lengths' shares
    // and LFO depths, the LFOs' last two values (as of `steps` steps ago), the ring masks and
    // the positions written last. The lanes past the stages in use read and write `spare`.
    std::array<double, numLanes> coefficient, cosOmega, y1, y2;
    std::array<std::int64_t, numLanes> ringAddress;
    std::array<float, numLanes> lengthShare, depth, value, previous;
    std::array<std::uint32_t, numLanes> mask, newest;
    int numStages = 0;
    int steps = 0;
    std::array<float, 3> spare {};
};

/** The rare cases of the kernel, out of line and in plain C++. */
namespace WideDiffusionDetail
{
/** One step of every stage LFO as Modulation::next takes it, peaks and all, from the history in
    the state; the values in single precision into `values`. */
void stepLfosChecked (WideDiffusion& state, float* values) noexcept;

/** The interpolated reads of every lane at the newer positions, the older ones wrapping around
    the ring: for where some newer position is the start of its ring. */
void readApart (const WideDiffusion& state, const std::uint32_t* newerAt, const float* fraction, float* delayed) noexcept;

/** Two samples' writes of every lane, pairs[2 × lane] at positions[lane] and pairs[2 × lane + 1]
    at the one after it, wrapping around the ring: for where some first position is the end of
    its ring. */
void writeApart (const WideDiffusion& state, const std::uint32_t* positions, const float* pairs) noexcept;
}

// The kernel, once per instruction set: its functions all go into the loop that runs them.
namespace PortableKernel
{
using Lanes = Simd::Portable;
#define QUELLO_KERNEL_FUNCTION __attribute__ ((always_inline)) inline
#define QUELLO_KERNEL_ENTRY inline
#include "DiffusionKernel.inl"
#undef QUELLO_KERNEL_FUNCTION
#undef QUELLO_KERNEL_ENTRY
}

#if QUELLO_SIMD_X86
namespace WideKernel
{
using Lanes = Simd::Avx512;
#define QUELLO_KERNEL_FUNCTION QUELLO_WIDE_INLINE
#define QUELLO_KERNEL_ENTRY QUELLO_WIDE_TARGET inline
#include "DiffusionKernel.inl"
#undef QUELLO_KERNEL_FUNCTION
#undef QUELLO_KERNEL_ENTRY
}
#endif
