#pragma once

#include "Diffusion.h"

#include <array>
#include <cstdint>

// GCC 12's AVX-512 intrinsics start some results from a self-initialised variable, which its
// uninitialised-value warnings report wherever they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

// The functions that use AVX-512 carry this target and run only where WideDiffusion::available()
// holds. Whatever compiles them needs -ffp-contract=off (the engine's target passes it on):
// AVX-512 brings fused multiply-adds, which would round differently from the one-channel code.
#define QUELLO_WIDE_TARGET __attribute__ ((target ("avx512f,avx512dq")))
// Everything the lanes do goes into the loop that runs them, so that they stay in registers.
#define QUELLO_WIDE_INLINE QUELLO_WIDE_TARGET __attribute__ ((always_inline))

/** Both channels' diffuser stages in the sixteen lanes of AVX-512 registers, for the
    sample-by-sample loop on processors that have them: lane 2 × stage + channel.

    The state rests here between loops as plain arrays; a loop compiled for AVX-512 takes it
    into Lanes, which keep every stage in registers from sample to sample. The stage LFOs,
    lengths and read positions of all stages take a few vector operations, and where no read of
    a sample reaches the write of the one before, two samples go through the all-pass chain
    side by side. Every lane runs the operations of Diffusion::processAPFCascaded in their
    order, without fused multiply-adds, so the results are those of the one-channel code to
    the bit. */
struct WideDiffusion
{
    static constexpr int numLanes = 16;

    /** True when this processor and system run AVX-512 and allow() has not ruled it out. */
    static bool available() noexcept;

    /** Whether the engine may use the lanes where the processor has them (it does unless told
        otherwise): for comparing them with the portable path. Not for the audio thread. */
    static void allow (bool allowed) noexcept;

    /** value and previous as Modulation keeps them, from the history: the steps taken since
        they were last set had no peak, so the history holds the newest outputs. */
    void settleLfoValues() noexcept;

    template <bool allStages>
    struct Lanes;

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

/** The rare cases of the lanes, out of line. */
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

/** The stages in use in registers: all eight, their count known to the compiler, or fewer (the
    lower qualities, with less code for them). */
template <bool allStages>
struct WideDiffusion::Lanes
{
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

    QUELLO_WIDE_INLINE explicit Lanes (WideDiffusion& stateToRun) noexcept
        : state (stateToRun)
        , lfoCoefficientLower (_mm512_loadu_pd (state.coefficient.data()))
        , lfoCoefficientUpper (_mm512_loadu_pd (state.coefficient.data() + lanesPerDoubles))
        , y1Lower (_mm512_loadu_pd (state.y1.data()))
        , y1Upper (_mm512_loadu_pd (state.y1.data() + lanesPerDoubles))
        , y2Lower (_mm512_loadu_pd (state.y2.data()))
        , y2Upper (_mm512_loadu_pd (state.y2.data() + lanesPerDoubles))
        , lengthShare (_mm512_loadu_ps (state.lengthShare.data()))
        , depth (_mm512_loadu_ps (state.depth.data()))
        , mask (_mm512_loadu_si512 (state.mask.data()))
        , newest (_mm512_loadu_si512 (state.newest.data()))
        , ringAddressLower (_mm512_loadu_si512 (state.ringAddress.data()))
        , ringAddressUpper (_mm512_loadu_si512 (state.ringAddress.data() + lanesPerDoubles))
        , numStages (state.numStages)
        , activeLanes ((__mmask16) ((1u << (2 * stagesInUse())) - 1u))
        , steps (state.steps)
    {
    }

    /** Hands the state back for the next loop. */
    QUELLO_WIDE_INLINE void store() noexcept
    {
        storeLfos();
        _mm512_storeu_si512 (state.newest.data(), newest);
    }

    /** Diffusion::processAPFCascaded on both channels, one sample in place. */
    QUELLO_WIDE_INLINE void processOne (float& channel0, float& channel1, Values values) noexcept
    {
        const auto delayed = read (stepLfos(), 0, values);
        const auto gain = _mm_set1_ps (values.gain);
        const Quads delayedQuads (delayed), gainDelayedQuads (_mm512_mul_ps (_mm512_set1_ps (values.gain), delayed));
        auto x = _mm_unpacklo_ps (_mm_set_ss (channel0), _mm_set_ss (channel1));
        Quads stored;

        for (int stage = 0; stage < stagesInUse(); ++stage)
        {
            const auto v = _mm_add_ps (x, gainDelayedQuads.pair (stage));
            x = _mm_sub_ps (delayedQuads.pair (stage), _mm_mul_ps (gain, v));
            auto& quad = stored.quads[stage / 2];
            quad = stage % 2 == 0 ? v : _mm_movelh_ps (quad, v);
        }

        newest = _mm512_and_si512 (_mm512_add_epi32 (newest, _mm512_set1_epi32 (1)), mask);
        writeOne (flushSubnormals (stored.joined()));
        x = flushSubnormals (x);
        channel0 = _mm_cvtss_f32 (x);
        channel1 = _mm_cvtss_f32 (_mm_shuffle_ps (x, x, 1));
    }

    /** Two consecutive samples of both channels in place, the first in lanes 0 and 1 of x, the
        second in lanes 2 and 3: the results of processOne on each in turn, where no stage read
        of the second reaches the write of the first. Both go through the all-pass chain side by
        side, which halves its dependent operations per sample. */
    QUELLO_WIDE_INLINE __m128 processTwo (__m128 x, Values first, Values second) noexcept
    {
        const auto firstLfos = stepLfos();
        const auto secondLfos = stepLfos();
        const auto firstDelayed = read (firstLfos, 0, first);
        const auto secondDelayed = read (secondLfos, 1, second);

        // Stage 2 k + 1 of both samples in part k of `odd`, stage 2 k in part k of `even`.
        const auto firstGainDelayed = _mm512_mul_ps (_mm512_set1_ps (first.gain), firstDelayed);
        const auto secondGainDelayed = _mm512_mul_ps (_mm512_set1_ps (second.gain), secondDelayed);
        const SamplePairs delayed (firstDelayed, secondDelayed), gainDelayed (firstGainDelayed, secondGainDelayed);
        const auto gain = _mm_setr_ps (first.gain, first.gain, second.gain, second.gain);
        SamplePairs stored;

        for (int stage = 0; stage < stagesInUse(); ++stage)
        {
            const auto v = _mm_add_ps (x, gainDelayed.stage (stage));
            x = _mm_sub_ps (delayed.stage (stage), _mm_mul_ps (gain, v));
            stored.setStage (stage, v);
        }

        writeTwo (stored);
        newest = _mm512_and_si512 (_mm512_add_epi32 (newest, _mm512_set1_epi32 (2)), mask);
        return flushSubnormals (x);
    }

private:
    static constexpr int lanesPerDoubles = 8;

    int stagesInUse() const noexcept
    {
        if constexpr (allStages)
            return Diffusion::maxStages;
        else
            return numStages;
    }
    static constexpr int numQuads = numLanes / 4;

    /** The sixteen lanes as four quads of 128 bits. */
    struct Quads
    {
        Quads() = default;

        QUELLO_WIDE_INLINE explicit Quads (__m512 x) noexcept
            : quads { _mm512_castps512_ps128 (x), _mm512_extractf32x4_ps (x, 1), _mm512_extractf32x4_ps (x, 2), _mm512_extractf32x4_ps (x, 3) }
        {
        }

        /** Lanes 2 × p and 2 × p + 1 in lanes 0 and 1. */
        QUELLO_WIDE_INLINE __m128 pair (int p) const noexcept
        {
            const auto quad = quads[p / 2];
            return p % 2 == 0 ? quad : _mm_movehl_ps (quad, quad);
        }

        QUELLO_WIDE_INLINE __m512 joined() const noexcept
        {
            const auto lower = _mm512_insertf32x4 (_mm512_castps128_ps512 (quads[0]), quads[1], 1);
            return _mm512_insertf32x4 (_mm512_insertf32x4 (lower, quads[2], 2), quads[3], 3);
        }

        __m128 quads[numQuads] {};
    };

    /** Two samples' sixteen lanes, regrouped by stage: stage s of both samples (first sample's
        channels, then the second's) in quad s / 2 of `even` or `odd`. */
    struct SamplePairs
    {
        SamplePairs() = default;

        QUELLO_WIDE_INLINE SamplePairs (__m512 first, __m512 second) noexcept
            : even (asFloats (_mm512_unpacklo_pd (asDoubles (first), asDoubles (second))))
            , odd (asFloats (_mm512_unpackhi_pd (asDoubles (first), asDoubles (second))))
        {
        }

        QUELLO_WIDE_INLINE __m128 stage (int s) const noexcept { return (s % 2 == 0 ? even : odd).quads[s / 2]; }
        QUELLO_WIDE_INLINE void setStage (int s, __m128 x) noexcept { (s % 2 == 0 ? even : odd).quads[s / 2] = x; }

        /** Both samples' values of each lane side by side, lanes 0 to 7 in `lower`, 8 to 15 in
            `upper`, as the writes take them. */
        QUELLO_WIDE_INLINE void byLane (__m512& lower, __m512& upper) const noexcept
        {
            const auto evenLanes = even.joined(), oddLanes = odd.joined();
            const auto first = flushSubnormals (asFloats (_mm512_unpacklo_pd (asDoubles (evenLanes), asDoubles (oddLanes))));
            const auto second = flushSubnormals (asFloats (_mm512_unpackhi_pd (asDoubles (evenLanes), asDoubles (oddLanes))));
            // In each 128-bit part: lanes 4 p and 4 p + 1 of both samples, then 4 p + 2 and 4 p + 3.
            const auto lowPairs = asDoubles (_mm512_unpacklo_ps (first, second));
            const auto highPairs = asDoubles (_mm512_unpackhi_ps (first, second));
            lower = asFloats (_mm512_permutex2var_pd (lowPairs, _mm512_setr_epi64 (0, 1, 8, 9, 2, 3, 10, 11), highPairs));
            upper = asFloats (_mm512_permutex2var_pd (lowPairs, _mm512_setr_epi64 (4, 5, 12, 13, 6, 7, 14, 15), highPairs));
        }

        Quads even, odd;
    };

    QUELLO_WIDE_INLINE static __m512d asDoubles (__m512 x) noexcept { return _mm512_castps_pd (x); }
    QUELLO_WIDE_INLINE static __m512 asFloats (__m512d x) noexcept { return _mm512_castpd_ps (x); }

    /** Every stage LFO one step on, the values in single precision. */
    QUELLO_WIDE_INLINE __m512 stepLfos() noexcept
    {
        const auto unit = _mm512_set1_pd (1.0);
        const auto yLower = _mm512_sub_pd (_mm512_mul_pd (lfoCoefficientLower, y1Lower), y2Lower);
        const auto yUpper = _mm512_sub_pd (_mm512_mul_pd (lfoCoefficientUpper, y1Upper), y2Upper);
        const auto peaks = _mm512_cmp_pd_mask (_mm512_abs_pd (yLower), unit, _CMP_GE_OQ) | _mm512_cmp_pd_mask (_mm512_abs_pd (yUpper), unit, _CMP_GE_OQ);

        if (__builtin_expect (peaks != 0, 0))
            return stepLfosChecked();

        y2Lower = y1Lower;
        y2Upper = y1Upper;
        y1Lower = yLower;
        y1Upper = yUpper;
        ++steps;
        return _mm512_insertf32x8 (_mm512_castps256_ps512 (_mm512_cvtpd_ps (yLower)), _mm512_cvtpd_ps (yUpper), 1);
    }

    QUELLO_WIDE_INLINE __m512 stepLfosChecked() noexcept
    {
        alignas (64) float values[numLanes];
        storeLfos();
        WideDiffusionDetail::stepLfosChecked (state, values);
        steps = state.steps;
        y1Lower = _mm512_loadu_pd (state.y1.data());
        y1Upper = _mm512_loadu_pd (state.y1.data() + lanesPerDoubles);
        y2Lower = _mm512_loadu_pd (state.y2.data());
        y2Upper = _mm512_loadu_pd (state.y2.data() + lanesPerDoubles);
        return _mm512_load_ps (values);
    }

    QUELLO_WIDE_INLINE void storeLfos() noexcept
    {
        _mm512_storeu_pd (state.y1.data(), y1Lower);
        _mm512_storeu_pd (state.y1.data() + lanesPerDoubles, y1Upper);
        _mm512_storeu_pd (state.y2.data(), y2Lower);
        _mm512_storeu_pd (state.y2.data() + lanesPerDoubles, y2Upper);
        state.steps = steps;
    }

    /** CircularBuffer::readFrom in every lane at the stage length of Diffusion::processAPFCascaded,
        for the sample `ahead` samples after the next write. Where no newer position starts its
        ring, the older sample lies just before the newer one and one 64-bit load fetches both. */
    QUELLO_WIDE_INLINE __m512 read (__m512 lfo, int ahead, Values values) const noexcept
    {
        const auto length = _mm512_mul_ps (_mm512_mul_ps (lengthShare, _mm512_set1_ps (values.lengthScale)),
            _mm512_add_ps (_mm512_set1_ps (1.0f), _mm512_mul_ps (_mm512_mul_ps (depth, lfo), _mm512_set1_ps (values.size))));
        const auto whole = _mm512_cvttps_epi32 (length);
        const auto fraction = _mm512_sub_ps (length, _mm512_cvtepi32_ps (whole));
        const auto newerAt = _mm512_and_si512 (_mm512_sub_epi32 (_mm512_add_epi32 (newest, _mm512_set1_epi32 (ahead)), whole), mask);

        if (__builtin_expect (_mm512_mask_cmpeq_epi32_mask (activeLanes, newerAt, _mm512_setzero_si512()) != 0, 0))
        {
            alignas (64) std::uint32_t positions[numLanes];
            alignas (64) float fractions[numLanes], delayed[numLanes];
            _mm512_store_si512 (positions, newerAt);
            _mm512_store_ps (fractions, fraction);
            WideDiffusionDetail::readApart (state, positions, fractions, delayed);
            return _mm512_load_ps (delayed);
        }

        const auto olderAt = _mm512_sub_epi32 (newerAt, _mm512_set1_epi32 (1));
        const auto lower = loadPairs (addressesOf (_mm512_castsi512_si256 (olderAt), ringAddressLower));
        const auto upper = loadPairs (addressesOf (_mm512_extracti64x4_epi64 (olderAt, 1), ringAddressUpper));
        const auto older = _mm512_permutex2var_ps (lower, _mm512_setr_epi32 (0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30), upper);
        const auto newer = _mm512_permutex2var_ps (lower, _mm512_setr_epi32 (1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31), upper);
        return _mm512_add_ps (_mm512_mul_ps (_mm512_sub_ps (_mm512_set1_ps (1.0f), fraction), newer), _mm512_mul_ps (fraction, older));
    }

    /** The stored values at the write positions in `newest`, one store each: the processor's
        scatter is slower. */
    QUELLO_WIDE_INLINE void writeOne (__m512 stored) const noexcept
    {
        const __m512i addresses[] { addressesOf (_mm512_castsi512_si256 (newest), ringAddressLower), addressesOf (_mm512_extracti64x4_epi64 (newest, 1), ringAddressUpper) };
        const Quads values (stored);

        for (int pair = 0; pair < numLanes / 2; ++pair)
        {
            const auto twoAddresses = quarterOf (addresses[pair / 4], pair % 4);
            const auto twoValues = values.pair (pair);
            _mm_store_ss ((float*) _mm_cvtsi128_si64 (twoAddresses), twoValues);
            _mm_store_ss ((float*) _mm_extract_epi64 (twoAddresses, 1), _mm_shuffle_ps (twoValues, twoValues, 1));
        }
    }

    /** Both samples' stored values at the positions after `newest`: each lane's two side by
        side in one 64-bit store, unless the first is the end of its ring. */
    QUELLO_WIDE_INLINE void writeTwo (const SamplePairs& stored) const noexcept
    {
        const auto firstAt = _mm512_and_si512 (_mm512_add_epi32 (newest, _mm512_set1_epi32 (1)), mask);
        __m512 lower, upper;
        stored.byLane (lower, upper);

        if (__builtin_expect (_mm512_mask_cmpeq_epi32_mask (activeLanes, firstAt, mask) != 0, 0))
        {
            alignas (64) std::uint32_t positions[numLanes];
            alignas (64) float values[2 * numLanes];
            _mm512_store_si512 (positions, firstAt);
            _mm512_store_ps (values, lower);
            _mm512_store_ps (values + numLanes, upper);
            WideDiffusionDetail::writeApart (state, positions, values);
            return;
        }

        storePairs (addressesOf (_mm512_castsi512_si256 (firstAt), ringAddressLower), lower);
        storePairs (addressesOf (_mm512_extracti64x4_epi64 (firstAt, 1), ringAddressUpper), upper);
    }

    /** The byte addresses of eight lanes' positions. */
    QUELLO_WIDE_INLINE static __m512i addressesOf (__m256i positions, __m512i rings) noexcept
    {
        return _mm512_add_epi64 (rings, _mm512_slli_epi64 (_mm512_cvtepi32_epi64 (positions), 2));
    }

    /** The two floats at each of eight addresses, in order. */
    QUELLO_WIDE_INLINE static __m512 loadPairs (__m512i addresses) noexcept
    {
        __m128i quarters[4];

        for (int q = 0; q < 4; ++q)
        {
            // The rings' floats are only 4-byte aligned: unaligned 64-bit loads.
            const auto twoAddresses = quarterOf (addresses, q);
            const auto first = _mm_loadl_epi64 ((const __m128i*) _mm_cvtsi128_si64 (twoAddresses));
            const auto second = _mm_loadl_epi64 ((const __m128i*) _mm_extract_epi64 (twoAddresses, 1));
            quarters[q] = _mm_unpacklo_epi64 (first, second);
        }

        const auto lower = _mm256_inserti128_si256 (_mm256_castsi128_si256 (quarters[0]), quarters[1], 1);
        const auto upper = _mm256_inserti128_si256 (_mm256_castsi128_si256 (quarters[2]), quarters[3], 1);
        return _mm512_castsi512_ps (_mm512_inserti64x4 (_mm512_castsi256_si512 (lower), upper, 1));
    }

    /** The eight pairs of floats at eight addresses. */
    QUELLO_WIDE_INLINE static void storePairs (__m512i addresses, __m512 pairs) noexcept
    {
        const Quads values (pairs);

        for (int q = 0; q < 4; ++q)
        {
            const auto twoAddresses = quarterOf (addresses, q);
            _mm_storel_pi ((__m64*) _mm_cvtsi128_si64 (twoAddresses), values.quads[q]);
            _mm_storeh_pi ((__m64*) _mm_extract_epi64 (twoAddresses, 1), values.quads[q]);
        }
    }

    QUELLO_WIDE_INLINE static __m128i quarterOf (__m512i x, int q) noexcept
    {
        switch (q)
        {
            case 0:
                return _mm512_castsi512_si128 (x);
            case 1:
                return _mm512_extracti64x2_epi64 (x, 1);
            case 2:
                return _mm512_extracti64x2_epi64 (x, 2);
            default:
                return _mm512_extracti64x2_epi64 (x, 3);
        }
    }

    /** Zero where |x| is below the smallest normal float, as the one-channel stages flush. */
    QUELLO_WIDE_INLINE static __m512 flushSubnormals (__m512 x) noexcept
    {
        const auto subnormal = _mm512_cmp_ps_mask (_mm512_abs_ps (x), _mm512_set1_ps (1.17549435e-38f), _CMP_LT_OQ);
        return _mm512_mask_mov_ps (x, subnormal, _mm512_setzero_ps());
    }

    QUELLO_WIDE_INLINE static __m128 flushSubnormals (__m128 x) noexcept
    {
        return _mm512_castps512_ps128 (flushSubnormals (_mm512_castps128_ps512 (x)));
    }

    WideDiffusion& state;
    const __m512d lfoCoefficientLower, lfoCoefficientUpper;
    __m512d y1Lower, y1Upper, y2Lower, y2Upper;
    const __m512 lengthShare, depth;
    const __m512i mask;
    __m512i newest;
    const __m512i ringAddressLower, ringAddressUpper;
    const int numStages;
    const __mmask16 activeLanes;
    int steps;
};
