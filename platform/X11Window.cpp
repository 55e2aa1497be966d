// JUCE's X11 declarations (its display, its lock, its Xlib entry points) are public only with
// this switch, set before the module header is read (the file is built without the library's
// precompiled header for that reason).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/X11Window.h"

// Where JUCE's event loop offers its X connection's callback to be run on demand (declared
// only here; JUCE's own plug-in wrapper reads it the same way).
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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

/** The least and largest client size in X's pixels, as the size hints hold them. */
struct PhysicalLimits
{
    int minWidth, minHeight, maxWidth, maxHeight;
};

PhysicalLimits physicalLimits (juce::Rectangle<int> minimum, juce::Rectangle<int> maximum, double scale)
{
    return { physical (minimum.getWidth(), scale), physical (minimum.getHeight(), scale),
             physical (maximum.getWidth(), scale), physical (maximum.getHeight(), scale) };
}

/** A window's property of 32-bit items (CARDINAL, ATOM, WINDOW), at most `most` of them; empty
    when absent or of another type. */
std::vector<long> longsOf (::Display* display, ::Window window, const char* name, ::Atom type, long most)
{
    std::vector<long> values;
    const auto property = xlib().xInternAtom (display, name, True);
    if (property == None)
        return values;

    ::Atom actual = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (xlib().xGetWindowProperty (display, window, property, 0, most, False, type, &actual, &format, &count, &remaining, &data) == Success
        && data != nullptr && actual == type && format == 32)
    {
        // Xlib hands 32-bit items over as longs.
        const auto* items = reinterpret_cast<const long*> (data);
        values.assign (items, items + count);
    }
    if (data != nullptr)
        xlib().xFree (data);
    return values;
}

/** The child of the root that holds this window: the manager's frame, or the window itself. */
::Window topLevelOf (::Display* display, ::Window window)
{
    for (;;)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (xlib().xQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return window;
        if (children != nullptr)
            xlib().xFree (children);
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
}

juce::Rectangle<int> toLogical (juce::Rectangle<int> physical)
{
    return juce::Desktop::getInstance().getDisplays().physicalToLogical (physical);
}

/** Whether the running window manager lists this atom among what it supports. */
bool managerSupports (::Display* display, ::Atom wanted)
{
    if (wanted == None)
        return false;
    // The list is a few hundred atoms at most; 4096 longs cover any manager's.
    const auto supported = longsOf (display, xlib().xDefaultRootWindow (display), "_NET_SUPPORTED", XA_ATOM, 4096);
    return std::find (supported.begin(), supported.end(), (long) wanted) != supported.end();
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
    const auto limits = physicalLimits (minimum, maximum, scale);
    hints->min_width = limits.minWidth;
    hints->min_height = limits.minHeight;
    hints->max_width = limits.maxWidth;
    hints->max_height = limits.maxHeight;
    xlib().xSetWMNormalHints (display, window, hints);
    xlib().xFree (hints);
    xlib().xFlush (display);
}

bool hasSizeLimits (juce::ComponentPeer& peer, juce::Rectangle<int> minimum, juce::Rectangle<int> maximum)
{
    ::Window window = 0;
    auto* display = displayOf (peer, window);
    if (display == nullptr)
        return true; // nothing to put back

    const auto limits = physicalLimits (minimum, maximum, peer.getPlatformScaleFactor());
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // The property as ICCCM lays it out: the flags, four obsolete items (place and size),
    // then the least and the largest width and height.
    const auto hints = longsOf (display, window, "WM_NORMAL_HINTS", XA_WM_SIZE_HINTS, 9);
    return hints.size() == 9 && (hints[0] & (PMinSize | PMaxSize)) == (PMinSize | PMaxSize)
           && hints[5] == limits.minWidth && hints[6] == limits.minHeight && hints[7] == limits.maxWidth && hints[8] == limits.maxHeight;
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
std::optional<Placement> placementOf (juce::ComponentPeer& peer)
{
    ::Window window = 0;
    auto* display = displayOf (peer, window);
    if (display == nullptr)
        return std::nullopt;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes {};
    if (xlib().xGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return std::nullopt;

    const auto root = xlib().xDefaultRootWindow (display);
    ::Window child = 0;
    int x = 0, y = 0;
    if (xlib().xTranslateCoordinates (display, window, root, 0, 0, &x, &y, &child) == 0)
        return std::nullopt;
    const juce::Rectangle<int> client (x, y, attributes.width, attributes.height);

    juce::BorderSize<int> frame;
    const auto extents = longsOf (display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
    if (extents.size() == 4)
    {
        frame = { (int) extents[2], (int) extents[0], (int) extents[3], (int) extents[1] };
    }
    else if (const auto top = topLevelOf (display, window); top != window)
    {
        XWindowAttributes outer {};
        if (xlib().xGetWindowAttributes (display, top, &outer) != 0)
        {
            const juce::Rectangle<int> around (outer.x, outer.y, outer.width + 2 * outer.border_width, outer.height + 2 * outer.border_width);
            frame = { juce::jmax (0, client.getY() - around.getY()), juce::jmax (0, client.getX() - around.getX()),
                      juce::jmax (0, around.getBottom() - client.getBottom()), juce::jmax (0, around.getRight() - client.getRight()) };
        }
    }

    const auto scale = peer.getPlatformScaleFactor();
    const auto logical = [scale] (int side) { return (int) std::ceil (side / scale - 1.0e-9); };
    return Placement { toLogical (client),
                       { logical (frame.getTop()), logical (frame.getLeft()), logical (frame.getBottom()), logical (frame.getRight()) } };
}

std::optional<juce::Rectangle<int>> workArea (juce::ComponentPeer& peer)
{
    ::Window window = 0;
    auto* display = displayOf (peer, window);
    if (display == nullptr)
        return std::nullopt;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto root = xlib().xDefaultRootWindow (display);
    const auto desktop = longsOf (display, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL, 1);
    const long index = desktop.size() == 1 && desktop[0] >= 0 && desktop[0] < 64 ? desktop[0] : 0;
    // Four items (x, y, width, height) per desktop.
    const auto areas = longsOf (display, root, "_NET_WORKAREA", XA_CARDINAL, 4 * 64);
    const auto at = (std::size_t) index * 4;
    if (areas.size() < at + 4 || areas[at + 2] <= 0 || areas[at + 3] <= 0)
        return std::nullopt;
    return toLogical ({ (int) areas[at], (int) areas[at + 1], (int) areas[at + 2], (int) areas[at + 3] });
}

void setTitle (juce::ComponentPeer& peer, const juce::String& title)
{
    ::Window window = 0;
    auto* display = displayOf (peer, window);
    if (display == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto name = xlib().xInternAtom (display, "_NET_WM_NAME", False);
    const auto utf8 = xlib().xInternAtom (display, "UTF8_STRING", False);
    const auto* text = title.toRawUTF8();
    xlib().xChangeProperty (display, window, name, utf8, 8, PropModeReplace, reinterpret_cast<const unsigned char*> (text),
                            (int) std::strlen (text));
    xlib().xFlush (display);
}

// Often enough that a key press or click read ahead is not felt late; the check is a look at
// Xlib's queue, no request to the server.
constexpr int queuedEventCheckMs = 20;

QueuedEventDispatcher::QueuedEventDispatcher() { startTimer (queuedEventCheckMs); }

void QueuedEventDispatcher::timerCallback()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return;

    int queued = 0;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        queued = xlib().xEventsQueued (display, QueuedAlready);
    }
    // JUCE's callback for the connection takes every event Xlib holds, as when bytes arrive.
    if (queued > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (xlib().xConnectionNumber (display));
}
} // namespace X11Window
