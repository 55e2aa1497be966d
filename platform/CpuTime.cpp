#include "platform/CpuTime.h"

#include <ctime>

namespace ovelin::platform
{
std::optional<double> processCpuSeconds()
{
    // The process CPU clock sums user and system time of every thread, which is
    // what the performance display compares with wall-clock time.
    timespec ts {};
    if (clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &ts) != 0)
        return std::nullopt;

    return static_cast<double> (ts.tv_sec) + static_cast<double> (ts.tv_nsec) * 1.0e-9;
}
} // namespace ovelin::platform
