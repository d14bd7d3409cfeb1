#pragma once

#include <array>

/** Single-sideband frequency shifter: two all-pass paths 90 degrees apart, mixed with a
    quadrature oscillator so that one sideband cancels. Plain value class; prepare on the
    preparation thread, everything else on the audio thread without allocation. */
class FrequencyShifter
{
public:
    /** One second-order all-pass section in z^-2: y = c (x + y[n-2]) - x[n-2], in one value
        type: a float, or a Simd::Pair for sections side by side in its lanes. */
    template <typename Value>
    struct AllPassSection
    {
        Value process (Value x) noexcept
        {
            const auto y = coefficient * (x + outputHistory[1]) - inputHistory[1];
            inputHistory = { x, inputHistory[0] };
            outputHistory = { y, outputHistory[0] };
            return y;
        }

        Value coefficient {};
        std::array<Value, 2> inputHistory {};
        std::array<Value, 2> outputHistory {};
    };

    using AllPass = AllPassSection<float>;

    static constexpr int numSections = 4;

    FrequencyShifter();

    /** Starts afresh at the rate: the oscillator at phase 0, the filters silent. */
    void prepare (double newSampleRate) noexcept;

    /** Per block: the shift in Hz; its sign picks the direction. */
    void setShift (float shiftHz) noexcept;

    /** One sample; audio thread. */
    float process (float x) noexcept;

    /** One step of the quadrature oscillator, in one value type: a double, or oscillators side
        by side in the lanes of a vector of doubles. */
    template <typename Doubles>
    static void stepOscillator (Doubles& sine, Doubles& cosine, Doubles increment) noexcept
    {
        sine += increment * cosine;
        cosine -= increment * sine;
    }

    /** The output from the paths at the oscillator's phase, a from path A now and b from path B
        a sample ago: the sideband in `direction` (+1 up, -1 down). */
    static float mix (double sine, double cosine, float a, float b, float direction) noexcept
    {
        return (float) sine * a * direction + (float) cosine * b;
    }

    /** Zeroes the filter histories; the oscillator keeps its phase. */
    void flush() noexcept;

    float sampleRate = 44100.0f;
    double sampleRateD = 44100.0;
    double increment = 0.0;
    double sine = 0.0;
    double cosine = 1.0;
    std::array<AllPass, numSections> pathA;
    std::array<AllPass, numSections> pathB;
    float lastB = 0.0f;
    float direction = 1.0f;
};
