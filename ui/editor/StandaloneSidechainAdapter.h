#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** What the standalone program plays in place of the processor: JUCE's standalone player
    gives a processor one input bus with all the device's input channels and switches every
    other bus off, so the sidechain could never receive anything. The adapter takes the
    device's inputs as one bus and hands them on as the processor's buses: inputs 1 and 2 the
    main input, inputs 3 and 4 the sidechain (the reference input); missing inputs are silent.

    Threads: prepareToPlay and releaseResources on the device's start and stop (the player's
    calls); processBlock on the audio thread (no allocation: the scratch buffer is sized in
    prepareToPlay). The processor must outlive the adapter. */
class StandaloneSidechainAdapter : public juce::AudioProcessor
{
public:
    static constexpr int deviceInputs = 4;
    static constexpr int deviceOutputs = 2;

    explicit StandaloneSidechainAdapter (juce::AudioProcessor& processorToWrap);

    const juce::String getName() const override { return wrapped.getName(); }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override { wrapped.releaseResources(); }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    juce::AudioProcessor& wrapped;
    juce::AudioBuffer<float> scratch; // the processor's four input channels, two outputs among them

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneSidechainAdapter)
};
