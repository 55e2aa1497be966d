// The loudness meter against libebur128 (mode M|S|I|LRA) on the same 60 s of stereo programme.
//
// Both meters receive the same samples in 10 ms host blocks; libebur128 takes them interleaved,
// its native format, prepared outside the timing. Its momentary and short-term values are read
// every 100 ms and its integrated loudness and range every second, the rates at which our meter
// refreshes the same figures, so both do the work a live display asks of them.
#include "engine/LoudnessMeter.h"

#include <benchmark/benchmark.h>
#include <ebur128.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int seconds = 60;
constexpr int hostBlock = 480;                  // 10 ms
constexpr int blocksPer100ms = 10;
constexpr int blocksPerSecond = 100;
constexpr int totalFrames = seconds * (int) sampleRate;

/** 60 s of programme-like stereo: filtered noise and a few tones under a level that moves by
    tens of dB over seconds, with quiet passages, so that the gates and the range have work. */
struct Programme
{
    std::vector<float> left, right, interleaved;

    Programme() : left ((size_t) totalFrames), right ((size_t) totalFrames), interleaved (2 * (size_t) totalFrames)
    {
        uint32_t noise = 0x2545f491u;
        auto nextNoise = [&noise]
        {
            noise = noise * 1664525u + 1013904223u;
            return (float) ((double) noise / 4294967296.0 * 2.0 - 1.0);
        };

        float lowL = 0.0f, lowR = 0.0f;
        for (int i = 0; i < totalFrames; ++i)
        {
            const auto t = i / sampleRate;
            const auto levelDb = -24.0 + 12.0 * std::sin (2.0 * juce::MathConstants<double>::pi * t / 17.0)
                                 - (std::fmod (t, 11.0) > 9.5 ? 40.0 : 0.0);
            const auto gain = (float) std::pow (10.0, levelDb / 20.0);

            lowL = 0.9f * lowL + 0.1f * nextNoise();
            lowR = 0.9f * lowR + 0.1f * nextNoise();
            const auto tone = (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)
                                       + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 1760.0 * t));

            left[(size_t) i] = gain * (2.0f * lowL + 0.3f * nextNoise() + tone);
            right[(size_t) i] = gain * (2.0f * lowR + 0.3f * nextNoise() + 0.8f * tone);
            interleaved[2 * (size_t) i] = left[(size_t) i];
            interleaved[2 * (size_t) i + 1] = right[(size_t) i];
        }
    }
};

const Programme& programme()
{
    static const Programme p;
    return p;
}

float runOurs (LoudnessMeter& meter)
{
    const auto& p = programme();
    meter.prepare (sampleRate);
    float* channels[2];

    for (int start = 0; start < totalFrames; start += hostBlock)
    {
        channels[0] = const_cast<float*> (p.left.data() + start);
        channels[1] = const_cast<float*> (p.right.data() + start);
        const juce::AudioBuffer<float> block (channels, 2, hostBlock);
        meter.process (block);
    }

    return meter.getIntegratedLufs();
}

/** With `readLikeADisplay` false the figures are read once at the end: libebur128's bare cost. */
float runLibebur128 (bool readLikeADisplay = true)
{
    const auto& p = programme();
    auto* state = ebur128_init (2, (unsigned long) sampleRate, EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA);
    double momentary = 0.0, shortTerm = 0.0, integrated = 0.0, range = 0.0;

    for (int start = 0, block = 1; start < totalFrames; start += hostBlock, ++block)
    {
        ebur128_add_frames_float (state, p.interleaved.data() + 2 * (size_t) start, hostBlock);

        if (! readLikeADisplay)
            continue;

        if (block % blocksPer100ms == 0)
        {
            ebur128_loudness_momentary (state, &momentary);
            ebur128_loudness_shortterm (state, &shortTerm);
        }

        if (block % blocksPerSecond == 0)
        {
            ebur128_loudness_global (state, &integrated);
            ebur128_loudness_range (state, &range);
        }
    }

    if (! readLikeADisplay)
    {
        ebur128_loudness_global (state, &integrated);
        ebur128_loudness_range (state, &range);
    }

    benchmark::DoNotOptimize (momentary + shortTerm + range);
    ebur128_destroy (&state);
    return (float) integrated;
}

void BM_LoudnessMeter60s (benchmark::State& state)
{
    programme();
    LoudnessMeter meter;
    for (auto _ : state)
        benchmark::DoNotOptimize (runOurs (meter));
    state.counters["realtime_x"] = benchmark::Counter ((double) seconds * (double) state.iterations(),
                                                       benchmark::Counter::kIsRate);
}

void BM_Libebur128_60s (benchmark::State& state)
{
    programme();
    const auto readLikeADisplay = state.range (0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (runLibebur128 (readLikeADisplay));
    state.counters["realtime_x"] = benchmark::Counter ((double) seconds * (double) state.iterations(),
                                                       benchmark::Counter::kIsRate);
}

/** Both meters alternately in every iteration: the time of each and ours relative to libebur128
    (ratio below 1: ours is faster). Also reports both integrated readings, which should agree. */
void BM_SideBySide60s (benchmark::State& state)
{
    programme();
    LoudnessMeter meter;
    double oursSeconds = 0.0, theirsSeconds = 0.0;
    float ours = 0.0f, theirs = 0.0f;

    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        ours = runOurs (meter);
        const auto t1 = std::chrono::steady_clock::now();
        theirs = runLibebur128();
        const auto t2 = std::chrono::steady_clock::now();

        oursSeconds += std::chrono::duration<double> (t1 - t0).count();
        theirsSeconds += std::chrono::duration<double> (t2 - t1).count();
    }

    const auto iterations = (double) state.iterations();
    state.counters["ours_ms"] = 1000.0 * oursSeconds / iterations;
    state.counters["libebur128_ms"] = 1000.0 * theirsSeconds / iterations;
    state.counters["ratio"] = oursSeconds / theirsSeconds;
    state.counters["ours_I_LUFS"] = ours;
    state.counters["libebur128_I_LUFS"] = theirs;
}
} // namespace

BENCHMARK (BM_LoudnessMeter60s)->Unit (benchmark::kMillisecond);
// Argument 1: figures read at display rate (the comparison); 0: read once at the end.
BENCHMARK (BM_Libebur128_60s)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SideBySide60s)->Unit (benchmark::kMillisecond);
