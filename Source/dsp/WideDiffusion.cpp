#include "WideDiffusion.h"
#include "FloatingPointGuard.h"

#include <atomic>

namespace
{
bool processorHasWideLanes() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512dq");
}

// Read once when the library loads, so that the audio thread never waits for it.
const bool processorHasThem = processorHasWideLanes();
std::atomic<bool> allowed { true };

constexpr int lanesPerDoubles = 8;

float* ringOf (const WideDiffusion& state, size_t lane) noexcept
{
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
        if (steps == 1)
            previous[lane] = value[lane];
        else if (steps > 1)
            previous[lane] = (float) y2[lane];

        if (steps > 0)
            value[lane] = (float) y1[lane];
    }

    steps = 0;
}

QUELLO_WIDE_TARGET __attribute__ ((noinline, cold)) void WideDiffusionDetail::stepLfosChecked (WideDiffusion& state, float* values) noexcept
{
    state.settleLfoValues();
    const auto one = _mm512_set1_pd (1.0);
    const auto minusOne = _mm512_set1_pd (-1.0);

    for (int part = 0; part < WideDiffusion::numLanes; part += lanesPerDoubles)
    {
        const auto y1 = _mm512_loadu_pd (state.y1.data() + part);
        const auto y2 = _mm512_loadu_pd (state.y2.data() + part);
        const auto cosOmega = _mm512_loadu_pd (state.cosOmega.data() + part);
        const auto y = _mm512_sub_pd (_mm512_mul_pd (_mm512_loadu_pd (state.coefficient.data() + part), y1), y2);
        // At a peak the output is +-1 and the history restarts at +-cosOmega.
        const auto atTop = _mm512_cmp_pd_mask (y, one, _CMP_GE_OQ);
        const auto atBottom = _mm512_cmp_pd_mask (y, minusOne, _CMP_LE_OQ);
        const auto minusCosOmega = _mm512_xor_pd (cosOmega, _mm512_set1_pd (-0.0));
        _mm512_storeu_pd (state.y2.data() + part, _mm512_mask_mov_pd (_mm512_mask_mov_pd (y1, atTop, cosOmega), atBottom, minusCosOmega));
        _mm512_storeu_pd (state.y1.data() + part, _mm512_mask_mov_pd (_mm512_mask_mov_pd (y, atTop, one), atBottom, minusOne));
    }

    for (size_t lane = 0; lane < (size_t) WideDiffusion::numLanes; ++lane)
    {
        state.previous[lane] = state.value[lane];
        state.value[lane] = (float) state.y1[lane];
        values[lane] = state.value[lane];
    }
}

__attribute__ ((noinline, cold)) void WideDiffusionDetail::readApart (const WideDiffusion& state, const std::uint32_t* newerAt, const float* fraction, float* delayed) noexcept
{
    for (size_t lane = 0; lane < (size_t) WideDiffusion::numLanes; ++lane)
    {
        const auto* ring = ringOf (state, lane);
        const auto newer = newerAt[lane];
        const auto older = (newer - 1u) & state.mask[lane];
        delayed[lane] = (1.0f - fraction[lane]) * ring[newer] + fraction[lane] * ring[older];
    }
}

__attribute__ ((noinline, cold)) void WideDiffusionDetail::writeApart (const WideDiffusion& state, const std::uint32_t* positions, const float* pairs) noexcept
{
    for (size_t lane = 0; lane < (size_t) WideDiffusion::numLanes; ++lane)
    {
        auto* ring = ringOf (state, lane);
        ring[positions[lane]] = pairs[2 * lane];
        ring[(positions[lane] + 1u) & state.mask[lane]] = pairs[2 * lane + 1];
    }
}
