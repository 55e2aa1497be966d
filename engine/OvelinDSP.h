#pragma once

#include "engine/AuditionFilter.h"
#include "engine/IChannelModeStrategy.h"
#include "engine/IDSPProcessor.h"
#include "engine/LoudnessMeter.h"

#include <atomic>
#include <memory>
#include <vector>

/** The plug-in's audio processing: input peak levels, gain, dry/wet, the band-audition
    filter slots, the channel processing and the loudness meter, in place on each block.

    Threads:
    - prepare and reset: the host's preparation thread, never while process runs;
    - process: the audio thread; it takes no lock, allocates and frees nothing;
    - setChannelMode: the message thread only (it allocates and frees strategies);
    - setGain, setDryWet, setBypass, the output enables and setTransientLength: any thread;
      they store atomics that the audio thread reads at the start of its next block, and
      only the audio thread moves the ramps towards them;
    - the peak getters: any thread.

    Channel-mode hand-over: the message thread makes the new strategy and publishes it in
    `pendingStrategy`; the audio thread adopts it and parks the old one in `retiredStrategy`,
    which only the message thread (or prepare and the destructor) deletes. The audio thread
    adopts only while the retired slot is empty, so it never overwrites a strategy that has
    not been collected. setChannelMode collects before and after publishing; for the second
    collection it first waits out an adoption the audio thread is in the middle of (a handful
    of instructions, flagged by `adopting`), because a strategy parked after that collection
    would block the one just published until the next change. The audio thread never waits. */
class OvelinDSP final : public IDSPProcessor
{
public:
    OvelinDSP();
    ~OvelinDSP() override;

    // IPeakLevelSource (any thread)
    float getMidPeakDb() const override { return midPeakDb.load (std::memory_order_relaxed); }
    float getSidePeakDb() const override { return sidePeakDb.load (std::memory_order_relaxed); }

    // IDSPProcessor
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    void setChannelMode (int mode) override;
    void setGain (float gainDb) override;
    void setDryWet (float wetProportion) override;
    void setBypass (bool shouldBypass) override;
    void setOutputPrimaryEnabled (bool enabled) override;
    void setOutputSecondaryEnabled (bool enabled) override;
    void setTransientLength (float milliseconds) override;

    /** Tests only: when set, the audio thread calls it between taking a pending strategy and
        parking the old one, to widen that window. Null in the program. */
    static inline std::atomic<void (*)()> pauseAfterTakeForTesting { nullptr };

    /** Whether a published strategy still waits for the audio thread (any thread; for tests). */
    bool hasPendingStrategy() const noexcept { return pendingStrategy.load() != nullptr; }

    /** The mode exactly as last given to setChannelMode, even outside 0..3 (message thread). */
    int getChannelMode() const noexcept { return channelMode.load(); }

    bool isPrepared() const noexcept { return prepared.load(); }
    bool isBypassed() const noexcept { return bypassed.load(); }

    /** Message thread: the plot's audition slot (band-pass only); `enabled` is stored last. */
    void setAuditionBandPass (bool enabled, float frequency, float q) noexcept
    {
        auditionBandPass.setRequest (enabled, frequency, q, false);
    }

    /** Message thread: the band strip's audition slot, band-pass or notch; `enabled` is stored last. */
    void setAuditionFilter (bool enabled, float frequency, float q, bool notch) noexcept
    {
        auditionFilter.setRequest (enabled, frequency, q, notch);
    }

    /** The two audition slots, to read their current requests (any thread). */
    const AuditionFilter& getAuditionBandPass() const noexcept { return auditionBandPass; }
    const AuditionFilter& getAuditionFilter() const noexcept { return auditionFilter; }

    /** The loudness meter: readouts and reset request from any thread (see LoudnessMeter). */
    LoudnessMeter& getMeter() noexcept { return meter; }
    const LoudnessMeter& getMeter() const noexcept { return meter; }

    /** The current fast-envelope coefficient of the tonal/transient split. */
    float getTransientCoefficient() const noexcept { return transientCoefficient.load(); }

private:
    /** One stretch of at most the prepared block size and channel count. */
    void processChunk (juce::dsp::AudioBlock<float> block);
    void measureInputPeaks (const juce::AudioBuffer<float>& buffer);
    void applyGain (juce::dsp::AudioBlock<float> block);
    void adoptPendingStrategy() noexcept;
    void collectRetiredStrategy() noexcept;

    // Ramp lengths: output-component fades of the tonal/transient split, and gain changes.
    static constexpr double outputRampSeconds = 0.01;
    static constexpr double gainRampSeconds = 0.05;
    // Levels at or below this are silence (and the floor of the peak readouts).
    static constexpr float silenceDb = -100.0f;

    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    std::atomic<bool> prepared { false };
    std::atomic<bool> bypassed { false };
    std::atomic<bool> primaryEnabled { true };
    std::atomic<bool> secondaryEnabled { true };
    std::atomic<int> channelMode { 0 }; // set on the message thread, read by prepare

    std::unique_ptr<IChannelModeStrategy> currentStrategy;
    std::atomic<IChannelModeStrategy*> pendingStrategy { nullptr };
    std::atomic<IChannelModeStrategy*> retiredStrategy { nullptr };
    std::atomic<bool> adopting { false }; // set by the audio thread around its take-and-park

    juce::SmoothedValue<float> primaryGain, secondaryGain;
    float fastEnvelope = 0.0f;
    float slowEnvelope = 0.0f;
    std::atomic<float> transientCoefficient { 0.02f }; // about 1 ms at 48 kHz
    const float slowCoefficient = 0.0003f;             // about 69 ms at 48 kHz

    juce::dsp::DryWetMixer<float> dryWetMixer;
    std::atomic<float> wetProportion { 1.0f };
    float mixerWetProportion = 1.0f; // what the mixer was last given (audio and preparation thread)

    juce::SmoothedValue<float> gainRamp;          // moved only by the audio thread and prepare
    std::atomic<float> targetGain { 1.0f };       // linear; written by setGain on any thread
    std::vector<float> gainScratch;               // one ramp value per sample of a chunk

    // Band-audition filter slots: the plot's band-pass first, then the band strip's band-pass or notch.
    AuditionFilter auditionBandPass;
    AuditionFilter auditionFilter;

    std::atomic<float> midPeakDb { silenceDb };
    std::atomic<float> sidePeakDb { silenceDb };

    // Loudness meter: measures the block after every processing step.
    LoudnessMeter meter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OvelinDSP)
};
