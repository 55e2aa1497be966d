#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

/**
    Loudness and peak meter of the DSP's output: ITU-R BS.1770 K-weighting, EBU R128 momentary
    (400 ms) and short-term (3 s) loudness, gated integrated loudness, loudness range after
    EBU Tech 3342, sample peaks, an RMS level, crest and dynamics figures, maxima since the last
    reset and a 3000-value history of the short-term loudness.

    The signal is cut into 100 ms blocks; every figure is refreshed when a block completes, the
    integrated loudness and the loudness range once per second.

    Threads:
    - Audio thread: `process`, `reset`, `takeResetRequest`. All storage is allocated by the
      constructor, so neither these nor `prepare` allocate.
    - Host thread: `prepare` (never during `process`).
    - Any thread: `requestReset`, the getters and `copyHistory`. The readouts and the history are
      atomics written by the audio thread; a reader may see values of two neighbouring blocks, and a
      history copy may contain a value that is being replaced.
*/
class LoudnessMeter
{
public:
    static constexpr float noValue = -100.0f;          // readout value meaning "nothing measured"
    static constexpr int windowBlocks = 30;            // short-term window: 30 blocks of 100 ms = 3 s
    static constexpr int momentaryBlocks = 4;          // momentary window: 4 blocks = 400 ms
    static constexpr int gatingCapacity = 36000;       // one hour of momentary powers for the integrated loudness
    static constexpr int rangeCapacity = 18000;        // 30 minutes of short-term powers for the loudness range
    static constexpr int historySize = 3000;           // 5 minutes of short-term values for the panel's graph
    static constexpr int refreshBlocks = 10;           // gated figures are recomputed once per second

    LoudnessMeter();

    /** Host thread: sets the block length and K-weighting for the rate and clears everything,
        a pending reset request included. */
    void prepare (double sampleRate) noexcept;

    /** Audio thread: measures channels 0 and 1 of the block (a one-channel block counts its channel
        twice; further channels are ignored). */
    void process (const juce::AudioBuffer<float>& buffer) noexcept;

    /** Audio thread: clears the long-term values (integrated, range, maxima, history); the running
        windows, the recent peak, the crest and the filter states keep going. */
    void reset() noexcept;

    /** Any thread: asks the audio thread to call `reset` before its next measurement. */
    void requestReset() noexcept { resetRequested.store (true, std::memory_order_release); }

    /** Audio thread: takes the pending reset request; true exactly once per request. */
    bool takeResetRequest() noexcept { return resetRequested.exchange (false, std::memory_order_acq_rel); }

    /** Any thread: copies up to maxCount of the newest short-term values, oldest first; returns how
        many. 0 for a null destination or maxCount of 0 or less. */
    int copyHistory (float* destination, int maxCount) const noexcept;

    /** Any thread: the readouts; see ILufsSource for their meaning. */
    float getMomentaryLufs() const noexcept     { return momentaryLufs.load (std::memory_order_relaxed); }
    float getShortTermLufs() const noexcept     { return shortTermLufs.load (std::memory_order_relaxed); }
    float getIntegratedLufs() const noexcept    { return integratedLufs.load (std::memory_order_relaxed); }
    float getRecentPeakDb() const noexcept      { return recentPeakDb.load (std::memory_order_relaxed); }
    float getDynamics() const noexcept          { return dynamics.load (std::memory_order_relaxed); }
    float getCrestDb() const noexcept           { return crestDb.load (std::memory_order_relaxed); }
    float getLoudnessRange() const noexcept     { return loudnessRange.load (std::memory_order_relaxed); }
    float getMaxMomentaryLufs() const noexcept  { return maxMomentaryLufs.load (std::memory_order_relaxed); }
    float getMaxShortTermLufs() const noexcept  { return maxShortTermLufs.load (std::memory_order_relaxed); }
    float getMaxPeakDb() const noexcept         { return maxPeakDb.load (std::memory_order_relaxed); }
    float getAverageDynamics() const noexcept   { return averageDynamics.load (std::memory_order_relaxed); }

    /** Any thread: minus the recent peak, 0 while that peak is -100 or lower. */
    float getHeadroomDb() const noexcept;

    /** Samples per 100 ms block at the prepared rate. */
    int getBlockLength() const noexcept         { return blockLength; }

private:
    /** One second-order section in transposed direct form II, double precision. */
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double z1 = 0.0, z2 = 0.0;

        void clearState() noexcept { z1 = z2 = 0.0; }
    };

    /** A ring of the last `windowBlocks` block values with a running sum. */
    struct BlockRing
    {
        std::array<float, windowBlocks> values {};
        int writeIndex = 0;
        int count = 0;
        double sum = 0.0;

        void clear() noexcept { values.fill (0.0f); writeIndex = count = 0; sum = 0.0; }

        /** Stores v, over the oldest entry once the ring is full, keeping the running sum. */
        void push (float v) noexcept
        {
            if (count == windowBlocks)
                sum -= values[(size_t) writeIndex];
            values[(size_t) writeIndex] = v;
            sum += v;
            writeIndex = (writeIndex + 1) % windowBlocks;
            count = std::min (count + 1, windowBlocks);
        }

        /** The entry `back` places behind the next write position (1 is the newest). */
        float fromNewest (int back) const noexcept { return values[(size_t) ((writeIndex + windowBlocks - back) % windowBlocks)]; }
    };

    /** A fixed-capacity ring of block powers for the gated figures. */
    struct PowerStore
    {
        std::vector<float> values;
        int writeIndex = 0;
        int count = 0;
        int refreshCounter = 0;

        explicit PowerStore (int capacity) : values ((size_t) capacity, 0.0f) {}
        void startOver() noexcept { writeIndex = count = refreshCounter = 0; }
        /** Stores p; true when the store is due for a refresh of its figure. */
        bool push (float p) noexcept;
    };

    void designKWeighting() noexcept;
    void measure (const float* left, const float* right, int numSamples) noexcept;
    void finishBlock() noexcept;
    void updateIntegrated() noexcept;
    void updateLoudnessRange() noexcept;
    void clearReadouts() noexcept;
    void clearHistory() noexcept;

    double sampleRate = 48000.0;
    int blockLength = 4800;

    int blockCounter = 0;
    double blockWeightedSum = 0.0;
    double blockSquareSum = 0.0;
    float blockPeak = 0.0f;

    Biquad shelfLeft, shelfRight, highPassLeft, highPassRight;

    BlockRing powerRing;            // block mean K-weighted powers
    double momentarySum = 0.0;      // sum of the newest `momentaryBlocks` entries of powerRing
    BlockRing peakRing;             // block sample peaks (sum unused)
    BlockRing meanSquareRing;       // block mean squares of the unweighted signal

    PowerStore gatingBlocks { gatingCapacity };
    PowerStore rangeBlocks { rangeCapacity };
    std::vector<float> rangeScratch = std::vector<float> ((size_t) rangeCapacity, 0.0f);

    std::array<std::atomic<float>, historySize> history;
    std::atomic<int> historyWritten { 0 };

    std::atomic<bool> resetRequested { false };

    std::atomic<float> momentaryLufs { noValue }, shortTermLufs { noValue }, integratedLufs { noValue },
                       recentPeakDb { noValue }, dynamics { 0.0f }, crestDb { 0.0f },
                       loudnessRange { noValue }, maxMomentaryLufs { noValue },
                       maxShortTermLufs { noValue }, maxPeakDb { noValue }, averageDynamics { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessMeter)
};
