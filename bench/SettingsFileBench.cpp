// The settings file at its size limit: 30,000 keys in just under 1 MiB. Every settings
// access opens (reads and parses) the whole file, every writer saves all of it.
// Goal: opening, and opening then saving, each well under 100 ms.
#include "engine/SettingsFile.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
constexpr int numKeys = 30000;

/** A settings file in the form the program writes, filled up to the size limit. */
struct FileAtLimit
{
    FileAtLimit()
    {
        folder = juce::File::createTempFile ("ovelin-settings-bench");
        folder.createDirectory();
        file = folder.getChildFile ("Ovelin.settings");

        const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n";
        const std::string tail = "</PROPERTIES>\r\n";
        const auto line = [] (int i, bool longer)
        {
            const auto key = std::to_string (100000 + i).substr (1); // five digits
            return "  <VALUE name=\"k" + key + "\" val=\"" + std::to_string (i % 10) + (longer ? "0" : "") + "\"/>\r\n";
        };

        // One-digit values first; as many as fit get a second digit.
        std::size_t size = head.size() + tail.size();
        for (int i = 0; i < numKeys; ++i)
            size += line (i, false).size();
        const auto longer = (int) (SettingsFile::maxFileBytes - size);

        std::string text = head;
        for (int i = 0; i < numKeys; ++i)
            text += line (i, i < longer);
        text += tail;

        bytes = text.size();
        file.replaceWithData (text.data(), text.size());
    }

    ~FileAtLimit() { folder.deleteRecursively(); }

    juce::File folder, file;
    std::size_t bytes = 0;
};

bool holdsEveryKey (const SettingsFile* settings)
{
    return settings != nullptr && settings->find ("k00000") != nullptr && settings->find ("k29999") != nullptr;
}

void openAtLimit (benchmark::State& state)
{
    FileAtLimit fixture;

    for (auto _ : state)
    {
        auto settings = SettingsFile::open (fixture.file);

        if (! holdsEveryKey (settings.get()))
            state.SkipWithError ("the file was not read whole");

        benchmark::DoNotOptimize (settings);
    }

    state.counters["bytes"] = (double) fixture.bytes;
    state.counters["keys"] = numKeys;
}
BENCHMARK (openAtLimit)->Unit (benchmark::kMillisecond);

// A writer's whole access: open, change one value, save the whole file atomically.
void openChangeAndSaveAtLimit (benchmark::State& state)
{
    FileAtLimit fixture;
    int round = 0;

    for (auto _ : state)
    {
        auto settings = SettingsFile::open (fixture.file);
        settings->setValue ("k15000", juce::String (++round));

        if (! settings->saveIfNeeded())
            state.SkipWithError ("the save failed");
    }

    state.counters["bytes"] = (double) fixture.file.getSize();
}
BENCHMARK (openChangeAndSaveAtLimit)->Unit (benchmark::kMillisecond);

// The save alone (the document text and the atomic write with its fsync).
void saveAtLimit (benchmark::State& state)
{
    FileAtLimit fixture;
    auto settings = SettingsFile::open (fixture.file);
    int round = 0;

    for (auto _ : state)
    {
        settings->setValue ("k15000", juce::String (++round));

        if (! settings->saveIfNeeded())
            state.SkipWithError ("the save failed");
    }
}
BENCHMARK (saveAtLimit)->Unit (benchmark::kMillisecond);
} // namespace
