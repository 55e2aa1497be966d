#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** A view that receives the main input, the sample rate and the host transport.
    pushBuffer and setTransport run on the audio thread: copy what is needed into a
    lock-free structure and return; never wait, allocate, or add/remove sinks. */
class IAudioDataSink
{
public:
    virtual ~IAudioDataSink() = default;

    /** One block of the main input (audio thread); valid only during the call. */
    virtual void pushBuffer (const juce::AudioBuffer<float>& buffer) = 0;

    /** The host's sample rate (the thread that calls prepareToPlay), passed on unchanged. */
    virtual void setSampleRate (double sampleRate) = 0;

    /** Host position in quarter notes at the end of the block, playing state and loop length (audio thread). */
    virtual void setTransport (double ppqAtBlockEnd, bool playing, double loopLengthPpq) = 0;
};

/** A view that receives the reference (ghost) signal. */
class IGhostDataSink
{
public:
    virtual ~IGhostDataSink() = default;

    /** One block of the ghost signal (audio thread); valid only during the call. */
    virtual void pushGhostBuffer (const juce::AudioBuffer<float>& buffer) = 0;
};

/** The processor's lists of audio and ghost sinks under one spin lock.

    The audio thread's broadcasts try the lock once and skip the block when the user
    interface holds it, so the audio thread never waits. Adding, removing and the
    sample-rate broadcast spin until they own the lock. Once a remove call has
    returned, no broadcast is inside that sink and none will call it again.
    The registry does not own the sinks. */
class SinkRegistry
{
public:
    SinkRegistry();

    // Message thread (spinning).
    void addAudioSink (IAudioDataSink* sink);
    void removeAudioSink (IAudioDataSink* sink);
    void addGhostSink (IGhostDataSink* sink);
    void removeGhostSink (IGhostDataSink* sink);

    // prepareToPlay's thread (spinning).
    void broadcastSampleRate (double sampleRate);

    // Audio thread (a single try each; skipped when the lock is busy).
    void broadcastBuffer (const juce::AudioBuffer<float>& mainInput);
    void broadcastTransport (double ppqAtBlockEnd, bool playing, double loopLengthPpq);
    void broadcastGhostBuffer (const juce::AudioBuffer<float>& mainInput,
                               const juce::AudioBuffer<float>& sidechain,
                               bool sidechainPresent,
                               bool referenceMode);

private:
    static constexpr size_t reservedAudioSinks = 8; // the editor registers five views
    static constexpr size_t reservedGhostSinks = 4; // the editor registers two

    juce::SpinLock lock;
    std::vector<IAudioDataSink*> audioSinks;
    std::vector<IGhostDataSink*> ghostSinks;
};
