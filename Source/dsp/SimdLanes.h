#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

/** The processor's vector instructions, in one place: the lane operations the engine's wider
    forms use, with an x86 implementation (SSE2 for two channels side by side, AVX-512 for the
    diffusers' sixteen lanes) and a plain C++ one, chosen when the engine is compiled. Building
    with QUELLO_PORTABLE_SIMD, or for another processor, leaves only the plain one. Every lane
    runs the operations of the one-channel code in their order without fused multiply-adds, so
    both give the same bits. */
#if defined(__x86_64__) && !defined(QUELLO_PORTABLE_SIMD)
#define QUELLO_SIMD_X86 1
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
#else
#define QUELLO_SIMD_X86 0
#endif

namespace Simd
{
/** Four float lanes: two channels side by side in lanes 0 and 1, or two samples of both. The
    compiler's generic vectors, which every processor it targets runs. */
using Pair = float __attribute__ ((vector_size (16)));
using Mask = std::int32_t __attribute__ ((vector_size (16)));
using Doubles = double __attribute__ ((vector_size (16)));
using DoubleMask = std::int64_t __attribute__ ((vector_size (16)));

/** Two samples in lanes 0 and 1, zeros above. */
inline Pair pairOf (float sample0, float sample1) noexcept
{
#if QUELLO_SIMD_X86
    // Through the SSE2 operations themselves: the compiler then knows that loading them already
    // zeroed the lanes above.
    return (Pair) _mm_unpacklo_ps (_mm_set_ss (sample0), _mm_set_ss (sample1));
#else
    return Pair { sample0, sample1, 0.0f, 0.0f };
#endif
}

/** Both doubles rounded to float in lanes 0 and 1, zeros above. */
inline Pair narrow (Doubles x) noexcept
{
#if QUELLO_SIMD_X86
    return (Pair) _mm_cvtpd_ps (x);
#else
    return Pair { (float) x[0], (float) x[1], 0.0f, 0.0f };
#endif
}

/** True when every lane of a comparison's result is set. */
inline bool allLanes (Mask lanes) noexcept
{
#if QUELLO_SIMD_X86
    return _mm_movemask_ps ((__m128) lanes) == 0xf;
#else
    return (lanes[0] & lanes[1] & lanes[2] & lanes[3]) == -1;
#endif
}

/** True when some lane of a comparison's result is set. */
inline bool anyLane (DoubleMask lanes) noexcept
{
#if QUELLO_SIMD_X86
    return _mm_movemask_pd ((__m128d) lanes) != 0;
#else
    return (lanes[0] | lanes[1]) != 0;
#endif
}

inline bool allLanes (DoubleMask lanes) noexcept
{
#if QUELLO_SIMD_X86
    return _mm_movemask_pd ((__m128d) lanes) == 0x3;
#else
    return (lanes[0] & lanes[1]) == -1;
#endif
}

/** Lanes 2 and 3 into destination[0] and destination[1]. */
inline void storeUpperTwo (float* destination, Pair x) noexcept
{
#if QUELLO_SIMD_X86
    _mm_storeh_pi ((__m64*) destination, (__m128) x);
#else
    destination[0] = x[2];
    destination[1] = x[3];
#endif
}

/** x in every lane of Value: a float (one lane) or a Pair. */
template <typename Value>
Value broadcastTo (float x) noexcept
{
    if constexpr (std::is_same_v<Value, Pair>)
        return Pair { x, x, x, x };
    else
        return x;
}

/** Zero where |x| is below the smallest normal float, as the one-channel stages flush. */
inline float flushSubnormals (float x) noexcept
{
    return std::abs (x) < std::numeric_limits<float>::min() ? 0.0f : x;
}

inline Pair flushSubnormals (Pair x) noexcept
{
    static constexpr std::int32_t magnitudeBits = 0x7fffffff;
    const auto magnitude = (Pair) ((Mask) x & magnitudeBits);
    const auto smallestNormal = std::numeric_limits<float>::min();
    return magnitude < Pair { smallestNormal, smallestNormal, smallestNormal, smallestNormal } ? Pair {} : x;
}

/** Sixteen lanes in plain C++: the portable implementation of the diffusers' lane operations.
    Each is a loop over the lanes with the one-lane operation. */
struct Portable
{
    static constexpr int numLanes = 16;
    static constexpr int numHalfLanes = numLanes / 2;

    template <typename Element, int count>
    struct Vector
    {
        std::array<Element, (size_t) count> lane;
    };

    using Floats = Vector<float, numLanes>;
    using Ints = Vector<std::uint32_t, numLanes>;
    // Half the lanes each, as one AVX-512 register holds them.
    using Doubles = Vector<double, numHalfLanes>;
    using Addresses = Vector<std::int64_t, numHalfLanes>;
    using LaneSet = std::uint32_t;

    template <typename Vector, typename Element>
    static Vector load (const Element* from) noexcept
    {
        Vector result;
        std::memcpy (result.lane.data(), from, sizeof (result.lane));
        return result;
    }

    static Floats loadFloats (const float* from) noexcept { return load<Floats> (from); }
    static Ints loadInts (const std::uint32_t* from) noexcept { return load<Ints> (from); }
    static Doubles loadDoubles (const double* from) noexcept { return load<Doubles> (from); }
    static Addresses loadAddresses (const std::int64_t* from) noexcept { return load<Addresses> (from); }

    template <typename Element, int count>
    static void store (Element* to, const Vector<Element, count>& x) noexcept
    {
        std::memcpy (to, x.lane.data(), sizeof (x.lane));
    }

    template <typename Element, int count, typename Operation>
    static Vector<Element, count> map (const Vector<Element, count>& a, const Vector<Element, count>& b, Operation operation) noexcept
    {
        Vector<Element, count> result;

        for (size_t l = 0; l < (size_t) count; ++l)
            result.lane[l] = operation (a.lane[l], b.lane[l]);

        return result;
    }

    template <typename Element, int count>
    static Vector<Element, count> add (const Vector<Element, count>& a, const Vector<Element, count>& b) noexcept
    {
        return map (a, b, [] (Element x, Element y)
            { return (Element) (x + y); });
    }

    template <typename Element, int count>
    static Vector<Element, count> sub (const Vector<Element, count>& a, const Vector<Element, count>& b) noexcept
    {
        return map (a, b, [] (Element x, Element y)
            { return (Element) (x - y); });
    }

    template <typename Element, int count>
    static Vector<Element, count> mul (const Vector<Element, count>& a, const Vector<Element, count>& b) noexcept
    {
        return map (a, b, [] (Element x, Element y)
            { return (Element) (x * y); });
    }

    static Ints bitAnd (const Ints& a, const Ints& b) noexcept
    {
        return map (a, b, [] (std::uint32_t x, std::uint32_t y)
            { return x & y; });
    }

    static Floats broadcast (float x) noexcept
    {
        Floats result;
        result.lane.fill (x);
        return result;
    }

    static Ints broadcast (std::uint32_t x) noexcept
    {
        Ints result;
        result.lane.fill (x);
        return result;
    }

    /** Towards zero, as a float's conversion to int. */
    static Ints truncate (const Floats& x) noexcept
    {
        Ints result;

        for (size_t l = 0; l < (size_t) numLanes; ++l)
            result.lane[l] = (std::uint32_t) (std::int32_t) x.lane[l];

        return result;
    }

    static Floats toFloats (const Ints& x) noexcept
    {
        Floats result;

        for (size_t l = 0; l < (size_t) numLanes; ++l)
            result.lane[l] = (float) (std::int32_t) x.lane[l];

        return result;
    }

    /** Both halves rounded to float, lower then upper. */
    static Floats narrow (const Doubles& lower, const Doubles& upper) noexcept
    {
        Floats result;

        for (size_t l = 0; l < (size_t) numHalfLanes; ++l)
        {
            result.lane[l] = (float) lower.lane[l];
            result.lane[l + numHalfLanes] = (float) upper.lane[l];
        }

        return result;
    }

    /** True when some lane's magnitude is at least 1 (a NaN is not). */
    static bool reachesOne (const Doubles& lower, const Doubles& upper) noexcept
    {
        auto reached = false;

        for (size_t l = 0; l < (size_t) numHalfLanes; ++l)
            reached |= std::abs (lower.lane[l]) >= 1.0 || std::abs (upper.lane[l]) >= 1.0;

        return reached;
    }

    static LaneSet firstLanes (int count) noexcept { return (LaneSet) ((1u << count) - 1u); }

    /** True when a and b are equal in some lane of the set. */
    static bool anyEqual (LaneSet lanes, const Ints& a, const Ints& b) noexcept
    {
        auto equal = false;

        for (size_t l = 0; l < (size_t) numLanes; ++l)
            equal |= (lanes >> l & 1u) != 0 && a.lane[l] == b.lane[l];

        return equal;
    }

    /** Zero where |x| is below the smallest normal float. */
    static Floats flushSubnormals (const Floats& x) noexcept
    {
        Floats result;

        for (size_t l = 0; l < (size_t) numLanes; ++l)
            result.lane[l] = std::abs (x.lane[l]) < std::numeric_limits<float>::min() ? 0.0f : x.lane[l];

        return result;
    }

    /** Lanes 4 q to 4 q + 3. */
    static Pair quad (const Floats& x, int q) noexcept
    {
        const auto first = (size_t) (4 * q);
        return Pair { x.lane[first], x.lane[first + 1], x.lane[first + 2], x.lane[first + 3] };
    }

    static Floats joinQuads (const std::array<Pair, 4>& quads) noexcept
    {
        Floats result;

        for (size_t l = 0; l < (size_t) numLanes; ++l)
            result.lane[l] = quads[l / 4][(int) (l % 4)];

        return result;
    }

    /** In each group of four lanes, the lower two of a and then of b (upper: the upper two). */
    static Floats unpackLowerPairs (const Floats& a, const Floats& b) noexcept { return unpackPairs (a, b, 0); }
    static Floats unpackUpperPairs (const Floats& a, const Floats& b) noexcept { return unpackPairs (a, b, 2); }

    /** a's and b's lanes alternating, from lane `from` of each on. */
    static Floats interleave (const Floats& a, const Floats& b, int from) noexcept
    {
        Floats result;

        for (size_t l = 0; l < (size_t) numHalfLanes; ++l)
        {
            result.lane[2 * l] = a.lane[(size_t) from + l];
            result.lane[2 * l + 1] = b.lane[(size_t) from + l];
        }

        return result;
    }

    /** The float at ring address + 4 × position and the one after it, in every lane. */
    static void readPairs (const Ints& positions, const Addresses& lower, const Addresses& upper, Floats& first, Floats& second) noexcept
    {
        for (size_t l = 0; l < (size_t) numLanes; ++l)
        {
            const auto* at = addressOf (positions, lower, upper, l);
            first.lane[l] = at[0];
            second.lane[l] = at[1];
        }
    }

    /** values at ring address + 4 × position in every lane. */
    static void writeEach (const Ints& positions, const Addresses& lower, const Addresses& upper, const Floats& values) noexcept
    {
        for (size_t l = 0; l < (size_t) numLanes; ++l)
            *addressOf (positions, lower, upper, l) = values.lane[l];
    }

    /** Two values side by side at ring address + 4 × position in every lane: those of lanes 0
        to 7 from lowerPairs, of lanes 8 to 15 from upperPairs. */
    static void writePairs (const Ints& positions, const Addresses& lower, const Addresses& upper, const Floats& lowerPairs, const Floats& upperPairs) noexcept
    {
        for (size_t l = 0; l < (size_t) numLanes; ++l)
        {
            auto* at = addressOf (positions, lower, upper, l);
            const auto& pairs = l < (size_t) numHalfLanes ? lowerPairs : upperPairs;
            const auto first = 2 * (l % numHalfLanes);
            at[0] = pairs.lane[first];
            at[1] = pairs.lane[first + 1];
        }
    }

private:
    static Floats unpackPairs (const Floats& a, const Floats& b, size_t offset) noexcept
    {
        Floats result;

        for (size_t q = 0; q < (size_t) numLanes; q += 4)
        {
            result.lane[q] = a.lane[q + offset];
            result.lane[q + 1] = a.lane[q + offset + 1];
            result.lane[q + 2] = b.lane[q + offset];
            result.lane[q + 3] = b.lane[q + offset + 1];
        }

        return result;
    }

    /** The position is signed, as the AVX-512 lanes extend it. */
    static float* addressOf (const Ints& positions, const Addresses& lower, const Addresses& upper, size_t l) noexcept
    {
        const auto ring = l < (size_t) numHalfLanes ? lower.lane[l] : upper.lane[l - numHalfLanes];
        return reinterpret_cast<float*> (static_cast<std::uintptr_t> (ring)) + (std::int32_t) positions.lane[l];
    }
};

#if QUELLO_SIMD_X86
// Everything the lanes do goes into the loop that runs them, so that they stay in registers.
#define QUELLO_WIDE_INLINE QUELLO_WIDE_TARGET __attribute__ ((always_inline)) inline

/** The same operations on AVX-512 registers. */
struct Avx512
{
    static constexpr int numLanes = 16;

    using Floats = __m512;
    using Ints = __m512i;
    using Doubles = __m512d;
    using Addresses = __m512i;
    using LaneSet = __mmask16;

    QUELLO_WIDE_INLINE static Floats loadFloats (const float* from) noexcept { return _mm512_loadu_ps (from); }
    QUELLO_WIDE_INLINE static Ints loadInts (const std::uint32_t* from) noexcept { return _mm512_loadu_si512 (from); }
    QUELLO_WIDE_INLINE static Doubles loadDoubles (const double* from) noexcept { return _mm512_loadu_pd (from); }
    QUELLO_WIDE_INLINE static Addresses loadAddresses (const std::int64_t* from) noexcept { return _mm512_loadu_si512 (from); }

    QUELLO_WIDE_INLINE static void store (float* to, Floats x) noexcept { _mm512_storeu_ps (to, x); }
    QUELLO_WIDE_INLINE static void store (std::uint32_t* to, Ints x) noexcept { _mm512_storeu_si512 (to, x); }
    QUELLO_WIDE_INLINE static void store (double* to, Doubles x) noexcept { _mm512_storeu_pd (to, x); }

    QUELLO_WIDE_INLINE static Floats add (Floats a, Floats b) noexcept { return _mm512_add_ps (a, b); }
    QUELLO_WIDE_INLINE static Floats sub (Floats a, Floats b) noexcept { return _mm512_sub_ps (a, b); }
    QUELLO_WIDE_INLINE static Floats mul (Floats a, Floats b) noexcept { return _mm512_mul_ps (a, b); }
    QUELLO_WIDE_INLINE static Doubles sub (Doubles a, Doubles b) noexcept { return _mm512_sub_pd (a, b); }
    QUELLO_WIDE_INLINE static Doubles mul (Doubles a, Doubles b) noexcept { return _mm512_mul_pd (a, b); }
    QUELLO_WIDE_INLINE static Ints add (Ints a, Ints b) noexcept { return _mm512_add_epi32 (a, b); }
    QUELLO_WIDE_INLINE static Ints sub (Ints a, Ints b) noexcept { return _mm512_sub_epi32 (a, b); }
    QUELLO_WIDE_INLINE static Ints bitAnd (Ints a, Ints b) noexcept { return _mm512_and_si512 (a, b); }

    QUELLO_WIDE_INLINE static Floats broadcast (float x) noexcept { return _mm512_set1_ps (x); }
    QUELLO_WIDE_INLINE static Ints broadcast (std::uint32_t x) noexcept { return _mm512_set1_epi32 ((int) x); }

    QUELLO_WIDE_INLINE static Ints truncate (Floats x) noexcept { return _mm512_cvttps_epi32 (x); }
    QUELLO_WIDE_INLINE static Floats toFloats (Ints x) noexcept { return _mm512_cvtepi32_ps (x); }

    QUELLO_WIDE_INLINE static Floats narrow (Doubles lower, Doubles upper) noexcept
    {
        return _mm512_insertf32x8 (_mm512_castps256_ps512 (_mm512_cvtpd_ps (lower)), _mm512_cvtpd_ps (upper), 1);
    }

    QUELLO_WIDE_INLINE static bool reachesOne (Doubles lower, Doubles upper) noexcept
    {
        const auto unit = _mm512_set1_pd (1.0);
        return (_mm512_cmp_pd_mask (_mm512_abs_pd (lower), unit, _CMP_GE_OQ) | _mm512_cmp_pd_mask (_mm512_abs_pd (upper), unit, _CMP_GE_OQ)) != 0;
    }

    QUELLO_WIDE_INLINE static LaneSet firstLanes (int count) noexcept { return (LaneSet) ((1u << count) - 1u); }

    QUELLO_WIDE_INLINE static bool anyEqual (LaneSet lanes, Ints a, Ints b) noexcept
    {
        return _mm512_mask_cmpeq_epi32_mask (lanes, a, b) != 0;
    }

    QUELLO_WIDE_INLINE static Floats flushSubnormals (Floats x) noexcept
    {
        const auto subnormal = _mm512_cmp_ps_mask (_mm512_abs_ps (x), _mm512_set1_ps (std::numeric_limits<float>::min()), _CMP_LT_OQ);
        return _mm512_mask_mov_ps (x, subnormal, _mm512_setzero_ps());
    }

    QUELLO_WIDE_INLINE static Pair quad (Floats x, int q) noexcept
    {
        switch (q)
        {
            case 0:
                return (Pair) _mm512_castps512_ps128 (x);
            case 1:
                return (Pair) _mm512_extractf32x4_ps (x, 1);
            case 2:
                return (Pair) _mm512_extractf32x4_ps (x, 2);
            default:
                return (Pair) _mm512_extractf32x4_ps (x, 3);
        }
    }

    QUELLO_WIDE_INLINE static Floats joinQuads (const std::array<Pair, 4>& quads) noexcept
    {
        const auto lower = _mm512_insertf32x4 (_mm512_castps128_ps512 ((__m128) quads[0]), (__m128) quads[1], 1);
        return _mm512_insertf32x4 (_mm512_insertf32x4 (lower, (__m128) quads[2], 2), (__m128) quads[3], 3);
    }

    QUELLO_WIDE_INLINE static Floats unpackLowerPairs (Floats a, Floats b) noexcept { return asFloats (_mm512_unpacklo_pd (asDoubles (a), asDoubles (b))); }
    QUELLO_WIDE_INLINE static Floats unpackUpperPairs (Floats a, Floats b) noexcept { return asFloats (_mm512_unpackhi_pd (asDoubles (a), asDoubles (b))); }

    QUELLO_WIDE_INLINE static Floats interleave (Floats a, Floats b, int from) noexcept
    {
        // In each 128-bit part: lanes 4 p and 4 p + 1 of both, then 4 p + 2 and 4 p + 3.
        const auto lowPairs = asDoubles (_mm512_unpacklo_ps (a, b));
        const auto highPairs = asDoubles (_mm512_unpackhi_ps (a, b));
        const auto order = from == 0 ? _mm512_setr_epi64 (0, 1, 8, 9, 2, 3, 10, 11) : _mm512_setr_epi64 (4, 5, 12, 13, 6, 7, 14, 15);
        return asFloats (_mm512_permutex2var_pd (lowPairs, order, highPairs));
    }

    QUELLO_WIDE_INLINE static void readPairs (Ints positions, Addresses lower, Addresses upper, Floats& first, Floats& second) noexcept
    {
        const auto lowerLanes = loadPairs (addressesOf (_mm512_castsi512_si256 (positions), lower));
        const auto upperLanes = loadPairs (addressesOf (_mm512_extracti64x4_epi64 (positions, 1), upper));
        first = _mm512_permutex2var_ps (lowerLanes, _mm512_setr_epi32 (0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30), upperLanes);
        second = _mm512_permutex2var_ps (lowerLanes, _mm512_setr_epi32 (1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31), upperLanes);
    }

    /** One store each: the processor's scatter is slower. */
    QUELLO_WIDE_INLINE static void writeEach (Ints positions, Addresses lower, Addresses upper, Floats values) noexcept
    {
        const __m512i addresses[] { addressesOf (_mm512_castsi512_si256 (positions), lower), addressesOf (_mm512_extracti64x4_epi64 (positions, 1), upper) };

        for (int pair = 0; pair < numLanes / 2; ++pair)
        {
            const auto twoAddresses = quarterOf (addresses[pair / 4], pair % 4);
            const auto quadValues = (__m128) quad (values, pair / 2);
            const auto twoValues = pair % 2 == 0 ? quadValues : _mm_movehl_ps (quadValues, quadValues);
            _mm_store_ss ((float*) _mm_cvtsi128_si64 (twoAddresses), twoValues);
            _mm_store_ss ((float*) _mm_extract_epi64 (twoAddresses, 1), _mm_shuffle_ps (twoValues, twoValues, 1));
        }
    }

    QUELLO_WIDE_INLINE static void writePairs (Ints positions, Addresses lower, Addresses upper, Floats lowerPairs, Floats upperPairs) noexcept
    {
        storePairs (addressesOf (_mm512_castsi512_si256 (positions), lower), lowerPairs);
        storePairs (addressesOf (_mm512_extracti64x4_epi64 (positions, 1), upper), upperPairs);
    }

private:
    QUELLO_WIDE_INLINE static __m512d asDoubles (__m512 x) noexcept { return _mm512_castps_pd (x); }
    QUELLO_WIDE_INLINE static __m512 asFloats (__m512d x) noexcept { return _mm512_castpd_ps (x); }

    /** The byte addresses of eight lanes' positions: the positions extended with their sign. */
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
        for (int q = 0; q < 4; ++q)
        {
            const auto twoAddresses = quarterOf (addresses, q);
            const auto values = (__m128) quad (pairs, q);
            _mm_storel_pi ((__m64*) _mm_cvtsi128_si64 (twoAddresses), values);
            _mm_storeh_pi ((__m64*) _mm_extract_epi64 (twoAddresses, 1), values);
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
};
#endif
}
