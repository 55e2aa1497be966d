#include "ui/editor/OvelinAudioProcessorEditor.h"
#include "engine/OvelinAudioProcessor.h"

OvelinAudioProcessorEditor::OvelinAudioProcessorEditor (OvelinAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setSize (1280, 720);
}

OvelinAudioProcessorEditor::~OvelinAudioProcessorEditor() = default;

void OvelinAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void OvelinAudioProcessorEditor::resized() {}
