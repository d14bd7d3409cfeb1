// The engine's sample loop. A block runs in chunks, each in passes: the input stages over the
// whole chunk, then the delay lines' reads, the stages between read and write and the writes
// in runs short enough that no read reaches a sample written in the same run, then the output
// stages. Every sample goes through the same operations in the same order as in a loop that
// runs all stages for one sample before the next, so the output is identical to the bit; the
// passes only let the stages without feedback run over arrays and leave the recursive ones
// short loops that keep their state in registers.
#include "Delay.h"
#include "FloatingPointGuard.h"

#include "ParamRanges.h"
#include "SampleMath.h"
#include "SignalPath.h"
#include "StereoPair.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <utility>

namespace
{
using namespace SampleMath;

/** Calls f with std::integral_constant<size_t, k> for each k, in order. */
template <size_t... k, typename Function>
__attribute__ ((always_inline)) inline void forEachIndex (std::index_sequence<k...>, Function&& f)
{
    (f (std::integral_constant<size_t, k> {}), ...);
}

/** A filter set's two channels side by side: AllFilters::process on both, in the lanes of a
    Pair. */
struct FilterSetPair
{
    FilterSetPair (const Delay::AllFilters& set, const Delay::AllFilters::Blends& blends) noexcept
        : form (FilterSetForm<StereoPair::Pair>::from (set.formOf (blends), [] (float value)
            { return StereoPair::broadcast (value); }))
        , highPassState (StereoPair::pairEach (set.highPass.state[0], set.highPass.state[1]))
        , lowPassState (StereoPair::pairEach (set.lowPass.state[0], set.lowPass.state[1]))
    {
    }

    StereoPair::Pair process (StereoPair::Pair x) noexcept { return form.process (x, highPassState, lowPassState); }

    /** Runs both channels' values through the set in place. */
    void process (float& channel0, float& channel1) noexcept
    {
        const auto y = process (StereoPair::make (channel0, channel1));
        channel0 = y[0];
        channel1 = y[1];
    }

    void storeTo (Delay::AllFilters& set) const noexcept
    {
        StereoPair::storeEach (highPassState, set.highPass.state[0], set.highPass.state[1]);
        StereoPair::storeEach (lowPassState, set.lowPass.state[0], set.lowPass.state[1]);
    }

    FilterSetForm<StereoPair::Pair> form;
    BiquadState<StereoPair::Pair> highPassState, lowPassState;
};

/** A filter set's high-pass and low-pass in the four lanes of one register: lanes 0 and 1 the
    high-pass of both channels, lanes 2 and 3 the low-pass, each lane one cut of
    FilterSetForm::process. A step takes a sample's input in lanes 0 and 1 and the previous
    sample's high-passed (blended) value in lanes 2 and 3; it returns this sample's high-passed
    value in lanes 0 and 1 and the previous sample's output in 2 and 3. */
struct FilterCascade
{
    using Pair = StereoPair::Pair;
    using Mask = StereoPair::Mask;

    explicit FilterCascade (const FilterSetPair& set) noexcept
        : coefficients (joinEach (set.form.highPass, set.form.lowPass))
        , state (joinEach (set.highPassState, set.lowPassState))
        , filtered (join (set.form.lowFiltered, set.form.highFiltered))
        , unfiltered (join (set.form.lowUnfiltered, set.form.highUnfiltered))
    {
    }

    Pair step (Pair x) noexcept { return processBlendedBiquad (coefficients, state, filtered, unfiltered, x); }

    /** A step of the high-pass lanes; the low-pass lanes keep their state. */
    Pair highPassOnly (Pair x) noexcept { return maskedStep (x, highPassLanes); }

    /** A step of the low-pass lanes on the high-passed value of a step's result. */
    Pair lowPassOnly (Pair previousResult) noexcept
    {
        return maskedStep (Pair { 0.0f, 0.0f, previousResult[0], previousResult[1] }, ~highPassLanes);
    }

    /** A step's output lanes as a two-channel value. */
    static Pair lowPassLanes (Pair result) noexcept { return StereoPair::make (result[2], result[3]); }

    void storeTo (FilterSetPair& set) const noexcept
    {
        for (size_t k = 0; k < state.size(); ++k)
        {
            set.highPassState[k] = StereoPair::make (state[k][0], state[k][1]);
            set.lowPassState[k] = StereoPair::make (state[k][2], state[k][3]);
        }
    }

    BiquadCoefficients<Pair> coefficients;
    BiquadState<Pair> state;
    Pair filtered, unfiltered;

private:
    static constexpr Mask highPassLanes { -1, -1, 0, 0 };

    static Pair join (Pair highPass, Pair lowPass) noexcept { return Pair { highPass[0], highPass[1], lowPass[0], lowPass[1] }; }

    template <size_t n>
    static std::array<Pair, n> joinEach (const std::array<Pair, n>& highPass, const std::array<Pair, n>& lowPass) noexcept
    {
        std::array<Pair, n> joined;

        for (size_t k = 0; k < n; ++k)
            joined[k] = join (highPass[k], lowPass[k]);

        return joined;
    }

    static Pair select (Mask lanes, Pair ifSet, Pair otherwise) noexcept
    {
        return (Pair) (((Mask) ifSet & lanes) | ((Mask) otherwise & ~lanes));
    }

    Pair maskedStep (Pair x, Mask stepping) noexcept
    {
        const auto before = state;
        const auto result = step (x);

        for (size_t k = 0; k < state.size(); ++k)
            state[k] = select (stepping, state[k], before[k]);

        return result;
    }
};
}

//==============================================================================
/** One block's run through the passes. The small stages are copied in when the block starts
    and stored back when it ends; each pass keeps the ones it runs in locals, which no store to
    the host buffers, the lines or the pass arrays can alias, so they stay in registers. */
template <bool gliding>
class Delay::BlockRun
{
public:
    /** Below this many samples a run costs more in pass overhead than it saves. */
    static constexpr int shortestPassRun = 16;
    /** How many samples the input cascade's low-pass runs behind its high-pass: enough that a
        high-passed value is ready before the low-pass needs it. */
    static constexpr int cascadeLag = 3;
    /** The modulation factor and tape offset of settled reads with LFO and tape at rest. */
    static constexpr float unmodulated = 1.0f, noTapeOffset = 0.0f;

    explicit BlockRun (Delay& engineToRun) noexcept
        : engine (engineToRun)
        , buffers (engineToRun.passBuffers)
        , flags (engineToRun.block)
        , modes (engineToRun.modeFlags)
        , shaper (engineToRun.distortion)
        , inputSet (engineToRun.inputFilters, flags.blends)
        , feedbackSet (engineToRun.feedbackFilters, flags.blends)
        , reverseSet (engineToRun.reverseFilters, flags.blends)
        , tapeSource (engineToRun.tapeModulator)
        , lfo (engineToRun.delayTimeLfo)
        , chaos (engineToRun.chaos)
        , diffusers (engineToRun.channels[0].diffuser, engineToRun.channels[1].diffuser, flags.diffusionOn)
        , reverseDiffusers (engineToRun.channels[0].reverseDiffuser, engineToRun.channels[1].reverseDiffuser, flags.diffusionOn && modes.anyReverse)
        , shifters (engineToRun.frequencyShifters[0], engineToRun.frequencyShifters[1])
        , ducks (engineToRun.channels[0].duckFollower, engineToRun.channels[1].duckFollower)
        , haasSamplesPerSpread (ParamRanges::maximumHaasMs * engineToRun.samplesPerMs)
        , spread (engineToRun.smoothed (Delay::spread), flags.pingPong, haasSamplesPerSpread)
    {
        for (size_t c = 0; c < 2; ++c)
        {
            const auto& channel = engine.channels[c];
            diffuserRamps[c] = channel.diffuserRamp;
            feedbackRamps[c] = channel.feedbackRamp;
            outputRamps[c] = channel.outputRamp;
            reversed[c] = channel.reversed;
            feedbackGain[c] = channel.feedbackGain;
            lines[c] = engine.lines[c].data.data();
        }

        lineMask = engine.lines[0].mask;
        writeIndex = engine.lines[0].writeIndex;
        modulation = engine.modulationFactor;

        for (size_t v = 0; v < value.size(); ++v)
            value[v] = engine.smoothers[v].current;

        // While some values glide, the settled ones read as arrays too: their arrays hold the
        // same value all block long, the gliding ones are refilled chunk by chunk.
        if constexpr (gliding)
            for (size_t v = 0; v < value.size(); ++v)
                buffers.glide[v].fill (value[v]);

        // A settled tape amount of +0 scales every tape offset (never negative) to +0, which
        // leaves every sum it joins unchanged: the tape's state moves on, its offsets are not needed.
        tapeAtRest = !gliding && value[tape] == 0.0f && !std::signbit (value[tape]);

        // Settled, with neither modulation nor tape nor chaos moving it, the read position keeps
        // its distance: 1 + 0 * lfo is exactly 1.
        lfoAtRest = !gliding && value[modulationDepth] == 0.0f;

        // Without spread both channels read their lines and reverse buffers at the same delays:
        // the per-sample delays and offsets are stored once, for channel 0.
        sameDelays = !gliding && spread.haas[0] == spread.haas[1];
        constantRead = tapeAtRest && lfoAtRest && !modes.chaos;

        if (constantRead)
        {
            const auto length = lineLength (lineShare (value[diffusionSize]), value[delayTime], unmodulated, noTapeOffset, chaos.chaosCursor, engine.pitchLatency);

            for (size_t c = 0; c < 2; ++c)
                constantReadDelay[c] = std::min (length + spread.haas[c], flags.maximumReadDelay);
        }

        stagesBetween = anyStageBetween ([] (auto)
            { return true; });
        // The per-sample loop runs the stages before the diffusers, then the diffusers, which it
        // may take two samples at a time: they must come last.
        static_assert (diffusersComeLast ((StagesBetween*) nullptr));
        stagesBeforeDiffusion = anyStageBetween ([] (auto stage)
            { return !decltype (stage)::type::diffuses; });
        // Outside the reverse modes the reversed path is silence, unless a stage still changes it.
        keepReversed = modes.anyReverse || anyStageBetween ([] (auto stage)
                           { return decltype (stage)::type::changesReversed; });
    }

    void run (float* channel0, float* channel1, int numSamples) noexcept
    {
        // Outside the reverse modes every sample starts from silence on the reversed path.
        if (!modes.anyReverse && numSamples > 0)
            reversed = {};

        for (auto start = 0; start < numSamples; start += chunkLength)
        {
            const auto length = std::min (chunkLength, numSamples - start);
            glidePass (length);
            preparationPass (channel0 + start, channel1 + start, length);
            filterPass (length);
            modulationPass (length);

            for (auto runStart = 0; runStart < length;)
            {
                const auto runEnd = endOfIndependentRun (runStart, length);

                if ((runEnd - runStart < shortestPassRun && runEnd < length) || !reversedPlaysThroughout (runStart, runEnd))
                {
                    fusedPass (runStart, length);
                    break;
                }

                delayPass (runStart, runEnd);
                runStart = runEnd;
            }

            outputPass (channel0 + start, channel1 + start, length);
        }
    }

    /** Hands every stage and value back to the engine. */
    void finish() noexcept
    {
        for (size_t c = 0; c < 2; ++c)
        {
            auto& channel = engine.channels[c];
            channel.diffuserRamp = diffuserRamps[c];
            channel.feedbackRamp = feedbackRamps[c];
            channel.outputRamp = outputRamps[c];
            channel.reversed = reversed[c];
            channel.spreadAmount = spread.amount[c];
            engine.lines[c].writeIndex = writeIndex;
        }

        engine.modulationFactor = modulation;
        inputSet.storeTo (engine.inputFilters);
        feedbackSet.storeTo (engine.feedbackFilters);
        reverseSet.storeTo (engine.reverseFilters);
        engine.tapeModulator = tapeSource;
        engine.delayTimeLfo = lfo;
        engine.chaos = chaos;
        diffusers.storeTo (engine.channels[0].diffuser, engine.channels[1].diffuser);
        reverseDiffusers.storeTo (engine.channels[0].reverseDiffuser, engine.channels[1].reverseDiffuser);
        shifters.storeTo (engine.frequencyShifters[0], engine.frequencyShifters[1]);
        ducks.storeTo (engine.channels[0].duckFollower, engine.channels[1].duckFollower);
    }

private:
    /** The smoothed values of one sample: constants of the block, or the glided arrays. */
    struct Smoothed
    {
        float operator() (SmoothedValue which, int i) const noexcept
        {
            if constexpr (gliding)
                return glide[(size_t) which][(size_t) i];
            else
                return values[(size_t) which];
        }

        std::array<float, numSmoothedValues> values;
        const std::array<ChunkArray, numSmoothedValues>& glide;
    };

    Smoothed smoothedValues() const noexcept { return { value, buffers.glide }; }

    float lineShare (float diffusionSizeValue) const noexcept
    {
        return flags.diffusionOn ? 1.0f - diffusionSizeValue : 1.0f;
    }

    /** While gliding: every smoothed value per sample, after its step for that sample, and the
        input gain as it stood before its step. */
    void glidePass ([[maybe_unused]] int length) noexcept
    {
        if constexpr (gliding)
        {
            auto& smoothers = engine.smoothers;
            const auto gainBefore = smoothers[inputGain].current;

            for (auto m = 0; m < engine.numMovingSmoothers; ++m)
            {
                const auto moving = (size_t) engine.movingSmoothers[(size_t) m];
                auto smoother = smoothers[moving];
                auto& glide = buffers.glide[moving];

                for (auto i = 0; i < length; ++i)
                {
                    smoother.next();
                    glide[(size_t) i] = smoother.current;
                }

                smoothers[moving] = smoother;
            }

            buffers.inputGainBefore[0] = gainBefore;
            std::copy_n (buffers.glide[inputGain].begin(), length - 1, buffers.inputGainBefore.begin() + 1);
        }
    }

    /** Input, mid/side and input gain into the dry and input arrays, then pre-distortion:
        no stage here has feedback, so each runs over the whole chunk. */
    void preparationPass (const float* channel0, const float* channel1, int length) noexcept
    {
        const auto at = smoothedValues();
        auto& [dryA, dryB] = buffers.dry;
        auto& [inputA, inputB] = buffers.input;

        for (auto i = 0; i < length; ++i)
        {
            dryA[(size_t) i] = audioOrSilence (channel0[i]);
            dryB[(size_t) i] = audioOrSilence (channel1[i]);
        }

        if (flags.midSide)
        {
            for (auto i = 0; i < length; ++i)
            {
                const auto midSide = SignalPath::toMidSide (dryA[(size_t) i], dryB[(size_t) i]);
                dryA[(size_t) i] = midSide[0];
                dryB[(size_t) i] = midSide[1];
            }
        }

        // The input gain as it stood before this sample's smoothing step.
        const auto* gainBefore = buffers.inputGainBefore.data();

        for (size_t c = 0; c < 2; ++c)
        {
            const auto* drySignal = buffers.dry[c].data();
            auto* input = buffers.input[c].data();

            if constexpr (gliding)
            {
                for (auto i = 0; i < length; ++i)
                    input[i] = drySignal[i] * gainBefore[i];
            }
            else
            {
                const auto gain = value[inputGain];

                for (auto i = 0; i < length; ++i)
                    input[i] = drySignal[i] * gain;
            }
        }

        if (flags.preDistortion)
        {
            for (auto i = 0; i < length; ++i)
            {
                inputA[(size_t) i] = shaper.process (inputA[(size_t) i], at (distortionAmount, i));
                inputB[(size_t) i] = shaper.process (inputB[(size_t) i], at (distortionAmount, i));
            }
        }
    }

    /** The input filters and the ducking detectors, in place on the input arrays, and the LFO
        while it only moves on. The filters run as a cascade in one register: while lanes 0 and
        1 high-pass a sample, lanes 2 and 3 low-pass the one cascadeLag samples earlier, so that
        no step waits for the few before it; the first samples run the high-pass alone and the
        last ones the low-pass alone. */
    void filterPass (int length) noexcept
    {
        auto cascade = FilterCascade (inputSet);
        auto envelopes = ducks;
        auto delayLfo = lfo;
        const auto storeEnvelopes = flags.duckingActive;
        const auto lfoMovesOn = lfoAtRest;
        auto& [inputA, inputB] = buffers.input;
        auto& [envelopeA, envelopeB] = buffers.envelope;

        const auto emit = [&] (int i, StereoPair::Pair stepResult)
        {
            const auto filtered = FilterCascade::lowPassLanes (stepResult);
            envelopes.track (filtered);
            inputA[(size_t) i] = filtered[0];
            inputB[(size_t) i] = filtered[1];

            if (storeEnvelopes)
            {
                envelopeA[(size_t) i] = envelopes.envelope[0];
                envelopeB[(size_t) i] = envelopes.envelope[1];
            }
        };

        // The results of the last steps, oldest first: lanes 0 and 1 of each feed the low-pass
        // cascadeLag steps later.
        std::array<StereoPair::Pair, cascadeLag> pending {};
        const auto lead = std::min (length, cascadeLag);

        for (auto i = 0; i < lead; ++i)
            pending[(size_t) i] = cascade.highPassOnly (StereoPair::make (inputA[(size_t) i], inputB[(size_t) i]));

        if (lfoMovesOn)
            delayLfo.advance (lead);

        for (auto i = cascadeLag; i < length; ++i)
        {
            const auto& oldest = pending[0];
            const auto result = cascade.step (StereoPair::Pair { inputA[(size_t) i], inputB[(size_t) i], oldest[0], oldest[1] });
            emit (i - cascadeLag, result);

            for (size_t k = 1; k < pending.size(); ++k)
                pending[k - 1] = pending[k];

            pending.back() = result;

            if (lfoMovesOn)
                delayLfo.advance (1);
        }

        for (auto i = 0; i < lead; ++i)
            emit (length - lead + i, cascade.lowPassOnly (pending[(size_t) i]));

        cascade.storeTo (inputSet);
        ducks = envelopes;
        lfo = delayLfo;
    }

    /** The stages that move the read positions: chaos, tape, LFO, then the reverse buffers and
        the lines' read delays. At rest, tape and LFO only move on and nothing else runs. */
    void modulationPass (int length) noexcept
    {
        if (tapeAtRest)
            tapeSource.advance (value[tape], length);

        // Settled at depth 0 the LFO only moves on (in the filter pass): 1 + 0 * its value is
        // exactly 1.
        if (lfoAtRest)
            modulation = 1.0f;

        if (tapeAtRest && lfoAtRest)
        {
            if (flags.diffusionOn)
                std::fill_n (buffers.modulation.begin(), length, modulation);

            // Settled with tape and LFO at rest, only the chaos cursor can move the reads.
            if (constantRead)
            {
                if (modes.anyReverse)
                    playReversedSteadily (length);
            }
            else
            {
                followChaosCursor (length);
            }

            return;
        }

        const auto at = smoothedValues();
        const auto localFlags = flags;
        const auto localModes = modes;
        const size_t distinctDelays = sameDelays ? 1 : 2;
        auto tapeState = tapeSource;
        auto delayLfo = lfo;
        auto cursor = chaos;
        auto currentModulation = modulation;
        auto shares = spread;
        const auto delayTarget = engine.smoothers[delayTime].target;
        const auto latency = engine.pitchLatency;

        for (auto i = 0; i < length; ++i)
        {
            if constexpr (gliding)
                shares = SpreadShares (at (Delay::spread, i), localFlags.pingPong, haasSamplesPerSpread);

            if (localModes.chaos)
                cursor.step (delayTarget, at (delayTime, i));

            const auto tapeAmount = at (tape, i);
            const auto tapeOffset = tapeAtRest ? 0.0f : tapeAmount * tapeState.next (tapeAmount);

            if (!lfoAtRest)
                currentModulation = 1.0f + at (modulationDepth, i) * delayLfo.next();

            if (localFlags.diffusionOn)
                buffers.modulation[(size_t) i] = currentModulation;

            // At a delay of a sample or less there is no segment to play: the last value stays.
            if (localModes.anyReverse)
            {
                const auto offset = SignalPath::reverseOffset (currentModulation, at (delayTime, i), tapeOffset, cursor.chaosCursor);

                for (size_t c = 0; c < distinctDelays; ++c)
                    buffers.reverseOffset[c][(size_t) i] = offset - shares.haas[c];
            }

            const auto readLength = lineLength (lineShare (at (diffusionSize, i)), at (delayTime, i), currentModulation, tapeOffset, cursor.chaosCursor, latency);

            for (size_t c = 0; c < distinctDelays; ++c)
                buffers.readDelay[c][(size_t) i] = std::min (readLength + shares.haas[c], localFlags.maximumReadDelay);
        }

        readsClearOfChunk = false;

        if (localModes.anyReverse)
            playReversedPaths (length);

        tapeSource = tapeState;
        lfo = delayLfo;
        chaos = cursor;
        modulation = currentModulation;
        spread = shares;
    }

    /** The read positions while only the chaos cursor moves them (settled, tape and LFO at
        rest): the cursor steps sample by sample into an array, then the delays and offsets it
        gives follow over the whole chunk, which vectorises. */
    void followChaosCursor (int length) noexcept
    {
        auto cursor = chaos;
        auto& cursorAt = buffers.chaosCursor;
        const auto delayTarget = engine.smoothers[delayTime].target;
        const auto delay = value[delayTime];

        for (auto i = 0; i < length; ++i)
        {
            cursor.step (delayTarget, delay);
            cursorAt[(size_t) i] = cursor.chaosCursor;
        }

        chaos = cursor;
        const size_t distinctDelays = sameDelays ? 1 : 2;

        if (modes.anyReverse)
        {
            for (size_t c = 0; c < distinctDelays; ++c)
                for (auto i = 0; i < length; ++i)
                    buffers.reverseOffset[c][(size_t) i] = SignalPath::reverseOffset (unmodulated, delay, noTapeOffset, cursorAt[(size_t) i]) - spread.haas[c];
        }

        const auto share = lineShare (value[diffusionSize]);
        const auto latency = engine.pitchLatency;
        // Whether a read reaches a sample written in the same chunk, as endOfIndependentRun asks.
        auto reachesChunk = 0;

        for (size_t c = 0; c < distinctDelays; ++c)
        {
            auto& readDelay = buffers.readDelay[c];

            for (auto i = 0; i < length; ++i)
            {
                const auto delayOfRead = std::min (lineLength (share, delay, unmodulated, noTapeOffset, cursorAt[(size_t) i], latency) + spread.haas[c], flags.maximumReadDelay);
                readDelay[(size_t) i] = delayOfRead;
                reachesChunk |= (int) delayOfRead < length - 1 ? 1 : 0;
            }
        }

        readsClearOfChunk = reachesChunk == 0;

        if (modes.anyReverse)
            playReversedPaths (length);
    }

    /** The reverse buffers while their delay and offset stay as they are. */
    void playReversedSteadily (int length) noexcept
    {
        const auto delay = value[delayTime];
        const auto offset = SignalPath::reverseOffset (unmodulated, delay, noTapeOffset, chaos.chaosCursor);

        for (size_t c = 0; c < 2; ++c)
            playReversed (c, length, delay, offset - spread.haas[c]);
    }

    /** The reverse buffers at the offsets the modulation pass stored. Without spread both
        channels read the same offsets from buffers in step, located once for both. */
    void playReversedPaths (int length) noexcept
    {
        const auto offsetsOf = [this] (size_t channel)
        {
            return [&offsets = buffers.reverseOffset[channel]] (int i)
            { return offsets[(size_t) i]; };
        };

        auto& firstBuffer = engine.channels[0].reverseBuffer;
        auto& secondBuffer = engine.channels[1].reverseBuffer;
        auto first = firstBuffer.cursor();
        auto second = secondBuffer.cursor();

        if (sameDelays && first.isInStepWith (second))
        {
            ReverseBuffer::Cursor::playBoth (first, second, buffers.input[0].data(), buffers.input[1].data(), buffers.reversed[0].data(), buffers.reversed[1].data(), length, value[delayTime], offsetsOf (0), flags.echoOffset);
            firstBuffer.moveTo (first);
            secondBuffer.moveTo (second);
            return;
        }

        const auto at = smoothedValues();

        for (size_t c = 0; c < 2; ++c)
        {
            if constexpr (gliding)
                playReversed (
                    c, length, [&at] (int i)
                    { return at (delayTime, i); },
                    offsetsOf (sameDelays ? 0 : c));
            else
                playReversed (c, length, value[delayTime], offsetsOf (sameDelays ? 0 : c));
        }
    }

    /** A channel's reverse buffer records the chunk's input and plays into the reversed path,
        with Cursor::play's delay and offset arguments. */
    template <typename... DelayAndOffset>
    void playReversed (size_t channel, int length, DelayAndOffset&&... delayAndOffset) noexcept
    {
        auto& buffer = engine.channels[channel].reverseBuffer;
        auto cursor = buffer.cursor();
        cursor.play (buffers.input[channel].data(), buffers.reversed[channel].data(), length, std::forward<DelayAndOffset> (delayAndOffset)..., flags.echoOffset);
        buffer.moveTo (cursor);
    }

    /** Where the run that starts at runStart must end so that none of its reads reaches a
        sample the run itself writes: a read D samples back sees the sample written D + 1
        samples earlier. */
    int endOfIndependentRun (int runStart, int length) const noexcept
    {
        if (constantRead)
            return std::min (length, runStart + (int) std::min (constantReadDelay[0], constantReadDelay[1]) + 1);

        if (readsClearOfChunk)
            return length;

        auto end = runStart + 1;

        while (end < length && (int) buffers.readDelay[0][(size_t) end] >= end - runStart
            && (sameDelays || (int) buffers.readDelay[1][(size_t) end] >= end - runStart))
            ++end;

        return end;
    }

    /** The lines' reads, the stages between read and write, and the feedback writes of the
        samples [start, end) of the chunk, each stage over the whole run before the next. */
    void delayPass (int start, int end) noexcept
    {
        const auto count = end - start;

        // At one delay for the whole run the reads are plain arrays between the ring's wrap points.
        if (constantRead)
        {
            for (size_t c = 0; c < 2; ++c)
                CV::CircularBuffer<float>::readRun (lines[c], lineMask, writeIndex, constantReadDelay[c], buffers.delayed[c].data() + start, count);
        }
        else
        {
            for (auto i = start; i < end; ++i)
            {
                const auto delayed = readLinesAt (i, writeIndex + i - start);
                buffers.delayed[0][(size_t) i] = delayed[0];
                buffers.delayed[1][(size_t) i] = delayed[1];
            }
        }

        if (stagesBetween)
            runStagesBetween (start, end);

        if (keepReversed)
            reversed = { buffers.reversed[0][(size_t) end - 1], buffers.reversed[1][(size_t) end - 1] };

        for (size_t c = 0; c < 2; ++c)
            applyRamp (diffuserRamps[c], buffers.delayed[c].data() + start, count);

        writeFeedback (start, end);
    }

    /** Stands for the diffusers while diffusion is off. */
    struct NoDiffusion
    {
        void one (WideDiffusion::Values, float&, float&) noexcept {}
        void oneReversed (WideDiffusion::Values, float&, float&) noexcept {}
        StereoPair::Pair two (WideDiffusion::Values, WideDiffusion::Values, StereoPair::Pair x) noexcept { return x; }
    };

    /** One sample of both channels between the reads and the writes, where each stage takes
        it from the one before: the delayed signal and the reversed path. */
    struct BetweenSample
    {
        float& delayedA;
        float& delayedB;
        float& reversedA;
        float& reversedB;
    };

    /** What a stage between read and write is unless it says otherwise: it runs sample by
        sample only, changes the delayed signal alone and has no state to hand back. */
    struct StageDefaults
    {
        /** Has a static runOver (run, start, end), faster over a run than sample by sample. */
        static constexpr bool hasRunForm = false;
        /** Runs the diffusers, which the per-sample loop can take two samples at a time. */
        static constexpr bool diffuses = false;
        static constexpr bool changesReversed = false;

        void leave (BlockRun&) noexcept {}
    };

    /** Reverse-forward: the reversed path joins the delayed signal. */
    struct ReverseForwardAdd : StageDefaults
    {
        static bool active (const BlockRun& run) noexcept { return run.modes.reverseForward; }

        explicit ReverseForwardAdd (BlockRun&) noexcept
        {
        }

        void step (BetweenSample x, int) noexcept
        {
            x.delayedA += x.reversedA;
            x.delayedB += x.reversedB;
        }
    };

    struct FrequencyShift : StageDefaults
    {
        static bool active (const BlockRun& run) noexcept { return run.modes.frequencyShifter; }

        explicit FrequencyShift (BlockRun& run) noexcept
            : shifters (run.shifters)
        {
        }

        void step (BetweenSample x, int) noexcept { shifters.process (x.delayedA, x.delayedB); }

        StereoPair::FrequencyShifterPair& shifters;
    };

    struct PitchShift : StageDefaults
    {
        static constexpr bool hasRunForm = true;

        static bool active (const BlockRun& run) noexcept { return run.modes.pitchShifter; }

        explicit PitchShift (BlockRun& run) noexcept
            : shifter (run.engine.pitchShifter)
        {
        }

        void step (BetweenSample x, int) noexcept { shifter.process (x.delayedA, x.delayedB); }

        static void runOver (BlockRun& run, int start, int end) noexcept
        {
            auto& delayed = run.buffers.delayed;
            run.engine.pitchShifter.process (delayed[0].data() + start, delayed[1].data() + start, end - start);
        }

        PitchShifter& shifter;
    };

    /** A filter set on the delayed signal or the reversed path. It runs on a local copy, which
        no store to the signal can alias. */
    template <bool onReversedPath>
    struct FilterStage : StageDefaults
    {
        static constexpr bool changesReversed = onReversedPath;

        static bool active (const BlockRun& run) noexcept { return onReversedPath ? run.flags.filterReversed : run.flags.filterFeedback; }
        static FilterSetPair& setOf (BlockRun& run) noexcept { return onReversedPath ? run.reverseSet : run.feedbackSet; }

        explicit FilterStage (BlockRun& run) noexcept
            : filters (setOf (run))
        {
        }

        void step (BetweenSample x, int) noexcept
        {
            if constexpr (onReversedPath)
                filters.process (x.reversedA, x.reversedB);
            else
                filters.process (x.delayedA, x.delayedB);
        }

        void leave (BlockRun& run) noexcept { setOf (run) = filters; }

        FilterSetPair filters;
    };

    /** The diffuser pair of the delayed signal or, in the reverse modes, of the reversed path:
        sample by sample in a kernel's lanes, over a run in the pair's own run form. */
    template <bool onReversedPath>
    struct DiffusionStage : StageDefaults
    {
        static constexpr bool hasRunForm = true;
        static constexpr bool diffuses = true;
        static constexpr bool changesReversed = onReversedPath;

        static bool active (const BlockRun& run) noexcept { return run.flags.diffusionOn && (!onReversedPath || run.modes.anyReverse); }

        explicit DiffusionStage (BlockRun& run) noexcept
            : at (run.smoothedValues())
            , modulation (run.buffers.modulation)
        {
        }

        // Inlined up to the loop, which may be compiled for the kernel's wider lanes: only there
        // can the kernel's own steps be inlined too.
        template <typename Kernel>
        __attribute__ ((always_inline)) void step (Kernel& kernel, BetweenSample x, int i) noexcept
        {
            if constexpr (onReversedPath)
                kernel.oneReversed (diffusionValuesAt (at, modulation, i), x.reversedA, x.reversedB);
            else
                kernel.one (diffusionValuesAt (at, modulation, i), x.delayedA, x.delayedB);
        }

        static void runOver (BlockRun& run, int start, int end) noexcept
        {
            if constexpr (onReversedPath)
                run.diffuse (run.reverseDiffusers, run.buffers.reversed, start, end);
            else
                run.diffuse (run.diffusers, run.buffers.delayed, start, end);
        }

        const Smoothed at;
        const ChunkArray& modulation;
    };

    /** The stages between the lines' reads and the feedback writes, in their order, with
        A new stage is one entry here. */
    using StagesBetween = std::tuple<ReverseForwardAdd, FrequencyShift, PitchShift, FilterStage<false>, FilterStage<true>, DiffusionStage<false>, DiffusionStage<true>>;

    static constexpr size_t numStagesBetween = std::tuple_size_v<StagesBetween>;

    template <typename Stage>
    struct StageTag
    {
        using type = Stage;
    };

    /** Calls visit with a StageTag of each stage between read and write, in their order. */
    template <typename Visitor>
    static void forEachStageBetween (Visitor&& visit) noexcept
    {
        forEachIndex (std::make_index_sequence<numStagesBetween>(), [&] (auto k)
            { visit (StageTag<std::tuple_element_t<k, StagesBetween>> {}); });
    }

    template <typename... Stages>
    static constexpr bool diffusersComeLast (std::tuple<Stages...>*) noexcept
    {
        auto diffusersSeen = false, inOrder = true;
        ((inOrder = inOrder && (Stages::diffuses || !diffusersSeen), diffusersSeen = diffusersSeen || Stages::diffuses), ...);
        return inOrder;
    }

    /** True when a stage between read and write that `selected` picks is active this block. */
    template <typename Selection>
    bool anyStageBetween (Selection&& selected) const noexcept
    {
        auto any = false;

        forEachStageBetween ([&] (auto tag)
            { any = any || (selected (tag) && decltype (tag)::type::active (*this)); });

        return any;
    }

    std::array<bool, numStagesBetween> activeStagesBetween() const noexcept
    {
        std::array<bool, numStagesBetween> active {};

        forEachIndex (std::make_index_sequence<numStagesBetween>(), [&] (auto k)
            { active[k] = std::tuple_element_t<k, StagesBetween>::active (*this); });

        return active;
    }

    /** Every stage between read and write with its state in a local, for the per-sample loop. */
    StagesBetween enterStagesBetween() noexcept
    {
        return enterEach (std::make_index_sequence<numStagesBetween>());
    }

    template <size_t... k>
    StagesBetween enterEach (std::index_sequence<k...>) noexcept
    {
        return { std::tuple_element_t<k, StagesBetween> (*this)... };
    }

    /** One sample through the active stages: all of them, or (throughDiffusion false) the ones
        before the diffusers. The diffusers run in `kernel`'s lanes, which the loop holds in its
        registers. */
    template <bool throughDiffusion, typename Kernel>
    __attribute__ ((always_inline)) static void stepStagesBetween (StagesBetween& stages, const std::array<bool, numStagesBetween>& on, Kernel& kernel, BetweenSample x, int i) noexcept
    {
        forEachIndex (
            std::make_index_sequence<numStagesBetween>(), [&](auto k) __attribute__ ((always_inline)) {
                using Stage = std::tuple_element_t<k, StagesBetween>;

                if constexpr (Stage::diffuses)
                {
                    if (throughDiffusion && on[k])
                        std::get<k> (stages).step (kernel, x, i);
                }
                else if (on[k])
                {
                    std::get<k> (stages).step (x, i);
                }
            });
    }

    void leaveStagesBetween (StagesBetween& stages) noexcept
    {
        std::apply ([this] (auto&... stage)
            { (stage.leave (*this), ...); },
            stages);
    }

    static WideDiffusion::Values diffusionValuesAt (const Smoothed& at, const ChunkArray& modulation, int i) noexcept
    {
        return { at (delayTime, i), at (diffusionAmount, i), at (diffusionSize, i), modulation[(size_t) i] };
    }

    /** Both lines' reads of chunk sample i, with the next write at `position`. Without spread
        both channels read at the same delay: one position for both. */
    SignalPath::Stereo readLinesAt (int i, int position) const noexcept
    {
        const auto positionOf = [&] (size_t c)
        {
            const auto delay = constantRead ? constantReadDelay[c] : buffers.readDelay[sameDelays ? 0 : c][(size_t) i];
            return CV::CircularBuffer<float>::positionOf (lineMask, position, delay);
        };

        const auto readA = positionOf (0);
        const auto readB = sameDelays ? readA : positionOf (1);
        return { readA.readFrom (lines[0]), readB.readFrom (lines[1]) };
    }

    /** The stages between read and write one after the other over [start, end): each depends
        only on its own state and the previous stage's output of the same sample. */
    void runStagesBetween (int start, int end) noexcept
    {
        if (!modes.anyReverse && keepReversed)
            for (auto& channel : buffers.reversed)
                std::fill (channel.begin() + start, channel.begin() + end, 0.0f);

        forEachStageBetween ([&] (auto tag)
            {
                using Stage = typename decltype (tag)::type;

                if (!Stage::active (*this))
                    return;

                if constexpr (Stage::hasRunForm)
                    Stage::runOver (*this, start, end);
                else
                    runEachSample<Stage> (start, end); });
    }

    /** A stage without a run form over [start, end), sample by sample. Out of line, the loop
        has the registers to itself for the stage's state. */
    template <typename Stage>
    __attribute__ ((noinline)) void runEachSample (int start, int end) noexcept
    {
        auto& delayed = buffers.delayed;
        auto& reversedPath = buffers.reversed;
        Stage stage (*this);

        for (auto i = start; i < end; ++i)
            stage.step ({ delayed[0][(size_t) i], delayed[1][(size_t) i], reversedPath[0][(size_t) i], reversedPath[1][(size_t) i] }, i);

        stage.leave (*this);
    }

    /** A diffuser pair over [start, end) of a signal: with the block's constants while nothing
        glides and the LFO rests (its factor is then exactly 1), otherwise sample by sample. */
    void diffuse (StereoPair::DiffusionPair& pair, StereoChunk& signal, int start, int end) noexcept
    {
        auto* first = signal[0].data() + start;
        auto* second = signal[1].data() + start;
        const auto count = end - start;

        if (!gliding && lfoAtRest)
        {
            pair.process (first, second, count, value[delayTime], value[diffusionAmount], value[diffusionSize], 1.0f);
            return;
        }

        // Settled values the per-sample form reads from arrays like glided ones.
        if constexpr (!gliding)
            for (const auto which : { delayTime, diffusionAmount, diffusionSize })
                std::fill (buffers.glide[which].begin() + start, buffers.glide[which].begin() + end, value[which]);

        const auto from = [start] (const ChunkArray& values)
        { return values.data() + start; };

        pair.process (first, second, count, from (buffers.glide[delayTime]), from (buffers.glide[diffusionAmount]), from (buffers.glide[diffusionSize]), from (buffers.modulation));
    }

    /** The same work sample by sample, read to write: for runs too short for passes, and for the
        reverse modes while the delay is too short to play a segment, when each sample's reversed
        value is the previous sample's. Where no read of a sample reaches the write of the one
        before, it takes two samples per step; where the processor has AVX-512 too, a copy of
        the loop compiled for it keeps the diffusers' stages in its registers and runs their
        all-pass chains for both samples side by side. */
    void fusedPass (int start, int end) noexcept
    {
        const auto inPairs = diffusesInPairs (start, end);

        if (!flags.diffusionOn)
        {
            NoDiffusion diffusion;
            fusedLoop<false> (start, end, diffusion);
        }
#if QUELLO_SIMD_X86
        else if (WideDiffusion::available())
        {
            if (diffusers.numStages == Diffusion::maxStages && !modes.anyReverse)
                fusedPassWide<true, false> (start, end, inPairs);
            else if (modes.anyReverse)
                fusedPassWide<false, true> (start, end, inPairs);
            else
                fusedPassWide<false, false> (start, end, inPairs);
        }
#endif
        else if (modes.anyReverse)
        {
            fusedPassWith<PortableKernel::DiffusionStep<false, true>> (start, end, inPairs);
        }
        else
        {
            fusedPassWith<PortableKernel::DiffusionStep<false, false>> (start, end, inPairs);
        }
    }

    /** The diffusers in a kernel's lanes (the reverse ones too in the reverse modes), two samples
        at a time where the loop allows. */
    template <typename Step>
    __attribute__ ((always_inline)) void fusedPassWith (int start, int end, bool inPairs) noexcept
    {
        auto& forwardLanes = diffusers.enterLanes();
        Step diffusion (forwardLanes, modes.anyReverse ? reverseDiffusers.enterLanes() : forwardLanes);

        if (inPairs)
            fusedLoop<true> (start, end, diffusion);
        else
            fusedLoop<false> (start, end, diffusion);

        diffusion.store();
    }

#if QUELLO_SIMD_X86
    /** fusedPassWith compiled for AVX-512, every call in it inlined where it can be, so that the
        lanes stay in registers. */
    template <bool allStages, bool withReverse>
    QUELLO_WIDE_TARGET __attribute__ ((flatten)) void fusedPassWide (int start, int end, bool inPairs) noexcept
    {
        auto& forwardLanes = diffusers.enterLanes();
        WideKernel::DiffusionStep<allStages, withReverse> diffusion (forwardLanes, modes.anyReverse ? reverseDiffusers.enterLanes() : forwardLanes);

        if (inPairs)
            fusedLoop<true> (start, end, diffusion);
        else
            fusedLoop<false> (start, end, diffusion);

        diffusion.store();
    }
#endif

    /** The per-sample loop, with `diffusion` running the diffusers when diffusion is on: two
        samples at a time where diffusesInPairs allows (inPairs), otherwise one. */
    template <bool inPairs, typename Diffusion>
    __attribute__ ((always_inline)) void fusedLoop (int start, int end, Diffusion& diffusion) noexcept
    {
        const auto at = smoothedValues();
        const auto localModes = modes;
        auto reversedA = localModes.anyReverse ? reversed[0] : 0.0f;
        auto reversedB = localModes.anyReverse ? reversed[1] : 0.0f;
        auto rampsBefore = diffuserRamps;
        auto rampsAfter = feedbackRamps;
        auto position = writeIndex;
        auto stages = enterStagesBetween();
        const auto on = activeStagesBetween();

        const auto readLines = [&] (int i, int ahead, float& delayedA, float& delayedB)
        {
            const auto delayed = readLinesAt (i, position + ahead);
            delayedA = delayed[0];
            delayedB = delayed[1];
        };

        // The reversed path of sample i; at a delay of a sample or less it keeps the last value.
        const auto readReversed = [&] (int i, float& reversedLeft, float& reversedRight)
        {
            if (localModes.anyReverse && at (delayTime, i) > 1.0f)
            {
                reversedLeft = buffers.reversed[0][(size_t) i];
                reversedRight = buffers.reversed[1][(size_t) i];
            }
        };

        // The stages of sample i after the diffusers, and its writes into the lines.
        const auto afterDiffusion = [&] (int i, float delayedA, float delayedB, float reversedLeft, float reversedRight)
        {
            delayedA = rampsBefore[0].process (delayedA);
            delayedB = rampsBefore[1].process (delayedB);
            buffers.delayed[0][(size_t) i] = delayedA;
            buffers.delayed[1][(size_t) i] = delayedB;

            if (keepReversed)
            {
                buffers.reversed[0][(size_t) i] = reversedLeft;
                buffers.reversed[1][(size_t) i] = reversedRight;
            }

            const auto feedback = feedbackAt (at, i, { delayedA, delayedB }, { reversedLeft, reversedRight });
            writeLinesAt (position, { rampsAfter[0].process (feedback[0]), rampsAfter[1].process (feedback[1]) });
            position = (position + 1) & lineMask;
        };

        auto i = start;

        // Two at a time only outside the reverse modes, where every sample's reversed path
        // starts from silence. Without stages between the reads and the diffusers, and with
        // the ramps passing their input, both samples' feedback goes side by side.
        if constexpr (inPairs)
        {
            const auto rampsPass = !rampsBefore[0].active && !rampsBefore[1].active && !rampsAfter[0].active && !rampsAfter[1].active;
            StereoPair::Pair delayed {}, feedback {};

            for (; rampsPass && !stagesBeforeDiffusion && i + 1 < end; i += 2)
            {
                float delayedA, delayedB, nextA, nextB;
                readLines (i, 0, delayedA, delayedB);
                readLines (i + 1, 1, nextA, nextB);
                delayed = diffusion.two (diffusionValuesAt (at, buffers.modulation, i), diffusionValuesAt (at, buffers.modulation, i + 1), StereoPair::Pair { delayedA, delayedB, nextA, nextB });
                feedback = feedBackTwo (i, delayed, position);
                position = (position + 2) & lineMask;
            }

            if (i > start)
            {
                // What the ramps hold after passing the last sample.
                for (size_t c = 0; c < 2; ++c)
                {
                    rampsBefore[c].held = delayed[c + 2];
                    rampsAfter[c].held = feedback[c + 2];
                }
            }

            for (; i + 1 < end; i += 2)
            {
                float delayedA, delayedB, nextA, nextB;
                float reversed0[] = { 0.0f, 0.0f }, reversed1[] = { 0.0f, 0.0f };
                readLines (i, 0, delayedA, delayedB);
                readReversed (i, reversed0[0], reversed0[1]);
                stepStagesBetween<false> (stages, on, diffusion, { delayedA, delayedB, reversed0[0], reversed0[1] }, i);
                readLines (i + 1, 1, nextA, nextB);
                readReversed (i + 1, reversed1[0], reversed1[1]);
                stepStagesBetween<false> (stages, on, diffusion, { nextA, nextB, reversed1[0], reversed1[1] }, i + 1);
                const auto both = diffusion.two (diffusionValuesAt (at, buffers.modulation, i), diffusionValuesAt (at, buffers.modulation, i + 1), StereoPair::Pair { delayedA, delayedB, nextA, nextB });
                afterDiffusion (i, both[0], both[1], reversed0[0], reversed0[1]);
                afterDiffusion (i + 1, both[2], both[3], reversed1[0], reversed1[1]);
            }
        }

        for (; i < end; ++i)
        {
            float delayedA, delayedB;
            readLines (i, 0, delayedA, delayedB);
            readReversed (i, reversedA, reversedB);
            stepStagesBetween<true> (stages, on, diffusion, { delayedA, delayedB, reversedA, reversedB }, i);
            afterDiffusion (i, delayedA, delayedB, reversedA, reversedB);

            if (!localModes.anyReverse)
                reversedA = reversedB = 0.0f;
        }

        leaveStagesBetween (stages);
        diffuserRamps = rampsBefore;
        feedbackRamps = rampsAfter;
        writeIndex = position;

        if (keepReversed)
            reversed = { buffers.reversed[0][(size_t) end - 1], buffers.reversed[1][(size_t) end - 1] };
        else
            reversed = {};
    }

    /** The delayed signal of samples i and i + 1 (both channels in x, as Pair { A, B, A, B })
        stored, and their feedback written into the lines at `at` and the position after it,
        while the ramps pass their input: what the per-sample loop does for them, side by side. */
    __attribute__ ((always_inline)) StereoPair::Pair feedBackTwo (int i, StereoPair::Pair x, int at) noexcept
    {
        const auto values = smoothedValues();
        // Outside the reverse modes the reversed path is silent.
        static constexpr SignalPath::Stereo silence {};
        const auto first = feedbackAt (values, i, { x[0], x[1] }, silence);
        const auto second = feedbackAt (values, i + 1, { x[2], x[3] }, silence);

        for (size_t c = 0; c < 2; ++c)
        {
            buffers.delayed[c][(size_t) i] = x[c];
            buffers.delayed[c][(size_t) i + 1] = x[c + 2];
        }

        writeLinesAt (at, first);
        writeLinesAt ((at + 1) & lineMask, second);
        return StereoPair::Pair { first[0], first[1], second[0], second[1] };
    }

    /** Sample i's feedback of both channels, before the ramps. */
    SignalPath::Stereo feedbackAt (const Smoothed& at, int i, SignalPath::Stereo delayedValues, SignalPath::Stereo reversedValues) const noexcept
    {
        const auto shares = spreadAt (at, i);
        SignalPath::Stereo feedback;

        for (size_t c = 0; c < 2; ++c)
            feedback[c] = feedbackValue (feedbackGain[c], delayedValues[c], reversedValues[c], buffers.input[c][(size_t) i], shares.amount[c], flags.pingPong, modes.allReversed);

        return feedback;
    }

    /** One sample's feedback (after the ramps) written into the lines at `at`. */
    void writeLinesAt (int at, SignalPath::Stereo feedback) noexcept
    {
        const auto writes = SignalPath::lineWrites (feedback, flags.pingPong);

        for (size_t c = 0; c < 2; ++c)
            lines[c][at] = writes[c];
    }

    /** True when the diffusers can take the samples [start, end) two at a time: outside the
        reverse modes, where no read of a sample, in the lines or the diffusers' stages,
        reaches what the sample before it writes. */
    bool diffusesInPairs (int start, int end) const noexcept
    {
        if (!flags.diffusionOn || modes.anyReverse)
            return false;

        static constexpr float oneSampleBack = 1.0f;

        if (constantRead)
        {
            if (!(std::min (constantReadDelay[0], constantReadDelay[1]) >= oneSampleBack))
                return false;
        }
        else
        {
            for (size_t c = 0; c < (sameDelays ? 1u : 2u); ++c)
                for (auto i = start; i < end; ++i)
                    if (!(buffers.readDelay[c][(size_t) i] >= oneSampleBack))
                        return false;
        }

        const auto at = smoothedValues();
        const auto lengthScaleAt = [&] (int i)
        { return Diffusion::lengthScaleOf (at (delayTime, i), at (diffusionSize, i), buffers.modulation[(size_t) i]); };
        StereoPair::DiffusionPair::Extremes extremes (lengthScaleAt (start));
        // Settled, with the LFO at rest, the values stand still.
        const auto last = gliding || !lfoAtRest ? end : start + 1;

        for (auto i = start; i < last; ++i)
            extremes.include (lengthScaleAt (i), at (diffusionSize, i));

        return diffusers.readsStayBehind (extremes);
    }

    /** The spread shares of sample i: constants unless the spread glides. */
    SpreadShares spreadAt ([[maybe_unused]] const Smoothed& at, [[maybe_unused]] int i) const noexcept
    {
        if constexpr (gliding)
            return SpreadShares (at (Delay::spread, i), flags.pingPong, haasSamplesPerSpread);
        else
            return spread;
    }

    /** In the reverse modes a delay of a sample or less plays no segment and holds the last
        reversed value, which ties each sample to the previous one's stages. */
    bool reversedPlaysThroughout (int start, int end) const noexcept
    {
        if (!modes.anyReverse)
            return true;

        const auto at = smoothedValues();

        for (auto i = start; i < end; ++i)
            if (!(at (delayTime, i) > 1.0f))
                return false;

        return true;
    }

    /** The feedback into the lines, crossed over in ping-pong. */
    void writeFeedback (int start, int end) noexcept
    {
        const auto at = smoothedValues();
        const auto count = end - start;

        for (auto i = start; i < end; ++i)
        {
            const auto n = (size_t) i;
            const auto feedback = feedbackAt (at, i, { buffers.delayed[0][n], buffers.delayed[1][n] }, { buffers.reversed[0][n], buffers.reversed[1][n] });
            buffers.feedback[0][n] = feedback[0];
            buffers.feedback[1][n] = feedback[1];
        }

        for (size_t c = 0; c < 2; ++c)
            applyRamp (feedbackRamps[c], buffers.feedback[c].data() + start, count);

        for (size_t c = 0; c < 2; ++c)
        {
            const auto source = SignalPath::feedbackSource (c, flags.pingPong);
            CV::CircularBuffer<float>::writeRun (lines[c], lineMask, writeIndex, buffers.feedback[source].data() + start, count);
        }

        writeIndex = (writeIndex + count) & lineMask;
    }

    /** All-reversed mix, ducking, post-distortion, mono wet, gains and pan, output ramps,
        mid/side decoding, limiter and bypass; each stage over the chunk before the next. The
        delayed signal turns into the wet signal in place. */
    void outputPass (float* channel0, float* channel1, int length) noexcept
    {
        const auto at = smoothedValues();
        auto& wetSignal = buffers.delayed;

        if (modes.allReversed)
            for (size_t c = 0; c < 2; ++c)
                for (auto i = 0; i < length; ++i)
                    wetSignal[c][(size_t) i] += buffers.reversed[c][(size_t) i];

        if (flags.duckingActive)
        {
            for (auto i = 0; i < length; ++i)
                for (size_t c = 0; c < 2; ++c)
                    wetSignal[c][(size_t) i] *= SignalPath::duckGain (at (duck, i), buffers.envelope[c][(size_t) i]);
        }

        if (flags.postDistortion)
            for (auto i = 0; i < length; ++i)
                for (size_t c = 0; c < 2; ++c)
                    wetSignal[c][(size_t) i] = shaper.process (wetSignal[c][(size_t) i], at (distortionAmount, i));

        if (flags.monoWet)
            mixToMono (length);

        // Every echo reaches the mix, whichever line, buffer or stage it comes from: what is not
        // finite or ran away is noted there, for the flush after the block.
        auto runawaySeen = 0;

        for (size_t c = 0; c < 2; ++c)
        {
            const auto panShare = [c] (float panValue)
            { return SignalPath::panShare ((int) c, panValue); };
            const auto* drySignal = buffers.dry[c].data();
            const auto* wetChannel = wetSignal[c].data();
            auto* output = buffers.output[c].data();

            if constexpr (gliding)
            {
                for (auto i = 0; i < length; ++i)
                {
                    output[i] = SignalPath::outputMix (drySignal[i], wetChannel[i], at (dry, i), at (outputGain, i), at (wet, i), panShare (at (pan, i)));
                    runawaySeen |= isRunaway (output[i]);
                }
            }
            else
            {
                const auto dryGain = value[dry], outGain = value[outputGain], wetGain = value[wet], share = panShare (value[pan]);

                for (auto i = 0; i < length; ++i)
                {
                    output[i] = SignalPath::outputMix (drySignal[i], wetChannel[i], dryGain, outGain, wetGain, share);
                    runawaySeen |= isRunaway (output[i]);
                }
            }

            applyRamp (outputRamps[c], output, length);
        }

        engine.runaway = engine.runaway || runawaySeen != 0;

        // Channel 1 is written after channel 0, so that a mono host buffer gets its result.
        if (flags.bypass)
        {
            for (auto* channel : { channel0, channel1 })
                for (auto i = 0; i < length; ++i)
                    channel[i] = finiteOrSilence (channel[i]);
        }
        else if (flags.midSide)
        {
            const auto& [mid, side] = buffers.output;

            for (auto i = 0; i < length; ++i)
                channel0[i] = limit (SignalPath::fromMidSide (mid[(size_t) i], side[(size_t) i])[0]);

            for (auto i = 0; i < length; ++i)
                channel1[i] = limit (SignalPath::fromMidSide (mid[(size_t) i], side[(size_t) i])[1]);
        }
        else
        {
            for (auto i = 0; i < length; ++i)
                channel0[i] = limit (buffers.output[0][(size_t) i]);

            for (auto i = 0; i < length; ++i)
                channel1[i] = limit (buffers.output[1][(size_t) i]);
        }
    }

    /** The wet signal in both channels, or all in the mid channel in mid/side. */
    void mixToMono (int length) noexcept
    {
        auto& [first, second] = buffers.delayed;
        const auto midSide = flags.midSide;

        for (auto i = 0; i < length; ++i)
        {
            const auto mono = SignalPath::monoWet ({ first[(size_t) i], second[(size_t) i] }, midSide);
            first[(size_t) i] = mono[0];
            second[(size_t) i] = mono[1];
        }
    }

    Delay& engine;
    PassBuffers& buffers;
    const BlockState flags;
    const ModeFlags modes;
    const Distortion shaper;
    FilterSetPair inputSet, feedbackSet, reverseSet;
    TapeModulator tapeSource;
    Modulation lfo;
    ChaosCursor chaos;
    /** True where the modulation pass found that no read of the chunk reaches a sample the
        chunk writes. */
    bool readsClearOfChunk = false;
    StereoPair::DiffusionPair diffusers, reverseDiffusers;
    StereoPair::FrequencyShifterPair shifters;
    StereoPair::EnvelopePair ducks;
    const float haasSamplesPerSpread;
    SpreadShares spread;
    std::array<TransitionRamp, 2> diffuserRamps, feedbackRamps, outputRamps;
    std::array<float, 2> reversed {}, feedbackGain {}, constantReadDelay {};
    std::array<float*, 2> lines {};
    std::array<float, numSmoothedValues> value {};
    float modulation = 1.0f;
    int lineMask = 0;
    int writeIndex = 0;
    bool tapeAtRest = false;
    bool sameDelays = false;
    bool lfoAtRest = false;
    bool constantRead = false;
    /** Derived from the stages between read and write when the block starts. */
    bool stagesBetween = false, stagesBeforeDiffusion = false, keepReversed = false;
};

void Delay::processSamples (float* channel0, float* channel1, int numSamples) noexcept
{
    // Most blocks glide nothing: their smoothed values are constants of the loop.
    const auto runAll = [&] (auto&& blockRun)
    {
        blockRun.run (channel0, channel1, numSamples);
        blockRun.finish();
    };

    if (numMovingSmoothers == 0)
        runAll (BlockRun<false> (*this));
    else
        runAll (BlockRun<true> (*this));
}
