#pragma once

#include "engine/OvelinAudioProcessor.h"

namespace ovelin::test
{
/** Sets a parameter to a plain (not normalised) value, notifying the host and the listeners. */
inline void setPlain (OvelinAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** The parameter's current plain value. */
inline float plainValue (OvelinAudioProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

/** Prepares the processor as a host does: rate and block size first, then prepareToPlay;
    optionally with the sidechain bus enabled as stereo. Returns false when the layout was refused. */
inline bool prepareProcessor (OvelinAudioProcessor& processor, double sampleRate, int blockSize, bool withSidechain = false)
{
    if (withSidechain)
    {
        auto layout = processor.getBusesLayout();
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
        if (! processor.setBusesLayout (layout))
            return false;
    }
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    return true;
}
} // namespace ovelin::test
