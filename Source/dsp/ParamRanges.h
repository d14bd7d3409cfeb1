#pragma once

#include "AudibleRange.h"
#include "ParamIDs.h"

#include <juce_core/juce_core.h>

#include <array>
#include <string_view>
#include <utility>

/** What the parameters' values mean, in one place: the parameter layout builds its ranges and
    texts from these and the engine turns values into sound with the same numbers, so a knob's
    text always matches what is heard. */
namespace ParamRanges
{
/** The delay time's value runs 0..1 and means 0..1000 ms, with 200 ms at the centre. */
inline constexpr float maximumDelayMs = 1000.0f;
/** ln 0.5 / ln 0.2: the skew that puts 200 ms at the centre of 0..1000 ms. */
inline constexpr float delayCentreSkew = 0.43067655f;

/** The delay time in ms for the values 0..1. */
inline juce::NormalisableRange<float> delayTimeMs()
{
    return { 0.0f, maximumDelayMs, 0.0f, delayCentreSkew, false };
}

/** Duck attack and release: 0..1 means 0..200 ms. */
inline constexpr float maximumDuckTimeMs = 200.0f;
/** Modulation rate: 0..1 means 0..10 Hz. */
inline constexpr float maximumModRateHz = 10.0f;
/** Frequency shift: -1..1 means -500..500 Hz. */
inline constexpr float maximumShiftHz = 500.0f;
/** Resonance: 0..1 means Q 0.707 (flat Butterworth) .. 20. */
inline constexpr float butterworthQ = 0.707f;
inline constexpr float maximumQ = 20.0f;
/** In and out gains: -1..1 means -24..24 dB. */
inline constexpr float maximumGainDb = 24.0f;
/** Haas spread: -1..1 means up to 10 ms of extra delay on either side. */
inline constexpr float maximumHaasMs = 10.0f;
/** The cut-off range of both filters, in Hz. */
inline constexpr float lowestCutoffHz = CV::lowestAudibleHz;
inline constexpr float highestCutoffHz = CV::highestAudibleHz;

/** The playback modes, by their "mode" value. */
enum class PlaybackMode
{
    normal = 1,
    revForw,
    pureRev,
    chaos,
    revChaos,
    frequency,
    pitch
};

/** How the delay time is set, by the "timeMode" value: in ms, or as a normal, triplet or dotted note. */
enum class TimeMode
{
    ms = 0,
    normal,
    triplet,
    dotted
};

/** The option parameters' ranges. */
inline constexpr int numNoteValues = 5; // 1/1 .. 1/16
inline constexpr int firstMode = (int) PlaybackMode::normal, lastMode = (int) PlaybackMode::pitch;
inline constexpr int firstDistFunction = 1, lastDistFunction = 15;
inline constexpr int lowestDiffQuality = 1, highestDiffQuality = 8;
inline constexpr int maximumPitchShiftSemitones = 12;
inline constexpr int numTimeModes = (int) TimeMode::dotted + 1;
inline constexpr int numSides = 2; // A, B

/** Every parameter's default value in its own units. */
inline constexpr std::array<std::pair<std::string_view, float>, ParamIDs::all.size()> defaults { {
    { ParamIDs::tape, 0.0f },
    { ParamIDs::diffAmt, 0.0f },
    { ParamIDs::diffSize, 0.0f },
    { ParamIDs::duck, 0.0f },
    { ParamIDs::duckAttack, 0.5f },
    { ParamIDs::duckRelease, 0.5f },
    { ParamIDs::feedback, 0.5f },
    { ParamIDs::modAmt, 0.0f },
    { ParamIDs::modRate, 0.0f },
    { ParamIDs::timeMs, 1.0f },
    { ParamIDs::dry, 1.0f },
    { ParamIDs::wet, 1.0f },
    { ParamIDs::distortion, 0.0f },
    { ParamIDs::lowCut, lowestCutoffHz },
    { ParamIDs::highCut, highestCutoffHz },
    { ParamIDs::spread, 0.0f },
    { ParamIDs::echoOffset, 0.0f },
    { ParamIDs::frequencyShift, 0.0f },
    { ParamIDs::lowCutQ, 0.0f },
    { ParamIDs::highCutQ, 0.0f },
    { ParamIDs::in, 0.0f },
    { ParamIDs::out, 0.0f },
    { ParamIDs::pan, 0.0f },
    { ParamIDs::timeNrm, 0.0f },
    { ParamIDs::timeTrip, 0.0f },
    { ParamIDs::timeDot, 0.0f },
    { ParamIDs::mode, (float) firstMode },
    { ParamIDs::distFunction, (float) firstDistFunction },
    { ParamIDs::diffQuality, (float) highestDiffQuality },
    { ParamIDs::pitchShift, 0.0f },
    { ParamIDs::fdbFil, 0.0f },
    { ParamIDs::postDist, 0.0f },
    { ParamIDs::timeMode, 0.0f },
    { ParamIDs::pipo, 0.0f },
    { ParamIDs::mono, 0.0f },
    { ParamIDs::splitTestingSide, 0.0f },
    { ParamIDs::midSideMode, 0.0f },
    { ParamIDs::bypassAll, 0.0f },
} };

/** The default of a parameter; 0 for an unknown ID. */
constexpr float defaultValueOf (std::string_view parameterID)
{
    for (const auto& [id, value] : defaults)
        if (id == parameterID)
            return value;

    return 0.0f;
}

constexpr bool defaultsFollowTheIDs()
{
    for (size_t i = 0; i < defaults.size(); ++i)
        if (defaults[i].first != ParamIDs::all[i])
            return false;

    return true;
}

static_assert (defaultsFollowTheIDs(), "one default per parameter, in the order of ParamIDs::all");
}
