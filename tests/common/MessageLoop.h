#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

// The message pump of the test programs: MessageManager::runDispatchLoopUntil, which the
// framework offers where modal loops are permitted (the build defines JUCE_MODAL_LOOPS_PERMITTED
// for the shared code and every program that links it).

namespace MessageLoopDetail
{
// Far beyond the time a posted message needs to come round, so that only a fault reaches it.
inline constexpr double boundMilliseconds = 20000.0;

// One turn of the loop: it delivers what is waiting, or sleeps a millisecond when nothing is.
inline constexpr int turnMilliseconds = 1;
}

/** Delivers messages, timers' included, until the condition holds or the time is up. Returns
    whether the condition held; the caller judges what it last saw. Message thread only. */
inline bool deliverMessagesUntil (const std::function<bool()>& condition, double timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (!condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (MessageLoopDetail::turnMilliseconds);
    }

    return true;
}

/** Delivers the messages already posted (a button click and an asynchronous combo box change
    reach their listeners that way), and the ones those post in turn. Messages arrive in the order
    they were posted, and the loop delivers everything posted while it delivers: once a message
    posted now has arrived, all those before it and those they posted have too. Message thread only. */
inline void deliverPendingMessages()
{
    auto arrived = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([arrived]
        { *arrived = true; });
    deliverMessagesUntil ([arrived]
        { return *arrived; },
        MessageLoopDetail::boundMilliseconds);
}

/** Delivers messages, timer ticks included, for a while. */
inline void runMessageLoopFor (double milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) milliseconds);
}
