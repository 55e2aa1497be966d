#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

struct _XDisplay; // Xlib's Display, kept out of the header (its macros clash with JUCE's names)

namespace ovelin::test
{
/** Real keyboard and mouse input on the test's X display, made by the X server itself through
    the XTest extension: JUCE sees these events exactly as it sees a user's (it ignores key
    events that a client sends with XSendEvent). For what depends on the window system: focus
    after clicks, menus and dialogs, key routing, window sizes.

    The events go to whatever window X routes them to: on a bare Xvfb (no window manager) the
    keyboard follows the pointer unless a client set the input focus, so move the pointer into
    the window under test first (clickOn does).

    Message thread of the test process (the pumping runs JUCE's message loop). Each instance
    opens its own connection to $DISPLAY and closes it when destroyed. */
class XTestInput
{
public:
    /** Modifier keys held around a key tap (combine with |). */
    enum Modifiers
    {
        none = 0,
        shift = 1,
        ctrl = 2,
        alt = 4
    };

    /** The waits' give-up when the caller names none: far beyond what the window system and
        the message loop take for a window, a key or a click on a loaded machine running the
        sanitizer build (seconds, where an idle one takes milliseconds). */
    static constexpr int giveUpMs = 30000;

    XTestInput();
    ~XTestInput();

    /** False without a display or without the XTest extension; every call then does nothing. */
    bool isAvailable() const noexcept { return display != nullptr; }

    /** A key by its keysym (the XK_ constants of <X11/keysym.h>, e.g. XK_Return, XK_a). */
    void keyDown (unsigned long keysym);
    void keyUp (unsigned long keysym);
    /** Presses the modifiers, presses and releases the key, releases the modifiers. */
    void tapKey (unsigned long keysym, int modifiers = none);
    /** Types ASCII letters, digits, space, '-', '_' and '.' key by key (capitals with Shift). */
    void typeText (const std::string& text);

    /** The pointer to a position in screen pixels. */
    void moveMouse (int x, int y);
    void mouseDown (int button = 1);
    void mouseUp (int button = 1);
    /** Moves there, presses and releases the button. */
    void click (int x, int y, int button = 1);
    /** Clicks a point of a component on the desktop (its centre by default), in the component's
        own coordinates; transforms and the display scale are taken into account. */
    void clickOn (const juce::Component& component);
    void clickOn (const juce::Component& component, juce::Point<int> local);
    /** The screen pixel of a point of a component. */
    static juce::Point<int> screenPixelOf (const juce::Component& component, juce::Point<int> local);

    /** Gives the X keyboard focus to a window (an X window id, such as a JUCE peer's native
        handle), so keys reach it even when another client moved the focus elsewhere. */
    void focusWindow (unsigned long window);

    /** Waits until the X server has handled every event sent so far, then runs JUCE's message
        loop for settleMs so that this process's windows have received and handled them. */
    void sync (int settleMs = 60);

    /** Waits until the X server has handled every event sent so far, running no message loop:
        the server has then written them to the connections of the windows they went to, ahead
        of the reply to any request those connections make afterwards. */
    void waitForServer();

    /** Runs JUCE's message loop until the X server shows the window (an X window id, such as a
        JUCE peer's native handle) as viewable, where the pointer and the keyboard can reach
        it; false if it is not within the time. JUCE tells its component it is showing before
        its map request has reached the server. */
    bool waitUntilViewable (unsigned long window, int timeoutMs = giveUpMs);

    /** Runs JUCE's message loop for a while (sleeps when called off the message thread). */
    static void pump (int ms);
    /** Runs JUCE's message loop until the condition holds (true) or the time is up (false). */
    static bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = giveUpMs);

    /** Makes the windows under the pointer and with the keyboard read their X events (see
        the .cpp); pump does it for the newest instance every few milliseconds. */
    void wakeWindows();

private:
    void fakeKey (unsigned long keysym, bool down);
    void fakeModifiers (int modifiers, bool down);
    /** A press or release, made by the server that many milliseconds after it reads the
        request (CurrentTime, 0: at once). */
    void fakeButton (int button, bool down, unsigned long delayMs);

    ::_XDisplay* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE (XTestInput)
};
} // namespace ovelin::test
