/*
 * Puts a processor with a main and a sidechain input behind a player that gives one input bus.
 * Four discrete device inputs are declared on one bus. prepareToPlay enables the wrapped
 * processor's second input bus as stereo and sizes a scratch buffer. processBlock copies the
 * device channels into that buffer, runs the processor on it under its callback lock, and copies
 * the outputs back.
 */
#include "ui/editor/StandaloneSidechainAdapter.h"

StandaloneSidechainAdapter::StandaloneSidechainAdapter (juce::AudioProcessor& processorToWrap)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Device inputs", juce::AudioChannelSet::discreteChannels (deviceInputs), true)
                                .withOutput ("Device outputs", juce::AudioChannelSet::stereo(), true)),
      wrapped (processorToWrap)
{
}

bool StandaloneSidechainAdapter::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Whatever the device offers up to four inputs; the missing ones are silent.
    return layouts.getMainInputChannels() <= deviceInputs
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void StandaloneSidechainAdapter::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    auto layout = wrapped.getBusesLayout();
    // Setting the second bus to stereo turns it on, since the player would otherwise leave it
    // disabled.
    if (layout.inputBuses.size() > 1)
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    wrapped.setBusesLayout (layout);
    wrapped.setRateAndBufferSizeDetails (sampleRate, maximumExpectedSamplesPerBlock);
    wrapped.prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock);

    // With a stereo main and a stereo sidechain this is max(4, 2) = 4 channels. jmax(1, …) keeps
    // the buffer from being zero samples long.
    scratch.setSize (juce::jmax (wrapped.getTotalNumInputChannels(), wrapped.getTotalNumOutputChannels()),
                     juce::jmax (1, maximumExpectedSamplesPerBlock));
}

void StandaloneSidechainAdapter::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int numSamples = buffer.getNumSamples();
    const int inputs = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());

    // The player may pass more samples than announced only if the device lies; never allocate.
    if (numSamples > scratch.getNumSamples())
    {
        buffer.clear();
        return;
    }

    // Wraps the scratch channels for just numSamples samples without copying or allocating.
    juce::AudioBuffer<float> block (scratch.getArrayOfWritePointers(), scratch.getNumChannels(), numSamples);
    for (int ch = 0; ch < block.getNumChannels(); ++ch)
    {
        // Channels follow bus order, so device inputs 1 and 2 land on the main bus and 3 and 4 on
        // the sidechain. On a two-input device, channels 2 and 3 are cleared and the sidechain
        // hears silence.
        if (ch < inputs)
            block.copyFrom (ch, 0, buffer, ch, 0, numSamples);
        else
            block.clear (ch, 0, numSamples);
    }

    {
        // The same lock the processor's own host calls take, so suspension and processing don't
        // race. A suspended processor outputs silence.
        const juce::ScopedLock hold (wrapped.getCallbackLock());
        if (wrapped.isSuspended())
            block.clear();
        else
            wrapped.processBlock (block, midi);
    }

    const int outputs = juce::jmin (wrapped.getTotalNumOutputChannels(), buffer.getNumChannels());
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        // Only the processor's first output channels go back; any further device channels are
        // cleared.
        if (ch < outputs)
            buffer.copyFrom (ch, 0, block, ch, 0, numSamples);
        else
            buffer.clear (ch, 0, numSamples);
    }
}
