// Runs in the ordinary test executable and, built with ThreadSanitizer, on its own
// (tests/tsan): the sanitizer then also sees any unsynchronised access between the
// broadcasting thread and the thread that adds and removes sinks.
#include "engine/SinkRegistry.h"
#include "support/RunAtLeast.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
/** A sink that notes a call arriving after its removal had returned. Its call counter is a
    plain int on purpose: only the registry's lock orders the broadcaster's writes before
    the remover's reads, and the sanitizer reports it if that ordering is missing. */
class GuardedSink : public IAudioDataSink, public IGhostDataSink
{
public:
    void pushBuffer (const juce::AudioBuffer<float>& buffer) override { receive (buffer.getNumSamples()); }
    void setSampleRate (double) override {}
    void setTransport (double, bool, double) override { receive (1); }
    void pushGhostBuffer (const juce::AudioBuffer<float>& buffer) override { receive (buffer.getNumSamples()); }

    void receive (int amount)
    {
        if (removed.load (std::memory_order_relaxed))
            callsAfterRemoval.fetch_add (1);
        received += amount;
    }

    std::atomic<bool> removed { true };
    std::atomic<int> callsAfterRemoval { 0 };
    long long received = 0;
};

/** Holds the registry's lock from inside a sample-rate broadcast until told to let go. */
class LockHolder : public IAudioDataSink
{
public:
    void pushBuffer (const juce::AudioBuffer<float>&) override {}
    void setTransport (double, bool, double) override {}
    void setSampleRate (double) override
    {
        std::unique_lock<std::mutex> lock (mutex);
        holding = true;
        changed.notify_all();
        changed.wait (lock, [this] { return ! keepHolding; });
        holding = false;
    }

    void waitUntilHolding()
    {
        std::unique_lock<std::mutex> lock (mutex);
        changed.wait (lock, [this] { return holding; });
    }

    void release()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        keepHolding = false;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool keepHolding = true;
};
} // namespace

// One thread broadcasts blocks as an audio thread does while another adds and removes sinks
// for a while: once a removal has returned, the sink is never called again.
TEST (SinkRegistryStress, NoSinkIsCalledAfterItsRemovalReturned)
{
    SinkRegistry registry;
    std::array<GuardedSink, 6> sinks;
    std::atomic<bool> running { true };
    std::atomic<long long> broadcasts { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> main (2, 64), sidechain (2, 64);
        main.clear();
        sidechain.clear();
        while (running.load())
        {
            registry.broadcastBuffer (main);
            registry.broadcastTransport (1.0, true, 0.0);
            registry.broadcastGhostBuffer (main, sidechain, true, (broadcasts.load() & 1) != 0);
            broadcasts.fetch_add (1);
        }
    });

    long long delivered = 0;
    ovelin::test::runAtLeastUntil (
        std::chrono::milliseconds (1500), [&] { return broadcasts.load() > 1000 && delivered > 0; },
        [&] (int round)
        {
            auto& sink = sinks[(size_t) round % sinks.size()];
            sink.removed = false;
            registry.addAudioSink (&sink);
            registry.addGhostSink (&sink);
            std::this_thread::yield();
            registry.removeGhostSink (&sink);
            registry.removeAudioSink (&sink);
            sink.removed = true;
            delivered += sink.received; // written by the audio thread before the removal returned
            sink.received = 0;
        });

    running = false;
    audio.join();

    for (const auto& sink : sinks)
        EXPECT_EQ (sink.callsAfterRemoval.load(), 0);
    EXPECT_GT (broadcasts.load(), 1000);
    EXPECT_GT (delivered, 0) << "the sinks were reached while registered";
}

// While another thread holds the lock the broadcasts return at once, skipping the block.
TEST (SinkRegistryStress, BroadcastsNeverWaitForAHeldLock)
{
    SinkRegistry registry;
    LockHolder holder;
    GuardedSink sink;
    sink.removed = false;
    registry.addAudioSink (&holder);
    registry.addAudioSink (&sink);

    std::thread preparer ([&] { registry.broadcastSampleRate (48000.0); });
    holder.waitUntilHolding();

    // The lock stays held until these broadcasts are done: had any of them waited for it,
    // this loop would never end and the test would time out.
    juce::AudioBuffer<float> main (2, 64);
    main.clear();
    for (int i = 0; i < 10000; ++i)
    {
        registry.broadcastBuffer (main);
        registry.broadcastTransport (0.0, false, 0.0);
    }
    holder.release();
    preparer.join();

    EXPECT_EQ (sink.received, 0) << "every block was skipped while the lock was held";
    registry.broadcastBuffer (main);
    EXPECT_EQ (sink.received, 64) << "the next block is handed over normally";
}
