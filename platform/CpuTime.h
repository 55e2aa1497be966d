#pragma once

#include <optional>

namespace ovelin::platform
{
/** CPU time the whole process has used so far (all threads, user and system), in
    seconds; nothing when the operating system does not report it. Any thread. */
std::optional<double> processCpuSeconds();
} // namespace ovelin::platform
