#pragma once

// The controls that every main view shares (spectrum analyser and oscilloscope).
// The footer bar and the keyboard shortcuts drive both views through this
// interface, always the spectrum analyser first.
//
// Threads: every operation runs on the message thread.
class IVisualizerControls
{
public:
    virtual ~IVisualizerControls() = default;

    /** Shows or hides the primary trace (message thread). */
    virtual void setPrimaryVisible (bool visible) = 0;
    /** Shows or hides the secondary trace (message thread). */
    virtual void setSecondaryVisible (bool visible) = 0;
    /** Shows or hides the sidechain (ghost) trace (message thread). */
    virtual void setGhostVisible (bool visible) = 0;
    /** Pauses or resumes the display; stores the flag only (message thread). */
    virtual void setFrozen (bool frozen) = 0;
    /** Whether the display is paused (message thread). */
    virtual bool isFrozen() const = 0;
    /** Channel mode 0..3; any value other than 1, 2, 3 is taken as 0 (message thread). */
    virtual void setChannelMode (int mode) = 0;
    /** Whether the processor reports a sidechain (message thread). */
    virtual void setSidechainAvailable (bool available) = 0;
    /** Reference mode: live and ghost traces swap colour pairs (message thread). */
    virtual void setReferenceOverlay (bool on) = 0;
};
