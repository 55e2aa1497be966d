#pragma once

// Shared set-up of the fuzz targets: a temporary HOME (as the tests have), no update check,
// JUCE initialised on the fuzzing thread (which is then the message thread), a check that
// stops the run with a message when a property of the program does not hold, and the CPU
// time one input may cost.

#include "engine/SettingsStore.h"
#include "engine/UpdateChecker.h"
#include "support/TempHome.h"
#include "support/ThreadCpuClock.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// libFuzzer's entry point, defined once by each target.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace ovelin::fuzz
{
inline void initialiseProcess()
{
    static const bool done = []
    {
        ovelin::test::installTempHome();
        std::atexit (ovelin::test::removeTempHome);
        // No fuzz target may reach the maker's web site.
        saveSettingText (SettingsKeys::lastUpdateCheckDate, todayDateString());
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        return true;
    }();
    (void) done;
}

/** Stops the run (libFuzzer saves the input) when a property does not hold. */
inline void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "property violated: %s\n", what);
        std::abort();
    }
}

/** The fuzzing thread's CPU time one input may cost. The largest inputs cost a third of a
    second under the sanitizers; a reader that grows with the square of its input takes far
    longer at 64 KiB. On the CPU clock, so that a machine busy with other work slows the run
    but never fails an input; libFuzzer's -timeout, on the wall clock, is only the hang guard
    (scripts/run-tests.sh). */
inline constexpr auto maxCpuTimePerInput = std::chrono::seconds (10);

/** Lives for one input: at its end, stops the run (libFuzzer saves the input) when the input
    cost more than maxCpuTimePerInput of the fuzzing thread's CPU time. */
class InputCpuBudget
{
public:
    ~InputCpuBudget()
    {
        require (ovelin::test::ThreadCpuClock::now() - start < maxCpuTimePerInput,
                 "an input costs less than 10 s of CPU time");
    }

private:
    const ovelin::test::ThreadCpuClock::time_point start = ovelin::test::ThreadCpuClock::now();
};

inline std::string_view bytesOf (const uint8_t* data, size_t size)
{
    return size == 0 ? std::string_view() : std::string_view (reinterpret_cast<const char*> (data), size);
}
} // namespace ovelin::fuzz
