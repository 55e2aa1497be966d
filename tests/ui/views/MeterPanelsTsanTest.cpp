// Both side panels while an audio thread measures and pushes, built with ThreadSanitizer:
// any access that crosses threads without an atomic or the sample FIFO fails the run.
#include "engine/LoudnessMeter.h"
#include "ui/views/LufsMeterPanel.h"
#include "ui/views/StereoMeteringPanel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
/** The processor's ILufsSource in small: the readouts of one meter, forwarded. */
struct MeterSource : ILufsSource
{
    float getMomentaryLufs() const override { return meter.getMomentaryLufs(); }
    float getShortTermLufs() const override { return meter.getShortTermLufs(); }
    float getIntegratedLufs() const override { return meter.getIntegratedLufs(); }
    float getRecentPeakDb() const override { return meter.getRecentPeakDb(); }
    float getDynamics() const override { return meter.getDynamics(); }
    float getCrestDb() const override { return meter.getCrestDb(); }
    float getHeadroomDb() const override { return meter.getHeadroomDb(); }
    float getLoudnessRange() const override { return meter.getLoudnessRange(); }
    float getMaxMomentaryLufs() const override { return meter.getMaxMomentaryLufs(); }
    float getMaxShortTermLufs() const override { return meter.getMaxShortTermLufs(); }
    float getMaxPeakDb() const override { return meter.getMaxPeakDb(); }
    float getAverageDynamics() const override { return meter.getAverageDynamics(); }
    int copyLufsHistory (float* destination, int maxCount) const override { return meter.copyHistory (destination, maxCount); }
    void requestLufsReset() override { meter.requestReset(); }

    LoudnessMeter meter;
};
} // namespace

TEST (MeterPanelsTsan, PanelsTickWhileTheAudioThreadMeasuresAndPushes)
{
    juce::ScopedJuceInitialiser_GUI gui;
    constexpr double rate = 48000.0;
    constexpr int block = 480;

    MeterSource source;
    source.meter.prepare (rate);
    LufsMeterPanel lufs (&source);
    StereoMeteringPanel stereo;
    for (auto* panel : { static_cast<AudioVisualizerBase*> (&lufs), static_cast<AudioVisualizerBase*> (&stereo) })
    {
        panel->stopTimer(); // this thread is the message thread and runs the ticks itself
        panel->setSize (180, 484);
    }

    std::atomic<bool> finished { false };
    std::thread audio ([&]
    {
        lufs.setSampleRate (rate);
        stereo.setSampleRate (rate);
        juce::AudioBuffer<float> buffer (2, block);
        long long n = 0;

        for (int b = 0; b < 400; ++b) // 4 s
        {
            for (int i = 0; i < block; ++i, ++n)
            {
                const auto x = 0.1f * (float) std::sin (6.283185307179586 * 1000.0 * (double) n / rate);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }

            // The processor's order: the views get the block, then the DSP measures it.
            lufs.pushBuffer (buffer);
            stereo.pushBuffer (buffer);
            if (source.meter.takeResetRequest())
                source.meter.reset();
            source.meter.process (buffer);
        }

        finished = true;
    });

    int ticks = 0;
    while (! finished.load() || ticks < 2)
    {
        lufs.timerCallback();
        stereo.timerCallback();
        if (++ticks % 50 == 0)
            lufs.requestReset();
        std::this_thread::yield();
    }
    audio.join();

    lufs.timerCallback();
    stereo.timerCallback();
    EXPECT_NE (lufs.getBoxReadout (0).value, "--");
    EXPECT_GT (stereo.getCorrelation(), 0.0f);
}
