#pragma once

#include <functional>

namespace ovelin::test
{
/** Runs a function of the test's right after the X server has told JUCE where the input focus
    is (JUCE's XGetInputFocus has its answer) and before JUCE's next request: the moment at
    which, in a host, the host's or the window manager's requests may overtake JUCE's walk up
    from the focused window. Both sides make real requests to the real server; only their order,
    left to chance in a host, is made certain.

    Acts on JUCE's own Xlib entry point for the call while it lives, and puts JUCE's back when
    destroyed. The function runs once, with the focused window's id, on the thread that made
    JUCE's request. Message thread of the test process; one at a time. */
class JuceFocusQueryHook
{
public:
    explicit JuceFocusQueryHook (std::function<void (unsigned long focusedWindow)> afterAnswer);
    ~JuceFocusQueryHook();

    JuceFocusQueryHook (const JuceFocusQueryHook&) = delete;
    JuceFocusQueryHook& operator= (const JuceFocusQueryHook&) = delete;

    /** Whether JUCE has asked, and the function has run. */
    bool hasRun() const noexcept;
};
} // namespace ovelin::test
