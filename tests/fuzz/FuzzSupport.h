#pragma once

// Shared set-up of the fuzz targets: a temporary HOME (as the tests have), no update check,
// JUCE initialised on the fuzzing thread (which is then the message thread), and a check
// that stops the run with a message when a property of the program does not hold.

#include "engine/SettingsStore.h"
#include "engine/UpdateChecker.h"
#include "support/TempHome.h"

#include <juce_events/juce_events.h>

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

inline std::string_view bytesOf (const uint8_t* data, size_t size)
{
    return size == 0 ? std::string_view() : std::string_view (reinterpret_cast<const char*> (data), size);
}
} // namespace ovelin::fuzz
