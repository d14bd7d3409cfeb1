#pragma once

#include "ParamIDs.h"
#include "ParamRanges.h"
#include "PresetBookkeeping.h"

#include <juce_core/juce_core.h>

/** Values of the 36 parameters that make up one A/B side, in their own units. */
struct PresetParams
{
    static constexpr float defaultOf (const char* id) { return ParamRanges::defaultValueOf (id); }
    static constexpr int defaultIndexOf (const char* id) { return (int) ParamRanges::defaultValueOf (id); }
    static constexpr bool defaultSwitchOf (const char* id) { return ParamRanges::defaultValueOf (id) != 0.0f; }

    float tape = defaultOf (ParamIDs::tape), diffAmt = defaultOf (ParamIDs::diffAmt), diffSize = defaultOf (ParamIDs::diffSize);
    float duck = defaultOf (ParamIDs::duck), duckAttack = defaultOf (ParamIDs::duckAttack), duckRelease = defaultOf (ParamIDs::duckRelease);
    float feedback = defaultOf (ParamIDs::feedback), modAmt = defaultOf (ParamIDs::modAmt), modRate = defaultOf (ParamIDs::modRate);
    float timeMs = defaultOf (ParamIDs::timeMs), dry = defaultOf (ParamIDs::dry), wet = defaultOf (ParamIDs::wet);
    float distortion = defaultOf (ParamIDs::distortion), lowCut = defaultOf (ParamIDs::lowCut), highCut = defaultOf (ParamIDs::highCut);
    float spread = defaultOf (ParamIDs::spread), echoOffset = defaultOf (ParamIDs::echoOffset);
    float frequencyShift = defaultOf (ParamIDs::frequencyShift), lowCutQ = defaultOf (ParamIDs::lowCutQ), highCutQ = defaultOf (ParamIDs::highCutQ);
    float in = defaultOf (ParamIDs::in), out = defaultOf (ParamIDs::out), pan = defaultOf (ParamIDs::pan);
    int timeNrm = defaultIndexOf (ParamIDs::timeNrm), timeTrip = defaultIndexOf (ParamIDs::timeTrip), timeDot = defaultIndexOf (ParamIDs::timeDot);
    int mode = defaultIndexOf (ParamIDs::mode), distFunction = defaultIndexOf (ParamIDs::distFunction);
    int diffQuality = defaultIndexOf (ParamIDs::diffQuality), pitchShift = defaultIndexOf (ParamIDs::pitchShift);
    bool fdbFil = defaultSwitchOf (ParamIDs::fdbFil), postDist = defaultSwitchOf (ParamIDs::postDist);
    // The time mode as four flags, the one of the default mode ("ms") set.
    bool ms = true, nrm = false, trip = false, dot = false;
    bool pipo = defaultSwitchOf (ParamIDs::pipo), mono = defaultSwitchOf (ParamIDs::mono), midSideMode = defaultSwitchOf (ParamIDs::midSideMode);
};

/** The one owner of what the A/B sides keep besides the live parameters: the two records, the
    preset each side has loaded and the dry/wet lock, with the lock that keeps them consistent.
    The A/B switch (message or host thread), both state calls (host threads) and the preset
    libraries (message thread) all go through it, so no reader ever sees half a change. */
class SplitTestRecords
{
public:
    enum class Side
    {
        a,
        b
    };

    /** Everything held, as one consistent whole. */
    struct Contents
    {
        PresetParams recordA, recordB;
        CV::LoadedPreset presetA, presetB;
        bool lockDryWet = false;
        /** Counts switches and restores: a copy of the parameters taken meanwhile may be stale. */
        int generation = 0;

        PresetParams& record (Side side) { return side == Side::a ? recordA : recordB; }
        CV::LoadedPreset& preset (Side side) { return side == Side::a ? presetA : presetB; }
    };

    SplitTestRecords() = default;

    /** Calls function (Contents&) with the lock held, waiting for it; returns what it returns. */
    template <typename Function>
    auto withContents (Function&& function)
    {
        const juce::ScopedLock guard (lock);
        return function (contents);
    }

    /** Calls function (Contents&) only when the lock is free now; never waits. Returns whether
        it was called. */
    template <typename Function>
    bool tryWithContents (Function&& function)
    {
        const juce::ScopedTryLock guard (lock);

        if (!guard.isLocked())
            return false;

        function (contents);
        return true;
    }

    /** A copy of everything, taken under the lock. */
    Contents copy() const;

    CV::LoadedPreset getLoadedPreset (Side side) const;
    void setLoadedPreset (Side side, const CV::LoadedPreset& preset);

    bool isDryWetLocked() const;
    void setDryWetLocked (bool locked);

    /** One side's preset bookkeeping, for a preset library; lives as long as this object. */
    CV::PresetBookkeeping& bookkeepingOf (Side side) { return side == Side::a ? bookkeepingA : bookkeepingB; }

private:
    class SideBookkeeping : public CV::PresetBookkeeping
    {
    public:
        SideBookkeeping (SplitTestRecords& ownerToUse, Side sideToUse)
            : owner (ownerToUse)
            , side (sideToUse)
        {
        }

        CV::LoadedPreset getLoadedPreset() const override { return owner.getLoadedPreset (side); }
        void setLoadedPreset (const CV::LoadedPreset& preset) override { owner.setLoadedPreset (side, preset); }

    private:
        SplitTestRecords& owner;
        const Side side;
    };

    juce::CriticalSection lock;
    Contents contents;
    SideBookkeeping bookkeepingA { *this, Side::a }, bookkeepingB { *this, Side::b };

    JUCE_DECLARE_NON_COPYABLE (SplitTestRecords)
};
