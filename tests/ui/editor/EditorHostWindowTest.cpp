// The editor as a plug-in host shows it: inside a window of the host's (here a window of this
// test's own X connection, as a host process has its own), clicked with real X input (XTest)
// while nothing else happens on the screen.
#include "platform/X11Window.h"
#include "support/XTestInput.h"
#include "ui/editor/EditorTestSupport.h"

#include <X11/Xlib.h>

using ovelin::test::XTestInput;

namespace
{
using editortest::EditorFixture;

/** Counts the mouse presses anywhere on the component it watches. */
struct PressCounter : juce::MouseListener
{
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    int presses = 0;
};

/** A top-level window of the "host", made and mapped on a connection of its own. */
class HostWindow
{
public:
    HostWindow (int x, int y, int width, int height) : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            return;
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), x, y, (unsigned int) width, (unsigned int) height, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);
    }

    ~HostWindow()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    Window get() const noexcept { return window; }

private:
    Display* display;
    Window window = 0;
};

/** JUCE's message loop alone: no event is sent to wake a window (XTestInput::pump would). */
void runMessageLoopFor (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
} // namespace

// Xlib reads a click into its queue when the editor makes a request with a reply just after the
// click arrived (JUCE's paint of the hover does), and JUCE hands X events over only when its
// connection has bytes to read: in a host, when the host's run loop reports it. Nothing else is
// sent here, and the click must still reach the editor within a second.
TEST_F (EditorFixture, AClickReadAheadWithAReplyReachesTheEditorInAnIdleHostWindow)
{
    constexpr int hostX = 60, hostY = 40;
    auto& editor = open();
    HostWindow host (hostX, hostY, editor.getWidth(), editor.getHeight());
    ASSERT_NE (host.get(), 0u) << "no X display";

    // As a host's VST3 wrapper shows the editor: a child of the host's window.
    editor.addToDesktop (0, (void*) (juce::pointer_sized_uint) host.get());
    editor.setVisible (true);
    auto* peer = editor.getPeer();
    ASSERT_NE (peer, nullptr);
    PressCounter counter;
    editor.addMouseListener (&counter, true);

    // The pointer rests in the spectrum plot and everything it set off (hover, paints) is done.
    XTestInput input;
    ASSERT_TRUE (input.isAvailable());
    const auto plot = editor.getLocalArea (&editor.getCurrentView(), editor.getCurrentView().getLocalBounds()).getCentre();
    input.moveMouse (hostX + plot.x, hostY + plot.y);
    input.sync (500);
    ASSERT_EQ (counter.presses, 0);

    input.mouseDown();
    input.mouseUp();
    juce::Thread::sleep (50); // the server has written both events to JUCE's connection
    (void) X11Window::placementOf (*peer); // a request with a reply: Xlib reads the events with it

    for (int waited = 0; waited < 1000 && counter.presses == 0; waited += 20)
        runMessageLoopFor (20);
    EXPECT_EQ (counter.presses, 1) << "the click did not reach the editor";

    editor.removeMouseListener (&counter);
    editor.removeFromDesktop();
}
