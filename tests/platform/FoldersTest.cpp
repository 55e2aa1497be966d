#include "platform/Folders.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
juce::File home() { return juce::File (ovelin::test::tempHome()); }

// Restores an environment variable when the test ends.
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* nameToUse, const char* value) : name (nameToUse)
    {
        if (const char* old = std::getenv (name))
            previous = old;

        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }

    ~ScopedEnvironment()
    {
        if (previous.has_value())
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};

TEST (Folders, ConfigurationLivesInTheHiddenConfigFolderOfHome)
{
    EXPECT_EQ (Folders::getHomeFolder(), home());
    EXPECT_EQ (Folders::getSettingsFile(), home().getChildFile (".config/Kestrune/Ovelin/Ovelin.settings"));
    EXPECT_EQ (Folders::getPresetFolder(), home().getChildFile (".config/Kestrune/Ovelin/Presets"));
}

TEST (Folders, XdgConfigHomeIsFollowedOnlyWhenAbsolute)
{
    {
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

TEST (Folders, DocumentsAndSnapshotFoldersFallBackToWhatExists)
{
    const auto documents = home().getChildFile ("Documents");
    const auto pictures = home().getChildFile ("Pictures");
    const auto desktop = home().getChildFile ("Desktop");
    for (const auto& folder : { documents, pictures, desktop })
        folder.deleteRecursively();

    EXPECT_EQ (Folders::getDocumentsFolder(), home());
    EXPECT_EQ (Folders::getSnapshotBaseFolder(), home());

    ASSERT_TRUE (desktop.createDirectory());
    EXPECT_EQ (Folders::getSnapshotBaseFolder(), desktop);

    ASSERT_TRUE (pictures.createDirectory());
    ASSERT_TRUE (documents.createDirectory());
    EXPECT_EQ (Folders::getSnapshotBaseFolder(), pictures);
    EXPECT_EQ (Folders::getDocumentsFolder(), documents);

    for (const auto& folder : { documents, pictures, desktop })
        folder.deleteRecursively();
}
} // namespace

namespace
{
TEST (Folders, SnapshotsGoToThePicturesFolderTheUserDirsFileNames)
{
    const auto userDirs = home().getChildFile (".config/user-dirs.dirs");
    const auto bilder = home().getChildFile ("Bilder");
    const auto pictures = home().getChildFile ("Pictures");
    const auto desktop = home().getChildFile ("Schreibtisch");
    ScopedEnvironment noPicturesVariable ("XDG_PICTURES_DIR", nullptr);
    ScopedEnvironment noDesktopVariable ("XDG_DESKTOP_DIR", nullptr);

    ASSERT_TRUE (userDirs.replaceWithText ("# written by xdg-user-dirs-update\n"
                                           "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                           "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n"
                                           "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"));
    EXPECT_EQ (Folders::findXdgUserFolder ("XDG_PICTURES_DIR"), bilder) << "the later line wins, as in the shell";
    EXPECT_EQ (Folders::findXdgUserFolder ("XDG_MUSIC_DIR"), juce::File());

    // Each candidate only when it exists: Bilder, ~/Pictures, the XDG desktop, ~/Desktop, home.
    for (const auto& f : { bilder, pictures, desktop, home().getChildFile ("Desktop") })
        f.deleteRecursively();
    EXPECT_EQ (Folders::getSnapshotBaseFolder(), home());
    ASSERT_TRUE (desktop.createDirectory());
    EXPECT_EQ (Folders::getSnapshotBaseFolder(), desktop);
    ASSERT_TRUE (pictures.createDirectory());
    EXPECT_EQ (Folders::getSnapshotBaseFolder(), pictures);
    ASSERT_TRUE (bilder.createDirectory());
    EXPECT_EQ (Folders::getSnapshotBaseFolder(), bilder);

    // An absolute path is taken as it is; "$HOME" itself means the folder is switched off;
    // a relative path is not a folder of the format.
    const auto elsewhere = home().getChildFile ("shots");
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_TRUE (userDirs.replaceWithText ("XDG_PICTURES_DIR=\"" + elsewhere.getFullPathName() + "\"\n"));
    EXPECT_EQ (Folders::getSnapshotBaseFolder(), elsewhere);
    ASSERT_TRUE (userDirs.replaceWithText ("XDG_PICTURES_DIR=\"$HOME\"\n"));
    EXPECT_EQ (Folders::findXdgUserFolder ("XDG_PICTURES_DIR"), juce::File());
    EXPECT_EQ (Folders::getSnapshotBaseFolder(), pictures);
    ASSERT_TRUE (userDirs.replaceWithText ("XDG_PICTURES_DIR=\"Bilder\"\n"));
    EXPECT_EQ (Folders::findXdgUserFolder ("XDG_PICTURES_DIR"), juce::File());

    // Without the file: the environment variable.
    userDirs.deleteFile();
    {
        ScopedEnvironment variable ("XDG_PICTURES_DIR", elsewhere.getFullPathName().toRawUTF8());
        EXPECT_EQ (Folders::getSnapshotBaseFolder(), elsewhere);
    }

    for (const auto& f : { bilder, pictures, desktop, elsewhere })
        f.deleteRecursively();
}
} // namespace

namespace
{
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
