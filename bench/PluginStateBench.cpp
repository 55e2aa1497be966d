// A hostile session's state block at each of the restore's limits: refusing it (the whole
// restore, as a host calls it) beside reading the same block's text, which every restore pays,
// and beside reading it and building its tree, which a refusal must never pay.
// Goal: refusing costs about what reading costs (the count of the display child's elements
// next to nothing); a block above the size limit is refused before it is read, at no cost.
#include "engine/OvelinAudioProcessor.h"
#include "engine/SafeXmlReader.h"
#include "support/StateBlocks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

namespace
{
namespace Blocks = ovelin::test::StateBlocks;

enum class Work { refusing, reading, readingAndBuilding };

/** The blocks of each limit, made from a state the processor saved itself. */
struct LimitBlocks
{
    LimitBlocks()
    {
        OvelinAudioProcessor source;
        juce::ValueTree display (PluginState::displayType);
        for (const char* property : { "channelMode", "viewMode", "vScale", "timeDivision", "fftOrder", "smoothing" })
            display.setProperty (property, 2, nullptr);
        source.replaceDisplayState (display);

        juce::MemoryBlock saved;
        source.getStateInformation (saved);
        const auto real = Blocks::xmlOf (saved);
        const auto realSize = (int) saved.getSize();

        blocks = {
            { "10,000 children", Blocks::withDisplayChildren (*real, 10000, PluginState::displayType) },
            { "one child too many", Blocks::withDisplayChildren (*real, PluginState::maxDisplayEntries + 1, PluginState::displayType) },
            { "257 attributes", Blocks::withDisplayAttributesBeyondTheLimit (*real) },
            { "above 1 MiB", Blocks::withPadding (*real, PluginState::maxBlockBytes - realSize) },
        };
    }

    std::vector<std::pair<const char*, juce::MemoryBlock>> blocks;
};

void blockAtLimit (benchmark::State& state, Work work)
{
    const juce::ScopedJuceInitialiser_GUI juce; // the parameter tree needs a message manager
    const LimitBlocks limits;
    const auto& [name, block] = limits.blocks[(size_t) state.range (0)];
    OvelinAudioProcessor target;

    for (auto _ : state)
    {
        switch (work)
        {
            case Work::refusing:
                target.setStateInformation (block.getData(), (int) block.getSize());
                break;
            case Work::reading:
                benchmark::DoNotOptimize (SafeXmlReader::parseBytes (Blocks::textOf (block)));
                break;
            case Work::readingAndBuilding:
                if (const auto xml = SafeXmlReader::parseBytes (Blocks::textOf (block)))
                    benchmark::DoNotOptimize (juce::ValueTree::fromXml (*xml));
                break;
        }
    }

    if (target.getStateGeneration() != 0)
        state.SkipWithError ("the block was taken");

    state.SetLabel (name);
    state.counters["bytes"] = (double) block.getSize();
}

void refusing (benchmark::State& state) { blockAtLimit (state, Work::refusing); }
void reading (benchmark::State& state) { blockAtLimit (state, Work::reading); }
void readingAndBuilding (benchmark::State& state) { blockAtLimit (state, Work::readingAndBuilding); }

// Each limit's three figures side by side.
void eachLimit (benchmark::internal::Benchmark* b)
{
    b->ArgName ("limit")->DenseRange (0, 3)->Unit (benchmark::kMicrosecond);
}
BENCHMARK (refusing)->Apply (eachLimit);
BENCHMARK (reading)->Apply (eachLimit);
BENCHMARK (readingAndBuilding)->Apply (eachLimit);
} // namespace
