#include "engine/SinkRegistry.h"
#include "support/RecordingSinks.h"

#include <gtest/gtest.h>

using ovelin::test::RecordingSink;

namespace
{
juce::AudioBuffer<float> block (float value)
{
    juce::AudioBuffer<float> buffer (2, 64);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, 64);
    return buffer;
}

/** A sink that, while the registry holds its lock for a sample-rate broadcast, tries a
    block broadcast on the same registry: the try must fail and skip, never wait. */
class ReentrantSink : public RecordingSink
{
public:
    explicit ReentrantSink (SinkRegistry& r) : registry (r) {}

    void setSampleRate (double rate) override
    {
        RecordingSink::setSampleRate (rate);
        const auto main = block (0.5f);
        registry.broadcastBuffer (main);
        registry.broadcastTransport (1.0, true, 0.0);
        registry.broadcastGhostBuffer (main, main, true, false);
    }

    SinkRegistry& registry;
};
} // namespace

TEST (SinkRegistry, EmptyListsCallNothing)
{
    SinkRegistry registry;
    const auto main = block (1.0f);
    registry.broadcastBuffer (main);
    registry.broadcastTransport (0.0, false, 0.0);
    registry.broadcastGhostBuffer (main, main, true, true);
    registry.broadcastSampleRate (44100.0);
    SUCCEED(); // and the lock was released: adding still works
    RecordingSink sink;
    registry.addAudioSink (&sink);
    registry.broadcastBuffer (main);
    EXPECT_EQ (sink.blocks.load(), 1);
}

TEST (SinkRegistry, EachBroadcastReachesItsSinksInOrder)
{
    SinkRegistry registry;
    RecordingSink a, b;
    registry.addAudioSink (&a);
    registry.addAudioSink (&b);
    registry.addGhostSink (&b);
    registry.addAudioSink (nullptr);
    registry.addGhostSink (nullptr);

    const auto main = block (0.25f), sidechain = block (0.75f);
    registry.broadcastSampleRate (96000.0);
    registry.broadcastBuffer (main);
    registry.broadcastTransport (12.5, true, 4.0);
    registry.broadcastGhostBuffer (main, sidechain, true, false);

    for (auto* sink : { &a, &b })
    {
        EXPECT_EQ (sink->sampleRate, 96000.0);
        EXPECT_EQ (sink->blocks.load(), 1);
        EXPECT_EQ (sink->lastBlock.getSample (1, 10), 0.25f);
        EXPECT_EQ (sink->ppqAtBlockEnd, 12.5);
        EXPECT_TRUE (sink->playing);
        EXPECT_EQ (sink->loopLengthPpq, 4.0);
    }
    EXPECT_EQ (a.ghostBlocks.load(), 0);
    EXPECT_EQ (b.ghostBlocks.load(), 1);
    EXPECT_EQ (b.lastGhost.getSample (0, 3), 0.75f) << "the sidechain outside reference mode";

    registry.broadcastGhostBuffer (main, sidechain, true, true);
    EXPECT_EQ (b.lastGhost.getSample (0, 3), 0.25f) << "the main input in reference mode";

    registry.broadcastGhostBuffer (main, sidechain, false, true);
    EXPECT_EQ (b.ghostBlocks.load(), 2) << "no sidechain, no ghost block, reference mode or not";
}

TEST (SinkRegistry, DuplicatesAreCalledTwiceAndRemovedTogether)
{
    SinkRegistry registry;
    RecordingSink twice, other, never;
    registry.addAudioSink (&twice);
    registry.addAudioSink (&other);
    registry.addAudioSink (&twice);

    const auto main = block (1.0f);
    registry.broadcastBuffer (main);
    EXPECT_EQ (twice.blocks.load(), 2);

    registry.removeAudioSink (&never); // never added: nothing changes
    registry.removeAudioSink (&twice);
    registry.broadcastBuffer (main);
    EXPECT_EQ (twice.blocks.load(), 2);
    EXPECT_EQ (other.blocks.load(), 2);

    registry.addGhostSink (&twice);
    registry.addGhostSink (&twice);
    registry.removeGhostSink (&twice);
    registry.broadcastGhostBuffer (main, main, true, false);
    EXPECT_EQ (twice.ghostBlocks.load(), 0);
}

TEST (SinkRegistry, BroadcastsAreSkippedWhileTheLockIsHeldAndResumeAfter)
{
    SinkRegistry registry;
    ReentrantSink holder (registry);
    RecordingSink observer;
    registry.addAudioSink (&holder);
    registry.addAudioSink (&observer);
    registry.addGhostSink (&observer);

    registry.broadcastSampleRate (48000.0); // holds the lock while holder broadcasts
    EXPECT_EQ (observer.sampleRateCalls.load(), 1);
    EXPECT_EQ (observer.blocks.load(), 0);
    EXPECT_EQ (observer.transports.load(), 0);
    EXPECT_EQ (observer.ghostBlocks.load(), 0);

    const auto main = block (1.0f);
    registry.broadcastBuffer (main);
    registry.broadcastTransport (0.0, false, 0.0);
    registry.broadcastGhostBuffer (main, main, true, false);
    EXPECT_EQ (observer.blocks.load(), 1);
    EXPECT_EQ (observer.transports.load(), 1);
    EXPECT_EQ (observer.ghostBlocks.load(), 1);
}
