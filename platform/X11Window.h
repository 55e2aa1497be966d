#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** What a top-level window tells the X window manager beyond what JUCE tells it, and the X
    events JUCE would otherwise leave waiting.

    JUCE 7 writes the window's size hints (WM_NORMAL_HINTS) from the window's bounds
    constrainer only when X reports a move or resize, and replaces them with bare position and
    size hints on every resize it makes itself, so a window manager may see no limits, or the
    limits of an old size. And a window placed before it is mapped lands one frame off: the
    manager puts its frame where the window was asked to be, unless the program knew the frame
    and allowed for it; some managers never tell the frame beforehand, or place the window by
    rules of their own. These calls close those gaps: the limits, the frame asked for before
    mapping, and where the window really is (and the usable area) once it is mapped.

    The calls take the window's peer; everything here acts on JUCE's own X connection (so it is
    ordered with JUCE's requests) and does nothing for a peer that is not an X11 window or
    without a display. Message thread only. */
namespace X11Window
{
/** Sets the window's size hints: its current size, and the least and largest client area
    (without the manager's frame), in the peer's logical pixels. The manager then never makes
    the window smaller or larger than that. */
void setSizeLimits (juce::ComponentPeer& peer, juce::Rectangle<int> minimum, juce::Rectangle<int> maximum);

/** Whether the window's size hints hold these limits now. JUCE replaces the hints with bare
    position and size hints whenever it sets the window's bounds, also where they stay as they
    were (as when it makes its paint buffer anew), and tells the program nothing of it: a look
    at the hints finds out. One request with a reply. */
bool hasSizeLimits (juce::ComponentPeer& peer, juce::Rectangle<int> minimum, juce::Rectangle<int> maximum);

/** Asks the window manager for the frame it will put around this window once mapped
    (_NET_REQUEST_FRAME_EXTENTS). The answer arrives as the window's _NET_FRAME_EXTENTS, which
    JUCE reads into ComponentPeer::getFrameSizeIfPresent. False when no answer will come: no
    window manager runs, or it does not offer the request. */
bool requestFrameExtents (juce::ComponentPeer& peer);

/** Where the window manager put a mapped window: its client area in root coordinates and the
    frame around it, in the peer's logical pixels. */
struct Placement
{
    juce::Rectangle<int> client;
    juce::BorderSize<int> frame;
    bool operator== (const Placement& other) const { return client == other.client && frame == other.frame; }
};

/** Where the window is now, read from the X server (not from JUCE's copy, which follows only
    the configure events it was sent): none while it is not viewable. The frame is the
    manager's _NET_FRAME_EXTENTS when set, else what the client's top-level ancestor (the
    manager's frame window) adds around it, else none. At a display scale above 1 each side of
    the frame is rounded up to whole logical pixels, so a window placed by it never has its
    frame reach past where it was placed (openbox's 1 px side borders are half a logical pixel
    at scale 2). */
std::optional<Placement> placementOf (juce::ComponentPeer& peer);

/** The desktop's usable area: the manager's _NET_WORKAREA for the current desktop (the screen
    less its panels and toolbars), in logical pixels; none where the manager does not set it. */
std::optional<juce::Rectangle<int>> workArea (juce::ComponentPeer& peer);

/** Sets the title that EWMH tools read (_NET_WM_NAME, UTF-8): JUCE sets only WM_NAME, and
    `wmctrl` and the desktop scripts that find a window by its title read this one. Call it
    whenever JUCE sets the title: when the window's peer is made, and when its name changes. */
void setTitle (juce::ComponentPeer& peer, const juce::String& title);

/** Hands JUCE the X events that Xlib has read already but JUCE has not been given.

    JUCE 7 hands X events to its windows when the connection has bytes to read. Any request
    that waits for a reply (JUCE's own while it paints, or the calls above) reads every event
    that came in meanwhile into Xlib's queue, and the connection then has nothing to read: the
    events wait for the next one to arrive while nothing else reads, which on a window with
    nothing going on may be never (a close request from the window manager waited for good).
    While one of these lives, such events are handed over within a timer tick. */
class QueuedEventDispatcher : private juce::Timer
{
public:
    QueuedEventDispatcher();

private:
    void timerCallback() override;
};
} // namespace X11Window
