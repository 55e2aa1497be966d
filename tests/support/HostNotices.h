#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ovelin::test
{
/** Counts a processor's notices that its state changed outside its parameters
    (updateHostDisplay with nonParameterStateChanged): what JUCE's VST3 wrapper sends to the
    host as IComponentHandler2::setDirty, what JUCE's VST3 hosting turns back into such a
    notice, and what a DAW takes as "the session has unsaved changes". Message thread. */
struct HostNotices : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        count += details.nonParameterStateChanged ? 1 : 0;
    }

    int count = 0;
};
} // namespace ovelin::test
