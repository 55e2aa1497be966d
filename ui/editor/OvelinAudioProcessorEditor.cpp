#include "ui/editor/OvelinAudioProcessorEditor.h"
#include "engine/OvelinAudioProcessor.h"
#include "ui/spectrum/SpectrumAnalyzer.h"

OvelinAudioProcessorEditor::OvelinAudioProcessorEditor (OvelinAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), spectrum (std::make_unique<SpectrumAnalyzer>())
{
    addAndMakeVisible (*spectrum);
    processor.sinks.addAudioSink (spectrum.get());
    processor.sinks.addGhostSink (spectrum.get());
    spectrum->setSampleRate (processor.getSampleRate());
    setSize (1280, 720);
}

OvelinAudioProcessorEditor::~OvelinAudioProcessorEditor()
{
    // No broadcast may reach the view once it is gone: ghost sinks first, then audio sinks.
    processor.sinks.removeGhostSink (spectrum.get());
    processor.sinks.removeAudioSink (spectrum.get());
}

void OvelinAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void OvelinAudioProcessorEditor::resized()
{
    spectrum->setBounds (getLocalBounds());
}
