#pragma once

#include "engine/IDSPProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Forwards the six audio parameters to the DSP.

    parameterChanged runs synchronously on whichever thread changed a parameter (the audio
    thread or a host thread for automation, the message thread for the user interface, presets
    and state restores); the DSP setters it calls only store atomics. pushAllToDsp runs on the
    message thread. Registers itself for the six audio parameters and removes itself again. */
class ParameterListener final : public juce::AudioProcessorValueTreeState::Listener
{
public:
    ParameterListener (juce::AudioProcessorValueTreeState& parameters, IDSPProcessor& dsp);
    ~ParameterListener() override;

    void parameterChanged (const juce::String& parameterId, float newValue) override;

    /** Sends the current value of each audio parameter to the DSP, in table order. */
    void pushAllToDsp();

private:
    void forward (const juce::String& parameterId, float value);

    juce::AudioProcessorValueTreeState& parameters;
    IDSPProcessor& dsp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterListener)
};
