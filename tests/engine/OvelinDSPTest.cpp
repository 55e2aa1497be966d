#include "engine/OvelinDSP.h"
#include "support/HangGuard.h"
#include "support/SignalBuilders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace ovelin::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
// Float products of a sample and a gain: relative error of a few ulp.
constexpr float rounding = 1.0e-5f;

juce::dsp::ProcessSpec stereoSpec (juce::uint32 maxBlock = blockSize, juce::uint32 channels = 2)
{
    return { rate, maxBlock, channels };
}

/** Samples of a 50 ms ramp at 48 kHz. */
constexpr int gainRampSamples = 2400;

/** A stereo 1 kHz / 2 kHz sine of amplitude 0.5. */
juce::AudioBuffer<float> testBlock (int samples = blockSize, int channels = 2)
{
    return makeSines (channels, samples, 1000.0, rate, 0.5f);
}

void expectScaled (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input, float factor, const char* what)
{
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        for (int n = 0; n < input.getNumSamples(); ++n)
            ASSERT_NEAR (output.getSample (ch, n), input.getSample (ch, n) * factor, rounding) << what << " ch " << ch << " n " << n;
}
} // namespace

TEST (OvelinDSP, UnpreparedLeavesTheBlockAloneAndIgnoresTransientLength)
{
    OvelinDSP dsp;
    dsp.setGain (-20.0f);
    auto input = testBlock();
    auto buffer = input;
    dsp.process (buffer);
    expectScaled (buffer, input, 1.0f, "unprepared");

    const float before = dsp.getTransientCoefficient();
    dsp.setTransientLength (5.0f);
    EXPECT_EQ (dsp.getTransientCoefficient(), before);
}

TEST (OvelinDSP, GainInDecibelsIsAppliedAfterPrepare)
{
    const float cases[] = { 0.0f, -6.0f, -20.0f, 12.0f, -60.0f };
    for (const float db : cases)
    {
        OvelinDSP dsp;
        dsp.setGain (db);
        dsp.prepare (stereoSpec());
        auto input = testBlock();
        auto buffer = input;
        dsp.process (buffer);
        expectScaled (buffer, input, gainFromDb (db), "gain");
    }
}

TEST (OvelinDSP, GainOfMinus100DbOrLessIsSilence)
{
    for (const float db : { -100.0f, -150.0f })
    {
        OvelinDSP dsp;
        dsp.setGain (db);
        dsp.prepare (stereoSpec());
        auto buffer = testBlock();
        dsp.process (buffer);
        EXPECT_EQ (buffer.getMagnitude (0, blockSize), 0.0f) << db;
    }
}

// After a change the gain moves linearly from the old to the new value over 50 ms.
TEST (OvelinDSP, GainChangeRampsLinearlyOver50Milliseconds)
{
    OvelinDSP dsp;
    dsp.prepare (stereoSpec());
    dsp.setGain (-20.0f);

    const float from = 1.0f, to = gainFromDb (-20.0f);
    juce::AudioBuffer<float> ones (2, blockSize);
    int processed = 0;
    while (processed < 3000)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (ones.getWritePointer (ch), 1.0f, blockSize);
        dsp.process (ones);
        for (int n = 0; n < blockSize; ++n, ++processed)
        {
            const float expected = processed < gainRampSamples
                                       ? from + (to - from) * (float) (processed + 1) / gainRampSamples
                                       : to;
            ASSERT_NEAR (ones.getSample (0, n), expected, 1.0e-4f) << "sample " << processed;
            ASSERT_EQ (ones.getSample (1, n), ones.getSample (0, n)) << "one ramp value shared by the channels";
        }
    }
}

// A prepare must not set the ramp back to unity: the first change afterwards starts at the
// gain in force, not with a jump to 0 dB.
TEST (OvelinDSP, PrepareKeepsTheGainInForceForTheNextRamp)
{
    OvelinDSP dsp;
    dsp.setGain (-40.0f);
    dsp.prepare (stereoSpec());
    dsp.prepare (stereoSpec()); // a host re-preparing, as on a device change
    dsp.setGain (-39.9f);

    juce::AudioBuffer<float> ones (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (ones.getWritePointer (ch), 1.0f, blockSize);
    dsp.process (ones);

    const float lowest = gainFromDb (-40.0f), highest = gainFromDb (-39.9f);
    for (int n = 0; n < blockSize; ++n)
    {
        ASSERT_GE (ones.getSample (0, n), lowest - 1.0e-6f) << n;
        ASSERT_LE (ones.getSample (0, n), highest + 1.0e-6f) << n;
    }
}

// Wet proportion p gives (1 - p) × dry + p × (gain × dry); the dry signal is taken before the gain.
TEST (OvelinDSP, DryWetMixesTheInputBeforeGainWithTheGainedSignal)
{
    const float gainDb = -20.0f;
    const float proportions[] = { 0.0f, 0.25f, 0.5f, 1.0f };
    for (const float p : proportions)
    {
        OvelinDSP dsp;
        dsp.setGain (gainDb);
        dsp.setDryWet (p);
        dsp.prepare (stereoSpec());
        auto input = testBlock();
        auto buffer = input;
        dsp.process (buffer);
        expectScaled (buffer, input, (1.0f - p) + p * gainFromDb (gainDb), "dry/wet");
    }
}

TEST (OvelinDSP, PeakLevelsOfMidAndSide)
{
    struct Case
    {
        const char* name;
        float left;
        float right;
        float midDb;
        float sideDb;
    };
    // Amplitudes of two in-phase 1 kHz sines; mid = |L+R|/2, side = |L-R|/2.
    const Case cases[] = {
        { "left only, full scale", 1.0f, 0.0f, -6.0206f, -6.0206f },
        { "identical channels at 0.5", 0.5f, 0.5f, -6.0206f, -100.0f },
        { "anti-phase at 0.25", 0.25f, -0.25f, -100.0f, -12.0412f },
        { "silence", 0.0f, 0.0f, -100.0f, -100.0f },
    };

    for (const auto& c : cases)
    {
        OvelinDSP dsp;
        dsp.prepare (stereoSpec (4800));
        // 4800 samples hold whole periods of 1 kHz, so the sine reaches its peak exactly.
        juce::AudioBuffer<float> buffer (2, 4800);
        writeSine (buffer, 0, 1000.0, rate, c.left);
        writeSine (buffer, 1, 1000.0, rate, c.right);
        dsp.process (buffer);
        // 0.001 dB: the sampled peak of a 1 kHz sine at 48 kHz is the true peak.
        EXPECT_NEAR (dsp.getMidPeakDb(), c.midDb, 1.0e-3f) << c.name;
        EXPECT_NEAR (dsp.getSidePeakDb(), c.sideDb, 1.0e-3f) << c.name;
    }
}

TEST (OvelinDSP, OneChannelBlockKeepsThePreviousPeakLevels)
{
    OvelinDSP dsp;
    dsp.prepare (stereoSpec (blockSize, 1));
    auto buffer = testBlock (blockSize, 1);
    dsp.process (buffer);
    EXPECT_EQ (dsp.getMidPeakDb(), -100.0f);
    EXPECT_EQ (dsp.getSidePeakDb(), -100.0f);
}

TEST (OvelinDSP, BypassPassesBitForBitAndHoldsPeaksAndModeChanges)
{
    OvelinDSP dsp;
    dsp.setGain (-12.0f);
    dsp.prepare (stereoSpec());
    auto first = testBlock();
    dsp.process (first);
    const float midBefore = dsp.getMidPeakDb();

    dsp.setBypass (true);
    dsp.setOutputPrimaryEnabled (false);
    dsp.setChannelMode (3); // mono sum with the primary off would silence the block
    juce::AudioBuffer<float> loud (2, blockSize);
    writeSine (loud, 0, 1000.0, rate, 1.0f);
    auto bypassed = loud;
    dsp.process (bypassed);
    EXPECT_EQ (maxDifference (bypassed.getReadPointer (0), loud.getReadPointer (0), blockSize), 0.0f);
    EXPECT_EQ (dsp.getMidPeakDb(), midBefore);

    dsp.setBypass (false);
    dsp.process (bypassed);
    EXPECT_EQ (bypassed.getMagnitude (0, blockSize), 0.0f) << "the mode change takes effect after bypass";
}

TEST (OvelinDSP, BlocksLongerThanPreparedAndExtraChannelsAreHandled)
{
    OvelinDSP dsp;
    dsp.setGain (-6.0f);
    dsp.setDryWet (0.5f);
    dsp.prepare (stereoSpec (64, 2));

    // Four channels (an enabled sidechain) and 1000 samples: more than prepared for.
    auto input = testBlock (1000, 4);
    auto buffer = input;
    dsp.process (buffer);

    const float factor = 0.5f + 0.5f * gainFromDb (-6.0f);
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < 1000; ++n)
            ASSERT_NEAR (buffer.getSample (ch, n), input.getSample (ch, n) * factor, rounding) << ch << " " << n;
    for (int ch = 2; ch < 4; ++ch)
        EXPECT_EQ (maxDifference (buffer.getReadPointer (ch), input.getReadPointer (ch), 1000), 0.0f) << "unprepared channel " << ch;
}

TEST (OvelinDSP, ChannelModeSevenRunsMidSideAndIsKept)
{
    OvelinDSP dsp;
    dsp.prepare (stereoSpec());
    dsp.setOutputSecondaryEnabled (false);
    dsp.setChannelMode (7);
    EXPECT_EQ (dsp.getChannelMode(), 7);

    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    writeSine (buffer, 0, 1000.0, rate, 0.8f);
    const auto input = buffer;
    dsp.process (buffer);
    // Mid only: both channels carry (L + R) / 2.
    for (int n = 0; n < blockSize; ++n)
    {
        ASSERT_NEAR (buffer.getSample (0, n), 0.5f * input.getSample (0, n), rounding);
        ASSERT_NEAR (buffer.getSample (1, n), 0.5f * input.getSample (0, n), rounding);
    }
}

TEST (OvelinDSP, TwoModeChangesBeforeABlockRunTheSecondAndFreeTheFirst)
{
    const int baseline = IChannelModeStrategy::getLiveInstanceCount();
    {
        OvelinDSP dsp;
        dsp.prepare (stereoSpec());
        dsp.setOutputPrimaryEnabled (false);
        dsp.setChannelMode (1); // left/right: would silence only the left channel
        dsp.setChannelMode (3); // mono sum: silences both
        EXPECT_EQ (IChannelModeStrategy::getLiveInstanceCount(), baseline + 2) << "current and pending only";

        auto buffer = testBlock();
        dsp.process (buffer);
        EXPECT_EQ (buffer.getMagnitude (1, 0, blockSize), 0.0f);
    }
    EXPECT_EQ (IChannelModeStrategy::getLiveInstanceCount(), baseline);
}

// The message thread changes the mode as fast as it can while the audio thread processes:
// every strategy ever made must be freed exactly once, whatever the interleaving.
TEST (OvelinDSP, StrategyHandOverUnderStressNeitherLeaksNorFreesTwice)
{
    const int baseline = IChannelModeStrategy::getLiveInstanceCount();
    {
        OvelinDSP dsp;
        dsp.prepare (stereoSpec (64));
        std::atomic<bool> running { true };

        std::thread audio ([&] {
            juce::AudioBuffer<float> buffer (2, 64);
            buffer.clear();
            while (running.load())
                dsp.process (buffer);
        });

        for (int i = 0; i < 20000; ++i)
        {
            dsp.setChannelMode (i % 4);
            const int live = IChannelModeStrategy::getLiveInstanceCount() - baseline;
            ASSERT_LE (live, 3) << "current, pending and retired at most";
        }
        running = false;
        audio.join();
    }
    EXPECT_EQ (IChannelModeStrategy::getLiveInstanceCount(), baseline);
}

// A mode set while the audio thread is between taking the pending strategy and parking the
// old one must still be taken at the next blocks, not wait for the change after it. The audio
// thread pauses in that window (a test hook) whenever the test has armed it, and stays there
// until the test's next mode is published, however late a busy machine lets the test get to it.
namespace
{
std::atomic<bool> pauseArmed { false };
std::atomic<bool> pausedAfterTake { false };
std::atomic<const OvelinDSP*> pausedDsp { nullptr };

/** Waits until the condition holds; false after the hang guard. */
bool waitFor (const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + ovelin::test::hangGuard;
    while (! condition() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    return condition();
}

void pauseInTheWindow()
{
    if (! pauseArmed.exchange (false))
        return;
    pausedAfterTake.store (true);
    // The test's next mode is published before its setChannelMode waits for this adoption to
    // end. The 2 ms after that let a setChannelMode that did not wait finish first, as it
    // would on its own, so that such a fault shows.
    waitFor ([] { return pausedDsp.load()->hasPendingStrategy(); });
    std::this_thread::sleep_for (std::chrono::milliseconds (2));
}
} // namespace

TEST (OvelinDSP, AModeSetDuringAnAdoptionIsTakenAtTheNextBlocks)
{
    OvelinDSP dsp;
    dsp.prepare (stereoSpec (16));
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    pausedDsp.store (&dsp);
    OvelinDSP::pauseAfterTakeForTesting.store (&pauseInTheWindow);

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 16);
        buffer.clear();
        while (running.load())
        {
            dsp.process (buffer);
            blocks.fetch_add (1);
        }
    });

    const auto waitForBlocks = [&] (int count)
    {
        const int target = blocks.load() + count;
        return waitFor ([&] { return blocks.load() >= target; });
    };

    int stuck = 0;
    for (int i = 0; i < 200 && stuck == 0; ++i)
    {
        pausedAfterTake.store (false);
        pauseArmed.store (true);
        dsp.setChannelMode (i % 4);
        ASSERT_TRUE (waitFor ([] { return pausedAfterTake.load(); })) << "the audio thread took nothing";

        dsp.setChannelMode ((i + 1) % 4); // while the audio thread sits in the window
        // Two whole blocks after the call returned: the first may have started before it.
        ASSERT_TRUE (waitForBlocks (2)) << "the audio thread stopped";
        if (dsp.hasPendingStrategy())
            stuck = i + 1;
    }
    running = false;
    audio.join();
    OvelinDSP::pauseAfterTakeForTesting.store (nullptr);
    pausedDsp.store (nullptr);
    EXPECT_EQ (stuck, 0) << "the strategy of round " << stuck << " was still pending two blocks later";
}

TEST (OvelinDSP, TransientLengthSetsTheEnvelopeCoefficient)
{
    OvelinDSP dsp;
    dsp.prepare (stereoSpec());
    for (const float ms : { 0.1f, 1.0f, 10.0f })
    {
        dsp.setTransientLength (ms);
        const double expected = 1.0 - std::exp (-1.0 / (rate * ms * 0.001));
        EXPECT_NEAR (dsp.getTransientCoefficient(), expected, 1.0e-6) << ms;
    }
}
