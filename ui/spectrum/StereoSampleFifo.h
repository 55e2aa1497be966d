#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

/** Carries the samples of one stereo signal from the audio thread to the message thread
    without a lock, and keeps the most recent samples in two history rings (left, right)
    for the view's analysis.

    Threads: exactly one producer (the audio thread: push) and exactly one consumer (the
    view's message-thread timer: drainToHistory, discardAll, setCapacity, setHistoryLength,
    the history accessors). Assumes one producer and one consumer; a second producer or a
    second consumer corrupts the order of the samples.

    The channel rings are allocated once, at construction, and never change size, so no
    copy can reach outside them. setCapacity only changes how many slots are in use, and it
    does so through a hand-shake: the consumer posts the new capacity, and the producer
    adopts it (and empties the FIFO) at the start of its next push. Until then the consumer
    sees an empty FIFO. Neither side ever waits for the other. */
class StereoSampleFifo
{
public:
    /** A few 16 ms timer ticks of audio at 192 kHz (3072 samples per tick): the smallest
        capacity a view should ask for, whatever its frame size. */
    static constexpr int minimumUsefulCapacity = 16384;

    /** The capacity a view with frame size N should use: 2N, but never less than
        minimumUsefulCapacity, so that small frames do not lose audio between two ticks. */
    static int capacityForFrameSize (int frameSize) noexcept;

    /** Message thread. capacity: slots of each channel ring (at least 1; one slot is
        always kept free, so at most capacity - 1 samples are stored). */
    StereoSampleFifo (int capacity, int historyLength);
    ~StereoSampleFifo();

    /** Audio thread. Appends the block (channel 0 left, channel 1 right, or channel 0 for
        both when the block is mono). When the block does not fit, its tail is dropped;
        what is already stored stays. Returns how many samples of the block were stored.
        Never waits or allocates. */
    int push (const juce::AudioBuffer<float>& block) noexcept;

    /** Message thread. Moves every readable sample into the history rings; returns how many
        it moved (0 when the history rings have no slots: the samples are then dropped). */
    int drainToHistory() noexcept;

    /** Message thread. Drops every readable sample. */
    void discardAll() noexcept;

    /** Message thread. Empties the FIFO and sets the number of slots in use, limited to
        1 .. the constructor's capacity. Takes effect at the producer's next push; the
        consumer reads nothing until then. */
    void setCapacity (int newCapacity) noexcept;

    /** Message thread. Resizes both history rings to length zeros (length below 0 counts
        as 0) and restarts them at slot 0. Allocates. */
    void setHistoryLength (int length);

    /** Message thread. The capacity asked for last (it may not be adopted by the producer yet). */
    int getCapacity() const noexcept { return requestedCapacity; }

    /** Message thread. Samples waiting to be drained (0 while a capacity change is pending). */
    int getNumReady() const noexcept;

    // Message thread: the history rings. Oldest sample at getHistoryWritePosition(),
    // newest just before it (circularly). Slots not yet written hold 0.
    const std::vector<float>& getHistoryLeft() const noexcept { return historyLeft; }
    const std::vector<float>& getHistoryRight() const noexcept { return historyRight; }
    int getHistoryWritePosition() const noexcept { return historyWritePosition; }
    int getHistoryLength() const noexcept { return historyLength; }

private:
    /** Consumer side: true while the producer has not yet adopted the last capacity change. */
    bool changePending() const noexcept;
    int readableSamples (int writePosition) const noexcept;
    void advanceReadIndex (int count) noexcept;

    const int physicalCapacity; // size of channel0 and channel1, fixed for the FIFO's life

    // Capacity hand-shake. The consumer stores pendingCapacity, then bumps requestCount
    // (release). The producer, seeing requestCount differ from acceptedCount at the start
    // of a push, adopts the capacity, sets writeIndex to 0 and publishes acceptedCount
    // (release). The consumer reset readIndex to 0 before posting, and touches neither
    // the rings nor the indices until it sees the acceptance.
    std::atomic<int> pendingCapacity;
    std::atomic<unsigned> requestCount { 0 };
    std::atomic<unsigned> acceptedCount { 0 };

    // Slots in use. Written by the producer when it adopts a change, read by the consumer
    // only after it has seen acceptedCount == requestCount (acquire).
    std::atomic<int> capacity;
    int requestedCapacity; // consumer's copy of the last capacity asked for

    std::atomic<int> readIndex { 0 };  // written only by the consumer
    std::atomic<int> writeIndex { 0 }; // written only by the producer

    std::vector<float> channel0;
    std::vector<float> channel1;

    std::vector<float> historyLeft;
    std::vector<float> historyRight;
    int historyWritePosition = 0;
    int historyLength = 0;

    JUCE_DECLARE_NON_COPYABLE (StereoSampleFifo)
};
