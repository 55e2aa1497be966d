// The standalone program's reference input: inputs 3 and 4 of the device reach the
// processor's sidechain bus.
#include "EditorTestSupport.h"

#include "support/SignalBuilders.h"
#include "ui/editor/StandaloneSidechainAdapter.h"

using namespace ovelin::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// The wrapper type is read by the next processor constructed, so it is reset right after;
// otherwise the plain plug-in built later in a test would also be taken for a standalone one.
std::unique_ptr<OvelinAudioProcessor> makeStandaloneProcessor()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<OvelinAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}
} // namespace

TEST (StandaloneSidechain, TheStandaloneProcessorStartsWithItsSidechainOn)
{
    // Each test starts from cleared settings, so what an earlier test stored does not carry over
    // into this one.
    editortest::clearSettings();
    auto processor = makeStandaloneProcessor();
    // ASSERT rather than EXPECT, because the checks below mean nothing for a processor built as an
    // ordinary plug-in.
    ASSERT_EQ (processor->wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    EXPECT_TRUE (processor->getBus (true, 1)->isEnabled());
    EXPECT_EQ (processor->getTotalNumInputChannels(), 4);

    OvelinAudioProcessor plugin;
    EXPECT_FALSE (plugin.getBus (true, 1)->isEnabled()) << "a host decides about the plug-in's sidechain";
}

TEST (StandaloneSidechain, DeviceInputsThreeAndFourAreTheReferenceInput)
{
    editortest::clearSettings();
    auto processor = makeStandaloneProcessor();
    StandaloneSidechainAdapter adapter (*processor);

    // As JUCE's player does: the device's channels as the adapter's one input bus.
    adapter.setPlayConfigDetails (4, 2, rate, blockSize);
    // After the adapter is configured with four device inputs, the processor itself must still
    // report four inputs.
    adapter.prepareToPlay (rate, blockSize);
    EXPECT_EQ (processor->getTotalNumInputChannels(), 4);

    // Inputs 1/2 one signal, 3/4 another.
    const auto main = makeSines (2, blockSize, 1000.0, rate, 0.5f);
    // A different frequency and level (300 Hz at 0.25 against 1000 Hz at 0.5), so the output shows
    // which input got through.
    const auto reference = makeSines (2, blockSize, 300.0, rate, 0.25f);
    // processBlock overwrites the buffer in place, so each call needs a fresh device block built
    // here.
    auto deviceBlock = [&]
    {
        juce::AudioBuffer<float> buffer (4, blockSize);
        for (int ch = 0; ch < 2; ++ch)
        {
            buffer.copyFrom (ch, 0, main, ch, 0, blockSize);
            // Device channels 2 and 3 (inputs 3 and 4) carry the reference.
            buffer.copyFrom (ch + 2, 0, reference, ch, 0, blockSize);
        }
        return buffer;
    };

    juce::MidiBuffer midi;
    auto buffer = deviceBlock();
    adapter.processBlock (buffer, midi);
    EXPECT_TRUE (processor->sidechainPresent.load());
    // With the reference overlay off, the main input must come out bit for bit unchanged.
    EXPECT_EQ (maxDifference (buffer.getReadPointer (0), main.getReadPointer (0), blockSize), 0.0f);
    EXPECT_EQ (maxDifference (buffer.getReadPointer (1), main.getReadPointer (1), blockSize), 0.0f);

    // Reference mode: the reference input replaces the main input, and so the output.
    processor->referenceOverlay.store (true);
    buffer = deviceBlock();
    adapter.processBlock (buffer, midi);
    EXPECT_EQ (maxDifference (buffer.getReadPointer (0), reference.getReadPointer (0), blockSize), 0.0f);
    EXPECT_EQ (maxDifference (buffer.getReadPointer (1), reference.getReadPointer (1), blockSize), 0.0f);
    // Channels 2 and 3 arrived holding the reference and must come back silent, since the
    // processor writes only two outputs.
    EXPECT_EQ (buffer.getMagnitude (2, 0, blockSize) + buffer.getMagnitude (3, 0, blockSize), 0.0f)
        << "only two outputs";
}

TEST (StandaloneSidechain, ADeviceWithTwoInputsLeavesTheReferenceSilent)
{
    editortest::clearSettings();
    auto processor = makeStandaloneProcessor();
    StandaloneSidechainAdapter adapter (*processor);
    // Only two device inputs, so no device channels are left over for the reference.
    adapter.setPlayConfigDetails (2, 2, rate, blockSize);
    adapter.prepareToPlay (rate, blockSize);

    const auto main = makeSines (2, blockSize, 1000.0, rate, 0.5f);
    auto buffer = main;
    juce::MidiBuffer midi;
    adapter.processBlock (buffer, midi);
    EXPECT_EQ (maxDifference (buffer.getReadPointer (0), main.getReadPointer (0), blockSize), 0.0f);
}
