// The meter between its two threads: the audio thread measures and serves reset requests while
// the message thread polls the readouts, copies the history and asks for resets. Also built with
// ThreadSanitizer, which reports any readout that is not shared safely.
#include "engine/LoudnessMeter.h"
#include "support/RunAtLeast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
constexpr double lowRate = 8000.0;      // short meter blocks: many finished blocks per second of test
constexpr int hostBlock = 800;
// The message thread's side runs at least this long, and on until the audio thread has got
// through enough blocks, however little of the machine it gets meanwhile.
constexpr auto minimumLength = std::chrono::milliseconds (300);
constexpr int minimumHostBlocks = 100; // 10 s of audio: past the 3 s window, values in the history

/** Runs the audio thread's side until `running` turns false, counting its blocks. */
std::thread startAudioThread (LoudnessMeter& meter, std::atomic<bool>& running, std::atomic<int>& blocks)
{
    return std::thread ([&meter, &running, &blocks]
    {
        juce::AudioBuffer<float> buffer (2, hostBlock);
        for (int i = 0; i < hostBlock; ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, 0.25f * (float) std::sin (i * 0.3));

        while (running.load())
        {
            if (meter.takeResetRequest())
                meter.reset();
            meter.process (buffer);
            blocks.fetch_add (1);
        }
    });
}

bool isPlausibleLoudness (float value)
{
    return value == LoudnessMeter::noValue || (value > -30.0f && value < 0.0f);
}
} // namespace

TEST (LoudnessMeterConcurrency, ResetsNeverBreakAHistoryCopy)
{
    LoudnessMeter meter;
    meter.prepare (lowRate);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    auto audio = startAudioThread (meter, running, blocks);

    std::vector<float> copy (LoudnessMeter::historySize);
    ovelin::test::runAtLeastUntil (
        minimumLength, [&] { return HasFailure() || blocks.load() >= minimumHostBlocks; },
        [&] (int)
        {
            meter.requestReset();
            const auto count = meter.copyHistory (copy.data(), (int) copy.size());
            EXPECT_TRUE (count >= 0 && count <= LoudnessMeter::historySize) << count;
            for (int i = 0; i < std::clamp (count, 0, LoudnessMeter::historySize); ++i)
                EXPECT_TRUE (isPlausibleLoudness (copy[(size_t) i])) << copy[(size_t) i];
        });

    running = false;
    audio.join();
    EXPECT_GE (blocks.load(), minimumHostBlocks);
}

TEST (LoudnessMeterConcurrency, ReadoutsCanBePolledWhileMeasuring)
{
    LoudnessMeter meter;
    meter.prepare (lowRate);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    auto audio = startAudioThread (meter, running, blocks);

    int polls = 0;
    bool measured = false;
    ovelin::test::runAtLeastUntil (
        minimumLength, [&] { return HasFailure() || (blocks.load() >= minimumHostBlocks && measured); },
        [&] (int)
        {
            for (const auto value : { meter.getMomentaryLufs(), meter.getShortTermLufs(), meter.getIntegratedLufs(),
                                      meter.getMaxMomentaryLufs(), meter.getMaxShortTermLufs() })
            {
                EXPECT_TRUE (isPlausibleLoudness (value)) << value;
                measured = measured || value != LoudnessMeter::noValue;
            }

            for (const auto value : { meter.getRecentPeakDb(), meter.getDynamics(), meter.getCrestDb(), meter.getHeadroomDb(),
                                      meter.getLoudnessRange(), meter.getMaxPeakDb(), meter.getAverageDynamics() })
                EXPECT_TRUE (std::isfinite (value)) << value;

            if (++polls % 64 == 0)
                meter.requestReset();
        });

    running = false;
    audio.join();
    EXPECT_GE (blocks.load(), minimumHostBlocks);
    EXPECT_TRUE (measured) << "the readouts were polled while they held values";
}
