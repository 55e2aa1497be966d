// The standalone program itself, started as a child process on the test's X display with a
// home folder of its own: its window's size and place as X reports them, the size stored when
// the window closes the way a window manager closes it, and the help menu's audio settings.
#include "engine/SettingsStore.h"
#include "engine/UpdateChecker.h"
#include "support/TempHome.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

using ovelin::test::XTestInput;

namespace
{
// JUCE's notice band over the editor while the audio input is muted (the standalone's
// guard against a feedback loop, shown at first start).
constexpr int noticeBandHeight = 30;
// Start-up includes the audio device search (JACK, then ALSA); the sanitizer build is slower.
constexpr int startTimeoutMs = 30000;
constexpr int quitTimeoutMs = 15000;

/** The standalone program, running with its own HOME, its output discarded; killed when the
    test ends without having quit it. */
class Standalone
{
public:
    explicit Standalone (const juce::File& homeToUse) : home (homeToUse)
    {
        // This process's environment, but for the variables set below.
        const auto replaced = [] (const std::string& entry)
        {
            for (const char* name : { "HOME=", "XDG_CONFIG_HOME=", "XDG_CACHE_HOME=", "ASAN_OPTIONS=" })
                if (entry.rfind (name, 0) == 0)
                    return true;
            return false;
        };
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            if (! replaced (*e))
                env.emplace_back (*e);
        const auto path = home.getFullPathName().toStdString();
        env.push_back ("HOME=" + path);
        env.push_back ("XDG_CONFIG_HOME=" + path + "/.config");
        env.push_back ("XDG_CACHE_HOME=" + path + "/.cache");
        // Leaks are the sanitizer tests' business, not this program's exit.
        env.push_back ("ASAN_OPTIONS=detect_leaks=0");

        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back (e.data());
        envp.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
        std::string program = OVELIN_STANDALONE_PATH;
        char* argv[] = { program.data(), nullptr };
        if (posix_spawn (&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~Standalone()
    {
        if (pid > 0 && ! exited)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    bool started() const noexcept { return pid > 0; }
    pid_t getPid() const noexcept { return pid; }

    bool waitForExit (int timeoutMs)
    {
        for (int waited = 0; waited <= timeoutMs; waited += 20)
        {
            if (waitpid (pid, nullptr, WNOHANG) == pid)
                return exited = true;
            juce::Thread::sleep (20);
        }
        return false;
    }

private:
    juce::File home;
    pid_t pid = -1;
    bool exited = false;
};

/** This test's own connection to the X server, for what a window manager would see and do. */
class XSession
{
public:
    XSession() : display (XOpenDisplay (nullptr))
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

    /** The mapped top-level window of that process with that title, 0 until there is one. */
    Window findWindow (pid_t pid, const char* title) const
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
            return 0;

        Window found = 0;
        for (unsigned int i = count; i-- > 0 && found == 0;)
        {
            XWindowAttributes attributes;
            if (XGetWindowAttributes (display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
                continue;
            if (windowTitle (children[i]) == title && windowPid (children[i]).value_or (pid) == pid)
                found = children[i];
        }
        if (children != nullptr)
            XFree (children);
        return found;
    }

    Window waitForWindow (pid_t pid, const char* title, int timeoutMs = startTimeoutMs) const
    {
        for (int waited = 0; waited <= timeoutMs; waited += 50)
        {
            if (auto w = findWindow (pid, title))
                return w;
            juce::Thread::sleep (50);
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

    /** A window as X shows it. */
    struct Shown
    {
        Window window = 0;
        juce::Rectangle<int> bounds;
    };

    /** The program's window once it and its geometry have stayed the same for a while: the
        program lays itself out, and may make its window anew, after it first mapped it. */
    Shown settled (pid_t pid, const char* title = "Ovelin") const
    {
        Shown last;
        for (int stable = 0, waited = 0; stable < 4 && waited < startTimeoutMs; waited += 50)
        {
            Shown now;
            now.window = findWindow (pid, title);
            if (now.window != 0)
                now.bounds = geometry (now.window);
            stable = now.window != 0 && now.window == last.window && now.bounds == last.bounds ? stable + 1 : 0;
            last = now;
            juce::Thread::sleep (50);
        }
        return last;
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
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent (display, w, False, NoEventMask, &event);
        XSync (display, False);
    }

private:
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
juce::File homeWithSettings (const juce::String& name, std::initializer_list<std::pair<const char*, juce::String>> values)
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
juce::String storedSetting (const juce::File& home, const char* key)
{
    const auto xml = juce::XmlDocument::parse (home.getChildFile (".config/Kestrune/Ovelin/Ovelin.settings"));
    if (xml == nullptr)
        return {};
    for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
        if (e->getStringAttribute ("name") == key)
            return e->getStringAttribute ("val");
    return {};
}

struct StandaloneWindow : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (x.isOpen()) << "no X display";
        ASSERT_TRUE (juce::File (OVELIN_STANDALONE_PATH).existsAsFile());
    }

    /** The program's window, once it is shown and laid out. */
    XSession::Shown shownWindow (Standalone& program)
    {
        EXPECT_TRUE (program.started());
        const auto shown = x.settled (program.getPid());
        EXPECT_NE (shown.window, 0u) << "the program's window did not appear";
        return shown;
    }

    XSession x;
};
} // namespace

TEST_F (StandaloneWindow, OpensAtTheStoredSizeCentredAndStoresTheSizeShownWhenClosed)
{
    const auto home = homeWithSettings ("standalone-size", { { SettingsKeys::editorWidth, "1300" }, { SettingsKeys::editorHeight, "700" } });
    const auto screen = x.screen();
    int band = 0;
    {
        Standalone program (home);
        const auto [window, shown] = shownWindow (program);
        ASSERT_NE (window, 0u);
        band = shown.getHeight() - 700;
        EXPECT_EQ (shown.getWidth(), 1300);
        EXPECT_TRUE (band == 0 || band == noticeBandHeight) << shown.toString();
        EXPECT_TRUE (screen.contains (shown)) << shown.toString();
        EXPECT_NEAR (shown.getCentreX(), screen.getCentreX(), 1) << shown.toString();
        EXPECT_NEAR (shown.getCentreY(), screen.getCentreY(), 1) << shown.toString();

        // The user makes the window larger with the window manager, then closes it.
        x.resize (window, 1500, 650 + band);
        juce::Thread::sleep (300);
        const auto resized = x.settled (program.getPid());
        EXPECT_EQ (resized.bounds.getWidth(), 1500);
        x.askToClose (resized.window);
        ASSERT_TRUE (program.waitForExit (quitTimeoutMs));
    }
    EXPECT_EQ (storedSetting (home, SettingsKeys::editorWidth), "1500");
    EXPECT_EQ (storedSetting (home, SettingsKeys::editorHeight), "650");

    // The program's own device file holds the plug-in state it kept on quitting, readable by
    // JUCE's properties reader as before.
    {
        juce::PropertiesFile::Options options;
        juce::PropertiesFile deviceFile (home.getChildFile (".config/Ovelin.settings"), options);
        EXPECT_TRUE (deviceFile.getValue ("filterState").isNotEmpty());
    }

    // The next start comes back at that size.
    {
        Standalone program (home);
        const auto [window, shown] = shownWindow (program);
        ASSERT_NE (window, 0u);
        EXPECT_EQ (shown.getWidth(), 1500);
        EXPECT_EQ (shown.getHeight(), 650 + band);
        EXPECT_TRUE (screen.contains (shown)) << shown.toString();
        x.askToClose (window);
        ASSERT_TRUE (program.waitForExit (quitTimeoutMs));
    }
    EXPECT_EQ (storedSetting (home, SettingsKeys::editorWidth), "1500");
    EXPECT_EQ (storedSetting (home, SettingsKeys::editorHeight), "650");
}

// A stored size larger than the screen: the editor is shrunk until the window fits, and the
// window lies wholly on the screen.
TEST_F (StandaloneWindow, AWindowLargerThanTheScreenIsShrunkOntoIt)
{
    const auto screen = x.screen();
    ASSERT_LT (screen.getWidth(), 2200);
    const auto home = homeWithSettings ("standalone-large", { { SettingsKeys::editorWidth, "2200" }, { SettingsKeys::editorHeight, "1200" } });

    Standalone program (home);
    const auto [window, shown] = shownWindow (program);
    ASSERT_NE (window, 0u);
    EXPECT_TRUE (screen.contains (shown)) << shown.toString();
    EXPECT_EQ (shown.getWidth(), screen.getWidth());
    x.askToClose (window);
    ASSERT_TRUE (program.waitForExit (quitTimeoutMs));
    EXPECT_EQ (storedSetting (home, SettingsKeys::editorWidth), juce::String (screen.getWidth()));
}

// The help menu ("?", the header's rightmost pill) offers "Audio Settings..." as its last
// entry from the first showing of the window; choosing it opens the dialog.
TEST_F (StandaloneWindow, TheHelpMenuOpensTheAudioSettings)
{
    const auto home = homeWithSettings ("standalone-menu", {});
    Standalone program (home);
    const auto [window, shown] = shownWindow (program);
    ASSERT_NE (window, 0u);
    const int band = shown.getHeight() - 600;

    // The "?" pill: 28 px wide at the right end of the 40 px header, 12 px from the edge.
    XTestInput input;
    ASSERT_TRUE (input.isAvailable());
    input.click (shown.getRight() - 12 - 14, shown.getY() + band + 20);
    input.sync (300);

    // Up from no selection picks the menu's last entry; Return chooses it.
    input.focusWindow (window);
    input.tapKey (XK_Up);
    input.tapKey (XK_Return);
    input.sync();

    EXPECT_NE (x.waitForWindow (program.getPid(), "Audio Settings", 10000), 0u)
        << "no audio settings dialog";
}
