// Opening the editor: construction (settings read, every view and bar built and wired, the
// display state applied) to the first paint of the whole window at the default size, then
// the close (settings written, views unregistered).
// Goal: construction to first paint at most 250 ms.
#include "engine/OvelinAudioProcessor.h"
#include "ui/editor/OvelinAudioProcessorEditor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// The settings the editor reads and writes are in the benchmark's temporary HOME, where
// today's update check counts as made, so the processor never reaches the network.
void openToFirstPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    OvelinAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);

    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        juce::Image frame (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (frame);
            editor->paintEntireComponent (g, true);
        }
        benchmark::DoNotOptimize (frame.getPixelAt (10, 10));

        state.PauseTiming(); // the close is not part of the open
        editor.reset();
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK (openToFirstPaint)->Unit (benchmark::kMillisecond)->MinTime (2.0);
