/*
 * Keeps the processor's audio and ghost sink lists behind one spin lock. The message thread takes
 * the lock to add and remove, and the audio-thread broadcasts skip a block rather than wait while
 * it is held. Adding a null sink is ignored; the same sink may be added twice, and one remove
 * erases every copy.
 */
#include "engine/SinkRegistry.h"

#include <algorithm>

// Reserving up front means registering up to these counts never reallocates the vectors.
SinkRegistry::SinkRegistry()
{
    audioSinks.reserve (reservedAudioSinks);
    ghostSinks.reserve (reservedGhostSinks);
}

void SinkRegistry::addAudioSink (IAudioDataSink* sink)
{
    if (sink == nullptr)
        return;
    const juce::SpinLock::ScopedLockType hold (lock);
    audioSinks.push_back (sink);
}

void SinkRegistry::removeAudioSink (IAudioDataSink* sink)
{
    const juce::SpinLock::ScopedLockType hold (lock);
    audioSinks.erase (std::remove (audioSinks.begin(), audioSinks.end(), sink), audioSinks.end());
}

void SinkRegistry::addGhostSink (IGhostDataSink* sink)
{
    if (sink == nullptr)
        return;
    const juce::SpinLock::ScopedLockType hold (lock);
    ghostSinks.push_back (sink);
}

void SinkRegistry::removeGhostSink (IGhostDataSink* sink)
{
    const juce::SpinLock::ScopedLockType hold (lock);
    ghostSinks.erase (std::remove (ghostSinks.begin(), ghostSinks.end(), sink), ghostSinks.end());
}

void SinkRegistry::broadcastSampleRate (double sampleRate)
{
    const juce::SpinLock::ScopedLockType hold (lock);
    for (auto* sink : audioSinks)
        sink->setSampleRate (sampleRate);
}

// Sinks are called only while the lock is held, which is why a remove that has returned guarantees
// its sink is no longer called.
void SinkRegistry::broadcastBuffer (const juce::AudioBuffer<float>& mainInput)
{
    const juce::SpinLock::ScopedTryLockType hold (lock);
    if (! hold.isLocked())
        return; // the user interface is changing the lists: this block is not handed over

    for (auto* sink : audioSinks)
        sink->pushBuffer (mainInput);
}

void SinkRegistry::broadcastTransport (double ppqAtBlockEnd, bool playing, double loopLengthPpq)
{
    const juce::SpinLock::ScopedTryLockType hold (lock);
    if (! hold.isLocked())
        return;

    for (auto* sink : audioSinks)
        sink->setTransport (ppqAtBlockEnd, playing, loopLengthPpq);
}

// Nothing is sent without a sidechain, even in reference mode.
void SinkRegistry::broadcastGhostBuffer (const juce::AudioBuffer<float>& mainInput,
                                         const juce::AudioBuffer<float>& sidechain,
                                         bool sidechainPresent,
                                         bool referenceMode)
{
    const juce::SpinLock::ScopedTryLockType hold (lock);
    if (! hold.isLocked() || ! sidechainPresent)
        return;

    // In reference mode the main input already holds the sidechain (or the test signal).
    const auto& ghost = referenceMode ? mainInput : sidechain;
    for (auto* sink : ghostSinks)
        sink->pushGhostBuffer (ghost);
}
