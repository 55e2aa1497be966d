#include "engine/OvelinDSP.h"
#include "engine/ChannelModeStrategies.h"

#include <cmath>
#include <thread>

namespace
{
float peakToDb (float peak, float floorDb) noexcept
{
    if (! (peak > 0.0f))
        return floorDb;
    return juce::jmax (floorDb, 20.0f * std::log10 (peak));
}
} // namespace

OvelinDSP::OvelinDSP()
{
    gainRamp.setCurrentAndTargetValue (1.0f);
}

OvelinDSP::~OvelinDSP()
{
    collectRetiredStrategy();
    delete pendingStrategy.exchange (nullptr);
}

void OvelinDSP::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    // A host may announce a rate or size of zero; nothing can be processed with it.
    if (newSpec.sampleRate <= 0.0 || newSpec.maximumBlockSize == 0 || newSpec.numChannels == 0)
        return;

    spec = newSpec;

    // Given before the mixer is prepared, so that its gains start settled at this proportion.
    mixerWetProportion = juce::jlimit (0.0f, 1.0f, wetProportion.load());
    dryWetMixer.setWetMixProportion (mixerWetProportion);
    dryWetMixer.prepare (spec);

    primaryGain.reset ((int) std::floor (spec.sampleRate * outputRampSeconds));
    primaryGain.setCurrentAndTargetValue (primaryEnabled.load() ? 1.0f : 0.0f);
    secondaryGain.reset ((int) std::floor (spec.sampleRate * outputRampSeconds));
    secondaryGain.setCurrentAndTargetValue (secondaryEnabled.load() ? 1.0f : 0.0f);

    // Start the ramp at the gain in force, so the first change after a prepare ramps
    // from where the output is rather than jumping to unity first.
    gainRamp.reset ((int) std::floor (spec.sampleRate * gainRampSeconds));
    gainRamp.setCurrentAndTargetValue (targetGain.load());
    gainScratch.assign (spec.maximumBlockSize, 0.0f);

    auditionBandPass.prepare (spec);
    auditionFilter.prepare (spec);

    collectRetiredStrategy();
    delete pendingStrategy.exchange (nullptr);
    currentStrategy = makeChannelModeStrategy (channelMode.load());
    currentStrategy->prepare (spec);

    meter.prepare (spec.sampleRate); // also drops a pending reset request

    prepared = true;
}

void OvelinDSP::process (juce::AudioBuffer<float>& buffer)
{
    if (! prepared.load (std::memory_order_acquire) || bypassed.load (std::memory_order_relaxed))
        return;

    adoptPendingStrategy();
    measureInputPeaks (buffer);

    const float wet = wetProportion.load (std::memory_order_relaxed);
    if (wet != mixerWetProportion)
    {
        mixerWetProportion = wet;
        dryWetMixer.setWetMixProportion (wet);
    }
    const float gainTarget = targetGain.load (std::memory_order_relaxed);
    if (gainTarget != gainRamp.getTargetValue())
        gainRamp.setTargetValue (gainTarget);

    // Hosts may send longer blocks or more channels than announced: the mixer's dry
    // buffer holds only what was prepared, so walk the block in prepared-size pieces
    // over the prepared channels.
    const auto numChannels = juce::jmin ((size_t) buffer.getNumChannels(), (size_t) spec.numChannels);
    const auto numSamples = (size_t) buffer.getNumSamples();
    juce::dsp::AudioBlock<float> whole (buffer.getArrayOfWritePointers(), numChannels, numSamples);

    for (size_t start = 0; start < numSamples; start += spec.maximumBlockSize)
        processChunk (whole.getSubBlock (start, juce::jmin ((size_t) spec.maximumBlockSize, numSamples - start)));

    // Loudness: a pending reset request is served exactly once, then the meter measures
    // the output block.
    if (meter.takeResetRequest())
        meter.reset();
    meter.process (buffer);
}

void OvelinDSP::processChunk (juce::dsp::AudioBlock<float> block)
{
    dryWetMixer.pushDrySamples (block); // the dry signal is the input before the gain
    applyGain (block);
    dryWetMixer.mixWetSamples (block);

    const juce::dsp::ProcessContextReplacing<float> context (block);
    auditionBandPass.process (context);
    auditionFilter.process (context);

    const bool primary = primaryEnabled.load (std::memory_order_relaxed);
    const bool secondary = secondaryEnabled.load (std::memory_order_relaxed);
    currentStrategy->process (juce::dsp::ProcessContextReplacing<float> (block),
                              primary, secondary, primaryGain, secondaryGain,
                              transientCoefficient.load (std::memory_order_relaxed), slowCoefficient,
                              fastEnvelope, slowEnvelope);
}

void OvelinDSP::applyGain (juce::dsp::AudioBlock<float> block)
{
    const auto numSamples = block.getNumSamples();

    if (gainRamp.isSmoothing())
    {
        // One ramp value per sample index, shared by all channels.
        for (size_t i = 0; i < numSamples; ++i)
            gainScratch[i] = gainRamp.getNextValue();

        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
            juce::FloatVectorOperations::multiply (block.getChannelPointer (ch), gainScratch.data(), (int) numSamples);
        return;
    }

    const float g = gainRamp.getTargetValue();
    if (g != 1.0f)
        block.multiplyBy (g);
}

void OvelinDSP::measureInputPeaks (const juce::AudioBuffer<float>& buffer)
{
    if (buffer.getNumChannels() < 2)
        return; // one channel gives no mid/side split: keep the last levels

    const float* left = buffer.getReadPointer (0);
    const float* right = buffer.getReadPointer (1);
    float mid = 0.0f;
    float side = 0.0f;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        mid = juce::jmax (mid, std::abs (left[i] + right[i]) * 0.5f);
        side = juce::jmax (side, std::abs (left[i] - right[i]) * 0.5f);
    }
    midPeakDb.store (peakToDb (mid, silenceDb), std::memory_order_relaxed);
    sidePeakDb.store (peakToDb (side, silenceDb), std::memory_order_relaxed);
}

void OvelinDSP::reset()
{
    if (! prepared.load())
        return;

    fastEnvelope = 0.0f;
    slowEnvelope = 0.0f;
    dryWetMixer.reset();
    auditionBandPass.reset();
    auditionFilter.reset();
    currentStrategy->reset();
}

void OvelinDSP::setChannelMode (int mode)
{
    collectRetiredStrategy();

    channelMode.store (mode);
    auto next = makeChannelModeStrategy (mode);
    if (prepared.load())
        next->prepare (spec);

    // A strategy the audio thread never adopted is replaced and deleted here.
    delete pendingStrategy.exchange (next.release(), std::memory_order_acq_rel);

    // The audio thread may have taken a strategy since the first collection and not parked
    // the old one yet: wait until it has, then free the slot, so that the strategy just
    // published can be taken at the next block. (An adoption that starts after this check
    // takes the strategy just published itself.)
    while (adopting.load())
        std::this_thread::yield();

    collectRetiredStrategy();
}

void OvelinDSP::adoptPendingStrategy() noexcept
{
    // Only the audio thread fills the retired slot, and only while it is empty: a parked
    // strategy is never overwritten (and so never lost) before the message thread took it.
    if (pendingStrategy.load() == nullptr)
        return;

    adopting.store (true);
    if (retiredStrategy.load() == nullptr)
    {
        if (auto* next = pendingStrategy.exchange (nullptr))
        {
            if (auto* pause = pauseAfterTakeForTesting.load (std::memory_order_relaxed))
                pause();
            retiredStrategy.store (currentStrategy.release());
            currentStrategy.reset (next);
        }
    }
    adopting.store (false);
}

void OvelinDSP::collectRetiredStrategy() noexcept
{
    delete retiredStrategy.exchange (nullptr, std::memory_order_acq_rel);
}

void OvelinDSP::setGain (float gainDb)
{
    targetGain.store (gainDb > silenceDb ? std::pow (10.0f, gainDb * 0.05f) : 0.0f, std::memory_order_relaxed);
}

void OvelinDSP::setDryWet (float proportion)
{
    wetProportion.store (juce::jlimit (0.0f, 1.0f, proportion), std::memory_order_relaxed);
}

void OvelinDSP::setBypass (bool shouldBypass) { bypassed.store (shouldBypass, std::memory_order_relaxed); }

void OvelinDSP::setOutputPrimaryEnabled (bool enabled) { primaryEnabled.store (enabled, std::memory_order_relaxed); }

void OvelinDSP::setOutputSecondaryEnabled (bool enabled) { secondaryEnabled.store (enabled, std::memory_order_relaxed); }

void OvelinDSP::setTransientLength (float milliseconds)
{
    if (! prepared.load() || ! (milliseconds > 0.0f))
        return;

    const float samples = (float) spec.sampleRate * milliseconds * 0.001f;
    transientCoefficient.store (1.0f - std::exp (-1.0f / samples), std::memory_order_relaxed);
}
