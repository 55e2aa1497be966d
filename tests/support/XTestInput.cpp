#include "support/XTestInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>

namespace ovelin::test
{
namespace
{
// The instance whose connection wakes the program's windows while the message loop is pumped.
XTestInput* awake = nullptr;

// A window that went away between asking and sending is no fault of a test.
int ignoreXErrors (Display*, XErrorEvent*) { return 0; }
} // namespace

XTestInput::XTestInput()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (! XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
    {
        XCloseDisplay (display);
        display = nullptr;
        return;
    }
    XSetErrorHandler (ignoreXErrors);
    awake = this;
}

XTestInput::~XTestInput()
{
    if (awake == this)
        awake = nullptr;
    if (display != nullptr)
    {
        XSync (display, False);
        XCloseDisplay (display);
    }
}

void XTestInput::fakeKey (unsigned long keysym, bool down)
{
    if (display == nullptr)
        return;

    const auto keycode = XKeysymToKeycode (display, (KeySym) keysym);
    if (keycode == 0)
        return; // no key of this keyboard map makes the symbol
    XTestFakeKeyEvent (display, keycode, down ? True : False, CurrentTime);
    XFlush (display);
}

void XTestInput::fakeModifiers (int modifiers, bool down)
{
    if ((modifiers & ctrl) != 0)
        fakeKey (XK_Control_L, down);
    if ((modifiers & shift) != 0)
        fakeKey (XK_Shift_L, down);
    if ((modifiers & alt) != 0)
        fakeKey (XK_Alt_L, down);
}

void XTestInput::keyDown (unsigned long keysym) { fakeKey (keysym, true); }
void XTestInput::keyUp (unsigned long keysym) { fakeKey (keysym, false); }

void XTestInput::tapKey (unsigned long keysym, int modifiers)
{
    fakeModifiers (modifiers, true);
    fakeKey (keysym, true);
    fakeKey (keysym, false);
    fakeModifiers (modifiers, false);
}

void XTestInput::typeText (const std::string& text)
{
    for (const char c : text)
    {
        if (c >= 'A' && c <= 'Z')
            tapKey ((unsigned long) (c - 'A' + 'a'), shift);
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            tapKey ((unsigned long) c);
        else if (c == ' ')
            tapKey (XK_space);
        else if (c == '-')
            tapKey (XK_minus);
        else if (c == '_')
            tapKey (XK_minus, shift);
        else if (c == '.')
            tapKey (XK_period);
    }
}

void XTestInput::moveMouse (int x, int y)
{
    if (display == nullptr)
        return;
    XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
    XFlush (display);
}

void XTestInput::fakeButton (int button, bool down, unsigned long delayMs)
{
    if (display == nullptr)
        return;
    XTestFakeButtonEvent (display, (unsigned int) button, down ? True : False, delayMs);
    XFlush (display);
}

void XTestInput::mouseDown (int button) { fakeButton (button, true, CurrentTime); }
void XTestInput::mouseUp (int button) { fakeButton (button, false, CurrentTime); }

void XTestInput::click (int x, int y, int button)
{
    moveMouse (x, y);
    // As a hand does it: the window under the pointer learns of the move before the press,
    // and the button is held for a moment. The server times the hold: JUCE takes a press
    // held past 300 ms (by the events' times) for a long press, which a click is not, and a
    // loaded machine could keep this thread away that long between the two.
    constexpr unsigned long holdMs = 20;
    sync (30);
    mouseDown (button);
    fakeButton (button, false, holdMs);
}

juce::Point<int> XTestInput::screenPixelOf (const juce::Component& component, juce::Point<int> local)
{
    const auto logical = component.localPointToGlobal (local.toFloat());
    const auto scale = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (logical.roundToInt())->scale;
    return (logical * (float) scale).roundToInt();
}

void XTestInput::clickOn (const juce::Component& component)
{
    clickOn (component, component.getLocalBounds().getCentre());
}

void XTestInput::clickOn (const juce::Component& component, juce::Point<int> local)
{
    const auto at = screenPixelOf (component, local);
    click (at.x, at.y);
}

void XTestInput::focusWindow (unsigned long window)
{
    if (display == nullptr || window == 0)
        return;
    XSetInputFocus (display, (Window) window, RevertToPointerRoot, CurrentTime);
    XFlush (display);
}

void XTestInput::wakeWindows()
{
    if (display == nullptr)
        return;

    // JUCE reads its X connection only when the socket has news. Events that Xlib had already
    // taken from the socket (during a repaint's round trip, say) wait in its queue until more
    // arrive; for a user's hand more always arrive, for a test a message to the windows under
    // the pointer and with the keyboard brings them. JUCE ignores the message itself.
    const auto root = DefaultRootWindow (display);
    Window rootReturn = 0, underPointer = 0, focus = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0, revert = 0;
    unsigned int buttons = 0;
    XQueryPointer (display, root, &rootReturn, &underPointer, &rootX, &rootY, &x, &y, &buttons);
    XGetInputFocus (display, &focus, &revert);

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.message_type = XInternAtom (display, "OVELIN_TEST_WAKE", False);
    event.xclient.format = 32;
    for (const auto window : { underPointer, focus == underPointer ? Window (0) : focus })
    {
        if (window == 0 || window == PointerRoot || window == root)
            continue;
        event.xclient.window = window;
        XSendEvent (display, window, False, NoEventMask, &event);
    }
    XFlush (display);
}

void XTestInput::waitForServer()
{
    if (display != nullptr)
        XSync (display, False);
}

void XTestInput::sync (int settleMs)
{
    waitForServer();
    pump (settleMs);
}

bool XTestInput::waitUntilViewable (unsigned long window, int timeoutMs)
{
    if (display == nullptr || window == 0)
        return false;
    return pumpUntil ([this, window]
                      {
                          XWindowAttributes attributes {};
                          return XGetWindowAttributes (display, (Window) window, &attributes) != 0 && attributes.map_state == IsViewable;
                      },
                      timeoutMs);
}

void XTestInput::pump (int ms)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    const bool dispatch = mm != nullptr && mm->isThisTheMessageThread();
    constexpr int sliceMs = 10;

    for (int left = ms; left > 0; left -= sliceMs)
    {
        if (awake != nullptr)
            awake->wakeWindows();
        if (dispatch)
            mm->runDispatchLoopUntil (std::min (sliceMs, left));
        else
            juce::Thread::sleep (std::min (sliceMs, left));
    }
}

bool XTestInput::pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pump (10);
    }
    return true;
}
} // namespace ovelin::test
