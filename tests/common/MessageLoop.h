#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <thread>

namespace juce
{
// The framework's own message pump (juce_events), declared only inside its sources. The plug-in's
// code is built without modal loops, so MessageManager::runDispatchLoopUntil is not there.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

/** Delivers the messages already posted (a button click and an asynchronous combo box change
    reach their listeners that way), and the ones those post in turn. Message thread only. */
inline void deliverPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

/** Delivers messages, timers' included, until the condition holds or the time is up; sleeps when
    none is waiting, as a host's run loop does. Returns whether the condition held. */
inline bool deliverMessagesUntil (const std::function<bool()>& condition, double timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (!condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;

        deliverPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return true;
}

/** Delivers messages, timer ticks included, for a while. */
inline void runMessageLoopFor (double milliseconds)
{
    deliverMessagesUntil ([]
        { return false; },
        milliseconds);
}
