#include "platform/CpuTime.h"
#include "support/ThreadCpuClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace
{
// Burns CPU on the calling thread until it has used the given CPU time itself,
// however busy the machine is.
void burnOwnCpu (double seconds)
{
    using ovelin::test::ThreadCpuClock;
    const auto end = ThreadCpuClock::now() + std::chrono::duration_cast<ThreadCpuClock::duration> (std::chrono::duration<double> (seconds));
    volatile double sink = 0.0;
    while (ThreadCpuClock::now() < end)
        for (int i = 0; i < 1000; ++i)
            sink = sink + 1.0;
}
} // namespace

TEST (CpuTime, ProcessTimeCountsEveryThread)
{
    constexpr double perThread = 0.1; // short: only the sum matters
    constexpr int workers = 2;

    const auto before = ovelin::platform::processCpuSeconds();
    ASSERT_TRUE (before.has_value());

    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i)
        threads.emplace_back ([] { burnOwnCpu (perThread); });
    for (auto& t : threads)
        t.join();

    const auto after = ovelin::platform::processCpuSeconds();
    ASSERT_TRUE (after.has_value());

    // Each worker used at least its own share; the process clock must include both.
    EXPECT_GE (*after - *before, workers * perThread);
    // ...and not wildly more: the test thread only waited, and waiting for a busy machine costs
    // no CPU time. 1 s lies far above what starting and joining the threads costs.
    EXPECT_LT (*after - *before, workers * perThread + 1.0);
}
