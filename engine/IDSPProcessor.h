#pragma once

#include "engine/IPeakLevelSource.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

/** The audio processing object's operations.

    Threads: prepare and reset run on the host's preparation thread, never during
    process; process runs on the audio thread; setChannelMode on the message thread;
    the other setters on any thread (they only store atomics). */
class IDSPProcessor : public IPeakLevelSource
{
public:
    /** Sizes everything for the given rate, block size and channel count. */
    virtual void prepare (const juce::dsp::ProcessSpec& spec) = 0;

    /** Processes the block in place (audio thread). */
    virtual void process (juce::AudioBuffer<float>& buffer) = 0;

    /** Clears filter and envelope states (not the meters or the ramps). */
    virtual void reset() = 0;

    /** 0 mid/side, 1 left/right, 2 tonal/transient, 3 mono sum; any other value runs mid/side (message thread). */
    virtual void setChannelMode (int mode) = 0;

    /** Output gain in dB; -100 or below is silence. */
    virtual void setGain (float gainDb) = 0;

    /** Wet proportion 0..1 (clamped). */
    virtual void setDryWet (float wetProportion) = 0;

    /** While bypassed the block passes untouched and all metering stands still. */
    virtual void setBypass (bool shouldBypass) = 0;

    /** Switches the primary output component of the channel processing. */
    virtual void setOutputPrimaryEnabled (bool enabled) = 0;

    /** Switches the secondary output component of the channel processing. */
    virtual void setOutputSecondaryEnabled (bool enabled) = 0;

    /** Fast-envelope time of the tonal/transient split, in milliseconds; ignored until prepared. */
    virtual void setTransientLength (float milliseconds) = 0;
};
