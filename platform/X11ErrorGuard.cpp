// JUCE's X11 declarations (its display and window system) are public only with this switch,
// set before the module header is read (the file is built without the library's precompiled
// header for that reason).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/X11ErrorGuard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xproto.h>

#include <dlfcn.h>

#include <array>

namespace X11ErrorGuard
{
namespace
{
// Xlib's per-connection routine that turns an error as it came from the server into the report
// the process's handler gets; False ends the error there.
using WireToError = Bool (*) (::Display*, XErrorEvent*, xError*);
using SetWireToError = WireToError (*) (::Display*, int, WireToError);

// Error codes are one byte, and 0 is none; extensions' errors take codes above the core's.
constexpr int firstErrorCode = 1, errorCodeLimit = 256;

Bool dropError (::Display*, XErrorEvent*, xError*) { return False; }

/** XESetWireToError of the libX11 that JUCE loaded (the library links no X library of its
    own); none without it. Looked up each time: JUCE unloads libX11 when it shuts down, and a
    later start may load it elsewhere. */
SetWireToError setWireToError()
{
    // No load happens here: JUCE has loaded it, and the handle only counts one more user.
    auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr)
        return nullptr;
    auto* symbol = dlsym (library, "XESetWireToError");
    dlclose (library);
    return reinterpret_cast<SetWireToError> (symbol);
}

::Display* juceDisplay()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}

/** The dropping routines on one connection of JUCE's, and the routines they replaced.
    JUCE deletes it when it shuts down, before the window system it was made after, so the
    connection is still open when its routines are put back. */
class Installation : public juce::DeletedAtShutdown
{
public:
    explicit Installation (::Display* connection) : display (connection) { apply(); }

    ~Installation() override
    {
        if (current == this)
            current = nullptr;
        if (display != juceDisplay())
            return; // closed already (JUCE shut down without deleting this first)
        if (const auto set = setWireToError())
            for (int code = firstErrorCode; code < errorCodeLimit; ++code)
                set (display, code, replaced[(size_t) code]);
    }

    /** Sets the dropping routine for every code; keeps what it replaced unless that was ours. */
    void apply()
    {
        const auto set = setWireToError();
        if (set == nullptr)
            return;
        for (int code = firstErrorCode; code < errorCodeLimit; ++code)
            if (const auto previous = set (display, code, dropError); previous != dropError)
                replaced[(size_t) code] = previous;
    }

    ::Display* const display;
    static inline Installation* current = nullptr;

private:
    std::array<WireToError, errorCodeLimit> replaced {};
};
} // namespace

bool installOnJuceConnection()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* system = juce::XWindowSystem::getInstance();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return false;

    if (Installation::current != nullptr && Installation::current->display == display)
        Installation::current->apply(); // the same connection: set again what may have been reset
    else
        Installation::current = new Installation (display);
    return true;
}
} // namespace X11ErrorGuard
