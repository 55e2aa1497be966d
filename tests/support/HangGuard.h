#pragma once

#include <chrono>

namespace ovelin::test
{
/** How long a test lets an operation that costs milliseconds run before it counts as hung.
    What it guards against never ends (an open that waits for a FIFO's writer, a read of an
    endless device, a thread that stopped), while a busy machine, which may keep a thread off
    its core for a good part of a second, stays far below it. It is not a measure of speed:
    speed is measured in the benchmarks. */
inline constexpr std::chrono::seconds hangGuard { 10 };
} // namespace ovelin::test
