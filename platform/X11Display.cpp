// JUCE's X11 declarations (its window system and display) are public only with this switch,
// set before the module header is read (the standalone target that builds this file has no
// precompiled header that could read it first).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/X11Display.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace X11Display
{
namespace
{
/** The display name as the user can read it in a terminal: printable ASCII as it is, every
    other byte (control characters, bytes of any encoding, quotes) as \xNN. */
std::string printable (std::string_view bytes)
{
    std::string shown;
    for (const auto c : bytes)
    {
        const auto byte = (unsigned char) c;
        if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\')
        {
            shown += c;
        }
        else
        {
            char escaped[5];
            std::snprintf (escaped, sizeof (escaped), "\\x%02x", byte);
            shown += escaped;
        }
    }
    return shown;
}

/** Whether a connection to that display opens; it is closed at once. libxcb writes a server's
    reason for refusing a client (no authorisation, say) to stderr itself: that reason is
    caught instead, without its line breaks, so that the user reads one line. */
bool connects (const char* name, std::string& refusal)
{
    constexpr std::size_t maxReasonBytes = 200;
    int caught[2] = { -1, -1 };
    const int savedError = dup (STDERR_FILENO);
    const bool catching = savedError >= 0 && pipe2 (caught, O_NONBLOCK | O_CLOEXEC) == 0;
    if (catching)
        dup2 (caught[1], STDERR_FILENO);

    int screen = 0;
    auto* connection = xcb_connect (name, &screen);
    const bool opened = xcb_connection_has_error (connection) == 0;
    xcb_disconnect (connection);

    if (catching)
    {
        dup2 (savedError, STDERR_FILENO);
        close (caught[1]);
        char bytes[256];
        for (ssize_t n; (n = read (caught[0], bytes, sizeof (bytes))) > 0;)
            refusal.append (bytes, (std::size_t) n);
        close (caught[0]);
    }
    if (savedError >= 0)
        close (savedError);

    while (! refusal.empty() && (refusal.back() == '\n' || refusal.back() == '\r' || refusal.back() == ' '))
        refusal.pop_back();
    for (auto& c : refusal)
        if (c == '\n' || c == '\r')
            c = ' ';
    if (refusal.size() > maxReasonBytes)
        refusal.resize (maxReasonBytes);
    return opened;
}

std::function<void()> lostCallback;
std::atomic<bool> lostHandled { false };

/** Xlib's routine for a broken connection, in place of its exit(1); never returns to Xlib. */
void endAfterSaving (::Display*, void*)
{
    // A second thread that finds the connection gone waits while the first saves and ends.
    if (lostHandled.exchange (true))
        for (;;)
            pause();
    if (lostCallback)
        lostCallback();
    _exit (1);
}
} // namespace

std::optional<std::string> unusableReason (std::string_view programName)
{
    const std::string program (programName);
    const auto needs = "; " + program + " needs an X11 display (XWayland on a Wayland desktop).";
    const char* name = std::getenv ("DISPLAY");
    if (name == nullptr)
        return program + ": DISPLAY is unset, so there is no X display to open" + needs;
    if (*name == '\0')
        return program + ": DISPLAY is empty, so there is no X display to open" + needs;

    // JUCE makes its text of the name unchecked: a name that is not UTF-8 is not tried.
    std::string refusal;
    const auto length = (int) std::strlen (name);
    if (juce::CharPointer_UTF8::isValidString (name, length) && connects (name, refusal))
        return std::nullopt;
    const auto why = refusal.empty() ? std::string ("no X server answers there")
                                     : "the X server refused the connection: " + printable (refusal);
    return program + ": cannot open the X display \"" + printable (name) + "\" (" + why + ")" + needs;
}

bool onConnectionLost (std::function<void()> saveWithoutTheServer)
{
    JUCE_ASSERT_MESSAGE_THREAD
    lostCallback = std::move (saveWithoutTheServer);
    if (! lostCallback)
        return true; // taken back: the routine, where set, now only ends the process
    auto* system = juce::XWindowSystem::getInstance();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return false;
    XSetIOErrorExitHandler (display, endAfterSaving, nullptr);
    return true;
}
} // namespace X11Display
