#pragma once

#include <cstdint>

namespace ovelin::test
{
/** Counts the allocations and frees made through the global operator new and delete
    (every form) on threads that have marked themselves as audio threads.

    The counting replacement of the global allocation functions lives in
    AllocationCounter.cpp, which every test executable links. Allocations through
    malloc directly (C libraries) are not seen. */
class AllocationCounter
{
public:
    /** Marks or unmarks the calling thread as an audio thread. */
    static void setThisThreadIsAudioThread (bool isAudioThread) noexcept;

    /** Allocations / frees counted since the last reset, on all marked threads. */
    static std::int64_t allocations() noexcept;
    static std::int64_t frees() noexcept;

    static void reset() noexcept;

    /** Marks the calling thread for its lifetime. */
    struct ScopedAudioThread
    {
        ScopedAudioThread() noexcept { setThisThreadIsAudioThread (true); }
        ~ScopedAudioThread() { setThisThreadIsAudioThread (false); }
        ScopedAudioThread (const ScopedAudioThread&) = delete;
        ScopedAudioThread& operator= (const ScopedAudioThread&) = delete;
    };

    /** The allocations that fn makes on the calling thread, which is marked while fn runs.
        No other thread may be marked meanwhile: their allocations would be counted too. */
    template <typename Function>
    static std::int64_t allocationsMadeBy (Function&& fn)
    {
        const ScopedAudioThread marked;
        reset();
        fn();
        return allocations();
    }
};
} // namespace ovelin::test
