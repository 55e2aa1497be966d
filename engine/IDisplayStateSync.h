#pragma once

/** What the processor asks of an open editor before it saves the plug-in state on the
    message thread: copy the editor's current display state (and preset name) into the
    processor, so that the saved state matches what the user sees. The editor implements it;
    the processor finds it through its active editor and so needs no editor header. */
class IDisplayStateSync
{
public:
    virtual ~IDisplayStateSync() = default;

    /** Copies the editor's display state into the processor unless a newer restored state
        is still waiting to be applied, and tells the host when the user changed it since the
        last copy (message thread). */
    virtual void syncDisplayStateToProcessor() = 0;
};
