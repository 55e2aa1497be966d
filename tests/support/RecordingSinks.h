/*
 * Acts as a test double for both sink interfaces, recording the last audio block and the last
 * ghost block in buffers allocated in the constructor, along with the latest sample rate and
 * transport values. Every call also bumps its own counter, so a test can check both what was
 * received and how often.
 */
#pragma once

#include "engine/SinkRegistry.h"

#include <atomic>
#include <vector>

namespace ovelin::test
{
/** An audio and ghost sink that keeps a copy of the last block it received, in storage
    sized up front so that receiving never allocates, and counts the calls. */
class RecordingSink : public IAudioDataSink, public IGhostDataSink
{
public:
    // These sizes cap what is kept: a larger block is cut down to them, not grown into.
    explicit RecordingSink (int maxChannels = 4, int maxSamples = 8192)
        : lastBlock (maxChannels, maxSamples), lastGhost (maxChannels, maxSamples)
    {
    }

    void pushBuffer (const juce::AudioBuffer<float>& buffer) override
    {
        copyInto (lastBlock, lastBlockChannels, lastBlockSamples, buffer);
        ++blocks;
    }

    void setSampleRate (double rate) override
    {
        sampleRate = rate;
        ++sampleRateCalls;
    }

    void setTransport (double ppq, bool isPlaying, double loopLength) override
    {
        ppqAtBlockEnd = ppq;
        playing = isPlaying;
        loopLengthPpq = loopLength;
        ++transports;
    }

    void pushGhostBuffer (const juce::AudioBuffer<float>& buffer) override
    {
        copyInto (lastGhost, lastGhostChannels, lastGhostSamples, buffer);
        ++ghostBlocks;
    }

    juce::AudioBuffer<float> lastBlock, lastGhost;
    int lastBlockChannels = 0, lastBlockSamples = 0;
    int lastGhostChannels = 0, lastGhostSamples = 0;
    // Only the call counters are atomic; the recorded values and buffers are plain fields.
    std::atomic<int> blocks { 0 }, transports { 0 }, ghostBlocks { 0 }, sampleRateCalls { 0 };
    // ppqAtBlockEnd and loopLengthPpq stay at -1 until the first setTransport call.
    double sampleRate = 0.0, ppqAtBlockEnd = -1.0, loopLengthPpq = -1.0;
    bool playing = false;

private:
    static void copyInto (juce::AudioBuffer<float>& store, int& channels, int& samples, const juce::AudioBuffer<float>& source)
    {
        // Only the overlap is copied. A 6-channel, 10000-sample block in the default 4 by 8192
        // store keeps 4 channels of 8192 samples. Beyond the stored counts, the buffer still holds
        // data from earlier blocks, so readers must stay within lastBlockChannels and
        // lastBlockSamples.
        channels = juce::jmin (store.getNumChannels(), source.getNumChannels());
        samples = juce::jmin (store.getNumSamples(), source.getNumSamples());
        for (int ch = 0; ch < channels; ++ch)
            store.copyFrom (ch, 0, source, ch, 0, samples);
    }
};
} // namespace ovelin::test
