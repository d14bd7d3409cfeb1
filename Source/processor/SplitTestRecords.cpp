/*
 * Gives locked access to the shared A/B contents. Every accessor holds the object's one lock for
 * its whole body, so no reader sees a preset or the flag half written.
 */
#include "SplitTestRecords.h"

SplitTestRecords::Contents SplitTestRecords::copy() const
{
    const juce::ScopedLock guard (lock);
    // The copy is built before the guard releases the lock.
    return contents;
}

CV::LoadedPreset SplitTestRecords::getLoadedPreset (Side side) const
{
    const juce::ScopedLock guard (lock);
    return side == Side::a ? contents.presetA : contents.presetB;
}

void SplitTestRecords::setLoadedPreset (Side side, const CV::LoadedPreset& preset)
{
    const juce::ScopedLock guard (lock);
    (side == Side::a ? contents.presetA : contents.presetB) = preset;
}

bool SplitTestRecords::isDryWetLocked() const
{
    const juce::ScopedLock guard (lock);
    return contents.lockDryWet;
}

void SplitTestRecords::setDryWetLocked (bool locked)
{
    const juce::ScopedLock guard (lock);
    contents.lockDryWet = locked;
}
