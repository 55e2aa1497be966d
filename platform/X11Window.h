#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What a top-level window tells the X window manager beyond what JUCE tells it.

    JUCE 7 writes the window's size hints (WM_NORMAL_HINTS) from the window's bounds
    constrainer only when X reports a move or resize, and replaces them with bare position and
    size hints on every resize it makes itself, so a window manager may see no limits, or the
    limits of an old size. And a window placed before it is mapped lands one frame off: the
    manager puts its frame where the window was asked to be, unless the program knew the frame
    and allowed for it. These two calls close those gaps.

    Both take the window's peer, act on JUCE's own X connection (so they are ordered with
    JUCE's requests) and do nothing for a peer that is not an X11 window or without a display.
    Message thread only. */
namespace X11Window
{
/** Sets the window's size hints: its current size, and the least and largest client area
    (without the manager's frame), in the peer's logical pixels. The manager then never makes
    the window smaller or larger than that. */
void setSizeLimits (juce::ComponentPeer& peer, juce::Rectangle<int> minimum, juce::Rectangle<int> maximum);

/** Asks the window manager for the frame it will put around this window once mapped
    (_NET_REQUEST_FRAME_EXTENTS). The answer arrives as the window's _NET_FRAME_EXTENTS, which
    JUCE reads into ComponentPeer::getFrameSizeIfPresent. False when no answer will come: no
    window manager runs, or it does not offer the request. */
bool requestFrameExtents (juce::ComponentPeer& peer);
} // namespace X11Window
