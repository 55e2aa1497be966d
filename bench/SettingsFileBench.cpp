// The settings file at its size limit: 30,000 keys in just under 1 MiB. Every settings
// access opens (reads and parses) the whole file, every writer saves all of it.
// Goal: opening, and opening then saving, each well under 100 ms.
// Beside it, a file of keys that all share one value of the standard library's string hash
// against one of ordinary keys of the same size. Goal: both open in about the same time.
#include "engine/SettingsFile.h"
#include "support/SettingsDocuments.h"
#include "support/TempHome.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace
{
constexpr int numKeys = 30000;

using Entries = std::vector<std::pair<std::string, std::string>>;

/** A settings file in the form the program writes, in a folder of its own. */
struct SettingsFileOf
{
    explicit SettingsFileOf (const Entries& entries)
    {
        folder = ovelin::test::makeScratchDir ("settings");
        file = folder.getChildFile ("Ovelin.settings");

        const auto text = ovelin::test::settingsDocument (entries);
        bytes = text.size();
        file.replaceWithData (text.data(), text.size());
    }

    ~SettingsFileOf() { folder.deleteRecursively(); }

    juce::File folder, file;
    std::size_t bytes = 0;
};

/** numKeys short keys, filled up to the size limit. */
Entries entriesAtLimit()
{
    const auto key = [] (int i) { return "k" + std::to_string (100000 + i).substr (1); }; // five digits
    const auto documentSize = [] (const Entries& entries) { return ovelin::test::settingsDocument (entries).size(); };

    // One-digit values first; as many as fit get a second digit.
    Entries entries;
    for (int i = 0; i < numKeys; ++i)
        entries.emplace_back (key (i), std::to_string (i % 10));

    const auto longer = SettingsFile::maxFileBytes - documentSize (entries);
    for (std::size_t i = 0; i < longer && i < entries.size(); ++i)
        entries[i].second += "0";

    return entries;
}

struct FileAtLimit : SettingsFileOf
{
    FileAtLimit() : SettingsFileOf (entriesAtLimit()) {}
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

// Keys of one shared hash (argument 1) against ordinary keys of the same length (argument 0),
// as many as fit in the size limit: opening, then looking up every key.
void openKeysOfTheSameSize (benchmark::State& state)
{
    constexpr std::size_t keysAtLimit = 17000; // 59 bytes a line
    const bool sharingOneHash = state.range (0) != 0;
    const auto keys = sharingOneHash ? ovelin::test::keysSharingOneHash (keysAtLimit) : ovelin::test::ordinaryKeys (keysAtLimit);

    Entries entries;
    for (const auto& key : keys)
        entries.emplace_back (key, "1");
    const SettingsFileOf fixture (entries);

    for (auto _ : state)
    {
        auto settings = SettingsFile::open (fixture.file);

        const auto readWhole = settings != nullptr && std::all_of (keys.begin(), keys.end(), [&] (const auto& key)
                                                                      { return settings->find (key.c_str()) != nullptr; });
        if (! readWhole)
            state.SkipWithError ("the file was not read whole");

        benchmark::DoNotOptimize (settings);
    }

    state.counters["bytes"] = (double) fixture.bytes;
    state.counters["keys"] = (double) keysAtLimit;
}
BENCHMARK (openKeysOfTheSameSize)->ArgName ("sharingOneHash")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
} // namespace
