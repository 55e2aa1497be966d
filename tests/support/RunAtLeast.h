#pragma once

#include <chrono>
#include <functional>

namespace ovelin::test
{
/** Calls step (0), step (1), ... on the calling thread for at least `minimum` and on until
    done() holds, which is what the test needs the other threads to have got through (so many
    blocks, a delivery): on a busy machine they may get little time in any fixed span, so a
    count of their work in a window of wall-clock time would measure the machine. Gives up
    after `giveUp` (a hang guard for a thread that stopped) and returns done(). */
inline bool runAtLeastUntil (std::chrono::milliseconds minimum, const std::function<bool()>& done,
                             const std::function<void (int)>& step,
                             std::chrono::seconds giveUp = std::chrono::seconds (120))
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();

    for (int i = 0;; ++i)
    {
        const auto elapsed = Clock::now() - start;
        if ((elapsed >= minimum && done()) || elapsed >= giveUp)
            return done();
        step (i);
    }
}
} // namespace ovelin::test
