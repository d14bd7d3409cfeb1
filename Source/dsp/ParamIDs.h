/*
 * Each parameter ID is a string constant, and `all` lists every one of them in the order the host
 * creates them. ParamRanges sizes its defaults table by all.size() and checks at compile time that
 * each entry names the ID at the same position. Adding, removing or reordering an ID therefore
 * needs the same change in that table, or the build stops.
 */
#pragma once

#include <array>

/** The one vocabulary for parameters: every ID, and the creation order the host sees. */
namespace ParamIDs
{
/* These are plain const char* constants, and `all` holds the same pointers. The defaults check
   compares them as std::string_view, so the text is compared, not the address. */
inline constexpr const char* tape = "tape";
inline constexpr const char* diffAmt = "diffAmt";
inline constexpr const char* diffSize = "diffSize";
inline constexpr const char* duck = "duck";
inline constexpr const char* duckAttack = "duckAttack";
inline constexpr const char* duckRelease = "duckRelease";
inline constexpr const char* feedback = "feedback";
inline constexpr const char* modAmt = "modAmt";
inline constexpr const char* modRate = "modRate";
inline constexpr const char* timeMs = "timeMs";
inline constexpr const char* dry = "dry";
inline constexpr const char* wet = "wet";
inline constexpr const char* distortion = "distortion";
inline constexpr const char* lowCut = "lowCut";
inline constexpr const char* highCut = "highCut";
inline constexpr const char* spread = "spread";
inline constexpr const char* echoOffset = "echoOffset";
inline constexpr const char* frequencyShift = "frequencyShift";
inline constexpr const char* lowCutQ = "lowCutQ";
inline constexpr const char* highCutQ = "highCutQ";
inline constexpr const char* in = "in";
inline constexpr const char* out = "out";
inline constexpr const char* pan = "pan";
inline constexpr const char* timeNrm = "timeNrm";
inline constexpr const char* timeTrip = "timeTrip";
inline constexpr const char* timeDot = "timeDot";
inline constexpr const char* mode = "mode";
inline constexpr const char* distFunction = "distFunction";
inline constexpr const char* diffQuality = "diffQuality";
inline constexpr const char* pitchShift = "pitchShift";
inline constexpr const char* fdbFil = "fdbFil";
inline constexpr const char* postDist = "postDist";
inline constexpr const char* timeMode = "timeMode";
inline constexpr const char* pipo = "pipo";
inline constexpr const char* mono = "mono";
inline constexpr const char* splitTestingSide = "splitTestingSide";
inline constexpr const char* midSideMode = "midSideMode";
inline constexpr const char* bypassAll = "bypassAll";

/* std::array deduces its type and its size, 38 entries, from this list. A new ID left out here is
   missing from both the creation order and the defaults check. */
inline constexpr std::array all {
    tape, diffAmt, diffSize, duck, duckAttack, duckRelease, feedback, modAmt, modRate, timeMs,
    dry, wet, distortion, lowCut, highCut, spread, echoOffset, frequencyShift, lowCutQ, highCutQ,
    in, out, pan, timeNrm, timeTrip, timeDot, mode, distFunction, diffQuality, pitchShift,
    fdbFil, postDist, timeMode, pipo, mono, splitTestingSide, midSideMode, bypassAll
};
}
