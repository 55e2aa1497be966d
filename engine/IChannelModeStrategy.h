#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>

/** One channel processing of the DSP. The objects hold no state of their own: the
    ramps and envelopes they work on belong to the DSP and are passed in.
    prepare and reset run on the preparation thread, process on the audio thread. */
class IChannelModeStrategy
{
public:
    IChannelModeStrategy() noexcept { liveInstances.fetch_add (1, std::memory_order_relaxed); }
    virtual ~IChannelModeStrategy() { liveInstances.fetch_sub (1, std::memory_order_relaxed); }
    IChannelModeStrategy (const IChannelModeStrategy&) = delete;
    IChannelModeStrategy& operator= (const IChannelModeStrategy&) = delete;

    /** How many strategy objects exist in the process: lets tests see that the
        hand-over between the threads neither leaks nor frees twice. */
    static int getLiveInstanceCount() noexcept { return liveInstances.load(); }

    virtual void prepare (const juce::dsp::ProcessSpec& spec) = 0;

    /** Processes the block in place; channel 0 is left, channel 1 right. */
    virtual void process (const juce::dsp::ProcessContextReplacing<float>& context,
                          const bool& primaryEnabled,
                          const bool& secondaryEnabled,
                          juce::SmoothedValue<float>& primaryGain,
                          juce::SmoothedValue<float>& secondaryGain,
                          float transientCoefficient,
                          float slowCoefficient,
                          float& fastEnvelope,
                          float& slowEnvelope) = 0;

    virtual void reset() = 0;

private:
    static inline std::atomic<int> liveInstances { 0 };
};

/** The channel modes shared by the DSP, the views and the display state. */
namespace ChannelMode
{
inline constexpr int midSide = 0;
inline constexpr int leftRight = 1;
inline constexpr int tonalTransient = 2;
inline constexpr int monoSum = 3;

/** Any value other than 1, 2 or 3 means mid/side. */
inline constexpr int normalise (int mode) noexcept { return (mode >= leftRight && mode <= monoSum) ? mode : midSide; }
} // namespace ChannelMode
