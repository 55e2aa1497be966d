#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

/** The standalone program's X display: whether there is one to open at all, and what happens
    when the connection to it breaks.

    JUCE opens its display when the first window is made and, where it cannot, goes on without
    one: a program then opens its audio device and shows nothing, or crashes placing its
    window. So the program asks first, with a connection of its own that it closes again.

    When the X server goes away (the desktop session ends, the server is stopped), Xlib reports
    the broken connection and then ends the process with exit(1), saving nothing and running
    the destructors of a program whose other threads still run. Here the program is told first,
    may save what it can without the server, and then ends at once.

    Standalone program only; the plug-in's display belongs to its host. */
namespace X11Display
{
/** Nothing when an X display can be opened where DISPLAY points; otherwise one line for the
    user (without a line break) that names the display tried, or says DISPLAY is unset or
    empty, and why it could not be opened (no server there, or the server's own reason for
    refusing), and that the program needs an X11 display. Opens one connection and closes it
    at once; writes no file. For the program's start, before JUCE opens its own display and
    before other threads write to stderr (stderr is caught for the moment of the connection). */
std::optional<std::string> unusableReason (std::string_view programName);

/** From now on, when JUCE's X connection breaks, `saveWithoutTheServer` is called on the
    thread whose X request found the connection gone (the message thread in this program), and
    then the process ends with exit status 1 without running destructors or atexit handlers.
    It must make no X request: the connection is gone, and no request then waits on the
    server. When two threads find the connection gone, one saves and the other waits for the
    end. Message thread; opens JUCE's display when it is not open yet. False when there is no X
    display. An empty function takes back the one given before (opening nothing): the process
    then just ends. */
bool onConnectionLost (std::function<void()> saveWithoutTheServer);
} // namespace X11Display
