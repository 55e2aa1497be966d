/*
 * Holds the four channel-mode strategies, which reshape a stereo block in place from the primary
 * and secondary enabled flags, and the factory that picks one by mode. The strategies hold nothing
 * between calls: the caller owns the gain ramps and the two envelopes, passes them in by reference
 * on every block and keeps what the tonal/transient split writes back. Mid/side, left/right and
 * tonal/transient leave blocks with fewer than two channels untouched.
 */
#include "engine/ChannelModeStrategies.h"

#include <cmath>

namespace
{
// Below this the fast envelope counts as silence and the block is all tonal.
constexpr float silentEnvelope = 1.0e-9f;
} // namespace

// The output is rebuilt from only the enabled parts. For example, L = 1, R = 0.5 with only mid
// kept gives mid 0.75 and side 0, so both channels become 0.75. With neither part kept, both
// channels become zero.
void MidSideStrategy::process (const juce::dsp::ProcessContextReplacing<float>& context,
                               const bool& primaryEnabled, const bool& secondaryEnabled,
                               juce::SmoothedValue<float>&, juce::SmoothedValue<float>&,
                               float, float, float&, float&)
{
    auto& block = context.getOutputBlock();
    if (block.getNumChannels() < 2)
        return;

    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);
    const auto numSamples = block.getNumSamples();
    const bool keepMid = primaryEnabled;
    const bool keepSide = secondaryEnabled;

    if (keepMid && keepSide)
        return; // mid + side and mid - side give the input back

    for (size_t i = 0; i < numSamples; ++i)
    {
        const float mid = keepMid ? (left[i] + right[i]) * 0.5f : 0.0f;
        const float side = keepSide ? (left[i] - right[i]) * 0.5f : 0.0f;
        left[i] = mid + side;
        right[i] = mid - side;
    }
}

void LRStereoStrategy::process (const juce::dsp::ProcessContextReplacing<float>& context,
                                const bool& primaryEnabled, const bool& secondaryEnabled,
                                juce::SmoothedValue<float>&, juce::SmoothedValue<float>&,
                                float, float, float&, float&)
{
    auto& block = context.getOutputBlock();
    if (block.getNumChannels() < 2)
        return;

    // Each disabled side is cleared on its own. Channels above 1 pass through unchanged.
    if (! primaryEnabled)
        block.getSingleChannelBlock (0).clear();
    if (! secondaryEnabled)
        block.getSingleChannelBlock (1).clear();
}

void TonalTransientStrategy::process (const juce::dsp::ProcessContextReplacing<float>& context,
                                      const bool& primaryEnabled, const bool& secondaryEnabled,
                                      juce::SmoothedValue<float>& primaryGain,
                                      juce::SmoothedValue<float>& secondaryGain,
                                      float transientCoefficient, float slowCoefficient,
                                      float& fastEnvelope, float& slowEnvelope)
{
    auto& block = context.getOutputBlock();
    if (block.getNumChannels() < 2)
        return;

    // A non-finite envelope would keep every later share non-finite, so both envelopes restart
    // from zero.
    if (! std::isfinite (fastEnvelope) || ! std::isfinite (slowEnvelope))
    {
        fastEnvelope = 0.0f;
        slowEnvelope = 0.0f;
    }

    // Targets are set on every block, and the ramps then move sample by sample, so switching fades
    // instead of clicking.
    primaryGain.setTargetValue (primaryEnabled ? 1.0f : 0.0f);
    secondaryGain.setTargetValue (secondaryEnabled ? 1.0f : 0.0f);

    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);
    float fast = fastEnvelope;
    float slow = slowEnvelope;

    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        // The detector reads the input sample before this sample's gain is applied.
        const float x = std::abs (left[i] + right[i]) * 0.5f;
        fast += (x - fast) * transientCoefficient;
        slow += (x - slow) * slowCoefficient;

        float transientShare = 0.0f;
        // The share is (fast - slow) / fast, clamped to 0..1. For example, fast 0.4 and slow 0.1
        // give 0.75, so g = 0.75 · primary + 0.25 · secondary. When fast is at or below slow, the
        // sample is all tonal.
        if (fast > silentEnvelope)
            transientShare = juce::jmin (1.0f, juce::jmax (0.0f, (fast - slow) / fast));

        const float primary = primaryGain.getNextValue();
        const float secondary = secondaryGain.getNextValue();
        const float g = primary * transientShare + secondary * (1.0f - transientShare);
        left[i] *= g;
        right[i] *= g;
    }

    // The envelopes are written back so the next block continues from them.
    fastEnvelope = fast;
    slowEnvelope = slow;
}

void MonoSumStrategy::process (const juce::dsp::ProcessContextReplacing<float>& context,
                               const bool& primaryEnabled, const bool&,
                               juce::SmoothedValue<float>&, juce::SmoothedValue<float>&,
                               float, float, float&, float&)
{
    // Only the primary flag counts here. Every channel is cleared, whatever the channel count.
    if (! primaryEnabled)
        context.getOutputBlock().clear();
}

std::unique_ptr<IChannelModeStrategy> makeChannelModeStrategy (int mode)
{
    // Out-of-range modes normalise to mid/side, which the default branch returns.
    switch (ChannelMode::normalise (mode))
    {
        case ChannelMode::leftRight:      return std::make_unique<LRStereoStrategy>();
        case ChannelMode::tonalTransient: return std::make_unique<TonalTransientStrategy>();
        case ChannelMode::monoSum:        return std::make_unique<MonoSumStrategy>();
        default:                          return std::make_unique<MidSideStrategy>();
    }
}
