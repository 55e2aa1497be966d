// Replaces the global allocation functions of the test executable, so that a test can
// prove that code running on an audio thread neither allocates nor frees.
#include "support/AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace ovelin::test
{
namespace
{
// Constant-initialised, so reading it from inside operator new needs no allocation itself.
thread_local bool onAudioThread = false;
// Each counter is a plain tally, so relaxed increments are enough: nothing else is published
// through it.
std::atomic<std::int64_t> allocationCount { 0 };
std::atomic<std::int64_t> freeCount { 0 };

void noteAllocation() noexcept
{
    if (onAudioThread)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}

// Deleting a null pointer frees nothing, so it is not counted.
void noteFree (void* pointer) noexcept
{
    if (pointer != nullptr && onAudioThread)
        freeCount.fetch_add (1, std::memory_order_relaxed);
}

// Counts first, then allocates. A zero-byte request asks malloc for one byte so that new still
// returns a usable pointer, and a failure throws, as operator new must.
void* allocate (std::size_t size)
{
    noteAllocation();
    if (void* pointer = std::malloc (size == 0 ? 1 : size))
        return pointer;
    throw std::bad_alloc();
}

// Works like allocate, for over-aligned types.
void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    void* pointer = nullptr;
    // posix_memalign needs at least the alignment of a pointer.
    const auto align = std::max ((std::size_t) alignment, sizeof (void*));
    // Raising the alignment matters because posix_memalign refuses any alignment below a
    // pointer's; a requested alignment of 4 becomes 8 where pointers are 8 bytes.
    if (posix_memalign (&pointer, align, size == 0 ? 1 : size) == 0)
        return pointer;
    throw std::bad_alloc();
}

// Every delete overload ends here; free returns memory from both malloc and posix_memalign.
void release (void* pointer) noexcept
{
    noteFree (pointer);
    std::free (pointer);
}
} // namespace

// Affects only the calling thread, since the flag is thread_local.
void AllocationCounter::setThisThreadIsAudioThread (bool isAudioThread) noexcept { onAudioThread = isAudioThread; }
std::int64_t AllocationCounter::allocations() noexcept { return allocationCount.load(); }
std::int64_t AllocationCounter::frees() noexcept { return freeCount.load(); }

// Zeroes both counters; a count made at the same moment on another marked thread may land before
// or after the reset.
void AllocationCounter::reset() noexcept
{
    allocationCount.store (0);
    freeCount.store (0);
}
} // namespace ovelin::test

using ovelin::test::allocate;
using ovelin::test::allocateAligned;
using ovelin::test::release;

// Replacing these global functions in the executable sends every new expression through the
// counter.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }

// The nothrow forms turn bad_alloc into a null return, as these overloads require.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, a); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, a); } catch (...) { return nullptr; }
}

// The size and alignment arguments are ignored, because free needs neither.
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
