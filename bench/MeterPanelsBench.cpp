// One timer tick of each side panel (drain, analysis or polling, paint into an image) at the
// side column's default size, 180 x 484, with the software renderer.
// Goal: median at most 0.5 ms each.
#include "engine/OvelinAudioProcessor.h"
#include "ui/views/LufsMeterPanel.h"
#include "ui/views/StereoMeteringPanel.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{
constexpr int panelWidth = 180;
constexpr int panelHeight = 484;
constexpr double rate = 48000.0;
constexpr int samplesPerTick = 768; // 16 ms at 48 kHz

void fillBlock (juce::AudioBuffer<float>& block, long long& position)
{
    for (int i = 0; i < samplesPerTick; ++i, ++position)
    {
        const auto t = (double) position / rate;
        block.setSample (0, i, (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * t)));
        block.setSample (1, i, (float) (0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 3001.0 * t)));
    }
}

template <typename Panel>
void runTicks (benchmark::State& state, Panel& panel)
{
    panel.stopTimer(); // the benchmark runs the ticks
    panel.setVisible (true);
    panel.setSize (panelWidth, panelHeight);
    panel.setSampleRate (rate);

    juce::AudioBuffer<float> block (2, samplesPerTick);
    // RGB, as the window image of the opaque editor that the panels paint into on Linux.
    juce::Image image (juce::Image::RGB, panelWidth, panelHeight, true, juce::SoftwareImageType());
    long long position = 0;

    auto tick = [&]
    {
        fillBlock (block, position);
        panel.pushBuffer (block);
        panel.timerCallback();
        juce::Graphics g (image);
        panel.paintEntireComponent (g, true);
    };

    for (int warm = 0; warm < 40; ++warm) // history full, glyph caches warm
        tick();

    for (auto _ : state)
        tick();
}

void StereoMeteringPanelTick (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    StereoMeteringPanel panel;
    runTicks (state, panel);
}

void LufsMeterPanelTick (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    OvelinAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (rate, samplesPerTick);
    processor.prepareToPlay (rate, samplesPerTick);

    // Five seconds of audio first, so that every readout has a value to show. The meter's own
    // work belongs to the audio thread and stays out of the timed tick.
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, samplesPerTick);
    long long position = 0;
    for (int i = 0; i < (int) (5.0 * rate) / samplesPerTick; ++i)
    {
        fillBlock (block, position);
        processor.processBlock (block, midi);
    }

    LufsMeterPanel panel (&processor);
    panel.setRelativeMode (true); // caption, target line and signed texts: the heavier mode
    runTicks (state, panel);
}
} // namespace

BENCHMARK (StereoMeteringPanelTick)->Unit (benchmark::kMillisecond);
BENCHMARK (LufsMeterPanelTick)->Unit (benchmark::kMillisecond);
