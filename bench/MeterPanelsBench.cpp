// One timer tick of each side panel (drain, analysis or polling, paint into an image) at the
// side column's default size, 180 x 484, with the software renderer.
// Goal: median at most 0.5 ms each.
// The "...InWindow" cases tick the panel as the window bench shows it (300 wide beside the
// spectrum at 1100 x 600) and paint as the Linux window does: only the areas the panel asked
// to repaint, each cleared first, into an ARGB image.
#include "RepaintedAreas.h"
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

struct PanelSize
{
    int width = panelWidth, height = panelHeight;
    bool asWindow = false; // ARGB target, only the requested areas, cleared first
};

template <typename Panel>
void runTicks (benchmark::State& state, Panel& panel, PanelSize size = {})
{
    panel.stopTimer(); // the benchmark runs the ticks
    panel.setVisible (true);
    panel.setSize (size.width, size.height);
    panel.setSampleRate (rate);

    juce::AudioBuffer<float> block (2, samplesPerTick);
    // RGB, as a component snapshot of the opaque panel; the Linux window's image is ARGB.
    juce::Image image (size.asWindow ? juce::Image::ARGB : juce::Image::RGB, size.width, size.height, true,
                       juce::SoftwareImageType());
    RepaintedAreas* repainted = size.asWindow ? &RepaintedAreas::installOn (panel) : nullptr;
    long long position = 0;

    auto tick = [&]
    {
        fillBlock (block, position);
        panel.pushBuffer (block);
        panel.timerCallback();

        if (repainted != nullptr)
        {
            repainted->paintInto (image, true);
        }
        else
        {
            juce::Graphics g (image);
            panel.paintEntireComponent (g, true);
        }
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

void StereoMeteringPanelTickInWindow (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    StereoMeteringPanel panel;
    runTicks (state, panel, { 300, 524, true });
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
BENCHMARK (StereoMeteringPanelTickInWindow)->Unit (benchmark::kMillisecond);
BENCHMARK (LufsMeterPanelTick)->Unit (benchmark::kMillisecond);
