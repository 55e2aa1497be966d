// The oscilloscope's signal path: tempo sync with the host transport (also through the real
// processor), sweeps, host loops, free running, holding, bad transport values, channel
// mapping, the ghost copy, the audio-thread entry points and the spectral-centroid hues.
#include "OscilloscopeTestSupport.h"

#include "engine/OvelinAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorDriving.h"

#include <cmath>
#include <limits>
#include <memory>

using namespace scopetest;

namespace
{
/** The window holds, from window sample `from` on, `count` samples of the signal starting at
    absolute sample index `firstIndex` (mid of left and right: the default mid/side mode).
    tolerance 0 asks for the exact samples; with a song position, truncating it to a sample may
    shift a stretch by one sample, so those callers allow one sample's step of the signal. */
void expectWindowHolds (const OscilloscopeView& view, int from, int count, long long firstIndex,
                        const std::function<float (long long)>& signal, float tolerance = 0.0f)
{
    const auto& window = view.getPrimaryWindow();

    for (int i = 0; i < count; ++i)
    {
        if (tolerance > 0.0f)
            ASSERT_NEAR (window[(size_t) (from + i)], signal (firstIndex + i), tolerance) << "window sample " << from + i;
        else
            ASSERT_FLOAT_EQ (window[(size_t) (from + i)], signal (firstIndex + i)) << "window sample " << from + i;
    }
}

// The steepest step of the 0.5-amplitude 440 Hz sine between two samples at 48 kHz.
constexpr float oneSampleOf440Hz = 0.5f * 6.2832f * 440.0f / 48000.0f;

bool isOffCentreRed (const juce::Image& image, int x, int y)
{
    return std::abs (y - 149) > 20 && isReddish (image.getPixelAt (x, y));
}
} // namespace

class OscilloscopeSignal : public ScopeFixture
{
};

TEST_F (OscilloscopeSignal, BurstFromAPlayingHostLandsInTheColumnsOfItsBeatPhase)
{
    // The real hand-over: processor, play head, sink registry, the editor's tempo poll.
    OvelinAudioProcessor processor;
    ovelin::test::ScriptedPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.addAudioSink (&view);
    ASSERT_TRUE (ovelin::test::prepareProcessor (processor, rate, blockSize));
    view.timerCallback();

    // 1 kHz only in the third quarter of every beat, silence elsewhere.
    auto burst = [] (long long n)
    {
        const double phase = std::fmod ((double) n / samplesPerBeat, 1.0);
        return phase >= 0.5 && phase < 0.75 ? sineAt (n, 1000.0, 0.8) : 0.0f;
    };

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int tick = 0; tick < 60; ++tick) // 1.92 beats
    {
        for (int b = 0; b < samplesPerTick / blockSize; ++b)
        {
            juce::AudioPlayHead::PositionInfo info;
            info.setBpm (120.0);
            info.setPpqPosition ((double) position / samplesPerBeat);
            info.setIsPlaying (true);
            playHead.position = info;

            for (int i = 0; i < blockSize; ++i, ++position)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, burst (position));

            processor.processBlock (buffer, midi);
        }

        view.setHostBpm (processor.hostBpm.load());
        view.timerCallback();
    }

    processor.removeAudioSink (&view);
    processor.setPlayHead (nullptr);

    EXPECT_TRUE (view.hasPlayedTransport());
    EXPECT_EQ (view.getWindowLength(), 24000);
    EXPECT_NEAR (view.getWritePosition(), 22080, 1); // 1.92 beats: phase 0.92 of the "1/4" window

    // The burst fills plot columns 0.5 .. 0.75 of the width (40 + 269 .. 40 + 403.5), nothing else.
    const auto image = snapshot();
    dumpIfAsked (image, "scope_burst");
    int inside = 0, outside = 0;

    for (int y = 24; y < 274; ++y)
        for (int x = 40; x < 578; ++x)
        {
            if (! isOffCentreRed (image, x, y))
                continue;

            if (x >= 307 && x <= 446)
                ++inside;
            else
                ++outside;
        }

    EXPECT_GT (inside, 2000);
    EXPECT_EQ (outside, 0);
}

TEST_F (OscilloscopeSignal, SongPositionSetsTheWritePositionAndTheNewestSampleSitsBeforeIt)
{
    // 120 bpm, "1/4", 48 kHz: a window of 500 ms or 24,000 samples; ppq 10.25 is phase 0.25.
    juce::AudioBuffer<float> block (2, samplesPerTick);
    block.clear();
    view.pushBuffer (block);
    view.setTransport (10.25, true, 0.0);
    view.timerCallback();

    EXPECT_FLOAT_EQ (view.getTimeWindowMs(), 500.0f);
    EXPECT_EQ (view.getWindowLength(), 24000);
    EXPECT_EQ (view.getWritePosition(), 6000);
}

TEST_F (OscilloscopeSignal, SweepFollowsTheBeatAndWrapsAtTheWindowEnd)
{
    run (40, true); // 30,720 samples: 1.28 beats

    const int wp = view.getWritePosition();
    EXPECT_NEAR (wp, 6720, 1);

    // The current beat from the window's start up to the write position, the newest sample last...
    expectWindowHolds (view, 0, wp, position - wp, left, oneSampleOf440Hz);
    // ...and right of it the previous beat's sweep, which reached 23,808 before the wrap.
    expectWindowHolds (view, wp + 1, 23808 - (wp + 1), wp + 1, left, oneSampleOf440Hz);
    EXPECT_EQ (view.getWrittenExtent(), 23808);
}

TEST_F (OscilloscopeSignal, SmallStepsBackAreJitterLargerOnesRestartTheSweep)
{
    struct Case { double sampleRate; int threshold; };

    for (const auto c : { Case { 48000.0, 480 }, Case { 44100.0, 441 }, Case { 6400.0, 64 } })
    {
        OscilloscopeView v;
        v.stopTimer();
        v.setVisible (true);
        v.setSize (600, 300);
        v.setSampleRate (c.sampleRate);
        v.timerCallback();

        const double perBeat = c.sampleRate / 2.0; // 120 bpm
        const int start = (int) (perBeat / 2.0);   // phase 0.5
        juce::AudioBuffer<float> block (2, 64);
        block.clear();

        auto stepTo = [&] (int targetSample)
        {
            v.pushBuffer (block);
            v.setTransport (targetSample / perBeat, true, 0.0);
            v.timerCallback();
        };

        stepTo (start);
        ASSERT_EQ (v.getWritePosition(), start) << c.sampleRate;

        stepTo (start - (c.threshold - 1));
        EXPECT_EQ (v.getWritePosition(), start) << c.sampleRate << " Hz: jitter leaves the position";

        stepTo (start - (c.threshold + 2));
        EXPECT_NEAR (v.getWritePosition(), start - (c.threshold + 2), 1) << c.sampleRate << " Hz: a jump restarts";
    }
}

TEST_F (OscilloscopeSignal, RestartClearsThePictureOnlyInTonalTransientMode)
{
    for (const int mode : { 0, 2 })
    {
        view.setChannelMode (mode);
        view.setTimeDivision (2);
        run (40, true); // the sweep passes the middle of the window
        ppqAt = [] (long long n) { return (double) n / samplesPerBeat; };
        snapshot();     // builds the waveform image

        // Jump back to the start of a beat: the sweep restarts at 0.
        const auto base = position;
        ppqAt = [base] (long long n) { return (double) (n - base) / samplesPerBeat + 7.0; };
        run (2, true);

        const auto image = snapshot();
        const int redRightOfSweep = countPixels (image, { 200, 24, 370, 250 }, [] (juce::Colour c)
                                                 { return isReddish (c) || (c.getBlue() > 150 && c.getRed() < 100); });

        if (mode == 2)
            EXPECT_EQ (redRightOfSweep, 0) << "tonal/transient starts a clean picture";
        else
            EXPECT_GT (redRightOfSweep, 100) << "mode " << mode << " keeps the previous sweep";

        ppqAt = [] (long long n) { return (double) n / samplesPerBeat; };
        position = 0;
    }
}

TEST_F (OscilloscopeSignal, HostLoopShorterThanTheWindowIsWipedRightOfItsLengthEveryTick)
{
    // A one-beat loop from the bar line, with a one-bar window: the sweep covers the first quarter.
    view.setTimeDivision (4);
    loopBeats = 1.0;
    ppqAt = [] (long long n) { return std::fmod ((double) n / samplesPerBeat, 1.0); };
    run (80, true);

    EXPECT_EQ (view.getWindowLength(), 96000);
    EXPECT_EQ (view.getLoopSamples(), 24000);
    EXPECT_LE (view.getWrittenExtent(), 24000);

    auto image = snapshot();
    dumpIfAsked (image, "scope_loop_first_beat");
    EXPECT_GT (countPixels (image, { 40, 24, 130, 250 }, isReddish), 1000);
    EXPECT_EQ (countPixels (image, { 178, 24, 400, 250 }, isReddish), 0);

    // A one-beat loop over the third beat writes into the third quarter, and the wipe right of
    // the loop length removes it again on every tick.
    view.setTimeDivision (4);
    ppqAt = [] (long long n) { return 2.0 + std::fmod ((double) n / samplesPerBeat, 1.0); };
    run (110, true);

    image = snapshot();
    EXPECT_LE (view.getWrittenExtent(), 24000);
    EXPECT_EQ (countPixels (image, { 178, 24, 400, 250 }, isReddish), 0);
}

TEST_F (OscilloscopeSignal, WithoutTransportTheWindowRunsFree)
{
    run (40); // 30,720 samples into a 24,000-sample window

    EXPECT_FALSE (view.hasPlayedTransport());
    EXPECT_EQ (view.getWritePosition(), 6720);
    EXPECT_EQ (view.getWrittenExtent(), 24000);
    expectWindowHolds (view, 0, 6720, 24000, left);    // the second lap
    expectWindowHolds (view, 6720, 17280, 6720, left); // still the first lap

    // More new samples than the window holds: the newest fill it from the old write position.
    view.setTimeDivision (0); // "1/16": 125 ms, 6,000 samples
    run (1);
    const int old = view.getWritePosition();
    ASSERT_EQ (old, samplesPerTick);
    juce::AudioBuffer<float> block (2, 7680);

    for (int i = 0; i < 7680; ++i, ++position)
    {
        block.setSample (0, i, left (position));
        block.setSample (1, i, right (position));
    }

    view.pushBuffer (block);
    view.timerCallback();

    EXPECT_EQ (view.getWritePosition(), old);
    EXPECT_EQ (view.getWrittenExtent(), 6000);

    for (int j = 0; j < 6000; ++j)
        ASSERT_FLOAT_EQ (view.getPrimaryWindow()[(size_t) ((old + j) % 6000)], left (position - 6000 + j)) << j;
}

TEST_F (OscilloscopeSignal, StoppedTransportHoldsThePictureAndNeverRunsFreeAgain)
{
    run (20, true);
    const auto held = view.getPrimaryWindow();
    const int heldPosition = view.getWritePosition();

    view.setTransport (ppqAt (position), false, 0.0);
    run (20);

    EXPECT_TRUE (view.hasPlayedTransport());
    EXPECT_EQ (view.getWritePosition(), heldPosition);
    EXPECT_EQ (view.getPrimaryWindow(), held);

    // Playing again continues from the new song position.
    run (1, true);
    EXPECT_NEAR (view.getWritePosition(), (int) std::fmod ((double) position, samplesPerBeat), 1);
}

TEST_F (OscilloscopeSignal, FrozenOrHiddenViewsWriteNothing)
{
    run (4);
    const auto before = view.getPrimaryWindow();

    view.setFrozen (true);
    run (4);
    EXPECT_EQ (view.getPrimaryWindow(), before);

    view.setFrozen (false);
    view.setVisible (false);
    run (4);
    EXPECT_EQ (view.getPrimaryWindow(), before);
}

TEST_F (OscilloscopeSignal, TransportValuesThatAreNotUsableNeverOverflowTheWindow)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case { double ppq, loop; };

    for (const auto c : { Case { nan, nan }, Case { inf, inf }, Case { -inf, 1.0e300 }, Case { 1.0e300, -5.0 },
                          Case { 1.0e18, 1.0e12 }, Case { -0.25, 0.5 } })
    {
        juce::AudioBuffer<float> block (2, samplesPerTick);
        block.clear();
        view.pushBuffer (block);
        view.setTransport (c.ppq, true, c.loop);
        view.timerCallback();

        EXPECT_GE (view.getWritePosition(), 0) << c.ppq << " / " << c.loop;
        EXPECT_LE (view.getWritePosition(), view.getWindowLength()) << c.ppq << " / " << c.loop;
        EXPECT_GE (view.getLoopSamples(), 0) << c.ppq << " / " << c.loop;
        EXPECT_LT (view.getLoopSamples(), view.getWindowLength()) << c.ppq << " / " << c.loop;
    }

    // A negative position counts back from the division's end: -0.25 beats is phase 0.75.
    EXPECT_EQ (view.getWritePosition(), 18000);
    EXPECT_EQ (view.getLoopSamples(), 12000);

    // Eight bars at 20 bpm (96 s, 4,608,000 samples) are cut to the history.
    view.setHostBpm (std::numeric_limits<double>::quiet_NaN());
    view.setTimeDivision (7);
    EXPECT_FLOAT_EQ (view.getTimeWindowMs(), 96000.0f);
    run (1, true);
    EXPECT_EQ (view.getWindowLength(), OscilloscopeView::historyLength);
}

TEST_F (OscilloscopeSignal, ChannelModesSplitLeftAndRight)
{
    left = [] (long long) { return 0.5f; };
    right = [] (long long) { return 0.25f; };
    struct Case { int mode; float primary, secondary; };

    for (const auto c : { Case { 0, 0.375f, 0.125f }, Case { 1, 0.5f, 0.25f }, Case { 3, 0.375f, 0.375f },
                          Case { 7, 0.375f, 0.125f } })
    {
        view.setChannelMode (c.mode);
        run (2);
        const int newest = view.getWritePosition() - 1;
        EXPECT_FLOAT_EQ (view.getPrimaryWindow()[(size_t) newest], c.primary) << "mode " << c.mode;
        EXPECT_FLOAT_EQ (view.getSecondaryWindow()[(size_t) newest], c.secondary) << "mode " << c.mode;
    }
}

TEST_F (OscilloscopeSignal, TonalTransientSplitsTheMidIntoOnsetAndSteadyParts)
{
    // Silence, then a steady 200 Hz tone: the onset is transient, the tone a second later tonal,
    // and the two parts always add up to the mid signal.
    left = right = [] (long long n) { return n < 9000 ? 0.0f : sineAt (n, 200.0, 0.6); };
    view.setChannelMode (2);
    view.setTimeDivision (6); // "4bar": 8 s, nothing wraps
    run (90);

    const auto& transient = view.getPrimaryWindow();
    const auto& tonal = view.getSecondaryWindow();
    double onsetTransient = 0.0, onsetTotal = 0.0, lateTransient = 0.0, lateTotal = 0.0;

    for (int i = 0; i < 69120; ++i)
    {
        const float mid = left (i);
        ASSERT_NEAR (transient[(size_t) i] + tonal[(size_t) i], mid, 1.0e-6f) << i;

        if (i >= 9000 && i < 9480)
        {
            onsetTransient += std::abs (transient[(size_t) i]);
            onsetTotal += std::abs (mid);
        }
        else if (i >= 60000)
        {
            lateTransient += std::abs (transient[(size_t) i]);
            lateTotal += std::abs (mid);
        }
    }

    EXPECT_GT (onsetTransient / onsetTotal, 0.8);
    EXPECT_LT (lateTransient / lateTotal, 0.2);
}

TEST_F (OscilloscopeSignal, GhostIsCopiedAlongsideTheLiveTraceOnlyWithASidechain)
{
    feedGhost = true;
    view.setGhostVisible (true);
    run (10);
    EXPECT_EQ (std::count (view.getGhostPrimaryWindow().begin(), view.getGhostPrimaryWindow().end(), 0.0f), 24000)
        << "no sidechain: nothing copied";

    view.setSidechainAvailable (true);
    run (10);

    // Same window positions as the live trace: window sample i holds the ghost of sample i
    // (free running from 0), from where the sidechain appeared.
    const int wp = view.getWritePosition();
    ASSERT_EQ (wp, 20 * samplesPerTick);

    for (int i = 10 * samplesPerTick; i < wp; i += 7)
        ASSERT_FLOAT_EQ (view.getGhostPrimaryWindow()[(size_t) i], ghost (i)) << i;

    EXPECT_FLOAT_EQ (view.getGhostSecondaryWindow()[(size_t) (wp - 1)], 0.0f); // identical channels: no side
}

TEST_F (OscilloscopeSignal, AudioThreadEntryPointsNeitherAllocateNorFree)
{
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    ovelin::test::AllocationCounter::reset();
    {
        ovelin::test::AllocationCounter::ScopedAudioThread audioThread;

        for (int i = 0; i < 100; ++i) // also through full FIFOs
        {
            view.pushBuffer (block);
            view.setTransport (1.0 + i, true, 4.0);
            view.pushGhostBuffer (block);
        }

        view.setSampleRate (44100.0);
    }

    EXPECT_EQ (ovelin::test::AllocationCounter::allocations(), 0);
    EXPECT_EQ (ovelin::test::AllocationCounter::frees(), 0);
}

TEST (CentroidAnalyzer, HueFollowsTheToneOnALogarithmicScaleFromRedToViolet)
{
    // A pure tone's centroid is its frequency: hue = log2 (f / 20) / log2 (1000) x 0.83.
    CentroidAnalyzer analyzer;
    std::vector<float> samples (4096);

    for (const double f : { 100.0, 632.0, 2000.0, 8000.0 })
    {
        for (size_t n = 0; n < samples.size(); ++n)
            samples[n] = sineAt ((long long) n, f);

        const float expected = (float) (std::log2 (f / 20.0) / std::log2 (1000.0) * 0.83);
        EXPECT_NEAR (analyzer.hueAt (samples.data(), 4096, 2048, rate), expected, 0.02f) << f << " Hz";
    }

    // Silence, and a stretch that lies wholly outside the data, are red.
    std::fill (samples.begin(), samples.end(), 0.0f);
    EXPECT_EQ (analyzer.hueAt (samples.data(), 4096, 2048, rate), 0.0f);
    EXPECT_EQ (analyzer.hueAt (samples.data(), 0, 2048, rate), 0.0f);
}
