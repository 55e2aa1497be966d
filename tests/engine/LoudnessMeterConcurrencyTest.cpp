// The meter between its two threads: the audio thread measures and serves reset requests while
// the message thread polls the readouts, copies the history and asks for resets. Also built with
// ThreadSanitizer, which reports any readout that is not shared safely.
#include "engine/LoudnessMeter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
constexpr double lowRate = 8000.0;      // short meter blocks: many finished blocks per second of test
constexpr int hostBlock = 800;
constexpr auto testLength = std::chrono::milliseconds (300);

/** Runs the audio thread's side until `running` turns false. */
std::thread startAudioThread (LoudnessMeter& meter, std::atomic<bool>& running)
{
    return std::thread ([&meter, &running]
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
    auto audio = startAudioThread (meter, running);

    std::vector<float> copy (LoudnessMeter::historySize);
    const auto end = std::chrono::steady_clock::now() + testLength;

    while (std::chrono::steady_clock::now() < end)
    {
        meter.requestReset();
        const auto count = meter.copyHistory (copy.data(), (int) copy.size());
        ASSERT_GE (count, 0);
        ASSERT_LE (count, LoudnessMeter::historySize);
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE (isPlausibleLoudness (copy[(size_t) i])) << copy[(size_t) i];
    }

    running = false;
    audio.join();
}

TEST (LoudnessMeterConcurrency, ReadoutsCanBePolledWhileMeasuring)
{
    LoudnessMeter meter;
    meter.prepare (lowRate);
    std::atomic<bool> running { true };
    auto audio = startAudioThread (meter, running);

    const auto end = std::chrono::steady_clock::now() + testLength;
    int polls = 0;

    while (std::chrono::steady_clock::now() < end)
    {
        for (const auto value : { meter.getMomentaryLufs(), meter.getShortTermLufs(), meter.getIntegratedLufs(),
                                  meter.getMaxMomentaryLufs(), meter.getMaxShortTermLufs() })
            ASSERT_TRUE (isPlausibleLoudness (value)) << value;

        for (const auto value : { meter.getRecentPeakDb(), meter.getDynamics(), meter.getCrestDb(), meter.getHeadroomDb(),
                                  meter.getLoudnessRange(), meter.getMaxPeakDb(), meter.getAverageDynamics() })
            ASSERT_TRUE (std::isfinite (value));

        if (++polls % 64 == 0)
            meter.requestReset();
    }

    running = false;
    audio.join();
}
