#include "engine/AuditionFilter.h"

#include <array>
#include <cmath>

AuditionFilter::AuditionFilter() = default;

void AuditionFilter::setRequest (bool shouldBeEnabled, float newFrequency, float newQ, bool asNotch) noexcept
{
    frequency.store (newFrequency, std::memory_order_relaxed);
    q.store (newQ, std::memory_order_relaxed);
    notch.store (asNotch, std::memory_order_relaxed);
    enabled.store (shouldBeEnabled, std::memory_order_release);
}

void AuditionFilter::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    preparedChannels = spec.numChannels;
    stage1.prepare (spec);
    stage2.prepare (spec);
    reset();
}

void AuditionFilter::reset() noexcept
{
    stage1.reset();
    stage2.reset();
    dropDesign();
}

void AuditionFilter::dropDesign() noexcept
{
    cachedFrequency = -1.0f;
    cachedQ = -1.0f;
}

void AuditionFilter::design (float fc, float effectiveQ, bool asNotch) noexcept
{
    // The framework's band-pass and notch (bilinear transform of the analogue prototypes),
    // computed here so that the existing coefficient storage is overwritten instead of
    // replaced by a newly allocated set.
    const auto n = 1.0f / std::tan (juce::MathConstants<float>::pi * fc / static_cast<float> (sampleRate));
    const auto nSquared = n * n;
    const auto c1 = 1.0f / (1.0f + n / effectiveQ + nSquared);

    const auto a1 = 2.0f * c1 * (1.0f - nSquared);
    const auto a2 = c1 * (1.0f - n / effectiveQ + nSquared);

    std::array<float, 6> coefficients {};   // b0, b1, b2, a0, a1, a2

    if (asNotch)
        coefficients = { c1 * (1.0f + nSquared), 2.0f * c1 * (1.0f - nSquared), c1 * (1.0f + nSquared), 1.0f, a1, a2 };
    else
        coefficients = { c1 * n / effectiveQ, 0.0f, -c1 * n / effectiveQ, 1.0f, a1, a2 };

    // Assigning six values to an existing second-order set reuses its storage; the filter
    // state is kept, so a drag changes the sound without a click.
    *stage1.state = coefficients;
    *stage2.state = coefficients;

    cachedFrequency = fc;
    cachedQ = effectiveQ;
    cachedNotch = asNotch;
}

void AuditionFilter::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (! enabled.load (std::memory_order_acquire))
    {
        if (cachedFrequency > 0.0f)
        {
            stage1.reset();
            stage2.reset();
            dropDesign();
        }
        return;
    }

    const auto requestedFrequency = frequency.load (std::memory_order_relaxed);
    const auto requestedQ = q.load (std::memory_order_relaxed);
    const auto asNotch = notch.load (std::memory_order_relaxed);

    const auto fc = requestedFrequency < minFrequency
                      ? minFrequency
                      : std::min (requestedFrequency, static_cast<float> (maxFrequencyRatio * sampleRate));
    const auto effectiveQ = requestedQ < minQ ? minQ : std::min (requestedQ, maxQ);

    // A NaN request compares false everywhere above; design nothing from it.
    if (! std::isfinite (fc) || ! std::isfinite (effectiveQ))
        return;

    if (std::abs (fc - cachedFrequency) > designTolerance
        || std::abs (effectiveQ - cachedQ) > designTolerance
        || asNotch != cachedNotch)
        design (fc, effectiveQ, asNotch);

    // Channels beyond those prepared (a sidechain that appeared after prepare) pass unfiltered.
    const auto& block = context.getOutputBlock();
    const auto channels = std::min (block.getNumChannels(), preparedChannels);

    if (channels == 0 || block.getNumSamples() == 0)
        return;

    auto subset = block.getSubsetChannelBlock (0, channels);
    juce::dsp::ProcessContextReplacing<float> subsetContext (subset);
    stage1.process (subsetContext);
    stage2.process (subsetContext);
}
