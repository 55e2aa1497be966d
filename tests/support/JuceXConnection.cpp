// JUCE's Xlib entry points and its display are public only with this switch, set before the
// module header is read (the test support library is built without a precompiled header).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "support/JuceXConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovelin::test
{
bool runUntilJuceHandledItsXEvents (std::chrono::milliseconds giveUp)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return false;

    auto& xlib = *juce::X11Symbols::getInstance();
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        xlib.xSync (display, False);
    }
    const auto queued = [&]
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        return xlib.xEventsQueued (display, QueuedAlready);
    };
    const auto end = std::chrono::steady_clock::now() + giveUp;
    while (queued() > 0)
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}
} // namespace ovelin::test
