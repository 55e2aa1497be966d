// One timer tick of the spectrum view (drain, analysis, paint into an image) at the
// editor's default view size, with the default settings and with the heaviest ones.
// Goals (software renderer, CPU time): median at most 1.2 ms with the default settings,
// at most 2.5 ms with the heaviest. Two tones give smooth curves; the "Noisy" variants add
// noise, as music does, so that every pixel column of the curves moves every frame (the
// live curves' stroke is then the largest cost of a frame).
#include "ui/spectrum/RealFft.h"
#include "ui/spectrum/SpectrumAnalyzer.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <random>

namespace
{
constexpr int viewWidth = 1076;
constexpr int viewHeight = 484;
constexpr double rate = 48000.0;
constexpr int samplesPerTick = 768; // 16 ms at 48 kHz

void configureHeaviest (SpectrumAnalyzer& view)
{
    view.setFftOrder (14);
    view.setOverlapFactor (16);
    view.setSmoothingMode (3);
    view.setSlopeDb (4.5f);
    view.setFillMode (1);
    view.setInterpolation (true);
    view.setPeakHold (true);
    view.setGhostVisible (true);
    view.setSplitView (true);
    view.setPianoKeyboard (true);
    view.setReferenceLineCount (6);

    for (int i = 0; i < 6; ++i)
        view.setReferenceLineEnabled (i, true);
}

void tick (benchmark::State& state, bool heaviest, bool noisy = false)
{
    juce::ScopedJuceInitialiser_GUI gui;
    SpectrumAnalyzer view;
    view.stopTimer(); // the benchmark runs the ticks
    view.setVisible (true);
    view.setSize (viewWidth, viewHeight);
    view.setSampleRate (rate);

    if (heaviest)
        configureHeaviest (view);

    // Steady state, as from the second run of the program on: the FFT runs on its measured
    // plan (read from the wisdom file, or measured now), and no measuring runs beside the
    // timed ticks.
    RealFft (view.getFftOrder()).waitUntilTuned();

    juce::AudioBuffer<float> block (2, samplesPerTick);
    juce::Image image (juce::Image::ARGB, viewWidth, viewHeight, true, juce::SoftwareImageType());
    long long position = 0;
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> noise (-0.1f, 0.1f);

    auto runTick = [&]
    {
        for (int i = 0; i < samplesPerTick; ++i, ++position)
        {
            const auto t = (double) position / rate;
            block.setSample (0, i, (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * t)));
            block.setSample (1, i, (float) (0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 3001.0 * t)));

            if (noisy)
                for (int channel = 0; channel < 2; ++channel)
                    block.addSample (channel, i, noise (rng));
        }

        view.pushBuffer (block);
        view.pushGhostBuffer (block);
        view.timerCallback();
        juce::Graphics g (image);
        view.paintEntireComponent (g, true);
    };

    for (int warm = 0; warm < 40; ++warm) // past the startup countdown, into steady state
        runTick();

    for (auto _ : state)
        runTick();
}

void SpectrumViewTickDefault (benchmark::State& state) { tick (state, false); }
void SpectrumViewTickHeaviest (benchmark::State& state) { tick (state, true); }
void SpectrumViewTickDefaultNoisy (benchmark::State& state) { tick (state, false, true); }
void SpectrumViewTickHeaviestNoisy (benchmark::State& state) { tick (state, true, true); }
} // namespace

BENCHMARK (SpectrumViewTickDefault)->Unit (benchmark::kMillisecond);
BENCHMARK (SpectrumViewTickHeaviest)->Unit (benchmark::kMillisecond);
BENCHMARK (SpectrumViewTickDefaultNoisy)->Unit (benchmark::kMillisecond);
BENCHMARK (SpectrumViewTickHeaviestNoisy)->Unit (benchmark::kMillisecond);
