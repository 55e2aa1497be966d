/*
 * Relays changes of the six audio parameters to the DSP setters and converts units on the way: the
 * dry/wet percentage becomes a 0..1 proportion, and a bool arrives as true above 0.5. The
 * constructor registers and the destructor unregisters over the same ParameterIds::audio table.
 * pushAllToDsp sends the current values through that same conversion.
 */
#include "engine/ParameterListener.h"
#include "engine/ParameterLayout.h"

namespace
{
// Bool parameters arrive as the plain values 0 and 1.
constexpr float boolThreshold = 0.5f;
// The dry/wet parameter is a percentage; the DSP takes the wet proportion.
constexpr float percent = 100.0f;
} // namespace

ParameterListener::ParameterListener (juce::AudioProcessorValueTreeState& params, IDSPProcessor& target)
    : parameters (params), dsp (target)
{
    // Only the six audio IDs are registered, so test-signal changes never reach forward.
    for (const auto* id : ParameterIds::audio)
        parameters.addParameterListener (id, this);
}

ParameterListener::~ParameterListener()
{
    for (const auto* id : ParameterIds::audio)
        parameters.removeParameterListener (id, this);
}

void ParameterListener::parameterChanged (const juce::String& parameterId, float newValue)
{
    forward (parameterId, newValue);
}

void ParameterListener::pushAllToDsp()
{
    // getRawParameterValue gives null for an ID the state does not hold, and such an entry is
    // skipped.
    for (const auto* id : ParameterIds::audio)
        if (const auto* value = parameters.getRawParameterValue (id))
            forward (id, value->load());
}

void ParameterListener::forward (const juce::String& parameterId, float value)
{
    // An ID that matches none of the six falls through with no effect. For example, a dry/wet
    // value of 75 gives setDryWet (0.75).
    if (parameterId == ParameterIds::gain)
        dsp.setGain (value);
    else if (parameterId == ParameterIds::dryWet)
        dsp.setDryWet (value / percent);
    else if (parameterId == ParameterIds::bypass)
        dsp.setBypass (value > boolThreshold);
    else if (parameterId == ParameterIds::outputPrimaryEnable)
        dsp.setOutputPrimaryEnabled (value > boolThreshold);
    else if (parameterId == ParameterIds::outputSecondaryEnable)
        dsp.setOutputSecondaryEnabled (value > boolThreshold);
    else if (parameterId == ParameterIds::transientLength)
        dsp.setTransientLength (value);
}
