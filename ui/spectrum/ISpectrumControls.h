#pragma once

#include "ui/spectrum/IVisualizerControls.h"

#include <functional>

// The spectrum analyser's own controls, used by the footer bar and the keyboard
// shortcuts on top of the shared view controls.
//
// Threads: every operation runs on the message thread.
class ISpectrumControls : public IVisualizerControls
{
public:
    ~ISpectrumControls() override = default;

    /** Switches the peak hold on or off; the held curves start again from nothing. */
    virtual void setPeakHold (bool enabled) = 0;
    /** Whether the peak hold is on. */
    virtual bool isPeakHold() const = 0;
    /** Forwards a band audition request unchanged to the view's band-audition callback, when set. */
    virtual void setBandAudition (bool active, float centre, float q, bool reject) = 0;
    /** Saves the held curves as a target-curve file (asks the user for the file). */
    virtual void saveTargetCurve() = 0;
    /** Lets the user choose and load a target-curve file; calls onResult (once) with whether one was loaded. */
    virtual void loadTargetCurve (std::function<void (bool loaded)> onResult) = 0;
    /** Forgets the loaded target curve. */
    virtual void clearTargetCurve() = 0;
    /** Whether a target curve is loaded. */
    virtual bool hasTargetCurve() const = 0;
    /** Shows or hides the loaded target curve. */
    virtual void setTargetVisible (bool visible) = 0;
    /** Whether the target curve is shown when one is loaded. */
    virtual bool isTargetVisible() const = 0;
};
