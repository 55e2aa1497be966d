#pragma once

#include <atomic>

/** Block-timing statistics of the processor.

    The audio thread calls update after every block; the performance display reads the
    fields and may zero them with clear (message thread). Each field is its own atomic:
    a reader gets no consistent snapshot of the four. */
struct ProcessTimeStats
{
    std::atomic<double> averageMs { 0.0 };   // moving average of one block's processing time
    std::atomic<double> maxMs { 0.0 };       // longest block
    std::atomic<double> loadPercent { 0.0 }; // moving average of time / block duration × 100
    std::atomic<int> blockCount { 0 };       // blocks measured

    // Weight of the newest block in the two moving averages.
    static constexpr double smoothing = 0.01;

    /** Records one block (audio thread). */
    void update (double elapsedMs, double sampleRate, int numSamples) noexcept
    {
        maxMs.store (elapsedMs > maxMs.load() ? elapsedMs : maxMs.load());
        averageMs.store (smoothing * elapsedMs + (1.0 - smoothing) * averageMs.load());

        const double blockMs = numSamples * 1000.0 / sampleRate;
        if (blockMs > 0.0)
            loadPercent.store ((1.0 - smoothing) * loadPercent.load() + smoothing * (elapsedMs / blockMs * 100.0));

        blockCount.fetch_add (1);
    }

    /** Sets all four fields to zero (any thread). */
    void clear() noexcept
    {
        averageMs.store (0.0);
        maxMs.store (0.0);
        loadPercent.store (0.0);
        blockCount.store (0);
    }
};
