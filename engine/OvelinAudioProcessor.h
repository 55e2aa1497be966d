#pragma once

#include "engine/AnalyticsManager.h"
#include "engine/IChannelDisplayState.h"
#include "engine/ILufsSource.h"
#include "engine/IPeakLevelSource.h"
#include "engine/OvelinDSP.h"
#include "engine/ProcessTimeStats.h"
#include "engine/SinkRegistry.h"
#include "engine/TestSignalGenerator.h"
#include "engine/UpdateChecker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <mutex>

class ParameterListener;

/** Where the processor's two worker threads go on the network: the production addresses
    unless a test points them at a local server. */
struct NetworkEndpoints
{
    juce::String updateFeed = UpdateChecker::defaultFeedUrl();
    juce::String analytics = AnalyticsManager::defaultEndpoint();
};

/** The plug-in's audio processor: three buses, twelve parameters, the display state, the
    DSP, the sink registry through which the views receive audio, the block timing, and
    two worker threads: the daily update check and the consented usage analytics.

    Threads:
    - audio thread: processBlock;
    - the host's preparation thread: prepareToPlay, reset (never during processBlock);
    - message thread: construction, destruction, createEditor, setStateInformation,
      IChannelDisplayState, the sink registration;
    - any thread: getStateInformation (the editor refreshes the display state first only when
      it runs on the message thread), the display-state accessors, the atomics below. */
class OvelinAudioProcessor : public juce::AudioProcessor,
                             public juce::ChangeBroadcaster,
                             public IPeakLevelSource,
                             public ILufsSource,
                             public IChannelDisplayState
{
public:
    explicit OvelinAudioProcessor (const NetworkEndpoints& endpoints = {});
    ~OvelinAudioProcessor() override;

    // juce::AudioProcessor
    const juce::String getName() const override { return "Ovelin"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void reset() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    bool isBusesLayoutSupported (const BusesLayout&) const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    // One program. Hosts and plug-in validators reject an empty program name, so it has one.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Sinks (message thread). Ghost sinks are added through `sinks` directly.
    void addAudioSink (IAudioDataSink* sink) { sinks.addAudioSink (sink); }
    void removeAudioSink (IAudioDataSink* sink) { sinks.removeAudioSink (sink); }
    void removeGhostSink (IGhostDataSink* sink) { sinks.removeGhostSink (sink); }

    /** Switches the test signal off and tells the host, when it is on (message thread). */
    void disableTestSignal();

    /** Sends the six audio parameters' current values to the DSP (message thread; after a
        preset replaced the parameters). */
    void pushAllToDsp();

    // IPeakLevelSource (any thread)
    float getMidPeakDb() const override { return dsp.getMidPeakDb(); }
    float getSidePeakDb() const override { return dsp.getSidePeakDb(); }

    // ILufsSource (any thread; the loudness panel polls from the message thread): the meter's
    // readouts as they stand, without a lock.
    float getMomentaryLufs() const override { return dsp.getMeter().getMomentaryLufs(); }
    float getShortTermLufs() const override { return dsp.getMeter().getShortTermLufs(); }
    float getIntegratedLufs() const override { return dsp.getMeter().getIntegratedLufs(); }
    float getRecentPeakDb() const override { return dsp.getMeter().getRecentPeakDb(); }
    float getDynamics() const override { return dsp.getMeter().getDynamics(); }
    float getCrestDb() const override { return dsp.getMeter().getCrestDb(); }
    float getHeadroomDb() const override { return dsp.getMeter().getHeadroomDb(); }
    float getLoudnessRange() const override { return dsp.getMeter().getLoudnessRange(); }
    float getMaxMomentaryLufs() const override { return dsp.getMeter().getMaxMomentaryLufs(); }
    float getMaxShortTermLufs() const override { return dsp.getMeter().getMaxShortTermLufs(); }
    float getMaxPeakDb() const override { return dsp.getMeter().getMaxPeakDb(); }
    float getAverageDynamics() const override { return dsp.getMeter().getAverageDynamics(); }
    int copyLufsHistory (float* destination, int maxCount) const override { return dsp.getMeter().copyHistory (destination, maxCount); }
    void requestLufsReset() override { dsp.getMeter().requestReset(); }

    // Band audition (message thread: the editor's callbacks from the spectrum view).
    void setAuditionBandPass (bool enabled, float frequency, float q) { dsp.setAuditionBandPass (enabled, frequency, q); }
    void setAuditionFilter (bool enabled, float frequency, float q, bool notch) { dsp.setAuditionFilter (enabled, frequency, q, notch); }

    // IChannelDisplayState (message thread)
    void setChannelMode (int mode) override;
    void setPrimaryVisible (bool visible) override;
    bool isPrimaryVisible() const override;
    void setSecondaryVisible (bool visible) override;
    bool isSecondaryVisible() const override;

    // The display state. The processor keeps its own tree behind a small lock, because the
    // host may save the state on any thread while the editor replaces it; callers get and
    // give copies, never the tree itself.

    /** A deep copy of the display state (any thread). */
    juce::ValueTree getDisplayState() const;

    /** Replaces the display state with a copy of the tree (any thread). */
    void replaceDisplayState (const juce::ValueTree& newState);

    /** Replaces the display state with a copy of the tree only while no restore has happened
        since the editor adopted `adoptedGeneration`; returns whether it did (any thread). */
    bool replaceDisplayStateIfCurrent (const juce::ValueTree& newState, int adoptedGeneration);

    /** Incremented by every restore that is taken; the editor compares it with the
        generation it adopted last (any thread). */
    int getStateGeneration() const noexcept { return stateGeneration.load(); }

    /** Tells the host that the state block changed outside the parameters (the user changed
        a setting that the display state keeps), so that it marks its session as changed;
        JUCE's VST3 wrapper passes it on as IComponentHandler2::setDirty (message thread). */
    void notifyDisplayStateChanged();

    // What the editor and the views reach directly.
    juce::AudioProcessorValueTreeState parameters;
    SinkRegistry sinks;
    ProcessTimeStats timeStats;
    std::atomic<bool> referenceOverlay { false }; // editor writes, processBlock reads once per block
    std::atomic<bool> sidechainPresent { false }; // processBlock writes, editor polls
    std::atomic<double> hostBpm { 120.0 };        // processBlock writes when the host reports a tempo
    std::atomic<bool> lufsResetOnPlay { false };  // editor writes, processBlock reads

    /** The DSP, for the editor's audition callbacks and for tests. */
    OvelinDSP& getDsp() noexcept { return dsp; }

private:
    struct Transport
    {
        double ppqAtBlockEnd = 0.0;
        bool playing = false;
        double loopLengthPpq = 0.0;
    };

    Transport readTransport (int numSamples);
    void setDisplayProperty (const juce::Identifier& property, const juce::var& value);
    bool getDisplayFlag (const juce::Identifier& property) const;

    mutable std::mutex displayStateLock; // guards displayState and its hand-over with stateGeneration
    juce::ValueTree displayState;
    std::atomic<int> stateGeneration { 0 };

    OvelinDSP dsp;
    std::unique_ptr<ParameterListener> parameterListener;

    TestSignalGenerator testSignal; // audio thread, and prepareToPlay / reset

    // The test-signal values as the parameter tree holds them; null when a parameter is missing.
    std::atomic<float>* testSignalEnable = nullptr;
    std::atomic<float>* testSignalType = nullptr;
    std::atomic<float>* testSignalFreq = nullptr;
    std::atomic<float>* testSignalLevelDb = nullptr;
    std::atomic<float>* testSignalStereoMode = nullptr;
    std::atomic<float>* testSignalSweepRate = nullptr;

    bool wasPlaying = false; // the host's playing state in the previous block (audio thread, prepareToPlay)

public:
    // The two worker threads, declared last so that they stop before anything else is
    // destroyed, the update checker first. The editor reaches both directly.
    std::unique_ptr<AnalyticsManager> analytics; // null only during construction
    UpdateChecker updateChecker;

private:

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OvelinAudioProcessor)
};
