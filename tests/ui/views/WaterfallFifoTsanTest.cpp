// The waterfall's FFT-size change while the audio thread keeps pushing, built with
// ThreadSanitizer (any data race fails the run) and with the library's bounds-checked
// containers (any index outside a vector aborts it).
#include "ui/views/WaterfallView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
/** A waterfall that checks, on every tick, what the FIFO delivered into its history rings.

    The producer numbers its samples 1, 2, 3 ... in the left channel and their negatives in
    the right. The FIFO may drop samples (a full ring drops a block's tail, a size change
    empties it), but it must never deliver a slot twice, out of order, half-written or from
    another channel: so the newest samples of each tick must rise strictly, stay paired,
    and lie beyond everything delivered before. */
class ProbedWaterfall : public WaterfallView
{
public:
    int ticksWithSamples = 0;
    int faults = 0;
    float lastSeen = 0.0f;

protected:
    void processNewAudio (int numNewSamples) override
    {
        const auto& left = fifo.getHistoryLeft();
        const auto& right = fifo.getHistoryRight();
        const int length = fifo.getHistoryLength();
        const int count = std::min (numNewSamples, length);

        if (count > 0)
            ++ticksWithSamples;

        for (int i = count; i > 0; --i)
        {
            const int slot = ((fifo.getHistoryWritePosition() - i) % length + length) % length;
            const float value = left[(size_t) slot];

            if (! (value > lastSeen) || right[(size_t) slot] != -value)
                ++faults;

            lastSeen = value;
        }

        WaterfallView::processNewAudio (numNewSamples);
    }
};
} // namespace

TEST (WaterfallFifoTsan, FftSizeChangesWhileTheAudioThreadPushes)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ProbedWaterfall view;
    view.stopTimer(); // this thread is the message thread and runs the ticks itself
    view.setVisible (true);
    view.setSize (400, 200);
    view.setRowsPerSecond (240);

    constexpr int blocks = 6000;
    // After its blocks the audio thread pushes one block per two finished ticks. Only every
    // third tick changes the size, which drops a block pushed after that tick drained the FIFO:
    // a hundred such blocks in a row mean the ticks never see a block (a fault).
    constexpr int extraBlocks = 100;
    constexpr int blockSize = 256; // counts stay far below 2^24, exact in a float
    std::atomic<bool> producerDone { false };
    // On a loaded machine either thread may run alone for a long time: the audio thread starts
    // once the ticks run, and after its blocks it goes on, in step with the ticks, until a tick
    // has seen audio. So the ticks get their turn however the threads were scheduled.
    std::atomic<bool> ticksStarted { false };
    std::atomic<bool> tickSawAudio { false };
    std::atomic<int> ticksFinished { 0 };

    std::thread audio ([&]
    {
        while (! ticksStarted.load())
            std::this_thread::yield();

        juce::AudioBuffer<float> block (2, blockSize);
        int next = 1;

        for (int b = 0; b < blocks || (! tickSawAudio.load() && b < blocks + extraBlocks); ++b)
        {
            for (int i = 0; i < blockSize; ++i, ++next)
            {
                block.setSample (0, i, (float) next);
                block.setSample (1, i, -(float) next);
            }

            view.pushBuffer (block);

            if (b % 500 == 0)
                view.setSampleRate (b % 1000 == 0 ? 48000.0 : 44100.0); // the host preparing again

            // Past the blocks: the second tick to finish from now began after this push.
            const int waitFor = b < blocks ? 0 : ticksFinished.load() + 2;

            while (ticksFinished.load() < waitFor && ! tickSawAudio.load())
                std::this_thread::yield();

            std::this_thread::yield();
        }

        producerDone.store (true);
    });

    const int orders[] { 11, 13, 12, 13, 11 };
    int tick = 0;

    while (! producerDone.load())
    {
        view.timerCallback();
        ticksStarted.store (true);

        if (view.ticksWithSamples > 0)
            tickSawAudio.store (true);

        if (++tick % 3 == 0)
            view.setFftOrder (orders[(tick / 3) % 5]);

        ticksFinished.store (tick);
    }

    audio.join();
    view.timerCallback();

    EXPECT_EQ (view.faults, 0);
    EXPECT_GT (view.ticksWithSamples, 0) << "the ticks saw audio between the size changes";
}
