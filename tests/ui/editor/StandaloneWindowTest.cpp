// The standalone program itself, started as a child process with a home folder of its own:
// on the test's X display (no window manager) its window's size and place as X reports them,
// the size stored when the window closes the way a window manager closes it, and the help
// menu's audio settings; on a private screen under each of four window managers (openbox,
// KDE's KWin, fluxbox, xfwm4, each placing new windows and answering their requests in its own
// way, and no other program's window on the screen)
// how it is first mapped and placed in the work area, the size limits and resizes past them,
// the first key and click, and the place kept across restarts.
#include "support/XTestInput.h"
#include "ui/editor/StandaloneTestSupport.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <X11/keysym.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

using namespace ovelin::test;

namespace
{
/** The windows mapped on the root and their sizes in the last configure event before each
    map, as a client watching the root sees them from the moment it was made. */
class MapWatch
{
public:
    explicit MapWatch (const char* display) : x (display)
    {
        XSelectInput (x.get(), DefaultRootWindow (x.get()), SubstructureNotifyMask);
        XSync (x.get(), False);
    }

    struct Mapped
    {
        Window window = 0;
        bool overrideRedirect = false;
        juce::Rectangle<int> lastConfigured; // empty when no configure event came before the map
    };

    /** Reads what arrived so far; returns every map in order. */
    const std::vector<Mapped>& maps()
    {
        while (XPending (x.get()) > 0)
        {
            XEvent e;
            XNextEvent (x.get(), &e);
            if (e.type == ConfigureNotify)
                configured[e.xconfigure.window] = { e.xconfigure.x, e.xconfigure.y, e.xconfigure.width, e.xconfigure.height };
            else if (e.type == MapNotify)
                mapped.push_back ({ e.xmap.window, e.xmap.override_redirect != 0, configured[e.xmap.window] });
            else if (e.type == UnmapNotify)
                unmapped.push_back (e.xunmap.window);
        }
        return mapped;
    }

    bool wasUnmapped (Window w)
    {
        maps();
        return std::find (unmapped.begin(), unmapped.end(), w) != unmapped.end();
    }

private:
    XSession x;
    std::map<Window, juce::Rectangle<int>> configured;
    std::vector<Mapped> mapped;
    std::vector<Window> unmapped;
};

/** Whether a menu (an override-redirect window other than that one) was seen mapped. */
bool aMenuWasMapped (MapWatch& watch, Window other = 0)
{
    const auto& maps = watch.maps();
    return std::any_of (maps.begin(), maps.end(), [other] (const auto& m) { return m.overrideRedirect && m.window != other; });
}

struct StandaloneWindow : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (x.isOpen()) << "no X display";
        ASSERT_TRUE (juce::File (OVELIN_STANDALONE_PATH).existsAsFile());
    }

    /** The program's window, once it is shown, laid out and as wanted (or as it is when it
        does not come to be so within the time a start may take). */
    Placed shownWindow (Standalone& program, const std::function<bool (const Placed&)>& wanted = {})
    {
        const auto shown = placedWindow (x, program, wanted);
        EXPECT_NE (shown.client, 0u) << "the program's window did not appear";
        return shown;
    }

    XSession x;
};
} // namespace

TEST_F (StandaloneWindow, OpensAtTheStoredSizeCentredAndStoresTheSizeShownWhenClosed)
{
    const auto home = homeWithSettings ("standalone-size", { { SettingsKeys::editorWidth, "1300" }, { SettingsKeys::editorHeight, "700" } });
    const auto screen = x.screen();
    const auto centred = [&] (const Placed& p)
    {
        return std::abs (p.bounds.getCentreX() - screen.getCentreX()) <= 1 && std::abs (p.bounds.getCentreY() - screen.getCentreY()) <= 1;
    };
    int band = 0;
    {
        Standalone program (home);
        const auto [window, shown, frame] = shownWindow (program, [&] (const Placed& p) { return p.bounds.getWidth() == 1300 && centred (p); });
        ASSERT_NE (window, 0u);
        band = shown.getHeight() - 700;
        EXPECT_EQ (shown.getWidth(), 1300);
        EXPECT_TRUE (band == 0 || band == noticeBandHeight) << shown.toString();
        EXPECT_TRUE (screen.contains (shown)) << shown.toString();
        EXPECT_NEAR (shown.getCentreX(), screen.getCentreX(), 1) << shown.toString();
        EXPECT_NEAR (shown.getCentreY(), screen.getCentreY(), 1) << shown.toString();

        // The user makes the window larger with the window manager, then closes it.
        x.resize (window, 1500, 650 + band);
        const auto resized = shownWindow (program, [] (const Placed& p) { return p.bounds.getWidth() == 1500; });
        EXPECT_EQ (resized.bounds.getWidth(), 1500);
        x.askToClose (resized.client);
        ASSERT_TRUE (program.waitForExit (quitTimeoutMs));
    }
    EXPECT_EQ (storedSetting (home, SettingsKeys::editorWidth), "1500");
    EXPECT_EQ (storedSetting (home, SettingsKeys::editorHeight), "650");

    // The program's own device file holds the plug-in state it kept on quitting, readable by
    // JUCE's properties reader as before.
    {
        juce::PropertiesFile::Options options;
        juce::PropertiesFile deviceFile (deviceFileIn (home), options);
        EXPECT_TRUE (deviceFile.getValue ("filterState").isNotEmpty());
    }

    // The next start comes back at that size.
    {
        Standalone program (home);
        const auto [window, shown, frame] = shownWindow (program, [&] (const Placed& p)
                                                         { return p.bounds.getWidth() == 1500 && p.bounds.getHeight() == 650 + band; });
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
    const auto [window, shown, frame] = shownWindow (program, [&] (const Placed& p)
                                                     { return screen.contains (p.bounds) && p.bounds.getWidth() == screen.getWidth() - 1; });
    ASSERT_NE (window, 0u);
    EXPECT_TRUE (screen.contains (shown)) << shown.toString();
    // A pixel short of the screen: some managers maximise a window that fills it.
    EXPECT_EQ (shown.getWidth(), screen.getWidth() - 1);
    x.askToClose (window);
    ASSERT_TRUE (program.waitForExit (quitTimeoutMs));
    EXPECT_EQ (storedSetting (home, SettingsKeys::editorWidth), juce::String (screen.getWidth() - 1));
}

// The help menu ("?", the header's rightmost pill) offers "Audio Settings..." as its last
// entry from the first showing of the window; choosing it opens the dialog.
TEST_F (StandaloneWindow, TheHelpMenuOpensTheAudioSettings)
{
    const auto home = homeWithSettings ("standalone-menu", {});
    Standalone program (home);
    const auto [window, shown, frame] = shownWindow (program);
    ASSERT_NE (window, 0u);
    const int band = shown.getHeight() - 600;

    // The "?" pill: 28 px wide at the right end of the 40 px header, 12 px from the edge.
    MapWatch watch (nullptr);
    XTestInput input;
    ASSERT_TRUE (input.isAvailable());
    input.click (shown.getRight() - 12 - 14, shown.getY() + band + 20);
    ASSERT_TRUE (XTestInput::pumpUntil ([&] { return aMenuWasMapped (watch); }, reactionTimeoutMs)) << "no menu";

    // Up from no selection picks the menu's last entry; Return chooses it.
    input.focusWindow (window);
    input.tapKey (XK_Up);
    input.tapKey (XK_Return);
    input.sync();

    EXPECT_NE (x.waitForWindow (program.getPid(), "Audio Settings", startTimeoutMs), 0u)
        << "no audio settings dialog";
}

//==============================================================================
// Under a window manager, as every desktop user runs the program.
namespace
{
/** A test on a screen of its own under a window manager, for tests of any parameter. */
template <typename Param>
struct OnAManagedScreen : ::testing::TestWithParam<Param>
{
    OnAManagedScreen (const Manager& managerToRun, ScreenSetup setup) : manager (managerToRun), screen (manager, setup) {}

    void SetUp() override
    {
        ASSERT_TRUE (screen.isManaging()) << "no Xvfb with " << manager.name;
        x = std::make_unique<XSession> (screen.getName());
        ASSERT_TRUE (x->isOpen());
    }

    /** The program's window once the manager and the program are done placing it. */
    Placed placed (Standalone& program, const std::function<bool (const Placed&)>& wanted = {})
    {
        return placedWindow (*x, program, wanted);
    }

    /** Placed with its frame wholly in the work area, and centred there when asked. */
    static std::function<bool (const Placed&)> inWorkArea (juce::Rectangle<int> area, bool centred = false)
    {
        return [area, centred] (const Placed& p)
        {
            const auto outer = p.outer();
            return area.contains (outer)
                   && (! centred || (std::abs (outer.getCentreX() - area.getCentreX()) <= 2 && std::abs (outer.getCentreY() - area.getCentreY()) <= 2));
        };
    }

    void closeAndWait (Standalone& program, Window client)
    {
        x->askToClose (client);
        ASSERT_TRUE (program.waitForExit (quitTimeoutMs));
    }

    const Manager& manager;
    ManagedScreen screen;
    std::unique_ptr<XSession> x;
};

/** Under the manager the parameter names. */
struct UnderAWindowManager : OnAManagedScreen<std::string>
{
    UnderAWindowManager() : OnAManagedScreen (managerNamed (GetParam()), {}) {}
};

/** What only one manager needs to show. */
struct UnderOpenbox : UnderAWindowManager
{
};

struct UnderXfwm4 : UnderAWindowManager
{
};

struct UnderKWin : UnderAWindowManager
{
};

/** Openbox's frame with its title font at a size: JUCE keeps the frame in logical pixels, each
    side cut to whole ones (at a display scale of 2, openbox's 1, 1, 22, 5 px are 0, 0, 11, 2),
    and at 8 pt their sum top and bottom is odd, at 9 pt even. */
struct TitleFont
{
    const char* name;
    int points;
    bool oddLogicalFrame;
};

void PrintTo (const TitleFont& font, std::ostream* os) { *os << font.name; }

/** A 4800 x 2800 screen at a display scale of 2, under openbox with that title font. */
struct UnderOpenboxAtScale2 : OnAManagedScreen<TitleFont>
{
    UnderOpenboxAtScale2() : OnAManagedScreen (managerNamed ("openbox"), { 4800, 2800, 2, GetParam().points }) {}
};

/** The program's window once the manager has moved it there as a user's move asks, and it held
    still there. The program places its window for a while after it is shown (moving it until
    it lies where it belongs), and a loaded machine stretches that over seconds: a window put
    back by that placing is asked again, a limited number of times (the placing is bounded). */
Placed movedBy (const XSession& x, Standalone& program, juce::Point<int> at)
{
    constexpr int maxAsks = 10;
    Placed now = placedWindow (x, program);
    for (int ask = 0; ask < maxAsks && now.client != 0 && now.bounds.getPosition() != at; ++ask)
    {
        x.askToMove (now.client, at.x, at.y);
        now = placedWindow (x, program);
    }
    return now;
}

std::string managerName (const ::testing::TestParamInfo<std::string>& info) { return info.param; }
std::string titleFontName (const ::testing::TestParamInfo<TitleFont>& info) { return info.param.name; }
} // namespace

INSTANTIATE_TEST_SUITE_P (Managers, UnderAWindowManager, ::testing::Values ("openbox", "kwin", "fluxbox"), managerName);
INSTANTIATE_TEST_SUITE_P (Managers, UnderOpenbox, ::testing::Values ("openbox"), managerName);
INSTANTIATE_TEST_SUITE_P (Managers, UnderXfwm4, ::testing::Values ("xfwm4"), managerName);
INSTANTIATE_TEST_SUITE_P (Managers, UnderKWin, ::testing::Values ("kwin"), managerName);
INSTANTIATE_TEST_SUITE_P (TitleFonts, UnderOpenboxAtScale2,
                          ::testing::Values (TitleFont { "oddFrame", 8, true }, TitleFont { "evenFrame", 9, false }),
                          titleFontName);

// Fresh starts: the whole frame centred in the work area (the screen less the manager's
// panels) and wholly in it, whatever the manager does with the frame request. Where the
// manager tells the frame beforehand, the window is mapped once, already at its size (the
// manager's frame in its last configure event before the map holds the final client size).
// The first start also takes its first key without a click, and the second its first click
// on a pill after the pause in which JUCE drops its paint buffer.
TEST_P (UnderAWindowManager, FreshStartsOpenCentredInTheWorkAreaWithTheFirstKeyAndClickActing)
{
    constexpr int starts = 10;
    for (int start = 0; start < starts; ++start)
    {
        SCOPED_TRACE ("start " + std::to_string (start));
        const auto home = homeWithSettings ("managed-fresh", {});
        MapWatch watch (screen.getName());
        Standalone program (home);
        const auto area = x->workArea();
        const auto p = placed (program, inWorkArea (area, true));
        ASSERT_NE (p.client, 0u);

        EXPECT_EQ (p.bounds.getWidth(), 1100);
        EXPECT_TRUE (p.bounds.getHeight() == 600 || p.bounds.getHeight() == 600 + noticeBandHeight) << p.bounds.toString();
        EXPECT_TRUE (area.contains (p.outer())) << p.outer().toString() << " in " << area.toString();
        EXPECT_NEAR (p.outer().getCentreX(), area.getCentreX(), 2) << p.outer().toString() << " in " << area.toString();
        EXPECT_NEAR (p.outer().getCentreY(), area.getCentreY(), 2) << p.outer().toString() << " in " << area.toString();

        if (manager.offersFrameRequest)
        {
            // The first window the root saw mapped is the program's frame, at its final size
            // (some managers make their frames override-redirect windows).
            const auto frameWindow = x->topLevelOf (p.client);
            const auto& maps = watch.maps();
            ASSERT_FALSE (maps.empty());
            EXPECT_EQ (maps.front().window, frameWindow) << "another window was mapped first";
            EXPECT_EQ (maps.front().lastConfigured.getWidth(), x->geometry (frameWindow).getWidth());
            EXPECT_EQ (maps.front().lastConfigured.getHeight(), x->geometry (frameWindow).getHeight());
        }

        if (start == 0)
        {
            // Active, never clicked: S steps the slope, which the program stores at once. So
            // again once another window had the focus and the manager gives it back.
            EXPECT_TRUE (XTestInput::pumpUntil ([&] { return x->activeWindow() == p.client; }, reactionTimeoutMs));
            XTestInput input;
            const auto sStepsTheSlope = [&]
            {
                const auto before = storedSetting (home, SettingsKeys::slopeDb);
                input.tapKey (XK_s);
                input.sync();
                return XTestInput::pumpUntil ([&] { return storedSetting (home, SettingsKeys::slopeDb) != before; }, reactionTimeoutMs);
            };
            EXPECT_TRUE (sStepsTheSlope()) << "the first key did nothing";

            const auto other = XCreateSimpleWindow (x->get(), DefaultRootWindow (x->get()), 0, 0, 200, 100, 0, 0, 0);
            XMapWindow (x->get(), other);
            XSync (x->get(), False);
            x->askToActivate (other);
            EXPECT_TRUE (XTestInput::pumpUntil ([&] { return x->activeWindow() != p.client; }, reactionTimeoutMs));
            x->askToActivate (p.client);
            EXPECT_TRUE (XTestInput::pumpUntil ([&] { return x->activeWindow() == p.client; }, reactionTimeoutMs));
            EXPECT_TRUE (sStepsTheSlope()) << "the first key after the focus came back did nothing";
            XDestroyWindow (x->get(), other);
        }
        else if (start == 1)
        {
            // The pointer rests on "?" long enough without painting for JUCE to drop its paint
            // buffer (3 s after its last paint), then the first click: the menu opens and stays.
            const auto band = p.bounds.getHeight() - 600;
            XTestInput input;
            input.moveMouse (p.bounds.getRight() - 12 - 14, p.bounds.getY() + band + 20);
            input.sync (200);
            juce::Thread::sleep (5000);
            // A quick click, as `xdotool click` makes it: whatever the press sets off in the
            // window manager arrives after the release has opened the menu.
            input.mouseDown();
            input.mouseUp();
            const auto frameWindow = x->topLevelOf (p.client);
            ASSERT_TRUE (XTestInput::pumpUntil ([&] { return aMenuWasMapped (watch, frameWindow); }, reactionTimeoutMs)) << "no menu";
            // What the press set off in the manager has come by now, on any machine: a menu
            // closed by it is gone.
            input.sync (800);
            const auto maps = watch.maps();
            const auto menu = std::find_if (maps.begin(), maps.end(), [&] (const auto& m) { return m.overrideRedirect && m.window != frameWindow; });
            ASSERT_NE (menu, maps.end()) << "no menu";
            EXPECT_FALSE (watch.wasUnmapped (menu->window)) << "the menu closed at once";
        }
    }
}

// KWin tells no frame before the map and puts a new window where it likes; the program then
// moves it to the centre. A manager that a busy machine holds up answers that move late (or
// drops it): the window still ends centred once the manager goes on, as asked, not further on.
TEST_P (UnderKWin, AMoveTheManagerAnswersLateStillEndsCentredInTheWorkArea)
{
    const auto home = homeWithSettings ("managed-late", {});
    Standalone program (home);
    const auto area = x->workArea();
    ASSERT_NE (x->waitForWindow (program.getPid(), "Ovelin"), 0u);
    screen.holdManager (true);
    // Held up as long as the program takes to ask several times over, well within its wait
    // for the manager to be done.
    juce::Thread::sleep (1500);
    screen.holdManager (false);

    const auto p = placed (program, inWorkArea (area, true));
    ASSERT_NE (p.client, 0u);
    EXPECT_NEAR (p.outer().getCentreX(), area.getCentreX(), 2) << p.outer().toString() << " in " << area.toString();
    EXPECT_NEAR (p.outer().getCentreY(), area.getCentreY(), 2) << p.outer().toString() << " in " << area.toString();
    closeAndWait (program, p.client);
}

// The size hints hold the editor's limits times the UI scale, plus the notice band. A
// manager's resize below or above them (what `wmctrl -e` and tiling scripts ask for) ends at
// them, also under a manager that ignores the hints, and the editor fills the window (it
// stores the window's size less the band when it closes).
TEST_P (UnderAWindowManager, TheSizeHintsHoldTheEditorsLimitsAndResizesEndAtThem)
{
    struct Case
    {
        const char* scale;
        int minWidth, minHeight, maxWidth, maxHeight; // the editor's, in window pixels
        int askedWidth, askedHeight;                  // the manager's resize, the band left out
        int storedWidth, storedHeight;                // logical size stored on close
    };
    const Case cases[] = {
        { "1.0", 1100, 600, 2200, 1200, 900, 560, 1100, 600 },
        { "0.75", 825, 450, 1650, 900, 1590, 940, 1590 * 4 / 3, 1200 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("scale ") + c.scale);
        const auto home = homeWithSettings ("managed-hints", { { SettingsKeys::uiScale, c.scale } });
        Standalone program (home);
        const auto p = placed (program, inWorkArea (x->workArea()));
        ASSERT_NE (p.client, 0u);
        const int band = p.bounds.getHeight() - (int) std::lround (600 * std::stod (c.scale));

        const auto hints = x->limitsOf (p.client);
        ASSERT_TRUE ((hints.flags & PMinSize) != 0 && (hints.flags & PMaxSize) != 0);
        EXPECT_EQ (hints.min_width, c.minWidth);
        EXPECT_EQ (hints.min_height, c.minHeight + band);
        EXPECT_EQ (hints.max_width, c.maxWidth);
        EXPECT_EQ (hints.max_height, c.maxHeight + band);

        // Moved in the same request: the size that ends at the limits may be the one the window
        // had, and the new place shows that the manager has handled the request.
        const auto movedTo = p.bounds.getPosition() - juce::Point<int> (20, 20);
        x->askToMoveAndResize (p.client, movedTo.x, movedTo.y, c.askedWidth, c.askedHeight + band);
        const auto resized = placed (program, [&] (const Placed& now)
                                     { return now.bounds.getPosition() != p.bounds.getPosition()
                                              && now.bounds.getWidth() == juce::jlimit (c.minWidth, c.maxWidth, c.askedWidth)
                                              && now.bounds.getHeight() == juce::jlimit (c.minHeight, c.maxHeight, c.askedHeight) + band; });
        EXPECT_EQ (resized.bounds.getWidth(), juce::jlimit (c.minWidth, c.maxWidth, c.askedWidth));
        EXPECT_EQ (resized.bounds.getHeight(), juce::jlimit (c.minHeight, c.maxHeight, c.askedHeight) + band);
        closeAndWait (program, resized.client);
        EXPECT_EQ (storedSetting (home, SettingsKeys::editorWidth), juce::String (c.storedWidth));
        EXPECT_EQ (storedSetting (home, SettingsKeys::editorHeight), juce::String (c.storedHeight));
    }
}

// The hints follow the notice band: unmuting the input in the audio settings hides the band,
// and the window and its limits lose its height.
TEST_P (UnderOpenbox, TheSizeHintsFollowTheNoticeBand)

{
    const auto home = homeWithSettings ("managed-band", {});
    Standalone program (home);
    const auto p = placed (program, inWorkArea (x->workArea()));
    ASSERT_NE (p.client, 0u);
    ASSERT_EQ (p.bounds.getHeight(), 600 + noticeBandHeight) << "a first start mutes the input and shows the band";

    const auto minHeight = [&] { return x->limitsOf (p.client).min_height; };
    EXPECT_EQ (minHeight(), 600 + noticeBandHeight);

    // "?", then its last entry, "Audio Settings..."; in the dialog the input mute's tick box
    // (the mute 28 px high above a 24 px note, 8 px margins, inside the dialog's 1 px border).
    MapWatch watch (screen.getName());
    XTestInput input;
    input.click (p.bounds.getRight() - 12 - 14, p.bounds.getY() + noticeBandHeight + 20);
    ASSERT_TRUE (XTestInput::pumpUntil ([&] { return aMenuWasMapped (watch); }, reactionTimeoutMs)) << "no menu";
    input.sync (200);
    input.tapKey (XK_Up);
    input.tapKey (XK_Return);
    const auto dialog = x->waitForWindow (program.getPid(), "Audio Settings", startTimeoutMs);
    ASSERT_NE (dialog, 0u) << "no audio settings dialog";
    const auto at = placedWindow (*x, program, {}, "Audio Settings").bounds;
    input.click (at.getX() + 1 + 8 + 12, at.getBottom() - 1 - 8 - 24 - 14);
    input.sync (300);

    EXPECT_TRUE (XTestInput::pumpUntil ([&] { return x->geometry (p.client).getHeight() == 600 && minHeight() == 600; }, reactionTimeoutMs))
        << x->geometry (p.client).toString() << ", least height " << minHeight();
}

// Resized and moved by the manager and closed by its close request, three times started
// again: the window comes back at that size and place (within 2 px of where it was first left,
// so it does not creep), its frame wholly in the work area. Where the manager left the frame
// reaching past the work area, it comes back moved just onto it.
TEST_P (UnderAWindowManager, RestartsComeBackAtTheSizeAndPlaceLeft)
{
    const auto home = homeWithSettings ("managed-restarts", {});
    juce::Rectangle<int> expected;
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        Standalone program (home);
        const auto area = x->workArea();
        const auto again = placed (program, [&] (const Placed& now)
                                   { return inWorkArea (area) (now) && (round == 0 || (std::abs (now.bounds.getX() - expected.getX()) <= 2
                                                                                        && std::abs (now.bounds.getY() - expected.getY()) <= 2)); });
        ASSERT_NE (again.client, 0u);
        EXPECT_TRUE (area.contains (again.outer())) << again.outer().toString() << " in " << area.toString();
        const int band = again.bounds.getHeight() - (round == 0 ? 600 : 800);
        if (round > 0)
        {
            EXPECT_EQ (again.bounds.getWidth(), expected.getWidth());
            EXPECT_EQ (again.bounds.getHeight(), expected.getHeight());
            EXPECT_NEAR (again.bounds.getX(), expected.getX(), 2) << again.bounds.toString() << ", expected at " << expected.toString();
            EXPECT_NEAR (again.bounds.getY(), expected.getY(), 2) << again.bounds.toString() << ", expected at " << expected.toString();
        }
        // Resized (in later rounds to the size it has: a manager may take that as a change
        // too, which shows only as a change, and the place held still that placed() waits for
        // before the close gives it its chance) and moved, as a user does with the mouse.
        x->askToResize (again.client, 1300, 800 + band);
        if (round == 0)
        {
            // Centred at first, far from where it is asked to go.
            x->askToMove (again.client, 120, 60);
            const auto left = placed (program, [&] (const Placed& now)
                                      { return now.bounds.getWidth() == 1300 && now.bounds.getPosition() != again.bounds.getPosition(); });
            ASSERT_EQ (left.bounds.getWidth(), 1300);
            auto outer = left.outer();
            outer.setPosition (juce::jmax (area.getX(), juce::jmin (outer.getX(), area.getRight() - outer.getWidth())),
                               juce::jmax (area.getY(), juce::jmin (outer.getY(), area.getBottom() - outer.getHeight())));
            expected = left.frame.subtractedFrom (outer);
        }
        closeAndWait (program, placed (program).client);
    }
}

// A window left larger than the screen (and partly off it), and one closed maximised, come
// back wholly in the work area: moved onto it, the editor shrunk within its limits.
TEST_P (UnderAWindowManager, WindowsLeftLargerThanTheScreenOrMaximisedComeBackInTheWorkArea)
{
    // Started from that home: the frame wholly in the work area, the client at least this wide.
    const auto comesBackInTheWorkArea = [this] (const juce::File& home, int leastWidth)
    {
        Standalone program (home);
        const auto area = x->workArea();
        const auto p = placed (program, inWorkArea (area));
        ASSERT_NE (p.client, 0u);
        EXPECT_TRUE (area.contains (p.outer())) << p.outer().toString() << " in " << area.toString();
        EXPECT_GE (p.bounds.getWidth(), leastWidth);
        closeAndWait (program, p.client);
    };

    {
        SCOPED_TRACE ("left larger than the screen");
        const auto home = homeWithSettings ("managed-large", { { SettingsKeys::editorWidth, "2200" }, { SettingsKeys::editorHeight, "1200" } });
        {
            // JUCE's device file keeps the place of the client area.
            juce::PropertiesFile::Options options;
            juce::PropertiesFile deviceFile (deviceFileIn (home), options);
            deviceFile.setValue ("windowX", -40);
            deviceFile.setValue ("windowY", -30);
            ASSERT_TRUE (deviceFile.save());
        }
        comesBackInTheWorkArea (home, 1100);
    }
    {
        SCOPED_TRACE ("closed maximised");
        const auto home = homeWithSettings ("managed-maximised", {});
        {
            Standalone program (home);
            const auto p = placed (program, inWorkArea (x->workArea()));
            ASSERT_NE (p.client, 0u);
            x->askToMaximise (p.client);
            const auto maximised = placed (program, [] (const Placed& now) { return now.bounds.getWidth() > 1400; });
            EXPECT_GT (maximised.bounds.getWidth(), 1400) << "not maximised";
            closeAndWait (program, maximised.client);
        }
        comesBackInTheWorkArea (home, 1401);
    }
}

// The window's title is where EWMH tools read it, and a tool that closes windows by title
// (`wmctrl -c`, as desktop scripts and some launchers do) ends the program.
TEST_P (UnderOpenbox, TheTitleIsReadByEwmhToolsAndClosingByTitleEndsTheProgram)
{
    const auto home = homeWithSettings ("managed-title", {});
    Standalone program (home);
    const auto p = placed (program, inWorkArea (x->workArea()));
    ASSERT_NE (p.client, 0u);
    EXPECT_EQ (x->netWmName (p.client), "Ovelin");

    ChildProcess wmctrl;
    wmctrl.start ({ "wmctrl", "-c", "Ovelin" }, {});
    EXPECT_TRUE (program.waitForExit (quitTimeoutMs)) << "closing by title did not end the program";
}

// xfwm4 maximises a new window whose frame fills the work area, and this window (which offers
// no maximise) could then never leave that state. A window closed after the manager capped a
// request larger than the screen comes back in the work area, not maximised, and takes a resize.
TEST_P (UnderXfwm4, AWindowLeftAsLargeAsTheManagerAllowsComesBackNotMaximisedAndTakesAResize)
{
    const auto home = homeWithSettings ("managed-xfwm4", {});
    int band = 0;
    {
        Standalone program (home);
        const auto p = placed (program, inWorkArea (x->workArea()));
        ASSERT_NE (p.client, 0u);
        band = p.bounds.getHeight() - 600;
        x->askToResize (p.client, 2500, 1400);
        const auto large = placed (program, [] (const Placed& now) { return now.bounds.getWidth() > 1400; });
        EXPECT_GT (large.bounds.getWidth(), 1400) << "the resize did not take";
        closeAndWait (program, large.client);
    }

    Standalone program (home);
    const auto area = x->workArea();
    const auto p = placed (program, inWorkArea (area));
    ASSERT_NE (p.client, 0u);
    EXPECT_TRUE (area.contains (p.outer())) << p.outer().toString() << " in " << area.toString();
    EXPECT_FALSE (x->hasState (p.client, "_NET_WM_STATE_MAXIMIZED_VERT") || x->hasState (p.client, "_NET_WM_STATE_MAXIMIZED_HORZ"))
        << "maximised";

    x->askToResize (p.client, 1300, 800 + band);
    const auto resized = placed (program, [&] (const Placed& now) { return now.bounds.getWidth() == 1300; });
    EXPECT_EQ (resized.bounds.getWidth(), 1300);
    EXPECT_EQ (resized.bounds.getHeight(), 800 + band);
    closeAndWait (program, resized.client);
}

// At a display scale of 2 the window reaches exactly the editor's limits (plus the notice band)
// times the scale, whatever the parity of the manager's frame: the size hints are those, at the
// start and after a move; the first start, a resize below the limits and one past them end
// exactly at them, and the editor is stored at its largest size. A window left reaching past
// the screen's right edge comes back with its whole frame on the screen (openbox's side
// borders are half a logical pixel wide).
TEST_P (UnderOpenboxAtScale2, TheWindowReachesExactlyTheLimitsTimesTheScaleAndItsFrameStaysOnTheScreen)
{
    constexpr int band = 2 * noticeBandHeight;
    const juce::Point<int> least (2 * 1100, 2 * 600 + band), largest (2 * 2200, 2 * 1200 + band);
    const auto hintsAreTwiceTheLimits = [&] (Window client)
    {
        const auto hints = x->limitsOf (client);
        EXPECT_EQ (juce::Point<int> (hints.min_width, hints.min_height), least);
        EXPECT_EQ (juce::Point<int> (hints.max_width, hints.max_height), largest);
    };
    const auto sized = [] (juce::Point<int> size) { return [size] (const Placed& now) { return now.bounds.getWidth() == size.x && now.bounds.getHeight() == size.y; }; };

    const auto home = homeWithSettings (juce::String ("managed-scale2-") + GetParam().name, {});
    {
        Standalone program (home);
        const auto area = x->workArea();
        const auto p = placed (program, [&] (const Placed& now) { return inWorkArea (area, true) (now) && sized (least) (now); });
        ASSERT_NE (p.client, 0u);
        // JUCE cuts each side of the frame to whole logical pixels.
        const int logicalFrame = p.frame.getTop() / 2 + p.frame.getBottom() / 2;
        ASSERT_EQ (logicalFrame % 2 == 1, GetParam().oddLogicalFrame)
            << "the title font gave a frame of top " << p.frame.getTop() << ", bottom " << p.frame.getBottom() << ": not the case wanted";
        EXPECT_EQ (juce::Point<int> (p.bounds.getWidth(), p.bounds.getHeight()), least) << "at the first start";
        {
            SCOPED_TRACE ("at the start");
            hintsAreTwiceTheLimits (p.client);
        }

        const auto moved = movedBy (*x, program, { 300, 200 });
        EXPECT_EQ (moved.bounds.getPosition(), juce::Point<int> (300, 200));
        {
            SCOPED_TRACE ("after a move");
            hintsAreTwiceTheLimits (moved.client);
        }

        const struct
        {
            const char* what;
            juce::Point<int> asked, expected;
        } resizes[] = {
            { "below the limits", { 2000, 1000 }, least },
            { "past the limits", { 5000, 3000 }, largest },
        };
        for (const auto& r : resizes)
        {
            SCOPED_TRACE (r.what);
            // Below the limits the window ends at the size it has: moved in the same request,
            // to a place of its own, the manager shows that it has handled the request. Past
            // them, the size the window reaches shows it.
            const bool endsAsItIs = r.expected == least;
            const juce::Point<int> at (250, 150);
            if (endsAsItIs)
                x->askToMoveAndResize (moved.client, at.x, at.y, r.asked.x, r.asked.y);
            else
                x->askToResize (moved.client, r.asked.x, r.asked.y);
            const auto now = placed (program, [&] (const Placed& seen) { return sized (r.expected) (seen) && (! endsAsItIs || seen.bounds.getPosition() == at); });
            EXPECT_EQ (juce::Point<int> (now.bounds.getWidth(), now.bounds.getHeight()), r.expected);
            EXPECT_TRUE (x->screen().contains (now.outer())) << now.outer().toString();
        }

        // Left reaching 50 px past the screen's right edge.
        x->askToMove (moved.client, x->screen().getRight() - largest.x + 50, 200);
        closeAndWait (program, placed (program, [&] (const Placed& now) { return now.bounds.getX() > moved.bounds.getX(); }).client);
    }
    EXPECT_EQ (storedSetting (home, SettingsKeys::editorWidth), "2200");
    EXPECT_EQ (storedSetting (home, SettingsKeys::editorHeight), "1200");

    Standalone program (home);
    const auto p = placed (program, inWorkArea (x->screen()));
    ASSERT_NE (p.client, 0u);
    EXPECT_TRUE (x->screen().contains (p.outer())) << p.outer().toString();
    EXPECT_LE (x->screen().getRight() - p.outer().getRight(), 4) << p.outer().toString() << ": not moved just onto the screen";
    EXPECT_EQ (juce::Point<int> (p.bounds.getWidth(), p.bounds.getHeight()), largest);
    hintsAreTwiceTheLimits (p.client);
}
