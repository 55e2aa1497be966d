// JUCE's X11 declarations (its display, its lock, its Xlib entry points) are public only with
// this switch, set before the module header is read (the file is built without the library's
// precompiled header for that reason).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/X11Window.h"

#include <algorithm>

namespace X11Window
{
namespace
{
// The Xlib entry points as JUCE loaded them; the program links no X library of its own.
auto& xlib() { return *juce::X11Symbols::getInstance(); }

::Display* displayOf (juce::ComponentPeer& peer, ::Window& window)
{
    window = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return window != 0 && system != nullptr ? system->getDisplay() : nullptr;
}

int physical (int logical, double scale) { return std::max (1, juce::roundToInt (logical * scale)); }

/** Whether the running window manager lists this atom among what it supports. */
bool managerSupports (::Display* display, ::Atom wanted)
{
    const auto supported = xlib().xInternAtom (display, "_NET_SUPPORTED", True);
    if (supported == None || wanted == None)
        return false;

    ::Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const auto root = xlib().xDefaultRootWindow (display);
    bool found = false;
    // The list is a few hundred atoms at most; 4096 longs cover any manager's.
    if (xlib().xGetWindowProperty (display, root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count, &remaining, &data) == Success
        && data != nullptr && type == XA_ATOM && format == 32)
    {
        const auto* atoms = reinterpret_cast<const unsigned long*> (data);
        found = std::find (atoms, atoms + count, (unsigned long) wanted) != atoms + count;
    }
    if (data != nullptr)
        xlib().xFree (data);
    return found;
}
} // namespace

void setSizeLimits (juce::ComponentPeer& peer, juce::Rectangle<int> minimum, juce::Rectangle<int> maximum)
{
    ::Window window = 0;
    auto* display = displayOf (peer, window);
    if (display == nullptr)
        return;

    const auto scale = peer.getPlatformScaleFactor();
    const auto bounds = peer.getBounds();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* hints = xlib().xAllocSizeHints();
    if (hints == nullptr)
        return;

    // The position and size flags JUCE sets, so the manager keeps honouring the program's place.
    hints->flags = USPosition | USSize | PMinSize | PMaxSize;
    hints->x = juce::roundToInt (bounds.getX() * scale);
    hints->y = juce::roundToInt (bounds.getY() * scale);
    hints->width = physical (bounds.getWidth(), scale);
    hints->height = physical (bounds.getHeight(), scale);
    hints->min_width = physical (minimum.getWidth(), scale);
    hints->min_height = physical (minimum.getHeight(), scale);
    hints->max_width = physical (maximum.getWidth(), scale);
    hints->max_height = physical (maximum.getHeight(), scale);
    xlib().xSetWMNormalHints (display, window, hints);
    xlib().xFree (hints);
    xlib().xFlush (display);
}

bool requestFrameExtents (juce::ComponentPeer& peer)
{
    ::Window window = 0;
    auto* display = displayOf (peer, window);
    if (display == nullptr)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto request = xlib().xInternAtom (display, "_NET_REQUEST_FRAME_EXTENTS", True);
    if (! managerSupports (display, request))
        return false;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = request;
    event.xclient.format = 32;
    const auto root = xlib().xDefaultRootWindow (display);
    xlib().xSendEvent (display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    xlib().xFlush (display);
    return true;
}
} // namespace X11Window
