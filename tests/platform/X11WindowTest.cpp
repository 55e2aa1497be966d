// What a window of this process gets from X when Xlib has read its events ahead of JUCE.
#include "platform/X11Window.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace
{
/** A window with the system's title bar that counts the close requests it is sent. */
class ClosableWindow : public juce::DocumentWindow
{
public:
    ClosableWindow() : juce::DocumentWindow ("queued events", juce::Colours::black, 0, false)
    {
        setUsingNativeTitleBar (true);
        setBounds (100, 100, 300, 200);
        addToDesktop();
        setVisible (true);
    }

    void closeButtonPressed() override { ++closeRequests; }

    int closeRequests = 0;
};

void pumpFor (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

/** Sends WM_DELETE_WINDOW to a window from a connection of its own, as a window manager
    does when its close button is clicked, and waits until the server has handled it: the
    server has then written the event to the window's connection, ahead of the reply to any
    request that connection makes afterwards. */
void askToCloseFromAnotherClient (::Window window)
{
    auto* other = XOpenDisplay (nullptr);
    ASSERT_NE (other, nullptr);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (other, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (other, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (other, window, False, NoEventMask, &event);
    XSync (other, False);
    XCloseDisplay (other);
}
} // namespace

// A close request that arrives while the program waits for a reply from X is read into Xlib's
// queue with that reply; on a window with nothing else going on it must still reach the window.
TEST (QueuedEventDispatcher, AnEventReadWithAReplyReachesTheWindowOfAnIdleProgram)
{
    X11Window::QueuedEventDispatcher dispatcher;
    ClosableWindow window;
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    pumpFor (300); // mapped, painted, quiet

    askToCloseFromAnotherClient ((::Window) (juce::pointer_sized_uint) peer->getNativeHandle());
    ASSERT_TRUE (X11Window::placementOf (*peer).has_value()); // a request with a reply, read after the event

    // Without the dispatcher the event waits for good; with it, within a timer tick.
    const auto giveUp = juce::Time::getMillisecondCounter() + 5000;
    while (window.closeRequests == 0 && juce::Time::getMillisecondCounter() < giveUp)
        pumpFor (20);
    EXPECT_EQ (window.closeRequests, 1);
}
