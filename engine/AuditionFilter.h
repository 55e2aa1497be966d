#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>

/**
    One band-audition slot of the DSP: a fourth-order band-pass or notch made of two identical
    second-order stages in series, one section per channel in each stage.

    Threads:
    - `setRequest` runs on the message thread (the editor's audition callbacks). The request is four
      atomics, `enabled` stored last, so a block sees a consistent "on" only after the values it
      belongs to; a block may still pair a new frequency with an old Q, and the next block corrects it.
    - `process` runs on the audio thread. It redesigns the coefficients only when the effective
      frequency or Q moved by more than `designTolerance` or the type changed, by writing into the
      stages' existing coefficient storage: nothing is allocated or freed there.
    - `prepare` and `reset` run where the host prepares and resets the processor, never during `process`.
*/
class AuditionFilter
{
public:
    static constexpr float minFrequency = 10.0f;          // Hz; below this a band is inaudible anyway
    static constexpr double maxFrequencyRatio = 0.49;     // of the sample rate: keeps the design below Nyquist
    static constexpr float minQ = 0.1f;
    static constexpr float maxQ = 30.0f;                  // narrower bands ring for seconds
    static constexpr float designTolerance = 0.01f;       // Hz and Q units: smaller moves keep the design

    AuditionFilter();

    /** Message thread: stores a new request; `enabled` is written after the other values. */
    void setRequest (bool enabled, float frequency, float q, bool notch) noexcept;

    /** Host thread: prepares both stages for the ProcessSpec's channel count, clears their state and drops the design. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Host thread: clears the filter state and drops the design, so the next enabled block designs again. */
    void reset() noexcept;

    /** Audio thread: filters the block in place while enabled; only the prepared channels are touched. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** Audio thread (or a test after `process`): the values of the current design; -1 when there is none. */
    float getDesignedFrequency() const noexcept { return cachedFrequency; }
    float getDesignedQ() const noexcept         { return cachedQ; }
    bool isDesignedAsNotch() const noexcept     { return cachedNotch; }

    /** Any thread: the current request. */
    bool isEnabled() const noexcept             { return enabled.load (std::memory_order_acquire); }
    float getFrequency() const noexcept         { return frequency.load (std::memory_order_relaxed); }
    float getQ() const noexcept                 { return q.load (std::memory_order_relaxed); }
    bool isNotch() const noexcept               { return notch.load (std::memory_order_relaxed); }

private:
    using Stage = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>,
                                                 juce::dsp::IIR::Coefficients<float>>;

    void dropDesign() noexcept;
    void design (float fc, float effectiveQ, bool asNotch) noexcept;

    std::atomic<bool> enabled { false };
    std::atomic<float> frequency { 1000.0f };
    std::atomic<float> q { 1.0f };
    std::atomic<bool> notch { false };

    Stage stage1, stage2;
    double sampleRate = 44100.0;
    size_t preparedChannels = 0;

    // Audio thread only: the values the current coefficients were designed from.
    float cachedFrequency = -1.0f;
    float cachedQ = -1.0f;
    bool cachedNotch = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AuditionFilter)
};
