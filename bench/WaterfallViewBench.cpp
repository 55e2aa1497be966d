// The waterfall: one timer tick (drain, analysis, rows, paint into an image) at the
// editor's view size with the default settings (4096 points, 120 rows per second, SHARP) and
// the heaviest (8192 points, 240 rows per second, SHARP; also at 150 % UI scale), and the
// reassignment frame beside one raw FFTW transform of the same size.
// Goals: a tick's median at most 1.2 ms by default and 2.5 ms at the heaviest with the
// software renderer; a reassignment frame at most 3 times one raw transform (it needs the
// window and the derivative transforms).
#include "ui/views/ReassignmentAnalysis.h"
#include "ui/views/WaterfallView.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{
constexpr int viewWidth = 1076;
constexpr int viewHeight = 484;
constexpr int plotWidth = viewWidth - 62;
constexpr double rate = 48000.0;
constexpr int samplesPerTick = 768; // 16 ms at 48 kHz

/** Two tones over a low noise floor: every bin lies above the reassignment threshold, the
    most work per frame that any signal asks for. */
struct TestSignal
{
    juce::Random random { 1234 };
    long long position = 0;

    float next()
    {
        const auto t = (double) position++ / rate;
        return (float) (0.4 * std::sin (juce::MathConstants<double>::twoPi * 997.0 * t)
                        + 0.2 * std::sin (juce::MathConstants<double>::twoPi * 3001.0 * t))
             + 0.01f * (random.nextFloat() - 0.5f);
    }
};

void WaterfallViewTick (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const float uiScale = (float) state.range (2) / 100.0f; // the editor's scale transform
    juce::Component editor; // stands for the editor's content root, which scales its children
    editor.setSize (juce::roundToInt (viewWidth * uiScale), juce::roundToInt (viewHeight * uiScale));
    WaterfallView view;
    view.stopTimer(); // the benchmark runs the ticks
    editor.addAndMakeVisible (view);
    view.setSize (viewWidth, viewHeight);
    view.setTransform (juce::AffineTransform::scale (uiScale));
    view.setSampleRate (rate);
    view.setFftOrder ((int) state.range (0));
    view.setRowsPerSecond ((int) state.range (3));
    view.setReassignEnabled (state.range (1) != 0);

    TestSignal signal;
    juce::AudioBuffer<float> block (2, samplesPerTick);
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());

    auto runTick = [&]
    {
        for (int i = 0; i < samplesPerTick; ++i)
        {
            const float v = signal.next();
            block.setSample (0, i, v);
            block.setSample (1, i, v);
        }

        view.pushBuffer (block);
        view.timerCallback();
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    };

    for (int warm = 0; warm < 40; ++warm) // past the first frame's wait, into steady state
        runTick();

    for (auto _ : state)
        runTick();
}

std::vector<float> ringOf (int size)
{
    TestSignal signal;
    std::vector<float> ring ((size_t) size);

    for (auto& v : ring)
        v = signal.next();

    return ring;
}

void ReassignmentFrame (benchmark::State& state)
{
    const int order = (int) state.range (0);
    ReassignmentAnalyzer analyzer;
    analyzer.prepare (order, rate, WaterfallView::minDb);
    const auto ring = ringOf (1 << order);
    FrequencyAxis axis;
    axis.setFrequencyRange (20.0f, 20000.0f);
    std::vector<float> columns;

    for (auto _ : state)
    {
        analyzer.analyseFrame (ring, ring, 0, 0, plotWidth, axis, columns);
        benchmark::DoNotOptimize (columns.data());
    }
}

/** The yardstick: one real-only forward transform of N points, as the plain analysis runs it. */
void RawFftwRealTransform (benchmark::State& state)
{
    const int order = (int) state.range (0);
    juce::dsp::FFT fft (order);
    const auto ring = ringOf (1 << order);
    std::vector<float> work ((size_t) (2 << order));

    for (auto _ : state)
    {
        std::copy (ring.begin(), ring.end(), work.begin());
        fft.performRealOnlyForwardTransform (work.data(), true);
        benchmark::DoNotOptimize (work.data());
    }
}

/** One complex transform of N points, for comparison. */
void RawFftwComplexTransform (benchmark::State& state)
{
    const int order = (int) state.range (0);
    juce::dsp::FFT fft (order);
    const auto ring = ringOf (1 << order);
    std::vector<juce::dsp::Complex<float>> in ((size_t) 1 << order), out ((size_t) 1 << order);

    for (auto _ : state)
    {
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = { ring[i], 0.0f };

        fft.perform (in.data(), out.data(), false);
        benchmark::DoNotOptimize (out.data());
    }
}
} // namespace

// Order, SHARP (1 on, 0 off), UI scale in percent, rows per second.
BENCHMARK (WaterfallViewTick)
    ->Args ({ 12, 1, 100, 120 }) // the defaults
    ->Args ({ 13, 1, 100, 240 })
    ->Args ({ 13, 0, 100, 240 })
    ->Args ({ 11, 1, 100, 240 })
    ->Args ({ 13, 1, 150, 240 })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (ReassignmentFrame)->DenseRange (11, 13)->Unit (benchmark::kMicrosecond);
BENCHMARK (RawFftwRealTransform)->DenseRange (11, 13)->Unit (benchmark::kMicrosecond);
BENCHMARK (RawFftwComplexTransform)->DenseRange (11, 13)->Unit (benchmark::kMicrosecond);
