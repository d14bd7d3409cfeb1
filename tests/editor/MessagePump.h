#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <thread>

namespace juce
{
// The framework's own message pump (juce_events), declared only inside its sources.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

/** Delivers the messages already posted (a button click and an asynchronous combo box change
    reach their listeners that way), and the ones those post in turn. */
inline void deliverPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

/** Delivers messages, timers' included, until the condition holds or the time is up; returns
    whether it held. */
inline bool deliverMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        deliverPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    return true;
}
