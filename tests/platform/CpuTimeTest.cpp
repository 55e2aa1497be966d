#include "platform/CpuTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <thread>
#include <vector>

namespace
{
double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double> (ts.tv_sec) + static_cast<double> (ts.tv_nsec) * 1.0e-9;
}

// Burns CPU on the calling thread until it has used the given CPU time itself,
// however busy the machine is.
void burnOwnCpu (double seconds)
{
    const double start = threadCpuSeconds();
    volatile double sink = 0.0;
    while (threadCpuSeconds() - start < seconds)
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
    // ...and not wildly more (the test thread only waited); 1 s of slack for a loaded machine.
    EXPECT_LT (*after - *before, workers * perThread + 1.0);
}
