#include "support/XTestInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>

namespace ovelin::test
{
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
    }
}

XTestInput::~XTestInput()
{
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

void XTestInput::mouseDown (int button)
{
    if (display == nullptr)
        return;
    XTestFakeButtonEvent (display, (unsigned int) button, True, CurrentTime);
    XFlush (display);
}

void XTestInput::mouseUp (int button)
{
    if (display == nullptr)
        return;
    XTestFakeButtonEvent (display, (unsigned int) button, False, CurrentTime);
    XFlush (display);
}

void XTestInput::click (int x, int y, int button)
{
    moveMouse (x, y);
    // The window under the pointer learns of the move before the press, as with a real mouse.
    sync (20);
    mouseDown (button);
    mouseUp (button);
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

void XTestInput::sync (int settleMs)
{
    if (display != nullptr)
        XSync (display, False);
    pump (settleMs);
}

void XTestInput::pump (int ms)
{
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
        mm->runDispatchLoopUntil (ms);
    else
        juce::Thread::sleep (ms);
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
