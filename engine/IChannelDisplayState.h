#pragma once

/** The channel mode and the visibility of the primary and secondary curves, kept in the
    processor's display state. Called by the footer bar on the message thread. */
class IChannelDisplayState
{
public:
    virtual ~IChannelDisplayState() = default;

    /** Passes the mode to the DSP unchanged and stores it (1, 2, 3 kept, anything else 0). */
    virtual void setChannelMode (int mode) = 0;

    virtual void setPrimaryVisible (bool visible) = 0;

    /** True when the display state does not say otherwise. */
    virtual bool isPrimaryVisible() const = 0;

    virtual void setSecondaryVisible (bool visible) = 0;

    /** True when the display state does not say otherwise. */
    virtual bool isSecondaryVisible() const = 0;
};
