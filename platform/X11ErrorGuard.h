#pragma once

/** Keeps the X errors of JUCE's own X connection away from the process's X error handler.

    Xlib reports an X error to one handler for the whole process. In a plug-in that handler is
    the host's (JUCE sets one of its own only in a program of its own), and GDK's ends the host on
    any error. Yet JUCE's connection meets errors that no check beforehand can rule out: it asks
    the server about windows of other clients, which those clients may destroy between two of
    its requests. Handling an XEmbed focus message it walks up from the focused window with
    XQueryTree, and a host that closes its window while the window manager takes the frame away
    leaves it asking about a window that is gone; the editor's own window may go with the host's
    before the editor is removed, and JUCE then still asks about it and destroys it again. A check
    before each request would only narrow the race; the server decides the order.

    So the errors are dropped at the connection itself. Xlib lets each connection turn each
    error code into the report the handler gets by a routine of its own (XESetWireToError), and
    a routine that answers False ends the error there. Nothing process-wide changes: the host's
    handler stays in place the whole time, errors on the host's own connections reach it as
    before, from any thread, and a host that sets a handler over it and restores it later (GTK's
    error traps) changes nothing here. Nor does it matter on which thread or when JUCE serves
    its connection: the host's run loop while an editor is attached, JUCE's own message thread
    before and after, events for a window long after its editor is gone.

    A failing request still tells its caller as before (XQueryTree returns 0); only the report
    to the process's handler is gone. JUCE traps one error of its own with a process-wide
    handler, the shared-memory check it makes while it opens its display, before anything here
    can be installed.

    The routines live in JUCE's Display. They are put back when JUCE shuts down, just before it
    closes the connection (which happens before the library can be unloaded), so nothing keeps
    a pointer into an unloaded library.

    Message thread only (in a host, the thread that serves JUCE's connection). */
namespace X11ErrorGuard
{
/** Drops every X error on JUCE's connection from now until JUCE closes it. Called when a window
    of the program is made; again is harmless. False when there is no X display. */
bool installOnJuceConnection();
} // namespace X11ErrorGuard
