// One spectrum analysis frame beside the raw FFTW transform of the same size.
// Goal: the whole frame (window, two transforms, levels, ballistics; the heavy one with
// smoothing, slope and the tonal split) within 3x of one raw transform on a measured plan
// (RawFftwMeasure). The engine runs on its tuned plans here (RealFft::waitUntilTuned), as it
// does after its first seconds in the program. JuceFft shows what juce::dsp::FFT's
// estimated, unaligned plans cost.
#include "ui/spectrum/RealFft.h"
#include "ui/spectrum/SpectrumAnalysisEngine.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <random>
#include <vector>

namespace
{
std::vector<float> noise (int length, unsigned seed)
{
    std::mt19937 rng (seed);
    std::normal_distribution<float> gauss (0.0f, 0.1f);
    std::vector<float> v ((size_t) length);

    for (auto& x : v)
        x = gauss (rng);

    return v;
}

// The plan JUCE makes (in place, unaligned, estimated) and, for comparison, a measured one.
void rawFftw (benchmark::State& state, unsigned flags)
{
    const int n = (int) state.range (0);
    auto* data = fftwf_alloc_real ((size_t) (2 * (n / 2 + 1)));
    const auto input = noise (n, 1);
    auto plan = fftwf_plan_dft_r2c_1d (n, data, reinterpret_cast<fftwf_complex*> (data), flags);

    for (auto _ : state)
    {
        std::copy (input.begin(), input.end(), data);
        fftwf_execute (plan);
        benchmark::DoNotOptimize (data[2]);
    }

    fftwf_destroy_plan (plan);
    fftwf_free (data);
}

void RawFftwEstimate (benchmark::State& state) { rawFftw (state, FFTW_ESTIMATE | FFTW_UNALIGNED); }
void RawFftwMeasure (benchmark::State& state) { rawFftw (state, FFTW_MEASURE); }

void JuceFft (benchmark::State& state)
{
    const int n = (int) state.range (0);
    juce::dsp::FFT fft (juce::roundToInt (std::log2 (n)));
    std::vector<float> data ((size_t) (2 * n));
    const auto input = noise (n, 1);

    for (auto _ : state)
    {
        std::copy (input.begin(), input.end(), data.begin());
        fft.performRealOnlyForwardTransform (data.data(), true);
        benchmark::DoNotOptimize (data[2]);
    }
}

void AnalysisFrame (benchmark::State& state)
{
    const int n = (int) state.range (0);
    SpectrumAnalysisEngine engine; // default settings: mid/side, decay 0.95, no smoothing, no slope
    engine.setOrder (juce::roundToInt (std::log2 (n)), -90.0f);
    engine.setSampleRate (48000.0);
    RealFft (engine.getOrder()).waitUntilTuned();
    const auto left = noise (n, 2);
    const auto right = noise (n, 3);
    std::vector<float> primary ((size_t) engine.getNumBins(), -90.0f);
    std::vector<float> secondary ((size_t) engine.getNumBins(), -90.0f);
    int start = 0;

    for (auto _ : state)
    {
        engine.process (left, right, start, primary, secondary);
        start = (start + n / 4) % n;
        benchmark::DoNotOptimize (primary[7]);
    }
}

void AnalysisFrameHeavy (benchmark::State& state)
{
    const int n = (int) state.range (0);
    SpectrumAnalysisEngine engine;
    engine.setOrder (juce::roundToInt (std::log2 (n)), -90.0f);
    engine.setSampleRate (48000.0);
    engine.setSmoothing (1);
    engine.setSlopeDb (4.5f);
    engine.setChannelMode (SpectrumAnalysisEngine::tonalTransient);
    const auto left = noise (n, 2);
    const auto right = noise (n, 3);
    std::vector<float> primary ((size_t) engine.getNumBins(), -90.0f);
    std::vector<float> secondary ((size_t) engine.getNumBins(), -90.0f);

    for (auto _ : state)
    {
        engine.process (left, right, 0, primary, secondary);
        benchmark::DoNotOptimize (primary[7]);
    }
}
} // namespace

BENCHMARK (RawFftwEstimate)->Arg (8192)->Arg (16384);
BENCHMARK (RawFftwMeasure)->Arg (8192)->Arg (16384);
BENCHMARK (JuceFft)->Arg (8192)->Arg (16384);
BENCHMARK (AnalysisFrame)->Arg (8192)->Arg (16384);
BENCHMARK (AnalysisFrameHeavy)->Arg (8192)->Arg (16384);
