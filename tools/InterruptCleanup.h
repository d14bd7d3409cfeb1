#pragma once

#include <juce_core/juce_core.h>

/** Removes the temporary output files of the renders still running when the program is
    interrupted (Ctrl-C, kill, a closed terminal), then ends it as the signal would have. Each
    running render marks its file in a slot of its own, so that workers never share one. */
namespace InterruptCleanup
{
/** Slots for this many renders at once. */
inline constexpr int numSlots = 64;

/** Installs the signal handlers; once, before the first render. */
void install();

/** Marks a temporary file for removal on interrupt while it lives. */
class Registration
{
public:
    /** `slot` is 0 .. numSlots - 1 and used by one render at a time; a path too long for the
        slot is not marked. */
    Registration (int slot, const juce::File& temporaryFile);
    ~Registration();

private:
    int slot;

    JUCE_DECLARE_NON_COPYABLE (Registration)
};
}
