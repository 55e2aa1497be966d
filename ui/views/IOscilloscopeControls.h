#pragma once

#include "ui/spectrum/IVisualizerControls.h"

// The oscilloscope's controls: the shared view controls plus the scope's own
// settings that the footer bar, the editor, the display state and the Display tab
// of the preferences drive.
//
// Threads: every operation runs on the message thread.
class IOscilloscopeControls : public IVisualizerControls
{
public:
    ~IOscilloscopeControls() override = default;

    /** Vertical amplitude scale, limited to 0.1..5. */
    virtual void setVerticalScale (float scale) = 0;
    /** The vertical amplitude scale in use. */
    virtual float getVerticalScale() const = 0;
    /** Time division 0..7 ("1/16" to "8bar"), limited to that range; restarts the picture. */
    virtual void setTimeDivision (int division) = 0;
    /** The window length in ms that tempo and division give. */
    virtual float getTimeWindowMs() const = 0;
    /** Host tempo in beats per minute; below 20 (or not a number) counts as 20. */
    virtual void setHostBpm (double bpm) = 0;
    /** Colours the waveform by its spectral content. */
    virtual void setSpectralColouring (bool on) = 0;
    virtual bool isSpectralColouring() const = 0;
    /** Primary trace in the upper half, secondary in the lower half. */
    virtual void setSplitView (bool on) = 0;
    virtual bool isSplitView() const = 0;
    /** Allows the level readout that follows the mouse over the plot. */
    virtual void setDbCursorEnabled (bool on) = 0;
    virtual bool isDbCursorEnabled() const = 0;
    /** Trace brightness, limited to 0..2 (1 draws the traces in their own colours). */
    virtual void setBrightness (float brightness) = 0;
    virtual float getBrightness() const = 0;
};
