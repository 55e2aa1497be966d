#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace ovelin::test
{
/** While it lives, counts the threads that juce::Thread::stopThread gave up waiting for and
    killed (JUCE reports each through the current logger). Zero kills means every worker
    stopped within its time-out, however long the test machine took to schedule it.
    Install it on the thread that stops the workers; other log messages pass through. */
class ThreadKillCounter : private juce::Logger
{
public:
    ThreadKillCounter() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~ThreadKillCounter() override { juce::Logger::setCurrentLogger (previous); }

    int getCount() const { return kills.load(); }

private:
    void logMessage (const juce::String& message) override
    {
        if (message.contains ("killing thread by force"))
            ++kills;
        juce::Logger::outputDebugString (message);
    }

    juce::Logger* const previous;
    std::atomic<int> kills { 0 };
};
} // namespace ovelin::test
