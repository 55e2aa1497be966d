// Opening the editor: construction (settings read, every view and bar built and wired, the
// display state applied) to the first paint of the whole window at the default size, then
// the close (settings written, views unregistered).
// Goal: construction to first paint at most 250 ms.
#include "engine/OvelinAudioProcessor.h"
#include "engine/SettingsStore.h"
#include "engine/UpdateChecker.h"
#include "ui/editor/OvelinAudioProcessorEditor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
/** A private HOME for the settings the editor reads and writes; today's update check counts
    as made, so the processor never reaches the network. */
struct PrivateHome
{
    PrivateHome()
    {
        folder = juce::File::createTempFile ("ovelin-bench-home");
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        saveSettingText (SettingsKeys::lastUpdateCheckDate, todayDateString());
    }
    ~PrivateHome() { folder.deleteRecursively(); }

    juce::File folder;
};

void openToFirstPaint (benchmark::State& state)
{
    PrivateHome home;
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
