// The standalone program started where there is no display it can use, and ended otherwise than
// by its window's close button: by the signals a terminal, a session manager or a service
// manager send, and by the end of its X server.
#include "engine/PluginState.h"
#include "support/XTestInput.h"
#include "ui/editor/StandaloneTestSupport.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

#include <X11/keysym.h>

#include <algorithm>
#include <map>
#include <optional>

using namespace ovelin::test;

namespace
{
// The program asks for a display before anything else, which takes it a second at most even
// in the sanitizer build on a busy machine; this only guards against a program that never ends.
constexpr int noDisplayExitMs = 30000;

/** A display number on this machine that no X server has (no socket, no lock file). */
std::string unusedDisplay()
{
    for (int number = 417;; ++number)
    {
        const auto n = std::to_string (number);
        if (! juce::File ("/tmp/.X11-unix/X" + n).exists() && ! juce::File ("/tmp/.X" + n + "-lock").exists())
            return ":" + n;
    }
}

/** Every file and folder below a folder, hidden ones too, as paths relative to it, in order. */
std::vector<std::string> everythingIn (const juce::File& folder)
{
    std::vector<std::string> paths;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        paths.push_back (entry.getFile().getRelativePathFrom (folder).toStdString());
    std::sort (paths.begin(), paths.end());
    return paths;
}

/** The display state's channel mode in the plug-in state the program stored in that home;
    none when there is no state, or none that reads. */
std::optional<int> storedChannelMode (const juce::File& home)
{
    juce::PropertiesFile deviceFile (deviceFileIn (home), juce::PropertiesFile::Options());
    juce::MemoryBlock block;
    if (! block.fromBase64Encoding (deviceFile.getValue ("filterState")) || block.isEmpty())
        return std::nullopt;
    const auto state = PluginState::parseBlock (block.getData(), (int) block.getSize());
    const auto* display = state != nullptr ? state->getChildByName (PluginState::displayType) : nullptr;
    if (display == nullptr || ! display->hasAttribute ("channelMode"))
        return std::nullopt;
    return display->getIntAttribute ("channelMode");
}

/** The place of the window's client area that the program stored in that home. */
std::optional<juce::Point<int>> storedPlace (const juce::File& home)
{
    juce::PropertiesFile deviceFile (deviceFileIn (home), juce::PropertiesFile::Options());
    if (! deviceFile.containsKey ("windowX") || ! deviceFile.containsKey ("windowY"))
        return std::nullopt;
    return juce::Point<int> (deviceFile.getIntValue ("windowX"), deviceFile.getIntValue ("windowY"));
}
} // namespace

// Without an X display the program says so in one line on stderr and ends with status 1 at
// once, before it opens the audio device or writes a file: a fresh home stays empty, and
// settings files already there stay byte for byte.
TEST (StandaloneWithoutADisplay, SaysSoAndEndsWithoutWritingAnything)
{
    const auto noServer = unusedDisplay();
    const struct
    {
        const char* what;
        StartOptions display;
        std::string named; // what the message names
    } cases[] = {
        { "DISPLAY unset", { {}, { "DISPLAY" }, {} }, "DISPLAY is unset" },
        { "no server at that display", { { "DISPLAY=" + noServer }, {}, {} }, "\"" + noServer + "\"" },
    };
    const auto root = juce::File (tempHome());

    for (const auto& c : cases)
    {
        for (const bool withSettings : { false, true })
        {
            SCOPED_TRACE (std::string (c.what) + (withSettings ? ", settings files in place" : ", a fresh home"));
            const auto home = root.getChildFile ("no-display");
            home.deleteRecursively();
            ASSERT_TRUE (home.createDirectory());
            std::map<std::string, juce::MemoryBlock> before;
            if (withSettings)
            {
                homeWithSettings ("no-display", { { SettingsKeys::editorWidth, "1300" } });
                deviceFileIn (home).replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                                     "  <VALUE name=\"windowX\" val=\"40\"/>\n</PROPERTIES>\n");
                for (const auto& path : everythingIn (home))
                    if (const auto file = home.getChildFile (path); file.existsAsFile())
                        file.loadFileAsData (before[path]);
                ASSERT_EQ (before.size(), 2u);
            }
            const auto contentsBefore = everythingIn (home);

            const auto errors = root.getChildFile ("no-display-stderr.txt");
            auto options = c.display;
            options.errorOutput = errors.getFullPathName().toStdString();
            Standalone program (home, options);
            ASSERT_TRUE (program.started());
            ASSERT_TRUE (program.waitForExit (noDisplayExitMs)) << "still running";
            EXPECT_EQ (program.exitStatus(), 1);

            const auto message = errors.loadFileAsString();
            EXPECT_TRUE (message.endsWith ("\n") && message.trimEnd().indexOfChar ('\n') < 0) << "not one line: " << message;
            EXPECT_TRUE (message.contains (c.named)) << message;
            EXPECT_TRUE (message.contains ("needs an X11 display")) << message;

            EXPECT_EQ (everythingIn (home), contentsBefore);
            for (const auto& [path, bytes] : before)
            {
                juce::MemoryBlock now;
                home.getChildFile (path).loadFileAsData (now);
                EXPECT_TRUE (now == bytes) << path << " changed";
            }
        }
    }
}

// Ended by SIGINT (Ctrl+C), SIGTERM (the session's or a service manager's end), SIGHUP (its
// terminal closed), the program saves what closing its window saves and exits 0; when its X
// server ends, it saves what it can without the server and exits. Either way the next start
// has the state it left (the channel mode, which only the plug-in state keeps) and its place.
TEST (StandaloneSessionEnd, SavesWhatClosingSavesHoweverTheSessionEndsIt)
{
    constexpr int serverStops = 0; // no signal: the X server is stopped
    const struct
    {
        const char* what;
        int signal;
        int exitStatus;
    } ends[] = {
        { "SIGINT", SIGINT, 0 },
        { "SIGTERM", SIGTERM, 0 },
        { "SIGHUP", SIGHUP, 0 },
        { "the X server stops", serverStops, 1 },
    };
    const juce::Point<int> leftAt (140, 90);

    for (const auto& end : ends)
    {
        SCOPED_TRACE (end.what);
        const auto home = homeWithSettings ("session-end", {});
        std::optional<ManagedScreen> screen;
        screen.emplace (managerNamed ("openbox"));
        ASSERT_TRUE (screen->isManaging());
        {
            Standalone program (home);
            {
                // The test's own connections end before the server may: Xlib ends a process
                // whose connection breaks.
                XSession x (screen->getName());
                ASSERT_TRUE (x.isOpen());
                const auto first = placedWindow (x, program);
                ASSERT_NE (first.client, 0u) << "the program's window did not appear";

                // Tab steps the channel mode (M/S to L/R), S the slope. The slope is stored at
                // once, so once it is the Tab before it has been handled too.
                const auto slopeBefore = storedSetting (home, SettingsKeys::slopeDb);
                XTestInput input;
                ASSERT_TRUE (XTestInput::pumpUntil ([&] { return x.activeWindow() == first.client; }, reactionTimeoutMs));
                input.tapKey (XK_Tab);
                input.tapKey (XK_s);
                input.sync();
                ASSERT_TRUE (XTestInput::pumpUntil ([&] { return storedSetting (home, SettingsKeys::slopeDb) != slopeBefore; }, reactionTimeoutMs))
                    << "the keys did nothing";

                x.askToMove (first.client, leftAt.x, leftAt.y);
                const auto moved = placedWindow (x, program, [&] (const Placed& now) { return now.bounds.getPosition() == leftAt; });
                ASSERT_EQ (moved.bounds.getPosition(), leftAt);
            }

            if (end.signal != serverStops)
                kill (program.getPid(), end.signal);
            else
                screen->stopServer();
            ASSERT_TRUE (program.waitForExit (quitTimeoutMs)) << "still running";
            EXPECT_EQ (program.exitStatus(), end.exitStatus);
        }
        EXPECT_EQ (storedChannelMode (home), 1) << "the plug-in state was not saved";
        EXPECT_EQ (storedPlace (home), leftAt) << "the window's place was not saved";

        // Started again (where the server stopped, on a new one): the place and the state are
        // back, and closing saves the same channel mode again.
        if (end.signal == serverStops)
        {
            screen.reset();
            screen.emplace (managerNamed ("openbox"));
            ASSERT_TRUE (screen->isManaging());
        }
        XSession x (screen->getName());
        Standalone program (home);
        const auto again = placedWindow (x, program, [&] (const Placed& now) { return now.bounds.getPosition() == leftAt; });
        ASSERT_NE (again.client, 0u);
        EXPECT_EQ (again.bounds.getPosition(), leftAt);
        x.askToClose (again.client);
        ASSERT_TRUE (program.waitForExit (quitTimeoutMs));
        EXPECT_EQ (program.exitStatus(), 0);
        EXPECT_EQ (storedChannelMode (home), 1) << "the state did not come back";
    }
}
