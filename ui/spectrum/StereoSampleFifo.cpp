/*
 * A lock-free ring buffer carries stereo samples from the audio thread's `push` to the message
 * thread. The message thread either copies them into two history rings (`drainToHistory`) or drops
 * them (`discardAll`). Each side advances only its own index, `writeIndex` or `readIndex`. Each
 * index is published with release and read with acquire, so samples are visible before the index
 * that covers them. One slot always stays empty, so equal indices mean an empty ring. A capacity
 * change is posted by the consumer through `pendingCapacity` and `requestCount`, and adopted by
 * the producer at its next push. Until `acceptedCount` catches up, the consumer treats the ring as
 * empty.
 */
#include "ui/spectrum/StereoSampleFifo.h"

#include <algorithm>

int StereoSampleFifo::capacityForFrameSize (int frameSize) noexcept
{
    // Frame sizes above 2^29 are capped at 2^30, so doubling cannot overflow an int. Negative
    // sizes count as 0. Frame 4096 gives 8192 and then the minimum 16384; frame 16384 gives 32768.
    const int twiceFrame = frameSize > (1 << 29) ? (1 << 30) : 2 * std::max (frameSize, 0);
    return std::max (twiceFrame, minimumUsefulCapacity);
}

StereoSampleFifo::StereoSampleFifo (int capacityToUse, int historyLengthToUse)
    : physicalCapacity (std::max (1, capacityToUse)),
      pendingCapacity (physicalCapacity),
      capacity (physicalCapacity),
      requestedCapacity (physicalCapacity),
      channel0 ((size_t) physicalCapacity, 0.0f),
      channel1 ((size_t) physicalCapacity, 0.0f)
{
    setHistoryLength (historyLengthToUse);
}

StereoSampleFifo::~StereoSampleFifo() = default;

int StereoSampleFifo::push (const juce::AudioBuffer<float>& block) noexcept
{
    int n = block.getNumSamples();

    if (n <= 0 || block.getNumChannels() <= 0)
        return 0;

    const float* left = block.getReadPointer (0);
    // For a mono block both pointers alias channel 0, so both rings receive the same samples.
    const float* right = block.getNumChannels() > 1 ? block.getReadPointer (1) : left;

    if (left == nullptr || right == nullptr)
        return 0;

    // Adopt a capacity change the consumer posted: the FIFO restarts empty at slot 0.
    const unsigned request = requestCount.load (std::memory_order_acquire);

    // The change is adopted before the indices are read. The consumer has already set `readIndex`
    // to 0, so setting `writeIndex` to 0 makes the ring empty.
    if (request != acceptedCount.load (std::memory_order_relaxed))
    {
        capacity.store (pendingCapacity.load (std::memory_order_relaxed), std::memory_order_relaxed);
        writeIndex.store (0, std::memory_order_relaxed);
        acceptedCount.store (request, std::memory_order_release);
    }

    const int cap = capacity.load (std::memory_order_relaxed);
    const int write = writeIndex.load (std::memory_order_relaxed);
    // Acquire pairs with the consumer's release store, so slots the consumer has finished reading
    // may be overwritten.
    const int read = readIndex.load (std::memory_order_acquire);

    // Both indices lie in [0, cap) by construction; a value outside would mean a broken
    // hand-shake, and then writing nothing is the only safe choice.
    if (cap > physicalCapacity || write < 0 || write >= cap || read < 0 || read >= cap)
        return 0;

    // With cap 8, write 5 and read 2, free is 2 - 5 + 8 = 5. With write equal to read, free is
    // cap. Subtracting 1 keeps the write index from reaching read, which would look empty.
    const int free = read - write + (write >= read ? cap : 0);
    n = std::min (n, free - 1);

    if (n <= 0)
        return 0;

    // With cap 8, write 6, read 3 and n 4: firstRun is 2 (slots 6 and 7), secondRun is 2 (slots 0
    // and 1), and `newWrite` is 10 - 8 = 2.
    const int firstRun = std::min (n, cap - write);
    const int secondRun = std::min (n - firstRun, read);

    std::copy (left, left + firstRun, channel0.data() + write);
    std::copy (right, right + firstRun, channel1.data() + write);

    if (secondRun > 0)
    {
        std::copy (left + firstRun, left + firstRun + secondRun, channel0.data());
        std::copy (right + firstRun, right + firstRun + secondRun, channel1.data());
    }

    int newWrite = write + firstRun + secondRun;

    if (newWrite >= cap)
        newWrite -= cap;

    // Release makes the copied samples visible before the new index that covers them.
    writeIndex.store (newWrite, std::memory_order_release);
    return firstRun + secondRun;
}

bool StereoSampleFifo::changePending() const noexcept
{
    // Acquire pairs with the producer's release of `acceptedCount`. Once the counts match, the
    // adopted capacity and the reset `writeIndex` are visible.
    return acceptedCount.load (std::memory_order_acquire) != requestCount.load (std::memory_order_relaxed);
}

int StereoSampleFifo::readableSamples (int write) const noexcept
{
    const int cap = capacity.load (std::memory_order_relaxed);
    const int read = readIndex.load (std::memory_order_relaxed);

    // A `writeIndex` left over from before a shrink could lie past the new capacity. This guard
    // returns 0 instead of a bogus count.
    if (write < 0 || write >= cap || read < 0 || read >= cap)
        return 0;

    // With cap 8, write 2 and read 6, this gives -4 + 8 = 4 readable samples.
    const int readable = write - read;
    return readable < 0 ? readable + cap : readable;
}

void StereoSampleFifo::advanceReadIndex (int count) noexcept
{
    const int cap = capacity.load (std::memory_order_relaxed);
    int newRead = readIndex.load (std::memory_order_relaxed) + count;

    // `count` is never more than the readable samples (below cap), so one subtraction is enough to
    // wrap.
    if (newRead >= cap)
        newRead -= cap;

    // Release tells the producer these slots are free only after they were copied.
    readIndex.store (newRead, std::memory_order_release);
}

int StereoSampleFifo::getNumReady() const noexcept
{
    if (changePending())
        return 0;

    return readableSamples (writeIndex.load (std::memory_order_acquire));
}

int StereoSampleFifo::drainToHistory() noexcept
{
    if (changePending())
        return 0;

    const int write = writeIndex.load (std::memory_order_acquire);
    const int readable = readableSamples (write);

    if (readable <= 0)
        return 0;

    // With no usable history ring, the samples are still consumed, so the FIFO does not fill up.
    if (historyLength <= 0 || historyWritePosition < 0 || historyWritePosition >= historyLength)
    {
        advanceReadIndex (readable);
        return 0;
    }

    const int cap = capacity.load (std::memory_order_relaxed);
    const int read = readIndex.load (std::memory_order_relaxed);
    const int firstRun = std::min (readable, cap - read);
    const int secondRun = std::min (readable - firstRun, write);

    auto copyRun = [this] (int from, int count)
    {
        // Only the newest historyLength samples of a run can survive in the rings.
        const int skipped = std::max (0, count - historyLength);
        historyWritePosition = (int) (((long long) historyWritePosition + skipped) % historyLength);

        for (int i = skipped; i < count; ++i)
        {
            historyLeft[(size_t) historyWritePosition] = channel0[(size_t) (from + i)];
            historyRight[(size_t) historyWritePosition] = channel1[(size_t) (from + i)];

            if (++historyWritePosition == historyLength)
                historyWritePosition = 0;
        }
    };

    copyRun (read, firstRun);

    if (secondRun > 0)
        copyRun (0, secondRun);

    // The read index advances only after the copy. Until then the producer cannot overwrite slots
    // still being read.
    advanceReadIndex (firstRun + secondRun);
    return firstRun + secondRun;
}

void StereoSampleFifo::discardAll() noexcept
{
    // During a pending change the producer empties the ring itself, so there is nothing to drop.
    if (changePending())
        return;

    const int readable = readableSamples (writeIndex.load (std::memory_order_acquire));

    if (readable > 0)
        advanceReadIndex (readable);
}

void StereoSampleFifo::setCapacity (int newCapacity) noexcept
{
    // Clamping to the allocated size keeps the producer's copies inside `channel0` and `channel1`.
    requestedCapacity = std::clamp (newCapacity, 1, physicalCapacity);

    // The consumer's own index restarts now; the producer's restarts when it adopts the
    // change. Until then drainToHistory and discardAll leave the rings alone.
    // Release: a push that reads this 0 must also see that the consumer is done with the slots.
    readIndex.store (0, std::memory_order_release);
    // This is stored before `requestCount` is bumped. A producer that sees the new count therefore
    // also reads this capacity. Several calls before one push are adopted as one change, with the
    // last value.
    pendingCapacity.store (requestedCapacity, std::memory_order_relaxed);
    requestCount.fetch_add (1, std::memory_order_acq_rel);
}

void StereoSampleFifo::setHistoryLength (int length)
{
    // Resizing allocates, which is why only the message thread may call this. The zeros make
    // unwritten slots read as silence.
    historyLength = std::max (0, length);
    historyLeft.assign ((size_t) historyLength, 0.0f);
    historyRight.assign ((size_t) historyLength, 0.0f);
    historyWritePosition = 0;
}
