// The whole audio road of one block: 48 kHz, 512 samples, stereo, with every DSP stage
// working (gain, dry/wet, the tonal/transient split, which is the costliest channel
// processing, and whatever else the DSP runs on every block). Goal: at most 53 µs per
// block, 0.5 % of one core at real time.
#include "engine/OvelinAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double blockSeconds = blockSize / sampleRate;

void setPlain (OvelinAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void processBlock (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce; // the parameter tree needs a message manager

    OvelinAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    setPlain (processor, "gain", -6.0f);
    setPlain (processor, "dryWet", 50.0f);
    processor.setChannelMode (2);
    // Both band-audition slots playing, the second as a notch.
    processor.setAuditionBandPass (true, 1000.0f, 2.0f);
    processor.setAuditionFilter (true, 300.0f, 1.5f, true);

    // Programme-like input: two sines with a slow amplitude change, so envelopes and meters move.
    juce::AudioBuffer<float> input (2, blockSize * 16);
    for (int n = 0; n < input.getNumSamples(); ++n)
    {
        const double t = n / sampleRate;
        const float envelope = 0.5f + 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * 3.0 * t);
        input.setSample (0, n, envelope * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * t));
        input.setSample (1, n, envelope * (float) std::sin (juce::MathConstants<double>::twoPi * 330.0 * t));
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int offset = 0;
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input, ch, offset, blockSize);
        offset = (offset + blockSize) % input.getNumSamples();

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    using Counter = benchmark::Counter;
    state.counters["us_per_block"] = Counter (1.0e-6, Counter::kIsIterationInvariantRate | Counter::kInvert);
    state.counters["percent_of_realtime"] = Counter (blockSeconds / 100.0, Counter::kIsIterationInvariantRate | Counter::kInvert);
}
} // namespace

BENCHMARK (processBlock)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
