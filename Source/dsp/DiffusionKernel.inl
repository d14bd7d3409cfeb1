// The diffusers' per-sample kernel, written once over the lane operations `Lanes` (see
// SimdLanes.h). WideDiffusion.h includes it once per instruction set, each time inside a
// namespace that names the operations, with QUELLO_KERNEL_FUNCTION giving the functions their
// target and QUELLO_KERNEL_ENTRY the same for those the engine's loop calls, which its callers
// inline as they see fit: hence no include guard, and nothing included from here.

/** Diffusion::processAPFCascaded on both channels, with WideDiffusion's state in registers: the
    stage LFOs, lengths and read positions of all stages take a few lane operations, and where no
    read of a sample reaches the write of the one before, two samples go through the all-pass
    chain side by side. Every lane runs the operations of the one-channel code in their order,
    so the results are those of the one-channel code to the bit. All stages with allStages (their
    count known to the compiler), otherwise the state's numStages. */
template <bool allStages>
struct DiffusionKernel
{
    using Floats = typename Lanes::Floats;
    using Ints = typename Lanes::Ints;
    using Doubles = typename Lanes::Doubles;
    using Addresses = typename Lanes::Addresses;
    using Pair = Simd::Pair;
    using Values = WideDiffusion::Values;

    QUELLO_KERNEL_FUNCTION explicit DiffusionKernel (WideDiffusion& stateToRun) noexcept
        : state (stateToRun)
        , lfoCoefficientLower (Lanes::loadDoubles (state.coefficient.data()))
        , lfoCoefficientUpper (Lanes::loadDoubles (state.coefficient.data() + lanesPerDoubles))
        , y1Lower (Lanes::loadDoubles (state.y1.data()))
        , y1Upper (Lanes::loadDoubles (state.y1.data() + lanesPerDoubles))
        , y2Lower (Lanes::loadDoubles (state.y2.data()))
        , y2Upper (Lanes::loadDoubles (state.y2.data() + lanesPerDoubles))
        , lengthShare (Lanes::loadFloats (state.lengthShare.data()))
        , depth (Lanes::loadFloats (state.depth.data()))
        , mask (Lanes::loadInts (state.mask.data()))
        , newest (Lanes::loadInts (state.newest.data()))
        , ringAddressLower (Lanes::loadAddresses (state.ringAddress.data()))
        , ringAddressUpper (Lanes::loadAddresses (state.ringAddress.data() + lanesPerDoubles))
        , numStages (state.numStages)
        , activeLanes (Lanes::firstLanes (2 * stagesInUse()))
        , steps (state.steps)
    {
    }

    /** Hands the state back for the next loop. */
    QUELLO_KERNEL_FUNCTION void store() noexcept
    {
        storeLfos();
        Lanes::store (state.newest.data(), newest);
    }

    /** Diffusion::processAPFCascaded on both channels, one sample in place. */
    QUELLO_KERNEL_FUNCTION void processOne (float& channel0, float& channel1, Values values) noexcept
    {
        const auto delayed = read (stepLfos(), 0, values);
        const auto gain = Pair { values.gain, values.gain, values.gain, values.gain };
        const auto gainDelayed = Lanes::mul (Lanes::broadcast (values.gain), delayed);
        auto x = Simd::pairOf (channel0, channel1);
        std::array<Pair, numQuads> stored {};

        for (int stage = 0; stage < stagesInUse(); ++stage)
        {
            const auto v = x + stagePair (gainDelayed, stage);
            x = stagePair (delayed, stage) - gain * v;
            auto& quad = stored[(size_t) stage / 2];
            quad = stage % 2 == 0 ? v : __builtin_shufflevector (quad, v, 0, 1, 4, 5);
        }

        newest = Lanes::bitAnd (Lanes::add (newest, Lanes::broadcast (1u)), mask);
        Lanes::writeEach (newest, ringAddressLower, ringAddressUpper, Lanes::flushSubnormals (Lanes::joinQuads (stored)));
        x = Simd::flushSubnormals (x);
        channel0 = x[0];
        channel1 = x[1];
    }

    /** Two consecutive samples of both channels, the first in lanes 0 and 1 of x, the second in
        lanes 2 and 3: the results of processOne on each in turn, where no stage read of the
        second reaches the write of the first. Both go through the all-pass chain side by side,
        which halves its dependent operations per sample. */
    QUELLO_KERNEL_FUNCTION Pair processTwo (Pair x, Values first, Values second) noexcept
    {
        const auto firstLfos = stepLfos();
        const auto secondLfos = stepLfos();
        const auto firstDelayed = read (firstLfos, 0, first);
        const auto secondDelayed = read (secondLfos, 1, second);

        const auto firstGainDelayed = Lanes::mul (Lanes::broadcast (first.gain), firstDelayed);
        const auto secondGainDelayed = Lanes::mul (Lanes::broadcast (second.gain), secondDelayed);
        const SamplePairs delayed (firstDelayed, secondDelayed), gainDelayed (firstGainDelayed, secondGainDelayed);
        const auto gain = Pair { first.gain, first.gain, second.gain, second.gain };
        SamplePairs stored;

        for (int stage = 0; stage < stagesInUse(); ++stage)
        {
            const auto v = x + gainDelayed.stage (stage);
            x = delayed.stage (stage) - gain * v;
            stored.setStage (stage, v);
        }

        writeTwo (stored);
        newest = Lanes::bitAnd (Lanes::add (newest, Lanes::broadcast (2u)), mask);
        return Simd::flushSubnormals (x);
    }

private:
    static constexpr int lanesPerDoubles = WideDiffusion::numLanes / 2;
    static constexpr int numQuads = WideDiffusion::numLanes / 4;

    QUELLO_KERNEL_FUNCTION int stagesInUse() const noexcept
    {
        if constexpr (allStages)
            return Diffusion::maxStages;
        else
            return numStages;
    }

    /** Lanes 2 × stage and 2 × stage + 1 in lanes 0 and 1. */
    QUELLO_KERNEL_FUNCTION static Pair stagePair (Floats x, int stage) noexcept
    {
        const auto quad = Lanes::quad (x, stage / 2);
        return stage % 2 == 0 ? quad : __builtin_shufflevector (quad, quad, 2, 3, 2, 3);
    }

    /** Two samples' sixteen lanes, regrouped by stage: stage s of both samples (first sample's
        channels, then the second's) in quad s / 2 of `even` or `odd`. */
    struct SamplePairs
    {
        SamplePairs() = default;

        QUELLO_KERNEL_FUNCTION SamplePairs (Floats first, Floats second) noexcept
            : even (quadsOf (Lanes::unpackLowerPairs (first, second)))
            , odd (quadsOf (Lanes::unpackUpperPairs (first, second)))
        {
        }

        QUELLO_KERNEL_FUNCTION Pair stage (int s) const noexcept { return (s % 2 == 0 ? even : odd)[(size_t) s / 2]; }
        QUELLO_KERNEL_FUNCTION void setStage (int s, Pair x) noexcept { (s % 2 == 0 ? even : odd)[(size_t) s / 2] = x; }

        /** Both samples' values of each lane side by side, flushed: lanes 0 to 7 in `lower`, 8 to
            15 in `upper`, as the writes take them. */
        QUELLO_KERNEL_FUNCTION void byLane (Floats& lower, Floats& upper) const noexcept
        {
            const auto evenLanes = Lanes::joinQuads (even), oddLanes = Lanes::joinQuads (odd);
            const auto first = Lanes::flushSubnormals (Lanes::unpackLowerPairs (evenLanes, oddLanes));
            const auto second = Lanes::flushSubnormals (Lanes::unpackUpperPairs (evenLanes, oddLanes));
            lower = Lanes::interleave (first, second, 0);
            upper = Lanes::interleave (first, second, lanesPerDoubles);
        }

        QUELLO_KERNEL_FUNCTION static std::array<Pair, numQuads> quadsOf (Floats x) noexcept
        {
            return { Lanes::quad (x, 0), Lanes::quad (x, 1), Lanes::quad (x, 2), Lanes::quad (x, 3) };
        }

        std::array<Pair, numQuads> even {}, odd {};
    };

    /** Every stage LFO one step on, the values in single precision. */
    QUELLO_KERNEL_FUNCTION Floats stepLfos() noexcept
    {
        const auto yLower = Lanes::sub (Lanes::mul (lfoCoefficientLower, y1Lower), y2Lower);
        const auto yUpper = Lanes::sub (Lanes::mul (lfoCoefficientUpper, y1Upper), y2Upper);

        if (__builtin_expect (Lanes::reachesOne (yLower, yUpper), 0))
            return stepLfosChecked();

        y2Lower = y1Lower;
        y2Upper = y1Upper;
        y1Lower = yLower;
        y1Upper = yUpper;
        ++steps;
        return Lanes::narrow (yLower, yUpper);
    }

    QUELLO_KERNEL_FUNCTION Floats stepLfosChecked() noexcept
    {
        alignas (64) float values[WideDiffusion::numLanes];
        storeLfos();
        WideDiffusionDetail::stepLfosChecked (state, values);
        steps = state.steps;
        y1Lower = Lanes::loadDoubles (state.y1.data());
        y1Upper = Lanes::loadDoubles (state.y1.data() + lanesPerDoubles);
        y2Lower = Lanes::loadDoubles (state.y2.data());
        y2Upper = Lanes::loadDoubles (state.y2.data() + lanesPerDoubles);
        return Lanes::loadFloats (values);
    }

    QUELLO_KERNEL_FUNCTION void storeLfos() noexcept
    {
        Lanes::store (state.y1.data(), y1Lower);
        Lanes::store (state.y1.data() + lanesPerDoubles, y1Upper);
        Lanes::store (state.y2.data(), y2Lower);
        Lanes::store (state.y2.data() + lanesPerDoubles, y2Upper);
        state.steps = steps;
    }

    /** CircularBuffer::readFrom in every lane at the stage length of Diffusion::processAPFCascaded,
        for the sample `ahead` samples after the next write. Where no newer position starts its
        ring, the older sample lies just before the newer one and one read fetches both. */
    QUELLO_KERNEL_FUNCTION Floats read (Floats lfo, int ahead, Values values) const noexcept
    {
        const auto length = Lanes::mul (Lanes::mul (lengthShare, Lanes::broadcast (values.lengthScale)),
            Lanes::add (Lanes::broadcast (1.0f), Lanes::mul (Lanes::mul (depth, lfo), Lanes::broadcast (values.size))));
        const auto whole = Lanes::truncate (length);
        const auto fraction = Lanes::sub (length, Lanes::toFloats (whole));
        const auto newerAt = Lanes::bitAnd (Lanes::sub (Lanes::add (newest, Lanes::broadcast ((std::uint32_t) ahead)), whole), mask);

        if (__builtin_expect (Lanes::anyEqual (activeLanes, newerAt, Lanes::broadcast (0u)), 0))
        {
            alignas (64) std::uint32_t positions[WideDiffusion::numLanes];
            alignas (64) float fractions[WideDiffusion::numLanes], delayed[WideDiffusion::numLanes];
            Lanes::store (positions, newerAt);
            Lanes::store (fractions, fraction);
            WideDiffusionDetail::readApart (state, positions, fractions, delayed);
            return Lanes::loadFloats (delayed);
        }

        // The lanes past the stages in use read just before `spare`'s second sample.
        const auto olderAt = Lanes::sub (newerAt, Lanes::broadcast (1u));
        Floats older, newer;
        Lanes::readPairs (olderAt, ringAddressLower, ringAddressUpper, older, newer);
        return Lanes::add (Lanes::mul (Lanes::sub (Lanes::broadcast (1.0f), fraction), newer), Lanes::mul (fraction, older));
    }

    /** Both samples' stored values at the positions after `newest`: each lane's two side by
        side, unless the first is the end of its ring. */
    QUELLO_KERNEL_FUNCTION void writeTwo (const SamplePairs& stored) const noexcept
    {
        const auto firstAt = Lanes::bitAnd (Lanes::add (newest, Lanes::broadcast (1u)), mask);
        Floats lower, upper;
        stored.byLane (lower, upper);

        if (__builtin_expect (Lanes::anyEqual (activeLanes, firstAt, mask), 0))
        {
            alignas (64) std::uint32_t positions[WideDiffusion::numLanes];
            alignas (64) float values[2 * WideDiffusion::numLanes];
            Lanes::store (positions, firstAt);
            Lanes::store (values, lower);
            Lanes::store (values + WideDiffusion::numLanes, upper);
            WideDiffusionDetail::writeApart (state, positions, values);
            return;
        }

        Lanes::writePairs (firstAt, ringAddressLower, ringAddressUpper, lower, upper);
    }

    WideDiffusion& state;
    const Doubles lfoCoefficientLower, lfoCoefficientUpper;
    Doubles y1Lower, y1Upper, y2Lower, y2Upper;
    const Floats lengthShare, depth;
    const Ints mask;
    Ints newest;
    const Addresses ringAddressLower, ringAddressUpper;
    const int numStages;
    const typename Lanes::LaneSet activeLanes;
    int steps;
};

/** The engine loop's diffusion: the forward diffusers' kernel and, with withReverse, the
    reverse ones'. */
template <bool allStages, bool withReverse>
struct DiffusionStep
{
    /** Stands for the reverse kernel outside the reverse modes. */
    struct NoKernel
    {
        QUELLO_KERNEL_FUNCTION explicit NoKernel (WideDiffusion&) noexcept {}
        QUELLO_KERNEL_FUNCTION void store() noexcept {}
    };

    QUELLO_KERNEL_ENTRY DiffusionStep (WideDiffusion& forwardState, WideDiffusion& reverseState) noexcept
        : forward (forwardState)
        , reverse (reverseState)
    {
    }

    /** One sample of the forward path in place. */
    QUELLO_KERNEL_ENTRY void one (WideDiffusion::Values values, float& delayedA, float& delayedB) noexcept
    {
        forward.processOne (delayedA, delayedB, values);
    }

    /** The same sample of the reverse path (in the reverse modes). */
    QUELLO_KERNEL_ENTRY void oneReversed (WideDiffusion::Values values, float& reversedA, float& reversedB) noexcept
    {
        if constexpr (withReverse)
            reverse.processOne (reversedA, reversedB, values);
    }

    /** Two samples of the forward path (outside the reverse modes), as DiffusionKernel::processTwo. */
    QUELLO_KERNEL_ENTRY Simd::Pair two (WideDiffusion::Values first, WideDiffusion::Values second, Simd::Pair x) noexcept
    {
        return forward.processTwo (x, first, second);
    }

    QUELLO_KERNEL_ENTRY void store() noexcept
    {
        forward.store();
        reverse.store();
    }

    DiffusionKernel<allStages> forward;
    std::conditional_t<withReverse, DiffusionKernel<allStages>, NoKernel> reverse;
};
