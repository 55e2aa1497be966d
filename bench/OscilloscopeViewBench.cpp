// One timer tick of the oscilloscope (drain, signal path, hues, paint into an image) at the
// editor's default view size: with the default settings (host playing at 120 bpm, 48 kHz, and
// free running as in the standalone program) and with the heaviest (spectral colouring, split
// view, the ghost at 192 kHz; "8bar", and "1/16", where a tick rewrites an eighth of the
// window, the most columns per tick). Goal with the software renderer: median at most 1.2 ms
// by default and 2.5 ms at the heaviest.
// Beside them, the processor's block with and without the view as a sink: the audio-thread
// side of the view (two FIFO copies and three atomic stores) should not show.
#include "engine/OvelinAudioProcessor.h"
#include "ui/views/OscilloscopeView.h"
#include "RepaintedAreas.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{
constexpr int viewWidth = 1076;
constexpr int viewHeight = 484;
constexpr double bpm = 120.0;
constexpr int blockSize = 256;

enum class Setup { defaultPlaying, defaultFreeRunning, heaviest, heaviestShortWindow };

/** One tick; with repaintedOnly, the paint covers only what the view asked to repaint, as in
    the window; otherwise the whole view (an upper bound). */
void tick (benchmark::State& state, Setup setup, bool repaintedOnly = false)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const bool heavy = setup == Setup::heaviest || setup == Setup::heaviestShortWindow;
    const double rate = heavy ? 192000.0 : 48000.0;
    const int samplesPerTick = (int) (rate * 0.016); // 16 ms
    const bool hostPlays = setup != Setup::defaultFreeRunning;

    OscilloscopeView view;
    view.stopTimer(); // the benchmark runs the ticks
    view.setVisible (true);
    view.setSize (viewWidth, viewHeight);
    view.setSampleRate (rate);
    view.setHostBpm (bpm);

    if (heavy)
    {
        view.setSpectralColouring (true);
        view.setSplitView (true);
        view.setTimeDivision (setup == Setup::heaviest ? 7 : 0);
        view.setSidechainAvailable (true);
        view.setGhostVisible (true);
    }

    juce::AudioBuffer<float> block (2, blockSize);
    // RGB, as the window image of the opaque editor that the view paints into on Linux.
    juce::Image image (juce::Image::RGB, viewWidth, viewHeight, true, juce::SoftwareImageType());
    long long position = 0;
    RepaintedAreas* repainted = repaintedOnly ? &RepaintedAreas::installOn (view) : nullptr;

    auto runTick = [&]
    {
        for (int done = 0; done < samplesPerTick; done += blockSize)
        {
            for (int i = 0; i < blockSize; ++i, ++position)
            {
                const auto t = (double) position / rate;
                block.setSample (0, i, (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * t)));
                block.setSample (1, i, (float) (0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 3001.0 * t)));
            }

            view.pushBuffer (block);

            if (hostPlays)
                view.setTransport ((double) position * bpm / (60.0 * rate), true, 0.0);

            view.pushGhostBuffer (block);
        }

        view.timerCallback();

        if (repaintedOnly)
        {
            repainted->paintInto (image);
        }
        else
        {
            juce::Graphics g (image);
            view.paintEntireComponent (g, true);
        }
    };

    for (int warm = 0; warm < 40; ++warm) // past the first full redraw, into steady state
        runTick();

    for (auto _ : state)
        runTick();
}

void processBlock (benchmark::State& state, bool withScope)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    constexpr double rate = 48000.0;
    constexpr int size = 512;
    OvelinAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (rate, size);
    processor.prepareToPlay (rate, size);

    OscilloscopeView view;
    view.stopTimer();

    if (withScope)
        processor.addAudioSink (&view);

    juce::AudioBuffer<float> buffer (2, size);
    juce::MidiBuffer midi;
    long long position = 0;
    int blocks = 0;

    for (auto _ : state)
    {
        for (int i = 0; i < size; ++i, ++position)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, (float) (0.5 * std::sin (0.13 * (double) position)));

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));

        // The message thread empties the FIFO every 16 ms; here every 8 blocks, outside the timing.
        if (++blocks % 8 == 0)
        {
            state.PauseTiming();
            view.timerCallback();
            state.ResumeTiming();
        }
    }

    processor.removeAudioSink (&view);
}

void ProcessBlockWithoutScope (benchmark::State& state) { processBlock (state, false); }
void ProcessBlockWithScope (benchmark::State& state) { processBlock (state, true); }

void OscilloscopeTickDefault (benchmark::State& state) { tick (state, Setup::defaultPlaying); }
void OscilloscopeTickDefaultFreeRunning (benchmark::State& state) { tick (state, Setup::defaultFreeRunning); }
void OscilloscopeTickHeaviest (benchmark::State& state) { tick (state, Setup::heaviest); }
void OscilloscopeTickHeaviestShortWindow (benchmark::State& state) { tick (state, Setup::heaviestShortWindow); }
void OscilloscopeTickDefaultRepaintedOnly (benchmark::State& state) { tick (state, Setup::defaultPlaying, true); }
void OscilloscopeTickHeaviestShortWindowRepaintedOnly (benchmark::State& state) { tick (state, Setup::heaviestShortWindow, true); }
} // namespace

BENCHMARK (OscilloscopeTickDefault)->Unit (benchmark::kMillisecond);
BENCHMARK (OscilloscopeTickDefaultFreeRunning)->Unit (benchmark::kMillisecond);
BENCHMARK (OscilloscopeTickHeaviest)->Unit (benchmark::kMillisecond);
BENCHMARK (OscilloscopeTickHeaviestShortWindow)->Unit (benchmark::kMillisecond);
BENCHMARK (OscilloscopeTickDefaultRepaintedOnly)->Unit (benchmark::kMillisecond);
BENCHMARK (OscilloscopeTickHeaviestShortWindowRepaintedOnly)->Unit (benchmark::kMillisecond);
BENCHMARK (ProcessBlockWithoutScope)->Unit (benchmark::kMicrosecond)->MinTime (1.0);
BENCHMARK (ProcessBlockWithScope)->Unit (benchmark::kMicrosecond)->MinTime (1.0);
