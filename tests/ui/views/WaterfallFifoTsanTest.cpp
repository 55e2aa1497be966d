// The waterfall's FFT-size change while the audio thread keeps pushing, built with
// ThreadSanitizer (any data race fails the run) and with the library's bounds-checked
// containers (any index outside a vector aborts it).
#include "ui/views/WaterfallView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
    constexpr int blockSize = 256; // counts stay far below 2^24, exact in a float
    std::atomic<bool> producerDone { false };
    // On a loaded machine either thread may run alone for a long time: the audio thread starts
    // once the ticks run, and goes on pushing (within a generous bound) until a tick has seen
    // audio, so the check below does not depend on how the threads were scheduled.
    std::atomic<bool> ticksStarted { false };
    std::atomic<bool> tickSawAudio { false };

    std::thread audio ([&]
    {
        while (! ticksStarted.load())
            std::this_thread::yield();

        juce::AudioBuffer<float> block (2, blockSize);
        int next = 1;
        const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds (60);

        // At most ten times the blocks: the counts must stay below 2^24 to be exact in a float.
        for (int b = 0; b < blocks
                        || (! tickSawAudio.load() && b < 10 * blocks
                            && std::chrono::steady_clock::now() < giveUpAt); ++b)
        {
            for (int i = 0; i < blockSize; ++i, ++next)
            {
                block.setSample (0, i, (float) next);
                block.setSample (1, i, -(float) next);
            }

            view.pushBuffer (block);

            if (b % 500 == 0)
                view.setSampleRate (b % 1000 == 0 ? 48000.0 : 44100.0); // the host preparing again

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
    }

    audio.join();
    view.timerCallback();

    EXPECT_EQ (view.faults, 0);
    EXPECT_GT (view.ticksWithSamples, 0) << "the ticks saw audio between the size changes";
}
