#pragma once

#include "engine/OvelinAudioProcessor.h"
#include "support/ProcessorFixtures.h"

namespace ovelin::test
{
/** A play head that reports whatever position the test puts into it. */
class ScriptedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    void setPlaying (bool playing)
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        position = info;
    }

    juce::Optional<PositionInfo> position;
};

/** Runs `blocks` blocks of a stereo sine (same in both channels, continuing phase from
    `sampleIndex`) through the processor; the last processed block stays in `buffer`. */
inline void runSineBlocks (OvelinAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blocks,
                           double frequency, float amplitude, long long& sampleIndex)
{
    juce::MidiBuffer midi;
    const auto rate = processor.getSampleRate();

    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++sampleIndex)
        {
            const auto x = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) sampleIndex / rate);
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample (ch, i, x);
        }
        processor.processBlock (buffer, midi);
    }
}
} // namespace ovelin::test
