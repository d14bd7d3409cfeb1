#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <thread>

namespace juce
{
// The framework's own message pump (juce_events), declared only inside its sources. The plug-in's
// code is built without modal loops, so MessageManager::runDispatchLoopUntil is not there.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

/** Delivers pending messages, timer ticks included, for a while; sleeps when none is waiting, as
    a host's run loop does. Message thread only. */
inline void runMessageLoopFor (double milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}
