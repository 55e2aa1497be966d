#include "engine/OvelinAudioProcessor.h"
#include "engine/ParameterLayout.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorDriving.h"
#include "support/ProcessorFixtures.h"
#include "support/RecordingSinks.h"
#include "support/RunAtLeast.h"
#include "support/SignalBuilders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

using ovelin::test::AllocationCounter;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Through a volatile pointer, so the compiler cannot elide the allocation.
int* volatile escaped = nullptr;
} // namespace

// The fixture itself must count: an allocation on a marked thread shows, elsewhere not.
TEST (RealtimeAllocation, CounterSeesOnlyMarkedThreads)
{
    AllocationCounter::reset();
    escaped = new int (1);
    delete escaped;
    EXPECT_EQ (AllocationCounter::allocations(), 0);

    std::thread audio ([] {
        const AllocationCounter::ScopedAudioThread marked;
        escaped = new int (2);
        delete escaped;
        std::vector<float> grows;
        grows.resize (100);
    });
    audio.join();
    EXPECT_EQ (AllocationCounter::allocations(), 2);
    EXPECT_EQ (AllocationCounter::frees(), 2);
}

// While the audio thread runs blocks (with a sidechain, sinks registered, reference mode
// toggling), another thread changes every parameter and the message thread switches the
// channel mode: the audio thread allocates and frees nothing.
TEST (RealtimeAllocation, AudioThreadNeitherAllocatesNorFrees)
{
    OvelinAudioProcessor processor;
    ASSERT_TRUE (ovelin::test::prepareProcessor (processor, rate, blockSize, true));

    ovelin::test::RecordingSink sink;
    processor.addAudioSink (&sink);
    processor.sinks.addGhostSink (&sink);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    AllocationCounter::reset();

    std::thread audio ([&] {
        auto buffer = ovelin::test::makeSines (4, blockSize, 440.0, rate, 0.5f);
        juce::MidiBuffer midi;
        const AllocationCounter::ScopedAudioThread marked;
        while (running.load())
        {
            processor.referenceOverlay = (blocks.load() / 16) % 2 == 0;
            processor.processBlock (buffer, midi);
            blocks.fetch_add (1);
        }
    });

    std::thread automation ([&] {
        std::mt19937 random (7);
        std::uniform_real_distribution<float> normalised (0.0f, 1.0f);
        auto parameters = processor.getParameters();
        while (running.load())
            for (auto* parameter : parameters)
                parameter->setValueNotifyingHost (normalised (random));
    });

    int modeChanges = 0;
    ovelin::test::runAtLeastUntil (
        std::chrono::milliseconds (1500), [&] { return blocks.load() > 100 && sink.blocks.load() > 0 && modeChanges >= 50; },
        [&] (int mode)
        {
            processor.setChannelMode (mode % 5);
            ++modeChanges;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        });

    running = false;
    audio.join();
    automation.join();
    processor.sinks.removeGhostSink (&sink);
    processor.removeAudioSink (&sink);

    EXPECT_GT (blocks.load(), 100);
    EXPECT_GT (sink.blocks.load(), 0);
    EXPECT_GE (modeChanges, 50) << "every mode, ten times over";
    EXPECT_EQ (AllocationCounter::allocations(), 0);
    EXPECT_EQ (AllocationCounter::frees(), 0);
}

// The loudness meter, both audition slots and the test signal at work while blocks run: the
// message thread moves and switches the auditions, asks for loudness resets and walks the test
// signal through every type and stereo arrangement, while the transport starts and stops with
// reset-on-play on. The meter's once-per-second gated figures run many times meanwhile.
TEST (RealtimeAllocation, MeterAuditionAndTestSignalAllocateNothing)
{
    OvelinAudioProcessor processor;
    ovelin::test::ScriptedPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.lufsResetOnPlay = true;
    ovelin::test::setPlain (processor, ParameterIds::testSignalLevelDb, -20.0f);
    ovelin::test::setPlain (processor, ParameterIds::testSignalEnable, 1.0f);
    ASSERT_TRUE (ovelin::test::prepareProcessor (processor, rate, blockSize));

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> measured { false };
    AllocationCounter::reset();

    std::thread audio ([&] {
        auto buffer = ovelin::test::makeSines (2, blockSize, 440.0, rate, 0.5f);
        juce::MidiBuffer midi;
        const AllocationCounter::ScopedAudioThread marked;
        while (running.load())
        {
            playHead.setPlaying ((blocks.load() / 200) % 2 == 0);
            processor.processBlock (buffer, midi);
            if (processor.getShortTermLufs() > -100.0f)
                measured = true;
            blocks.fetch_add (1);
        }
    });

    // 60 steps: every test signal type in every stereo arrangement, and two loudness resets.
    int steps = 0;
    ovelin::test::runAtLeastUntil (
        std::chrono::milliseconds (1500), [&] { return blocks.load() > 1000 && measured.load() && steps >= 60; },
        [&] (int step)
        {
            ++steps;
            processor.setAuditionBandPass (step % 3 != 0, 40.0f + (float) ((step * 37) % 18000), 0.5f + (float) (step % 10));
            processor.setAuditionFilter (step % 4 != 0, 60.0f + (float) ((step * 53) % 15000), 0.3f + (float) (step % 7), step % 2 == 0);
            if (step % 50 == 0)
                processor.requestLufsReset();
            ovelin::test::setPlain (processor, ParameterIds::testSignalType, (float) (step % 5));
            ovelin::test::setPlain (processor, ParameterIds::testSignalStereoMode, (float) ((step / 5) % 6));
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        });

    running = false;
    audio.join();
    processor.setPlayHead (nullptr);

    EXPECT_GT (blocks.load(), 1000);
    EXPECT_TRUE (measured.load());
    EXPECT_GE (steps, 60);
    EXPECT_EQ (AllocationCounter::allocations(), 0);
    EXPECT_EQ (AllocationCounter::frees(), 0);
}
