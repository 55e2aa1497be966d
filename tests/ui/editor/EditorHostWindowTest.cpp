// The editor as a plug-in host shows it: inside a window of the host's (here a window of this
// test's own X connection, as a host process has its own), clicked with real X input (XTest)
// while nothing else happens on the screen, and torn down with it.
#include "platform/X11Window.h"
#include "support/HangGuard.h"
#include "support/JuceFocusQueryHook.h"
#include "support/JuceXConnection.h"
#include "support/MessageLoop.h"
#include "support/XTestInput.h"
#include "ui/editor/EditorTestSupport.h"

#include <X11/Xlib.h>

#include <chrono>
#include <vector>

using ovelin::test::hangGuard;
using ovelin::test::JuceFocusQueryHook;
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
        destroy();
        XCloseDisplay (display);
    }

    Window get() const noexcept { return window; }
    Display* connection() const noexcept { return display; }

    /** Gives the window the input focus once it is viewable (a window manager maps it when it
        likes); false if it never became so. */
    bool focus()
    {
        const auto giveUp = std::chrono::steady_clock::now() + hangGuard;
        while (std::chrono::steady_clock::now() < giveUp)
        {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable)
            {
                XSetInputFocus (display, window, RevertToParent, CurrentTime);
                XSync (display, False);
                return true;
            }
            juce::Thread::sleep (20);
        }
        return false;
    }

    /** Sends an XEmbed message to a window embedded in this one, as an embedder does. */
    void sendXEmbed (Window embedded, long message)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = embedded;
        event.xclient.message_type = XInternAtom (display, "_XEMBED", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = message;
        XSendEvent (display, embedded, False, NoEventMask, &event);
        XSync (display, False);
    }

    /** Destroys the window (and whatever is embedded in it) now, as a host closing it does;
        the connection stays open. */
    void destroy()
    {
        if (window == 0)
            return;
        XDestroyWindow (display, window);
        XSync (display, False);
        window = 0;
    }

private:
    Display* display;
    Window window = 0;
};

/** Runs JUCE's message loop alone (no event is sent to wake a window, as XTestInput::pump
    would) until it holds, or until the hang guard; returns it. */
bool runMessageLoopUntil (const std::function<bool()>& done)
{
    return ovelin::test::pumpMessagesUntil (done, (int) std::chrono::milliseconds (hangGuard).count());
}

/** JUCE has handled every X event of its connection so far (its errors included) and every
    message posted before; false if that does not come within the hang guard. */
bool juceHasHandledAllSoFar() { return ovelin::test::runUntilJuceHandledItsXEvents (hangGuard) && editortest::runPosted(); }

/** The host process's X error handler, set as a host sets it: for the whole process, long
    before a plug-in's editor opens. Every error that reaches it is recorded (GDK's handler
    ends the program instead). The handler found is put back when this dies. */
class HostErrorHandler
{
public:
    struct Error
    {
        Display* display;
        int code, request;
    };

    HostErrorHandler() : found (XSetErrorHandler (record)) { errors().clear(); }
    ~HostErrorHandler() { XSetErrorHandler (found); }

    static std::vector<Error>& errors()
    {
        static std::vector<Error> seen;
        return seen;
    }

    /** Whether the process's handler is this one (it can only be read by setting another). */
    static bool isInPlace()
    {
        const auto current = XSetErrorHandler (record);
        XSetErrorHandler (current);
        return current == record;
    }

private:
    static int record (Display* display, XErrorEvent* event)
    {
        errors().push_back ({ display, event->error_code, event->request_code });
        return 0;
    }

    XErrorHandler found;
};

constexpr long xembedFocusIn = 4; // XEmbed's XEMBED_FOCUS_IN
} // namespace

// Xlib reads a click into its queue when the editor makes a request with a reply just after the
// click arrived (JUCE's paint of the hover does), and JUCE hands X events over only when its
// connection has bytes to read: in a host, when the host's run loop reports it. Nothing else is
// sent here, and the click must still reach the editor.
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
    ASSERT_TRUE (input.waitUntilViewable ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle()));
    const auto plot = editor.getLocalArea (&editor.getCurrentView(), editor.getCurrentView().getLocalBounds()).getCentre();
    input.moveMouse (hostX + plot.x, hostY + plot.y);
    input.sync (500);
    ASSERT_EQ (counter.presses, 0);

    input.mouseDown();
    input.mouseUp();
    input.waitForServer(); // both events stand in JUCE's connection before any later reply
    (void) X11Window::placementOf (*peer); // a request with a reply: Xlib reads the events with it

    // Left in Xlib's queue, the click would wait for good; handed over, it arrives at once.
    runMessageLoopUntil ([&] { return counter.presses > 0; });
    EXPECT_EQ (counter.presses, 1) << "the click did not reach the editor";

    editor.removeMouseListener (&counter);
    editor.removeFromDesktop();
}

// A host closes its window while an XEmbed focus message for the editor waits to be handled.
// JUCE, handling it, asks the server where the focus is and walks up from that window; here the
// host destroys its window (the editor's with it) right after the server answered, as its or
// the window manager's requests may overtake JUCE's in a host. JUCE's next request about that
// window fails, then its further requests about the editor's window, gone with the host's, and
// its destroying of it when the host removes the view. None of those errors may reach the
// host's handler (GDK's would end the host); the host's handler stays in place; the host's own
// errors still reach it.
TEST_F (EditorFixture, ErrorsOfTheEditorsConnectionNeverReachTheHostsHandlerWhenTheHostWindowGoes)
{
    // A JUCE program of its own would have set JUCE's handler; a host process has its own.
    ASSERT_FALSE (juce::JUCEApplicationBase::isStandaloneApp());
    HostErrorHandler hostHandler;

    auto& editor = open();
    HostWindow host (60, 40, editor.getWidth(), editor.getHeight());
    ASSERT_NE (host.get(), 0u) << "no X display";
    editor.addToDesktop (0, (void*) (juce::pointer_sized_uint) host.get());
    editor.setVisible (true);
    ASSERT_NE (editor.getPeer(), nullptr);
    const auto editorWindow = (Window) (juce::pointer_sized_uint) editor.getPeer()->getNativeHandle();

    // The host's window has the focus, as it had when the close button of its frame was pressed.
    ASSERT_TRUE (host.focus()) << "the host's window never became viewable";
    // What the focus change set off in JUCE is done (the editor's window, holding the pointer,
    // is told of it, and JUCE asks where the focus is): the hook below is for the XEmbed
    // message's question alone.
    ASSERT_TRUE (juceHasHandledAllSoFar());

    const auto hostWindow = host.get();
    JuceFocusQueryHook teardown ([&host, hostWindow] (unsigned long focused)
                                 {
                                     if (focused == hostWindow)
                                         host.destroy();
                                 });
    host.sendXEmbed (editorWindow, xembedFocusIn);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return teardown.hasRun(); })) << "JUCE never asked where the focus is";
    ASSERT_EQ (host.get(), 0u) << "the focus was not on the host's window when JUCE asked";

    // JUCE goes on with the editor's window, gone with the host's: its requests, and the
    // errors the server answers them with, are all through.
    ASSERT_TRUE (juceHasHandledAllSoFar());
    editor.removeFromDesktop(); // the host removes the view: JUCE destroys a window that is gone
    close();
    ASSERT_TRUE (juceHasHandledAllSoFar());

    for (const auto& error : HostErrorHandler::errors())
        ADD_FAILURE() << "X error " << error.code << " of request " << error.request << " reached the host's handler"
                      << (error.display == host.connection() ? " from the host's connection" : " from the editor's connection");
    EXPECT_TRUE (HostErrorHandler::isInPlace()) << "the host's X error handler was replaced";

    // The host's own errors still reach it: a request about its window that is gone.
    HostErrorHandler::errors().clear();
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    EXPECT_EQ (XQueryTree (host.connection(), hostWindow, &root, &parent, &children, &count), 0);
    ASSERT_EQ (HostErrorHandler::errors().size(), 1u);
    EXPECT_EQ (HostErrorHandler::errors()[0].display, host.connection());
    EXPECT_EQ (HostErrorHandler::errors()[0].code, BadWindow);
}
