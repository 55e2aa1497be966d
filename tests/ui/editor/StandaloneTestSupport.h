#pragma once

// The standalone program run as a child process by the tests, and what they need around it: a
// home folder of its own with a settings file, the test's own connection to the X server (what a
// window manager would see and do), and private screens (Xvfb) under a real window manager.
#include "engine/SettingsStore.h"
#include "engine/UpdateChecker.h"
#include "support/ChildLifetime.h"
#include "support/TempHome.h"

// The test framework before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace juce
{
// Sizes and places in failure messages as numbers (found by the test framework beside the type).
inline void PrintTo (const Point<int>& p, std::ostream* os) { *os << p.x << " x " << p.y; }
} // namespace juce

namespace ovelin::test
{
// JUCE's notice band over the editor while the audio input is muted (the standalone's
// guard against a feedback loop, shown at first start).
inline constexpr int noticeBandHeight = 30;
// Hang guards, far above what each takes. Start-up includes the audio device search (JACK, then
// ALSA); the sanitizer build is slower.
inline constexpr int startTimeoutMs = 30000;
// Quitting saves the settings and tears down windows painted at up to twice the size: a
// machine running four such programs beside a compile took well over 15 s where an idle one
// takes one.
inline constexpr int quitTimeoutMs = 60000;
// What the program and the window manager make of one key, click or request; a busy machine
// running the sanitizer build takes seconds where an idle one takes milliseconds.
inline constexpr int reactionTimeoutMs = 30000;

/** This process's environment with these NAME=value entries set in place of its own, and
    without the variables named in `removed`. */
inline std::vector<std::string> environmentWith (const std::vector<std::string>& set, const std::vector<std::string>& removed = {})
{
    const auto replaced = [&] (const std::string& entry)
    {
        return std::any_of (set.begin(), set.end(), [&] (const std::string& s)
                            { return entry.compare (0, s.find ('=') + 1, s, 0, s.find ('=') + 1) == 0; })
               || std::any_of (removed.begin(), removed.end(), [&] (const std::string& name)
                               { return entry.compare (0, name.size() + 1, name + "=") == 0; });
    };
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (! replaced (*e))
            env.emplace_back (*e);
    env.insert (env.end(), set.begin(), set.end());
    return env;
}

/** Starts a program (looked up on PATH) with that environment, its output discarded (its error
    output written to a file instead, when a path is given), in a process group of its own when
    asked; -1 when it cannot be started. The program (or its group) ends with this process. */
inline pid_t spawnQuietly (std::vector<std::string> args, std::vector<std::string> env, bool ownGroup,
                           const std::string& errorOutput = {})
{
    args = ownGroup ? groupEndingWithThisProcess (std::move (args)) : endingWithThisProcess (std::move (args));
    auto argv = nullTerminated (args);
    auto envp = nullTerminated (env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    if (errorOutput.empty())
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_addopen (&actions, 2, errorOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    if (ownGroup)
    {
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup (&attributes, 0);
    }
    pid_t pid = -1;
    if (posix_spawnp (&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);
    return pid;
}

/** How the standalone program is started beyond its home: environment variables set or
    removed, and a file for its error output (discarded otherwise). */
struct StartOptions
{
    std::vector<std::string> environment;
    std::vector<std::string> unset;
    std::string errorOutput;
};

/** The standalone program, running with its own HOME, its output discarded; killed when the
    test ends without having quit it. */
class Standalone
{
public:
    explicit Standalone (const juce::File& homeToUse, const StartOptions& options = {}) : home (homeToUse)
    {
        const auto path = home.getFullPathName().toStdString();
        // Leaks are the sanitizer tests' business, not this program's exit.
        std::vector<std::string> env { "HOME=" + path, "XDG_CONFIG_HOME=" + path + "/.config",
                                       "XDG_CACHE_HOME=" + path + "/.cache", "ASAN_OPTIONS=detect_leaks=0" };
        env.insert (env.end(), options.environment.begin(), options.environment.end());
        pid = spawnQuietly ({ OVELIN_STANDALONE_PATH }, environmentWith (env, options.unset), false, options.errorOutput);
    }

    ~Standalone()
    {
        if (pid > 0 && ! exited)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
            removeSharedMemoryOf (pid);
        }
    }

    bool started() const noexcept { return pid > 0; }
    pid_t getPid() const noexcept { return pid; }

    bool waitForExit (int timeoutMs)
    {
        for (int waited = 0; waited <= timeoutMs; waited += 20)
        {
            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                removeSharedMemoryOf (pid); // what a program that did not end normally left
                return exited = true;
            }
            juce::Thread::sleep (20);
        }
        return false;
    }

    /** How the program ended, as a shell tells it: its exit status, or 128 plus the number of
        the signal that ended it; -1 while it has not been seen to end. */
    int exitStatus() const noexcept
    {
        if (! exited)
            return -1;
        return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    }

private:
    juce::File home;
    pid_t pid = -1;
    int status = 0;
    bool exited = false;
};

/** This test's own connection to the X server, for what a window manager would see and do. */
class XSession
{
public:
    explicit XSession (const char* name = nullptr) : display (XOpenDisplay (name))
    {
        // Other tests' windows come and go while this one looks at the screen: a window gone
        // between listing and asking is no error here (Xlib's default handler would exit).
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    }
    ~XSession()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool isOpen() const noexcept { return display != nullptr; }

    juce::Rectangle<int> screen() const
    {
        return { 0, 0, DisplayWidth (display, DefaultScreen (display)), DisplayHeight (display, DefaultScreen (display)) };
    }

    /** The mapped top-level window of that process with that title, 0 until there is one.
        Under a window manager it lies inside the manager's frame, a few levels down. */
    Window findWindow (pid_t pid, const char* title, Window parentToSearch = 0, int depth = 0) const
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, depth == 0 ? DefaultRootWindow (display) : parentToSearch, &root, &parent, &children, &count) == 0)
            return 0;

        Window found = 0;
        for (unsigned int i = count; i-- > 0 && found == 0;)
        {
            XWindowAttributes attributes;
            if (XGetWindowAttributes (display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
                continue;
            if (windowTitle (children[i]) == title && windowPid (children[i]).value_or (pid) == pid)
                found = children[i];
            else if (depth < 3)
                found = findWindow (pid, title, children[i], depth + 1);
        }
        if (children != nullptr)
            XFree (children);
        return found;
    }

    Window waitForWindow (pid_t pid, const char* title, int timeoutMs = startTimeoutMs) const
    {
        for (int waited = 0; waited <= timeoutMs; waited += 10)
        {
            if (auto w = findWindow (pid, title))
                return w;
            juce::Thread::sleep (10);
        }
        return 0;
    }

    juce::Rectangle<int> geometry (Window w) const
    {
        XWindowAttributes a;
        if (XGetWindowAttributes (display, w, &a) == 0)
            return {};
        Window child = 0;
        int x = 0, y = 0;
        XTranslateCoordinates (display, w, DefaultRootWindow (display), 0, 0, &x, &y, &child);
        return { x, y, a.width, a.height };
    }

    /** What a window manager does when the user drags the window's corner. */
    void resize (Window w, int width, int height) const
    {
        XResizeWindow (display, w, (unsigned int) width, (unsigned int) height);
        XSync (display, False);
    }

    /** What a window manager sends when the user clicks the window's close button. */
    void askToClose (Window w) const
    {
        send (w, w, "WM_PROTOCOLS", { (long) XInternAtom (display, "WM_DELETE_WINDOW", False), CurrentTime });
    }

    Display* get() const noexcept { return display; }

    /** The window's size hints once they hold limits (none after the start timeout): JUCE
        writes bare position and size hints for an instant whenever it sets the window's
        bounds, and the limits follow at once, but a loaded machine may be read between. */
    XSizeHints limitsOf (Window w) const
    {
        for (int waited = 0; waited < startTimeoutMs; waited += 50)
        {
            XSizeHints hints {};
            long supplied = 0;
            if (XGetWMNormalHints (display, w, &hints, &supplied) != 0 && (hints.flags & PMinSize) != 0 && (hints.flags & PMaxSize) != 0)
                return hints;
            juce::Thread::sleep (50);
        }
        return {};
    }

    /** A window property of 32-bit items (CARDINAL, WINDOW), empty when absent. */
    std::vector<long> longs (Window w, const char* name, Atom type) const
    {
        std::vector<long> values;
        Atom actual = None;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty (display, w, XInternAtom (display, name, False), 0, 16, False, type, &actual, &format, &items,
                                &remaining, &data) == Success
            && data != nullptr && format == 32)
            values.assign (reinterpret_cast<long*> (data), reinterpret_cast<long*> (data) + items);
        if (data != nullptr)
            XFree (data);
        return values;
    }

    /** Whether the window's _NET_WM_STATE holds that state (as _NET_WM_STATE_MAXIMIZED_VERT). */
    bool hasState (Window w, const char* state) const
    {
        const auto states = longs (w, "_NET_WM_STATE", XA_ATOM);
        return std::find (states.begin(), states.end(), (long) XInternAtom (display, state, False)) != states.end();
    }

    /** The window's _NET_WM_NAME (UTF-8) as bytes, empty when it has none. */
    std::string netWmName (Window w) const
    {
        std::string name;
        Atom actual = None;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty (display, w, XInternAtom (display, "_NET_WM_NAME", False), 0, 256, False,
                                XInternAtom (display, "UTF8_STRING", False), &actual, &format, &items, &remaining, &data) == Success
            && data != nullptr && format == 8)
            name.assign (reinterpret_cast<const char*> (data), items);
        if (data != nullptr)
            XFree (data);
        return name;
    }

    /** The window manager's frame around a client window (left, right, top, bottom). */
    juce::BorderSize<int> frameOf (Window w) const
    {
        const auto e = longs (w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        return e.size() == 4 ? juce::BorderSize<int> ((int) e[2], (int) e[0], (int) e[3], (int) e[1]) : juce::BorderSize<int>();
    }

    /** The parent of a client window just below the root: the manager's frame (or the window). */
    Window topLevelOf (Window w) const
    {
        for (;;)
        {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree (display, w, &root, &parent, &children, &count) == 0)
                return w;
            if (children != nullptr)
                XFree (children);
            if (parent == root || parent == 0)
                return w;
            w = parent;
        }
    }

    /** What a pager or a click on a task bar asks the window manager: make this window active. */
    void askToActivate (Window w) const
    {
        constexpr long fromAPager = 2; // the manager does as asked
        send (DefaultRootWindow (display), w, "_NET_ACTIVE_WINDOW", { fromAPager });
    }

    /** The window the manager names active, 0 when none. */
    Window activeWindow() const
    {
        const auto active = longs (DefaultRootWindow (display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        return active.size() == 1 ? (Window) active[0] : 0;
    }

    /** The windows the manager names as its clients that are not of that process, by title:
        another program's window on the screen, which no test wants unless it puts it there. */
    std::vector<std::string> clientsNotOf (pid_t pid) const
    {
        std::vector<std::string> others;
        for (const auto w : longs (DefaultRootWindow (display), "_NET_CLIENT_LIST", XA_WINDOW))
            if (windowPid ((Window) w) != pid)
                others.push_back (windowTitle ((Window) w));
        return others;
    }

    /** The usable part of the screen: the manager's work area (desktop 0), else the screen. */
    juce::Rectangle<int> workArea() const
    {
        const auto area = longs (DefaultRootWindow (display), "_NET_WORKAREA", XA_CARDINAL);
        if (area.size() >= 4 && area[2] > 0 && area[3] > 0)
            return { (int) area[0], (int) area[1], (int) area[2], (int) area[3] };
        return screen();
    }

    /** What a double click on the title bar asks the window manager: maximise the window. */
    void askToMaximise (Window w) const
    {
        constexpr long add = 1, fromAPager = 2;
        send (DefaultRootWindow (display), w, "_NET_WM_STATE",
              { add, (long) XInternAtom (display, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                (long) XInternAtom (display, "_NET_WM_STATE_MAXIMIZED_HORZ", False), fromAPager });
    }

    /** What a pager or `wmctrl -e` asks the window manager: this place of the client area. */
    void askToMove (Window w, int x, int y) const { askToMoveResize (w, xAndY, x, y, 0, 0); }

    /** What a pager or `wmctrl -e` asks the window manager: this client size. */
    void askToResize (Window w, int width, int height) const { askToMoveResize (w, widthAndHeight, 0, 0, width, height); }

    /** What `wmctrl -e` asks the window manager: this place and this size, in one request. The
        manager handles the request whole, so a window seen at the new place shows that it has
        handled the size too, also where the size it makes of it is the one the window had. */
    void askToMoveAndResize (Window w, int x, int y, int width, int height) const
    {
        askToMoveResize (w, xAndY | widthAndHeight, x, y, width, height);
    }

private:
    // _NET_MOVERESIZE_WINDOW's flags: which of the values the manager is to take.
    static constexpr long xAndY = (1L << 8) | (1L << 9), widthAndHeight = (1L << 10) | (1L << 11);

    /** A _NET_MOVERESIZE_WINDOW request from a pager, the place (when asked) that of the client
        area. */
    void askToMoveResize (Window w, long values, int x, int y, int width, int height) const
    {
        constexpr long staticGravity = 10, fromAPager = 2L << 12;
        const long gravity = (values & xAndY) != 0 ? staticGravity : 0;
        send (DefaultRootWindow (display), w, "_NET_MOVERESIZE_WINDOW", { gravity | values | fromAPager, x, y, width, height });
    }

    /** A client message about a window: to the window manager (sent to the root) or to the
        window itself. */
    void send (Window to, Window about, const char* type, std::initializer_list<long> data) const
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = about;
        event.xclient.message_type = XInternAtom (display, type, False);
        event.xclient.format = 32;
        std::copy (data.begin(), data.end(), event.xclient.data.l);
        const long mask = to == about ? NoEventMask : SubstructureRedirectMask | SubstructureNotifyMask;
        XSendEvent (display, to, False, mask, &event);
        XSync (display, False);
    }

    /** WM_NAME as bytes, whatever its encoding (JUCE writes UTF8_STRING). */
    std::string windowTitle (Window w) const
    {
        XTextProperty property {};
        std::string title;
        if (XGetWMName (display, w, &property) != 0 && property.value != nullptr)
        {
            title.assign (reinterpret_cast<const char*> (property.value), property.nitems);
            XFree (property.value);
        }
        return title;
    }

    std::optional<pid_t> windowPid (Window w) const
    {
        const Atom pidAtom = XInternAtom (display, "_NET_WM_PID", True);
        if (pidAtom == None)
            return std::nullopt;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        std::optional<pid_t> result;
        if (XGetWindowProperty (display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &remaining, &data) == Success
            && data != nullptr && items == 1 && format == 32)
            result = (pid_t) *reinterpret_cast<unsigned long*> (data);
        if (data != nullptr)
            XFree (data);
        return result;
    }

    Display* display;
};

/** A fresh home for one run of the program, with a settings file holding these values (and
    today's update check made, so the program stays off the network). */
inline juce::File homeWithSettings (const juce::String& name, std::initializer_list<std::pair<const char*, juce::String>> values)
{
    const auto home = juce::File (ovelin::test::tempHome()).getChildFile (name);
    home.deleteRecursively();
    const auto settings = home.getChildFile (".config/Kestrune/Ovelin/Ovelin.settings");
    settings.getParentDirectory().createDirectory();

    juce::XmlElement root ("PROPERTIES");
    auto add = [&] (const char* key, const juce::String& value)
    {
        auto* e = root.createNewChildElement ("VALUE");
        e->setAttribute ("name", key);
        e->setAttribute ("val", value);
    };
    add (SettingsKeys::lastUpdateCheckDate, todayDateString());
    for (const auto& [key, value] : values)
        add (key, value);
    root.writeTo (settings);
    return home;
}

/** A value of the program's settings file in that home, empty when there is none. */
inline juce::String storedSetting (const juce::File& home, const char* key)
{
    const auto xml = juce::XmlDocument::parse (home.getChildFile (".config/Kestrune/Ovelin/Ovelin.settings"));
    if (xml == nullptr)
        return {};
    for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
        if (e->getStringAttribute ("name") == key)
            return e->getStringAttribute ("val");
    return {};
}

/** The program's client window under a window manager, its frame's extents and the frame on
    the screen. */
struct Placed
{
    Window client = 0;
    juce::Rectangle<int> bounds; // the client area
    juce::BorderSize<int> frame;
    juce::Rectangle<int> outer() const { return frame.addedTo (bounds); }
};

// How long a place holds still before it counts.
inline constexpr int placedAfterMs = 1000;

/** The program's window with that title once the manager and the program are done placing
    it: its place has held still for a while and is as wanted. The program moves its window
    once the manager's place has held still, which on a loaded machine may come a second or
    more after the window appeared; a place that is not as wanted is waited out, up to the time
    a start may take, and then returned as it is (for the test to report). */
inline Placed placedWindow (const XSession& x, Standalone& program, const std::function<bool (const Placed&)>& wanted = {},
                            const char* title = "Ovelin")
{
    EXPECT_TRUE (program.started());
    Placed last;
    for (int held = 0, waited = 0; waited < startTimeoutMs; waited += 50)
    {
        Placed now;
        now.client = x.findWindow (program.getPid(), title);
        if (now.client != 0)
        {
            now.bounds = x.geometry (now.client);
            now.frame = x.frameOf (now.client);
        }
        const bool same = now.client != 0 && now.client == last.client && now.bounds == last.bounds && now.frame == last.frame;
        held = same && (! wanted || wanted (now)) ? held + 50 : 0;
        last = now;
        if (held >= placedAfterMs)
            break;
        juce::Thread::sleep (50);
    }
    EXPECT_EQ (x.clientsNotOf (program.getPid()), std::vector<std::string>()) << "another program's window is on the screen";
    return last;
}

/** The program's own device file in that home (JUCE's properties format): the audio device
    setup, the plug-in state and the window's place. */
inline juce::File deviceFileIn (const juce::File& home) { return home.getChildFile (".config/Ovelin.settings"); }

/** A child process of this test in a process group of its own, the whole group ended when
    the object dies (a manager started through dbus-run-session brings a bus and helpers). */
struct ChildProcess
{
    pid_t pid = -1;

    void start (const std::vector<std::string>& args, const std::vector<std::string>& env)
    {
        pid = spawnQuietly (args, environmentWith (env), true);
    }

    ~ChildProcess() { stop(); }

    /** Sends a signal to the process, and to its group when it leads one. */
    void signal (int number) const
    {
        if (pid <= 0)
            return;
        kill (pid, number);
        kill (-pid, number);
    }

    /** Ends the process (and its group when it leads one): asked first, then killed. */
    void stop()
    {
        if (pid <= 0)
            return;
        signal (SIGCONT); // a stopped process takes no other signal but a kill
        signal (SIGTERM);
        // Its end is seen without reaping it: until it is reaped its number cannot be given to
        // another process, so the kill below cannot reach another run's process group.
        siginfo_t ended {};
        for (int waited = 0; waited < 3000; waited += 20)
        {
            ended.si_pid = 0;
            if (waitid (P_PID, (id_t) pid, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == pid)
                break;
            juce::Thread::sleep (20);
        }
        signal (SIGKILL); // the process if it did not end, and helpers the group leader left behind
        waitpid (pid, nullptr, 0);
        pid = -1;
    }
};

/** A window manager as a desktop user's session starts it. */
struct Manager
{
    const char* name;
    std::vector<std::string> command;
    std::vector<std::string> env;
    bool offersFrameRequest; // answers _NET_REQUEST_FRAME_EXTENTS before the window is mapped
    bool hasAPanel;          // its own panel or toolbar makes the work area smaller than the screen
    const char* setLast;     // the root property it sets last as it starts, on every machine
    bool sessionBus;         // runs with a session bus of its own, as a desktop session gives it
    // Its own configuration, written into its home before it starts: where it is to be
    // found, and its contents.
    std::vector<std::pair<std::string, std::string>> files = {};
};

// Fluxbox's configuration: its toolbar shown at the bottom, no command run at start, and the
// background painted in one colour by its own fbsetroot. The style's picture would go through
// fbsetbg to whichever wallpaper setter the machine has (feh, hsetroot and others, which a
// user's machine often has and setup does not install), and with none to a complaint in an
// xmessage window that takes the focus. "background: none" does not spare that: fbsetbg is
// still run to restore the last wallpaper. The configuration's version is fluxbox's own, so
// that it runs no converter on it.
inline const char* const fluxboxInit = "session.configVersion: 13\n"
                                       "session.styleOverlay: ~/.fluxbox/overlay\n"
                                       "session.screen0.rootCommand:\n"
                                       "session.screen0.toolbar.visible: true\n"
                                       "session.screen0.toolbar.placement: BottomCenter\n";
inline const char* const fluxboxOverlay = "background: flat\n"
                                          "background.color: #303030\n"
                                          "background.pixmap:\n";

// The session bus of a manager that needs one: the policy of the system's session bus, listening
// in the manager's own runtime folder. The system's configuration listens on a socket of a random
// name in /tmp, which stays there whenever the bus daemon is killed rather than asked to end.
inline const char* const sessionBusConfig = "<busconfig>\n"
                                            "  <type>session</type>\n"
                                            "  <keep_umask/>\n"
                                            "  <listen>unix:runtime=yes</listen>\n"
                                            "  <auth>EXTERNAL</auth>\n"
                                            "  <standard_session_servicedirs/>\n"
                                            "  <policy context=\"default\">\n"
                                            "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                            "    <allow eavesdrop=\"true\"/>\n"
                                            "    <allow own=\"*\"/>\n"
                                            "  </policy>\n"
                                            "</busconfig>\n";

inline const Manager& managerNamed (const std::string& name)
{
    static const std::vector<Manager> managers {
        { "openbox", { "openbox" }, {}, true, false, "_NET_CLIENT_LIST", false },
        // KDE Plasma's manager, as it runs on X11; compositing off, which spares the CPU
        // (llvmpipe) and changes nothing of where windows go.
        { "kwin", { "kwin_x11", "--replace" }, { "QT_QPA_PLATFORM=xcb", "KWIN_COMPOSE=N" }, false, false, "_NET_CLIENT_LIST", true },
        // With its toolbar at the bottom: the work area is the screen less the toolbar, which
        // it sets last as it starts, once the toolbar is placed.
        { "fluxbox", { "fluxbox" }, {}, true, true, "_NET_WORKAREA", false,
          { { ".fluxbox/init", fluxboxInit }, { ".fluxbox/overlay", fluxboxOverlay } } },
        // Xfce's manager; its settings come from xfconf over the session bus. Compositing off.
        // As it starts it names no window active, last.
        { "xfwm4", { "xfwm4", "--replace", "--compositor=off" }, {}, true, false, "_NET_ACTIVE_WINDOW", true },
    };
    for (const auto& m : managers)
        if (name == m.name)
            return m;
    return managers.front();
}

/** The screen a managed test runs on: its size in pixels, the display scale that the
    desktop's settings daemon announces (GNOME's and Xfce's 200 % scaling), 1 for none, and
    for openbox the size of its title font (which sets the height of its title bar), 0 for the
    manager's own settings. */
struct ScreenSetup
{
    int width = 1600, height = 1000;
    int scale = 1;
    int openboxTitlePoints = 0;
};

/** An openbox configuration whose window titles are in JetBrains Mono (which setup installs)
    at that size: the frame's height then depends on no font this machine happens to have. */
inline juce::String openboxConfigWithTitlesAt (int points)
{
    const auto font = [points] (const char* place)
    {
        return juce::String ("    <font place=\"") + place + "\"><name>JetBrains Mono</name><size>" + juce::String (points)
               + "</size><weight>bold</weight></font>\n";
    };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
           "  <theme>\n"
           "    <name>Clearlooks</name>\n"
           + font ("ActiveWindow") + font ("InactiveWindow")
           + "  </theme>\n"
             "</openbox_config>\n";
}

/** A screen of this test's own (Xvfb) with a window manager managing it (and, at a scale above
    1, an XSettings daemon announcing it), made the display of this process and its children
    while the object lives. Never the shared display: a window manager there would change every
    other test's windows. The manager's own files go to a home folder of its own. */
class ManagedScreen
{
public:
    explicit ManagedScreen (const Manager& manager, ScreenSetup setup = {})
    {
        int pipeFds[2];
        if (pipe (pipeFds) != 0)
            return;
        // Xvfb writes its display number to the descriptor named by -displayfd.
        constexpr int numberFd = 3;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, pipeFds[1], numberFd);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
        // Asked to end when this process is gone, so that it removes its socket and lock file.
        auto args = endingWithThisProcess ({ "Xvfb", "-displayfd", "3", "-screen", "0",
                                             std::to_string (setup.width) + "x" + std::to_string (setup.height) + "x24",
                                             "-nolisten", "tcp" },
                                           "TERM");
        auto xvfbArgs = nullTerminated (args);
        posix_spawnp (&server.pid, xvfbArgs[0], &actions, nullptr, xvfbArgs.data(), environ);
        posix_spawn_file_actions_destroy (&actions);
        close (pipeFds[1]);

        std::string number;
        pollfd pending { pipeFds[0], POLLIN, 0 };
        char c = 0;
        while (poll (&pending, 1, startTimeoutMs) == 1 && read (pipeFds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close (pipeFds[0]);
        if (number.empty())
            return;

        if (const char* old = std::getenv ("DISPLAY"))
            previousDisplay = old;
        name = ":" + number;
        setenv ("DISPLAY", name.c_str(), 1);

        const auto managerHome = juce::File (ovelin::test::tempHome()).getChildFile (std::string ("wm-") + manager.name);
        managerHome.createDirectory();
        const auto home = managerHome.getFullPathName().toStdString();
        auto env = manager.env;
        env.insert (env.end(), { "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "XDG_CACHE_HOME=" + home + "/.cache",
                                 "XDG_DATA_HOME=" + home + "/.local/share", "XDG_RUNTIME_DIR=" + home });
        chmod (home.c_str(), 0700);
        XSession x (name.c_str());

        if (setup.scale > 1)
        {
            // The settings daemon first, as a desktop session starts it: every X client reads
            // the scale when it connects.
            const auto settingsFile = managerHome.getChildFile ("xsettingsd.conf");
            settingsFile.replaceWithText ("Gdk/WindowScalingFactor " + juce::String (setup.scale) + "\n");
            settingsDaemon.start ({ "xsettingsd", "-c", settingsFile.getFullPathName().toStdString() }, {});
            const auto owner = XInternAtom (x.get(), "_XSETTINGS_S0", False);
            for (int waited = 0; x.isOpen() && waited < startTimeoutMs && XGetSelectionOwner (x.get(), owner) == None; waited += 50)
                juce::Thread::sleep (50);
        }
        for (const auto& [path, contents] : manager.files)
        {
            const auto file = managerHome.getChildFile (path);
            file.getParentDirectory().createDirectory();
            file.replaceWithText (contents, false, false, "\n"); // its lines as written, no CR
        }
        auto command = manager.command;
        if (manager.sessionBus)
        {
            const auto config = managerHome.getChildFile ("session-bus.conf");
            config.replaceWithText (sessionBusConfig);
            command.insert (command.begin(), { "dbus-run-session", "--config-file=" + config.getFullPathName().toStdString(), "--" });
        }
        if (setup.openboxTitlePoints > 0)
        {
            const auto config = managerHome.getChildFile ("rc.xml");
            config.replaceWithText (openboxConfigWithTitlesAt (setup.openboxTitlePoints));
            command.insert (command.end(), { "--config-file", config.getFullPathName().toStdString() });
        }
        managerProcess.start (command, env);

        // Managing once it names its check window on the root and has set what it sets last as
        // it starts; for a manager with a panel of its own, once the panel took its share of the
        // screen. Each condition is what the manager itself sets on every machine, never what
        // another program's window sets off (fluxbox names an active window only when one
        // takes the focus).
        const auto rootHas = [&x] (const char* property)
        {
            Atom actual = None;
            int format = 0;
            unsigned long items = 0, remaining = 0;
            unsigned char* data = nullptr;
            const bool found = XGetWindowProperty (x.get(), DefaultRootWindow (x.get()), XInternAtom (x.get(), property, False), 0, 1,
                                                   False, AnyPropertyType, &actual, &format, &items, &remaining, &data)
                                   == Success
                               && actual != None;
            if (data != nullptr)
                XFree (data);
            return found;
        };
        for (int waited = 0; x.isOpen() && waited < startTimeoutMs && ! managing; waited += 50)
        {
            managing = rootHas ("_NET_SUPPORTING_WM_CHECK") && rootHas (manager.setLast)
                       && (! manager.hasAPanel || x.workArea() != x.screen());
            if (! managing)
                juce::Thread::sleep (50);
        }
    }

    ~ManagedScreen()
    {
        if (previousDisplay.empty())
            unsetenv ("DISPLAY");
        else
            setenv ("DISPLAY", previousDisplay.c_str(), 1);
    }

    bool isManaging() const noexcept { return managing; }
    const char* getName() const noexcept { return name.c_str(); }

    /** Stops the window manager, or lets it go on: a manager that a busy machine holds up
        answers nothing meanwhile, and then all that was asked of it in turn. */
    void holdManager (bool held) { managerProcess.signal (held ? SIGSTOP : SIGCONT); }

    /** Ends the X server, as when a desktop session ends: its clients lose their connection. */
    void stopServer() { server.stop(); }

private:
    ChildProcess server, settingsDaemon, managerProcess; // the manager dies first
    std::string name, previousDisplay;
    bool managing = false;
};
} // namespace ovelin::test
