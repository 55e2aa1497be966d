#pragma once

#include "support/HangGuard.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <memory>

namespace ovelin::test
{
/** Pumps the message loop in small slices until condition() holds or timeoutMs passed;
    returns the last value of condition(). A fixed pump is no wait for a message: JUCE's
    runDispatchLoopUntil stops once its time is up, however little it got to dispatch on a
    busy machine. Call on the message thread. */
inline bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    constexpr int sliceMs = 10;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (sliceMs);
    }
    return true;
}

/** Runs the message loop until every message posted before the call has been handled (the
    queue keeps its order, so a message posted now runs after them); false if that does not
    come within the hang guard. Call on the message thread. */
inline bool runPosted()
{
    const auto reached = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([reached] { *reached = true; });
    return pumpMessagesUntil ([reached] { return *reached; },
                              (int) std::chrono::milliseconds (hangGuard).count());
}
} // namespace ovelin::test
