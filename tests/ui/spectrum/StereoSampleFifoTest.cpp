#include "ui/spectrum/StereoSampleFifo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace
{
// A block whose left channel counts up from `first` and whose right channel is its negative,
// so every sample says where it came from and the channels can be checked to stay paired.
juce::AudioBuffer<float> countingBlock (int first, int length, int channels = 2)
{
    juce::AudioBuffer<float> block (channels, length);

    for (int i = 0; i < length; ++i)
    {
        block.setSample (0, i, (float) (first + i));

        if (channels > 1)
            block.setSample (1, i, -(float) (first + i));
    }

    return block;
}

// The n newest samples of the left history ring, oldest first.
std::vector<float> newestLeft (const StereoSampleFifo& fifo, int n)
{
    const auto& ring = fifo.getHistoryLeft();
    const int length = fifo.getHistoryLength();
    std::vector<float> out;

    for (int i = n; i > 0; --i)
        out.push_back (ring[(size_t) ((fifo.getHistoryWritePosition() - i + length) % length)]);

    return out;
}

std::vector<float> range (int first, int count)
{
    std::vector<float> v;

    for (int i = 0; i < count; ++i)
        v.push_back ((float) (first + i));

    return v;
}
} // namespace

TEST (StereoSampleFifo, FullFifoKeepsTheHeadOfABlockAndDropsItsTail)
{
    StereoSampleFifo fifo (16, 64);

    EXPECT_EQ (fifo.push (countingBlock (0, 10)), 10);
    EXPECT_EQ (fifo.push (countingBlock (100, 10)), 5) << "one slot stays free: 15 of 16 slots hold samples";
    EXPECT_EQ (fifo.push (countingBlock (200, 10)), 0);

    EXPECT_EQ (fifo.drainToHistory(), 15);
    auto expected = range (0, 10);
    const auto head = range (100, 5);
    expected.insert (expected.end(), head.begin(), head.end());
    EXPECT_EQ (newestLeft (fifo, 15), expected);

    // Emptied by the drain, the FIFO takes a whole block again, wrapping around the ring end.
    EXPECT_EQ (fifo.push (countingBlock (300, 12)), 12);
    EXPECT_EQ (fifo.drainToHistory(), 12);
    EXPECT_EQ (newestLeft (fifo, 12), range (300, 12));
}

TEST (StereoSampleFifo, MonoBlockFillsBothHistoryRings)
{
    StereoSampleFifo fifo (64, 32);
    fifo.push (countingBlock (1, 20, 1));
    fifo.drainToHistory();

    EXPECT_EQ (fifo.getHistoryLeft(), fifo.getHistoryRight());
    EXPECT_EQ (fifo.getHistoryLeft()[19], 20.0f);
}

TEST (StereoSampleFifo, DegenerateSizesStoreOrKeepNothing)
{
    StereoSampleFifo capacityOne (1, 16);
    EXPECT_EQ (capacityOne.push (countingBlock (0, 8)), 0);
    EXPECT_EQ (capacityOne.drainToHistory(), 0);

    StereoSampleFifo noHistory (64, 0);
    noHistory.push (countingBlock (0, 8));
    EXPECT_EQ (noHistory.drainToHistory(), 0);
    EXPECT_EQ (noHistory.getNumReady(), 0) << "the samples are dropped, not left waiting";
}

TEST (StereoSampleFifo, LongDrainKeepsTheNewestSamplesInOrder)
{
    StereoSampleFifo fifo (16384, 8192);
    fifo.push (countingBlock (0, 10000));

    EXPECT_EQ (fifo.drainToHistory(), 10000);
    EXPECT_EQ (fifo.getHistoryWritePosition(), 10000 % 8192);
    EXPECT_EQ (newestLeft (fifo, 8192), range (10000 - 8192, 8192));
    EXPECT_EQ (fifo.getHistoryRight()[(size_t) fifo.getHistoryWritePosition()], -(float) (10000 - 8192));
}

TEST (StereoSampleFifo, CapacityChangeEmptiesTheFifoAndLeavesTheHistory)
{
    StereoSampleFifo fifo (64, 16);
    fifo.push (countingBlock (0, 10));
    fifo.drainToHistory();
    fifo.push (countingBlock (10, 10));

    fifo.setCapacity (8);
    EXPECT_EQ (fifo.getNumReady(), 0);
    EXPECT_EQ (fifo.drainToHistory(), 0);
    EXPECT_EQ (newestLeft (fifo, 10), range (0, 10)) << "history untouched";

    // The producer adopts the change at its next push: only the new block's head is stored.
    EXPECT_EQ (fifo.push (countingBlock (50, 10)), 7);
    EXPECT_EQ (fifo.drainToHistory(), 7);
    EXPECT_EQ (newestLeft (fifo, 7), range (50, 7));

    fifo.setCapacity (1000);
    EXPECT_EQ (fifo.getCapacity(), 64) << "never beyond the rings built at construction";
    fifo.setCapacity (-3);
    EXPECT_EQ (fifo.getCapacity(), 1);
}

TEST (StereoSampleFifo, HistoryLengthChangeRestartsTheRings)
{
    StereoSampleFifo fifo (64, 16);
    fifo.push (countingBlock (1, 10));
    fifo.drainToHistory();

    fifo.setHistoryLength (32);
    EXPECT_EQ (fifo.getHistoryLength(), 32);
    EXPECT_EQ (fifo.getHistoryWritePosition(), 0);
    EXPECT_EQ (fifo.getHistoryLeft(), std::vector<float> (32, 0.0f));
}

TEST (StereoSampleFifo, CapacityForFrameSizeHoldsSeveralTicksAt192kHz)
{
    constexpr int samplesPerTickAt192k = 192000 * 16 / 1000;

    for (int order = 8; order <= 14; ++order)
    {
        const int capacity = StereoSampleFifo::capacityForFrameSize (1 << order);
        EXPECT_GE (capacity, 2 << order);
        EXPECT_GE (capacity, 4 * samplesPerTickAt192k) << "order " << order;
        EXPECT_LE (capacity, 32768) << "fits the spectrum view's rings";
    }
}

// One producer thread, one consumer thread, a counting signal. The producer notes which
// samples each push stored; the consumer must see exactly those, in order, each once.
// With `changeCapacity` the consumer also changes the capacity now and then: samples in the
// FIFO at that moment are dropped, but nothing may be duplicated, reordered or torn apart.
class FifoTwoThreads : public ::testing::TestWithParam<bool>
{
};

TEST_P (FifoTwoThreads, CountingSignalArrivesIntact)
{
    const bool changeCapacity = GetParam();
    constexpr int capacity = 4096;
    constexpr int totalBlocks = 10000;
    constexpr int maxBlock = 600;

    StereoSampleFifo fifo (capacity, capacity);
    std::vector<juce::AudioBuffer<float>> blocks;
    std::vector<int> stored (totalBlocks, 0);
    std::vector<int> blockStart (totalBlocks, 0);
    {
        std::mt19937 rng (7);
        int next = 1;

        for (int b = 0; b < totalBlocks; ++b)
        {
            const int length = 1 + (int) (rng() % maxBlock);
            blockStart[(size_t) b] = next;
            blocks.push_back (countingBlock (next, length));
            next += length;
        }
    }

    std::atomic<bool> producerDone { false };
    // The producer starts only once the consumer has run a round (and changed the capacity
    // once): on a loaded machine it could otherwise finish before the consumer ever ran.
    std::atomic<bool> consumerStarted { false };
    std::thread producer ([&]
    {
        while (! consumerStarted)
            std::this_thread::yield();

        for (int b = 0; b < totalBlocks; ++b)
        {
            stored[(size_t) b] = fifo.push (blocks[(size_t) b]);
            std::this_thread::yield();
        }

        producerDone = true;
    });

    std::vector<float> received;
    received.reserve (4'000'000);
    bool channelsPaired = true;
    int capacityChanges = 0;
    std::mt19937 rng (11);

    auto drainOnce = [&]
    {
        const int n = fifo.drainToHistory();
        const int length = fifo.getHistoryLength();
        const int position = fifo.getHistoryWritePosition();

        for (int i = n; i > 0; --i)
        {
            const auto slot = (size_t) ((position - i + length) % length);
            const float left = fifo.getHistoryLeft()[slot];
            channelsPaired = channelsPaired && fifo.getHistoryRight()[slot] == -left;
            received.push_back (left);
        }
    };

    for (int round = 0; ! producerDone; ++round)
    {
        drainOnce();

        if (changeCapacity && round % 16 == 0)
        {
            fifo.setCapacity (2 + (int) (rng() % (capacity - 1)));
            ++capacityChanges;
        }

        consumerStarted = true;
        std::this_thread::yield();
    }

    producer.join();
    drainOnce();

    EXPECT_TRUE (channelsPaired);

    // What the producer stored, in order.
    std::vector<float> storedSamples;

    for (int b = 0; b < totalBlocks; ++b)
        for (int i = 0; i < stored[(size_t) b]; ++i)
            storedSamples.push_back ((float) (blockStart[(size_t) b] + i));

    if (! changeCapacity)
    {
        ASSERT_EQ (received.size(), storedSamples.size());
        EXPECT_TRUE (received == storedSamples) << "lost, duplicated or reordered samples";
        return;
    }

    EXPECT_GT (capacityChanges, 0);

    // Strictly increasing, and every value received was stored by the producer.
    size_t cursor = 0;
    bool subsequence = true;

    for (float value : received)
    {
        while (cursor < storedSamples.size() && storedSamples[cursor] < value)
            ++cursor;

        if (cursor == storedSamples.size() || storedSamples[cursor] != value)
        {
            subsequence = false;
            break;
        }

        ++cursor;
    }

    EXPECT_TRUE (subsequence) << "a received sample was duplicated, reordered or never stored";

    // After all those changes the FIFO still carries a block intact (this thread is the
    // only producer now: the other one has been joined).
    fifo.setCapacity (capacity);
    EXPECT_EQ (fifo.push (countingBlock (16'000'000, 1000)), 1000);
    received.clear();
    drainOnce();
    EXPECT_EQ (received, range (16'000'000, 1000));
}

INSTANTIATE_TEST_SUITE_P (StereoSampleFifo, FifoTwoThreads, ::testing::Values (false, true),
                          [] (const auto& paramInfo) { return paramInfo.param ? "WithCapacityChanges" : "FixedCapacity"; });
