/*
 * Drives a SpectrumAnalyzer the way the audio thread and its timer would. A Signal makes
 * phase-continuous stereo sines, and the fixture pushes them to the live and ghost inputs in
 * 256-sample blocks, then calls timerCallback once per tick. The tests then read the analysed,
 * displayed and held dB arrays and the built paths. SetUp stops the real timer, so only the test
 * advances analysis and display. Each tone sits exactly on a bin centre, so a full-scale tone
 * reads 0 dB in one bin and levels can be checked to 0.01 dB.
 */
#include "support/AllocationCounter.h"
#include "ui/spectrum/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double rate = 48000.0;
// 48000 × 0.016 = 768 samples per timer tick.
constexpr int samplesPerTick = 768; // 16 ms at 48 kHz
constexpr double twoPi = 6.283185307179586;

// A continuous stereo signal handed to the view in ticks, as the audio thread and the
// 16 ms timer would: blocks of 256 pushed, then one timer tick.
struct Signal
{
    double leftAmplitude = 0.0, rightAmplitude = 0.0;
    double frequency = 1000.0;
    long long position = 0;

    // position carries over between calls, so consecutive blocks continue the same sine without a
    // phase jump.
    juce::AudioBuffer<float> next (int length)
    {
        juce::AudioBuffer<float> block (2, length);

        for (int i = 0; i < length; ++i, ++position)
        {
            const double s = std::sin (twoPi * frequency * (double) position / rate);
            block.setSample (0, i, (float) (leftAmplitude * s));
            block.setSample (1, i, (float) (rightAmplitude * s));
        }

        return block;
    }
};

// Returns the centre frequency of a bin, so the tone falls on that one bin with no leakage; e.g.
// bin 171 of 8192 at 48 kHz is 171 × 5.859375 = 1001.95 Hz.
double binFrequency (int bin, int fftSize = 8192)
{
    return bin * rate / fftSize;
}

class SpectrumAnalyzerAnalysis : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.stopTimer(); // the test steps the timer itself
        view.setVisible (true);
        view.setSize (1000, 600);
        view.setSampleRate (rate);
        view.timerCallback();
    }

    // Each tick is split into 256-sample pushes, and the last push is shorter when samplesInTick
    // is not a multiple of 256; run (1, 1) pushes a single sample.
    void run (int ticks, int samplesInTick = samplesPerTick)
    {
        for (int t = 0; t < ticks; ++t)
        {
            for (int done = 0; done < samplesInTick; done += 256)
            {
                const int length = std::min (256, samplesInTick - done);
                view.pushBuffer (live.next (length));
                view.pushGhostBuffer (side.next (length));
            }

            view.timerCallback();
        }
    }

    // Enough ticks for the startup countdown (N samples) and then some frames.
    void runPastStartup (int extraTicks = 12)
    {
        // At N = 8192 this is 8192 / 768 + 1 = 11 ticks (8448 samples, at least one full frame),
        // plus the extra ticks for further hops.
        run (view.getFftSize() / samplesPerTick + 1 + extraTicks);
    }

    SpectrumAnalyzer view;
    Signal live, side;
};
} // namespace

TEST_F (SpectrumAnalyzerAnalysis, MidAndSideOfALeftOnlySineReadMinusSixDb)
{
    // Left at full scale, right silent, on bin 171.
    live = { 1.0, 0.0, binFrequency (171) };
    runPastStartup();

    // 20 log10 (1/2) = -6.02 dB: mid and side are each half of the left channel.
    // 0.01 dB: single-precision transform.
    EXPECT_NEAR (view.getNewPrimaryDb()[171], -6.0206, 0.01);
    EXPECT_NEAR (view.getNewSecondaryDb()[171], -6.0206, 0.01);
    EXPECT_NEAR (view.getDisplayPrimaryDb()[171], -6.0206, 0.01) << "no interpolation: shown as analysed";
    EXPECT_NEAR (view.getDisplaySecondaryDb()[171], -6.0206, 0.01);
    EXPECT_FALSE (view.getPrimaryPath().isEmpty());

    // In left/right mode the left curve reads the full 0 dB, and the silent right channel sits at
    // the -90 dB floor.
    view.setChannelMode (SpectrumAnalysisEngine::leftRight);
    runPastStartup (4);
    EXPECT_NEAR (view.getNewPrimaryDb()[171], 0.0, 0.01);
    EXPECT_FLOAT_EQ (view.getNewSecondaryDb()[171], -90.0f);
}

TEST_F (SpectrumAnalyzerAnalysis, NothingIsAnalysedBeforeAFullFrameArrived)
{
    live = { 1.0, 1.0, binFrequency (100) };
    // 7680 samples is 512 short of a full 8192 frame, so every bin must still be at the floor.
    run (8192 / samplesPerTick); // 10 ticks: 7680 samples, fewer than N

    for (float level : view.getNewPrimaryDb())
        ASSERT_FLOAT_EQ (level, -90.0f);

    // Four more ticks bring the total to 10752 samples, past one frame.
    run (4);
    EXPECT_NEAR (view.getNewPrimaryDb()[100], 0.0, 0.01);
}

TEST_F (SpectrumAnalyzerAnalysis, GhostFollowsTheSidechain)
{
    view.setCurveDecay (0.0f);
    // Only the sidechain carries a tone; with decay 0 nothing of the old level lingers.
    side = { 1.0, 1.0, binFrequency (300) };
    runPastStartup();

    EXPECT_NEAR (view.getGhostNewPrimaryDb()[300], 0.0, 0.01) << "analysed while hidden";
    EXPECT_FLOAT_EQ (view.getNewPrimaryDb()[300], -90.0f) << "the live curve stays silent";
    EXPECT_TRUE (view.getGhostPrimaryPath().isEmpty()) << "no ghost path while hidden";

    view.setGhostVisible (true);
    // The ghost display is read immediately after showing it, with no tick in between.
    EXPECT_NEAR (view.getGhostDisplayPrimaryDb()[300], 0.0, 0.01) << "showing starts from the latest frame";

    side.frequency = binFrequency (500);
    // 16 ticks = 12288 samples, more than a full 8192 frame plus a 2048 hop of the new tone, so no
    // analysed frame still holds the 300-bin tone.
    run (16); // more than a frame and a hop of the new tone
    EXPECT_NEAR (view.getGhostNewPrimaryDb()[500], 0.0, 0.01);
    EXPECT_LT (view.getGhostNewPrimaryDb()[300], -80.0f);
    EXPECT_NEAR (view.getGhostDisplayPrimaryDb()[500], 0.0, 0.01);
    EXPECT_FALSE (view.getGhostPrimaryPath().isEmpty());
}

TEST_F (SpectrumAnalyzerAnalysis, PeakHoldHoldsAndResets)
{
    view.setPeakHold (true);
    live = { 1.0, 1.0, binFrequency (200) };
    runPastStartup();
    const float held = view.getHoldPrimaryDb()[200];
    EXPECT_NEAR (held, 0.0, 0.01);

    live.leftAmplitude = live.rightAmplitude = 0.0;
    run (40);
    EXPECT_LT (view.getNewPrimaryDb()[200], -30.0f) << "the live curve decays";
    EXPECT_EQ (view.getHoldPrimaryDb()[200], held) << "the held curve does not";
    EXPECT_FALSE (view.getHoldPrimaryPath().isEmpty());

    // Turning hold off and on again resets the held curve to the floor and empties its path.
    view.setPeakHold (false);
    view.setPeakHold (true);
    EXPECT_FLOAT_EQ (view.getHoldPrimaryDb()[200], -90.0f);
    EXPECT_TRUE (view.getHoldPrimaryPath().isEmpty());
}

TEST_F (SpectrumAnalyzerAnalysis, FreezeStopsUpdates)
{
    live = { 1.0, 1.0, binFrequency (150) };
    runPastStartup();
    view.setFrozen (true);
    // A copy of the displayed curve, compared whole after twenty frozen ticks.
    const auto before = view.getDisplayPrimaryDb();

    live.frequency = binFrequency (600);
    run (20);
    EXPECT_EQ (view.getDisplayPrimaryDb(), before);
    // The new tone pushed while frozen is not analysed.
    EXPECT_EQ (view.getNewPrimaryDb()[600], -90.0f);

    view.setFrozen (false);
    run (4);
    EXPECT_NEAR (view.getNewPrimaryDb()[600], 0.0, 0.01) << "unfrozen, it continues with the new samples";
}

TEST_F (SpectrumAnalyzerAnalysis, InterpolationGlidesTheDisplayedCurve)
{
    live = { 1.0, 1.0, binFrequency (150) };
    runPastStartup();
    view.setInterpolation (true);
    live.frequency = binFrequency (700);
    // Run until a frame with the new tone was analysed, then one tick without a frame.
    for (int t = 0; t < 10 && view.getNewPrimaryDb()[700] < -1.0f; ++t)
        run (1);

    const float shown = view.getDisplayPrimaryDb()[700];
    const float latest = view.getNewPrimaryDb()[700];
    // A single sample cannot complete a hop, so only the display glide runs on this tick: 48000 /
    // 60 = 800 samples per frame, 800 / 2048 ≈ 0.39 of the gap.
    run (1, 1); // one sample: no new frame
    // 48 kHz / 60 frames per second over a hop of 2048: 39 % of the remaining distance.
    EXPECT_NEAR (view.getDisplayPrimaryDb()[700], shown + (latest - shown) * (800.0f / 2048.0f), 1e-3);
}

TEST_F (SpectrumAnalyzerAnalysis, SubTwentyHertzGlow)
{
    // Bin 2 at 8192 is 2 × 5.86 = 11.72 Hz, below 20 Hz.
    live = { 1.0, 1.0, binFrequency (2) }; // 11.7 Hz
    runPastStartup();
    EXPECT_GT (view.getGlowLevel(), 0.9f);

    // Silence for more than one frame, so that the frames below hold no trace of the tone.
    live.leftAmplitude = live.rightAmplitude = 0.0;
    view.setCurveDecay (0.0f);
    // 2048 is the hop at N = 8192, so each tick analyses exactly one frame; 5 × 2048 = 10240
    // samples, which is more than N.
    run (5, 2048); // exactly one frame per tick
    const float before = view.getGlowLevel();
    ASSERT_GT (before, 0.1f);
    run (2, 2048);
    EXPECT_NEAR (view.getGlowLevel(), before * 0.95f * 0.95f, 1e-4) << "falls by 5 % per analysed frame";
}

TEST_F (SpectrumAnalyzerAnalysis, FftSizeChangeKeepsTheUsersLowestFrequency)
{
    EXPECT_EQ (view.getAxis().minFrequency, 20.0f);
    // Order 8 gives N = 256 and a bin width of 48000 / 256 = 187.5 Hz, which is above the stored
    // 20 Hz.
    view.setFftOrder (8);
    EXPECT_EQ (view.getFftSize(), 256);
    EXPECT_FLOAT_EQ (view.getAxis().minFrequency, 187.5f) << "the axis starts at one bin width";
    EXPECT_GE (view.getFifoCapacity(), StereoSampleFifo::minimumUsefulCapacity) << "more than 2N at small sizes";

    view.setFftOrder (13);
    EXPECT_EQ (view.getAxis().minFrequency, 20.0f) << "the setting was kept";
    // 16384 is 2 × 8192.
    EXPECT_EQ (view.getFifoCapacity(), 16384);

    // Orders are clamped to 8..14; at 14, N = 16384 and the capacity is 2N = 32768.
    view.setFftOrder (2);
    EXPECT_EQ (view.getFftOrder(), 8);
    view.setFftOrder (30);
    EXPECT_EQ (view.getFftOrder(), 14);
    EXPECT_EQ (view.getFifoCapacity(), 32768);
}

TEST_F (SpectrumAnalyzerAnalysis, ManyHopsInOneTickAllUseTheNewestSamples)
{
    view.setFftOrder (8);
    // 256 / 16 = a hop of 16, so one 768-sample tick holds 48 hops.
    view.setOverlapFactor (16);
    EXPECT_EQ (view.getHopSize(), 16);
    // Bin 20 at N = 256 is 3750 Hz.
    live = { 1.0, 1.0, binFrequency (20, 256) };
    run (4);
    EXPECT_NEAR (view.getNewPrimaryDb()[20], 0.0, 0.01);

    // The overlap factor is clamped to 2..16.
    view.setOverlapFactor (0);
    EXPECT_EQ (view.getOverlapFactor(), 2);
    view.setOverlapFactor (32);
    EXPECT_EQ (view.getOverlapFactor(), 16);
}

TEST_F (SpectrumAnalyzerAnalysis, BrokenSamplesNeverReachTheCurves)
{
    live = { 1.0, 1.0, binFrequency (100) };
    runPastStartup (2);

    // Left is all NaN and right all infinity; no finite samples follow these pushes.
    juce::AudioBuffer<float> broken (2, 512);
    for (int i = 0; i < 512; ++i)
    {
        broken.setSample (0, i, std::numeric_limits<float>::quiet_NaN());
        broken.setSample (1, i, std::numeric_limits<float>::infinity());
    }

    for (int t = 0; t < 8; ++t)
    {
        view.pushBuffer (broken);
        view.timerCallback();
    }

    for (const auto* curve : { &view.getNewPrimaryDb(), &view.getDisplayPrimaryDb(), &view.getDisplaySecondaryDb() })
        for (float level : *curve)
            ASSERT_TRUE (std::isfinite (level));

    // After the broken input the live curve still draws a path of nonzero width.
    EXPECT_TRUE (view.getPrimaryPath().getBounds().toNearestInt().getWidth() > 0);
}

TEST_F (SpectrumAnalyzerAnalysis, CurvePathOfAFlatSpectrumSimplifiesToItsEnds)
{
    const std::vector<float> flat ((size_t) view.getNumBins(), -30.0f);
    juce::Path path;
    view.setCurveSimplify (true);
    // Built at 938 × 550 px with simplification on.
    view.buildCurvePath (path, flat, 938.0f, 550.0f, false, 0.0f);

    int lines = 0;
    for (juce::Path::Iterator it (path); it.next();)
        lines += it.elementType == juce::Path::Iterator::lineTo ? 1 : 0;

    // start, a line onto the first point, a line to the last point.
    EXPECT_EQ (lines, 2);
    const auto bounds = path.getBounds();
    // Over the default -90..3 dB span (93 dB), -30 dB is 60 dB above the floor, giving y = (1 −
    // 60/93) × 550 ≈ 195.2.
    EXPECT_NEAR (bounds.getY(), (1.0f - 60.0f / 93.0f) * 550.0f, 1e-3);
    EXPECT_NEAR (bounds.getHeight(), 0.0f, 1e-3);
    // Flat levels: within a column the first bin stays, so the curve ends within one
    // column (2 px at this width) of the last bin.
    EXPECT_NEAR (bounds.getRight(), view.getBinPositions().back(), 2.0);
}

TEST_F (SpectrumAnalyzerAnalysis, AudioThreadOperationsNeverAllocate)
{
    const auto block = live.next (512);
    const auto ghostBlock = side.next (512);
    // Counting starts after the test blocks exist, so their own allocations are not counted.
    ovelin::test::AllocationCounter::reset();
    {
        ovelin::test::AllocationCounter::ScopedAudioThread audioThread;

        // 100 × 512 = 51200 samples, more than the 16384-sample capacity at N = 8192, so pushes
        // also land on a full FIFO.
        for (int i = 0; i < 100; ++i) // also through a full FIFO
        {
            view.pushBuffer (block);
            view.pushGhostBuffer (ghostBlock);
            view.setTransport (1.0, true, 4.0);
        }

        // A sample-rate change made from the audio thread is counted too.
        view.setSampleRate (44100.0);
    }

    EXPECT_EQ (ovelin::test::AllocationCounter::allocations(), 0);
    EXPECT_EQ (ovelin::test::AllocationCounter::frees(), 0);
}
