#pragma once

#include "engine/IChannelModeStrategy.h"

#include <memory>

/** The strategies keep no state of their own: nothing to prepare or reset. */
class StatelessChannelModeStrategy : public IChannelModeStrategy
{
public:
    void prepare (const juce::dsp::ProcessSpec&) override {}
    void reset() override {}
};

/** Mode 0: the primary output is the mid part (L + R) / 2, the secondary the side part (L - R) / 2. */
class MidSideStrategy final : public StatelessChannelModeStrategy
{
public:
    void process (const juce::dsp::ProcessContextReplacing<float>&, const bool&, const bool&,
                  juce::SmoothedValue<float>&, juce::SmoothedValue<float>&,
                  float, float, float&, float&) override;
};

/** Mode 1: the primary output is the left channel, the secondary the right. */
class LRStereoStrategy final : public StatelessChannelModeStrategy
{
public:
    void process (const juce::dsp::ProcessContextReplacing<float>&, const bool&, const bool&,
                  juce::SmoothedValue<float>&, juce::SmoothedValue<float>&,
                  float, float, float&, float&) override;
};

/** Mode 2: the primary output is the transient part, the secondary the tonal part,
    split by a fast and a slow envelope of the mid signal; switching fades over the ramps. */
class TonalTransientStrategy final : public StatelessChannelModeStrategy
{
public:
    void process (const juce::dsp::ProcessContextReplacing<float>&, const bool&, const bool&,
                  juce::SmoothedValue<float>&, juce::SmoothedValue<float>&,
                  float, float, float&, float&) override;
};

/** Mode 3: passes the block unchanged, or silences every channel while the primary output is off. */
class MonoSumStrategy final : public StatelessChannelModeStrategy
{
public:
    void process (const juce::dsp::ProcessContextReplacing<float>&, const bool&, const bool&,
                  juce::SmoothedValue<float>&, juce::SmoothedValue<float>&,
                  float, float, float&, float&) override;
};

/** A new strategy for the mode (any value other than 1, 2, 3 gives mid/side). Allocates: never on the audio thread. */
std::unique_ptr<IChannelModeStrategy> makeChannelModeStrategy (int mode);
