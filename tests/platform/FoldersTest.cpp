/*
 * Checks where Folders puts the configuration, cache, documents and snapshot folders under a test
 * home, and how it treats the environment and the user-dirs file. Each test changes variables only
 * through ScopedEnvironment, which puts the earlier value back when it goes out of scope, so no
 * setting leaks into the next test. The snapshot tests create and delete candidate folders one at
 * a time to show the order in which Folders picks the first one that exists. The later tests feed
 * in bytes that are not UTF-8, special files and oversized files, and expect them to be treated as
 * absent, and quickly.
 */
#include "platform/Folders.h"
#include "support/HangGuard.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The home that every expectation here is built on; the first test checks that Folders reports
// this same folder.
juce::File home() { return juce::File (ovelin::test::tempHome()); }

// Restores an environment variable when the test ends.
class ScopedEnvironment
{
public:
    // Saves the variable's current value, if there is one, then sets it to value, or removes it
    // when value is null. Only the name pointer is kept, so the name string must outlive this
    // object; the tests pass literals.
    ScopedEnvironment (const char* nameToUse, const char* value) : name (nameToUse)
    {
        // A variable that is set but empty is still saved, so it comes back set rather than unset.
        if (const char* old = std::getenv (name))
            previous = old;

        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }

    // Puts back exactly the earlier state: the saved value, or no variable at all if there was
    // none before.
    ~ScopedEnvironment()
    {
        if (previous.has_value())
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    // Stays empty when the variable did not exist, and that is what makes the destructor remove
    // it.
    std::optional<std::string> previous;
};

// The settings file and the presets folder sit inside the program's folder under home's .config;
// this test sets no XDG variable itself.
TEST (Folders, ConfigurationLivesInTheHiddenConfigFolderOfHome)
{
    EXPECT_EQ (Folders::getHomeFolder(), home());
    EXPECT_EQ (Folders::getSettingsFile(), home().getChildFile (".config/Kestrune/Ovelin/Ovelin.settings"));
    EXPECT_EQ (Folders::getPresetFolder(), home().getChildFile (".config/Kestrune/Ovelin/Presets"));
}

// An absolute XDG_CONFIG_HOME takes the place of home/.config, while a relative value or no value
// falls back to it. Each block restores the variable at its closing brace, before the next block
// sets it again.
TEST (Folders, XdgConfigHomeIsFollowedOnlyWhenAbsolute)
{
    {
        // The temporary string lives until the end of this full expression, which covers the
        // setenv call inside the constructor.
        ScopedEnvironment xdg ("XDG_CONFIG_HOME", (ovelin::test::tempHome() + "/elsewhere").c_str());
        EXPECT_EQ (Folders::getPresetFolder(), home().getChildFile ("elsewhere/Kestrune/Ovelin/Presets"));
    }
    {
        ScopedEnvironment xdg ("XDG_CONFIG_HOME", "relative/config");
        EXPECT_EQ (Folders::getOvelinConfigFolder(), home().getChildFile (".config/Kestrune/Ovelin"));
    }
    {
        ScopedEnvironment xdg ("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ (Folders::getOvelinConfigFolder(), home().getChildFile (".config/Kestrune/Ovelin"));
    }
}

// Deleting all three folders first means the outcome does not depend on what the test home already
// holds.
TEST (Folders, DocumentsAndSnapshotFoldersFallBackToWhatExists)
{
    const auto documents = home().getChildFile ("Documents");
    const auto pictures = home().getChildFile ("Pictures");
    const auto desktop = home().getChildFile ("Desktop");
    for (const auto& folder : { documents, pictures, desktop })
        folder.deleteRecursively();

    // With none of the folders present, both lookups fall back to home itself.
    EXPECT_EQ (Folders::getDocumentsFolder(), home());
    EXPECT_EQ (Folders::getSnapshotBaseFolder(), home());

    ASSERT_TRUE (desktop.createDirectory());
    // Desktop is used as soon as it exists, because Pictures is still missing.
    EXPECT_EQ (Folders::getSnapshotBaseFolder(), desktop);

    ASSERT_TRUE (pictures.createDirectory());
    ASSERT_TRUE (documents.createDirectory());
    // Once both exist, Pictures wins over Desktop.
    EXPECT_EQ (Folders::getSnapshotBaseFolder(), pictures);
    EXPECT_EQ (Folders::getDocumentsFolder(), documents);

    // Removed again so that the later snapshot tests start without these folders.
    for (const auto& folder : { documents, pictures, desktop })
        folder.deleteRecursively();
}
} // namespace

namespace
{
// Reads the user-dirs file under .config the way a shell would read it, then walks the snapshot
// folder through its whole order of candidates.
TEST (Folders, SnapshotsGoToThePicturesFolderTheUserDirsFileNames)
{
    const auto userDirs = home().getChildFile (".config/user-dirs.dirs");
    const auto bilder = home().getChildFile ("Bilder");
    const auto pictures = home().getChildFile ("Pictures");
    const auto desktop = home().getChildFile ("Schreibtisch");
    // Both variables are unset so that only the file decides; the variable is used only once the
    // file is gone, as the end of this test shows.
    ScopedEnvironment noPicturesVariable ("XDG_PICTURES_DIR", nullptr);
    ScopedEnvironment noDesktopVariable ("XDG_DESKTOP_DIR", nullptr);

    // The file names the pictures folder on two lines, and the second of those must be the one
    // that wins.
    ASSERT_TRUE (userDirs.replaceWithText ("# written by xdg-user-dirs-update\n"
                                           "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                           "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n"
                                           "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"));
    EXPECT_EQ (Folders::findXdgUserFolder ("XDG_PICTURES_DIR"), bilder) << "the later line wins, as in the shell";
    // A key the file does not contain gives an empty juce::File, not home.
    EXPECT_EQ (Folders::findXdgUserFolder ("XDG_MUSIC_DIR"), juce::File());

    // Each candidate only when it exists: Bilder, ~/Pictures, the XDG desktop, ~/Desktop, home.
    for (const auto& f : { bilder, pictures, desktop, home().getChildFile ("Desktop") })
        f.deleteRecursively();
    // None of the four candidates exists yet, so home is the last resort.
    EXPECT_EQ (Folders::getSnapshotBaseFolder(), home());
    ASSERT_TRUE (desktop.createDirectory());
    // The desktop folder named in the file counts before home/Desktop, which was deleted above.
    EXPECT_EQ (Folders::getSnapshotBaseFolder(), desktop);
    ASSERT_TRUE (pictures.createDirectory());
    // Each folder created here moves the result up one step in the order.
    EXPECT_EQ (Folders::getSnapshotBaseFolder(), pictures);
    ASSERT_TRUE (bilder.createDirectory());
    EXPECT_EQ (Folders::getSnapshotBaseFolder(), bilder);

    // An absolute path is taken as it is; "$HOME" itself means the folder is switched off;
    // a relative path is not a folder of the format.
    const auto elsewhere = home().getChildFile ("shots");
    ASSERT_TRUE (elsewhere.createDirectory());
    // An absolute path is written with nothing to expand and is used as it stands.
    ASSERT_TRUE (userDirs.replaceWithText ("XDG_PICTURES_DIR=\"" + elsewhere.getFullPathName() + "\"\n"));
    EXPECT_EQ (Folders::getSnapshotBaseFolder(), elsewhere);
    ASSERT_TRUE (userDirs.replaceWithText ("XDG_PICTURES_DIR=\"$HOME\"\n"));
    // $HOME on its own gives an empty File, so the search falls through to home/Pictures, which
    // still exists.
    EXPECT_EQ (Folders::findXdgUserFolder ("XDG_PICTURES_DIR"), juce::File());
    EXPECT_EQ (Folders::getSnapshotBaseFolder(), pictures);
    ASSERT_TRUE (userDirs.replaceWithText ("XDG_PICTURES_DIR=\"Bilder\"\n"));
    // A path that neither starts with $HOME nor with a slash is not accepted.
    EXPECT_EQ (Folders::findXdgUserFolder ("XDG_PICTURES_DIR"), juce::File());

    // Without the file: the environment variable.
    userDirs.deleteFile();
    {
        // Once the file is gone, the variable's absolute path is used.
        ScopedEnvironment variable ("XDG_PICTURES_DIR", elsewhere.getFullPathName().toRawUTF8());
        EXPECT_EQ (Folders::getSnapshotBaseFolder(), elsewhere);
    }

    // Removes every folder created above, so the next test starts clean.
    for (const auto& f : { bilder, pictures, desktop, elsewhere })
        f.deleteRecursively();
}
} // namespace

namespace
{
// An absolute XDG_CACHE_HOME is followed. An unset variable falls back to home/.cache, and so does
// an absolute value that is not UTF-8.
TEST (Folders, CacheLivesInXdgCacheHomeOrTheHiddenCacheFolderOfHome)
{
    {
        ScopedEnvironment xdg ("XDG_CACHE_HOME", nullptr);
        EXPECT_EQ (Folders::getOvelinCacheFolder(), home().getChildFile (".cache/Kestrune/Ovelin"));
    }
    {
        ScopedEnvironment xdg ("XDG_CACHE_HOME", (ovelin::test::tempHome() + "/cache").c_str());
        EXPECT_EQ (Folders::getOvelinCacheFolder(), home().getChildFile ("cache/Kestrune/Ovelin"));
    }
    {
        ScopedEnvironment xdg ("XDG_CACHE_HOME", "/tmp/Voil\xe0");
        EXPECT_EQ (Folders::getOvelinCacheFolder(), home().getChildFile (".cache/Kestrune/Ovelin"));
    }
}
} // namespace

namespace
{
// Byte strings as an environment or a user-dirs file may hold them; only the first is UTF-8.
struct OddBytes
{
    // A label used only in the failure messages.
    const char* what;
    const char* bytes;
    // Whether Folders should accept these bytes as a name.
    bool valid;
};

// Only the first entry is valid; each test expects the other four to be treated as if the variable
// or the line were not there.
const OddBytes oddNames[] = {
    { "valid UTF-8 with accents", "Voil\xc3\xa0 Caf\xc3\xa9 \xe2\x82\xac", true },
    { "Latin-1", "Voil\xe0 - my favourite", false },
    { "C0 80", "null \xc0\x80 here", false },
    { "lone continuation byte", "lone \x80 byte", false },
    { "overlong slash", "over \xe0\x80\xaf long", false },
};

/** The password database's home when it is usable text; what HOME falls back to. */
juce::File passwordHome()
{
    // The value the tests expect in place of an unusable HOME: the password entry's home when it
    // is absolute, otherwise /tmp.
    const auto* entry = getpwuid (getuid());
    if (entry == nullptr || entry->pw_dir == nullptr)
        return juce::File ("/tmp");
    const juce::String text (juce::CharPointer_UTF8 (entry->pw_dir)); // the test machine's own, plain ASCII
    // A relative or empty pw_dir is not used either.
    return juce::File::isAbsolutePath (text) ? juce::File (text) : juce::File ("/tmp");
}

// HOME is set to each byte name below the test home; a valid name becomes the home, and the others
// give the password database's home.
TEST (Folders, AHomeThatIsNotUtf8CountsAsUnset)
{
    // Unset, so that the settings path below is derived from HOME and not from an XDG value.
    ScopedEnvironment configBelowHome ("XDG_CONFIG_HOME", nullptr);

    for (const auto& c : oddNames)
    {
        // Below this process's own folder: the calls below look for files under the home.
        const std::string value = ovelin::test::tempHome() + "/" + std::string (c.bytes);
        ScopedEnvironment variable ("HOME", value.c_str());

        // The valid name is decoded as UTF-8 for the comparison, so both sides describe the same
        // path.
        const auto expected = c.valid ? juce::File (juce::CharPointer_UTF8 (value.c_str())) : passwordHome();
        EXPECT_EQ (Folders::getHomeFolder(), expected) << c.what;

        // Everything built on HOME follows it, and none of it reads the bytes as text.
        EXPECT_EQ (Folders::getSettingsFile().getParentDirectory().getParentDirectory().getParentDirectory(),
                   expected.getChildFile (".config")) << c.what;
        (void) Folders::getDocumentsFolder();
        (void) Folders::getSnapshotBaseFolder();
    }
}

// Each byte name is tried both as the environment variable and as a user-dirs line. A valid name
// picks that folder; the rest fall through to home/Pictures, which is created first for exactly
// that purpose.
TEST (Folders, XdgFolderValuesThatAreNotUtf8CountAsUnset)
{
    const auto userDirs = home().getChildFile (".config/user-dirs.dirs");
    const auto pictures = home().getChildFile ("Pictures");
    ASSERT_TRUE (pictures.createDirectory());

    for (const auto& c : oddNames)
    {
        // The folder exists under its byte name, so only the check keeps it from being used.
        const std::string folder = ovelin::test::tempHome() + "/" + c.bytes;
        // mkdir makes the folder straight from its bytes, since juce::File works on text; a
        // failure here means the name could not be created at all.
        ASSERT_EQ (::mkdir (folder.c_str(), 0700), 0) << c.what;
        const auto expected = c.valid ? juce::File (juce::CharPointer_UTF8 (folder.c_str())) : pictures;

        {
            // The file is removed so that the environment variable is what gets read.
            userDirs.deleteFile();
            ScopedEnvironment variable ("XDG_PICTURES_DIR", folder.c_str());
            EXPECT_EQ (Folders::getSnapshotBaseFolder(), expected) << "environment: " << c.what;
        }
        {
            // Unset, so that only the line in the file counts.
            ScopedEnvironment variable ("XDG_PICTURES_DIR", nullptr);
            const std::string line = "XDG_PICTURES_DIR=\"$HOME/" + std::string (c.bytes) + "\"\n";
            // The bytes are written exactly as they are, and the $HOME prefix is expanded to the
            // test home.
            ASSERT_TRUE (userDirs.replaceWithData (line.data(), line.size()));
            EXPECT_EQ (Folders::getSnapshotBaseFolder(), expected) << "user-dirs.dirs: " << c.what;
        }

        ::rmdir (folder.c_str());
    }

    userDirs.deleteFile();
    pictures.deleteRecursively();
}

// Each case puts something other than a small regular file at the user-dirs path. The lookup must
// then fall back to the environment variable and return within hangGuard, instead of blocking on a
// FIFO or reading /dev/zero without end.
TEST (Folders, AUserDirsFileThatIsNotASmallRegularFileIsIgnoredAtOnce)
{
    const auto userDirs = home().getChildFile (".config/user-dirs.dirs");
    const auto path = userDirs.getFullPathName().toStdString();
    const auto fromEnvironment = home().getChildFile ("from-environment");
    ScopedEnvironment variable ("XDG_PICTURES_DIR", fromEnvironment.getFullPathName().toRawUTF8());

    // More than 64 KiB of comment lines come before a valid entry, so that entry is only seen if
    // the size limit is not applied.
    const auto tooLarge = std::string (70 * 1024, '#') + "\nXDG_PICTURES_DIR=\"$HOME/from-file\"\n";
    const struct { const char* what; std::function<bool()> make; } cases[] = {
        { "FIFO", [&] { return ::mkfifo (path.c_str(), 0600) == 0; } },
        { "folder", [&] { return userDirs.createDirectory().wasOk(); } },
        { "link to /dev/zero", [&] { return ::symlink ("/dev/zero", path.c_str()) == 0; } },
        { "larger than 64 KiB", [&] { return userDirs.replaceWithData (tooLarge.data(), tooLarge.size()); } },
    };

    for (const auto& c : cases)
    {
        // deleteRecursively clears the folder left by an earlier case, and unlink removes a FIFO,
        // link or file, so every case starts with nothing at the path.
        userDirs.deleteRecursively();
        ::unlink (path.c_str());
        ASSERT_TRUE (c.make()) << c.what;

        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ (Folders::findXdgUserFolder ("XDG_PICTURES_DIR"), fromEnvironment) << c.what;
        EXPECT_LT (std::chrono::steady_clock::now() - start, ovelin::test::hangGuard) << c.what;
    }

    userDirs.deleteRecursively();
    ::unlink (path.c_str());
}
} // namespace

namespace
{
TEST (Folders, InvalidHomeAndXdgVariablesAreDroppedFromTheEnvironment)
{
    ScopedEnvironment home ("HOME", "/tmp/Voil\xe0");
    ScopedEnvironment pictures ("XDG_PICTURES_DIR", "/tmp/\xc0\x80");
    ScopedEnvironment cache ("XDG_CACHE_HOME", (ovelin::test::tempHome() + "/caf\xc3\xa9").c_str());
    ScopedEnvironment other ("OVELIN_TEST_OTHER", "\xe0");

    // Two variables are removed, HOME and XDG_PICTURES_DIR. The ScopedEnvironment objects still
    // restore all four when the test ends.
    EXPECT_EQ (Folders::dropInvalidFolderVariables(), 2);
    EXPECT_EQ (std::getenv ("HOME"), nullptr);
    EXPECT_EQ (std::getenv ("XDG_PICTURES_DIR"), nullptr);
    EXPECT_NE (std::getenv ("XDG_CACHE_HOME"), nullptr);
    EXPECT_NE (std::getenv ("OVELIN_TEST_OTHER"), nullptr); // not a folder: left alone
}
} // namespace
