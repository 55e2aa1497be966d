#pragma once

#include "ui/spectrum/IVisualizerControls.h"

// The oscilloscope's controls: the shared view controls plus the scope's own
// settings that the footer bar and the display state drive.
//
// Threads: every operation runs on the message thread.
class IOscilloscopeControls : public IVisualizerControls
{
public:
    ~IOscilloscopeControls() override = default;

    /** Vertical amplitude scale, limited to 0.1..5. */
    virtual void setVerticalScale (float scale) = 0;
    /** Time division 0..7 ("1/16" to "8bar"), limited to that range. */
    virtual void setTimeDivision (int division) = 0;
    /** Colours the waveform by its spectral content. */
    virtual void setSpectralColouring (bool on) = 0;
};
