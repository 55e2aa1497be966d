#include "support/X11Atoms.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace ovelin::test
{
void internWindowManagerAtoms()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    static Display* const display = XOpenDisplay (nullptr); // kept open until the process ends
    if (display == nullptr)
        return;

    // The atoms a plain top-level window needs; feature probes such as _NET_WORKAREA stay absent.
    const char* const names[] = { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                  "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE",
                                  "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" };
    for (auto* name : names)
        XInternAtom (display, name, False);

    XSync (display, False);
}
} // namespace ovelin::test
