#pragma once

#include <chrono>
#include <ctime>

namespace ovelin::test
{
/** The CPU time the calling thread has used (user and system), as a std::chrono clock: the one
    time a test may measure. Time spent off the core while the machine is busy with other work
    does not count, only the thread's own work does; a stall that slows that work (a cold
    cache, a page fault) changes it by a small factor, never by orders of magnitude. */
struct ThreadCpuClock
{
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ThreadCpuClock>;
    static constexpr bool is_steady = true;

    static time_point now() noexcept
    {
        timespec ts {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point (std::chrono::seconds (ts.tv_sec) + std::chrono::nanoseconds (ts.tv_nsec));
    }
};
} // namespace ovelin::test
