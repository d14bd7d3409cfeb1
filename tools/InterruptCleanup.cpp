/*
 * Deletes marked temporary outputs when SIGINT, SIGTERM or SIGHUP arrives, then ends the process
 * with that signal. Each Registration fills its own fixed slot without the handler allocating. It
 * clears the flag, copies the path and then sets the flag, so the handler skips any slot whose
 * path is partly written.
 */
#include "InterruptCleanup.h"

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <unistd.h>

namespace
{
/** A path the signal handler can read without allocating; `marked` is set only once the path
    is complete, and cleared before it is overwritten. */
struct Slot
{
    char path[PATH_MAX] = {};
    std::atomic<bool> marked { false };
};

std::array<Slot, InterruptCleanup::numSlots> slots;

static_assert (std::atomic<bool>::is_always_lock_free, "the signal handler reads the flags");

extern "C" void removeTemporaryOutputsAndExit (int signalNumber)
{
    for (auto& slot : slots)
        if (slot.marked.load())
            unlink (slot.path);

    // Restoring the default action before raising again ends the process with the signal's own
    // status.
    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}
}

void InterruptCleanup::install()
{
    for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
        std::signal (signalNumber, removeTemporaryOutputsAndExit);
}

InterruptCleanup::Registration::Registration (int slotIndex, const juce::File& temporaryFile)
    : slot (slotIndex)
{
    jassert (juce::isPositiveAndBelow (slot, numSlots));
    auto& target = slots[(size_t) slot];
    target.marked.store (false);
    const auto path = temporaryFile.getFullPathName();

    // A path that does not fit leaves the slot unmarked rather than truncated.
    if (path.getNumBytesAsUTF8() >= sizeof (target.path))
        return;

    path.copyToUTF8 (target.path, sizeof (target.path));
    target.marked.store (true);
}

InterruptCleanup::Registration::~Registration()
{
    slots[(size_t) slot].marked.store (false);
}
