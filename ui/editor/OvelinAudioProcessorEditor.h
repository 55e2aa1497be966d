#pragma once

#include "engine/IDisplayStateSync.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class OvelinAudioProcessor;
class SpectrumAnalyzer;

/** The plug-in window (stand-in until the editor shell is built). */
class OvelinAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public IDisplayStateSync
{
public:
    explicit OvelinAudioProcessorEditor (OvelinAudioProcessor&);
    ~OvelinAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // IDisplayStateSync: the stand-in window has no controls whose state it could copy.
    void syncDisplayStateToProcessor() override {}

private:
    OvelinAudioProcessor& processor;
    // The live spectrum, registered as audio and ghost sink for the life of the window.
    std::unique_ptr<SpectrumAnalyzer> spectrum;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OvelinAudioProcessorEditor)
};
