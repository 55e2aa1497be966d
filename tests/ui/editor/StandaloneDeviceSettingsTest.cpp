/*
 * Tests for the standalone program's device settings file: where it lives under the test home,
 * that its format matches JUCE's properties file in both directions, and how it handles a path it
 * cannot safely read or write. Each test gets an empty folder from the fixture and writes only the
 * settings file inside it. Values set through StandaloneDeviceSettings reach the disk without an
 * explicit save, so the tests read the file back straight after setValue.
 */
#include "platform/SafeFile.h"
#include "support/FileSizeLimit.h"
#include "support/HangGuard.h"
#include "support/TempHome.h"
#include "ui/editor/StandaloneDeviceSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class StandaloneDeviceSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Deleting before creating means a folder left by an interrupted earlier run cannot leak
        // files into this test.
        folder = juce::File (ovelin::test::tempHome()).getChildFile ("device-settings-test");
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File settingsFile() const { return folder.getChildFile ("Ovelin.settings"); }

    juce::File folder;
};

// The value is XML, so the test can also check that JUCE's getXmlValue parses it after the round
// trip.
const char* const deviceSetup = "<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\" audioDeviceRate=\"48000.0\"/>";

TEST_F (StandaloneDeviceSettingsTest, LivesInTheHiddenConfigFolderOfHome)
{
    EXPECT_EQ (StandaloneDeviceSettings::getDefaultFile(),
               juce::File (ovelin::test::tempHome()).getChildFile (".config/Ovelin.settings"));
}

TEST_F (StandaloneDeviceSettingsTest, ReadsAndWritesJuceFormatBothWays)
{
    // What JUCE's own properties file wrote is read...
    {
        juce::PropertiesFile::Options options;
        juce::PropertiesFile juceFile (settingsFile(), options);
        juceFile.setValue ("audioSetup", deviceSetup);
        juceFile.setValue ("shouldMuteInput", false);
        ASSERT_TRUE (juceFile.saveIfNeeded());
    }

    StandaloneDeviceSettings settings (settingsFile());
    EXPECT_EQ (settings.getValue ("audioSetup"), deviceSetup);
    EXPECT_FALSE (settings.getBoolValue ("shouldMuteInput", true));

    // ...and what is written at once reads back through JUCE's own reader.
    settings.setValue ("filterState", "VC2!AAAA");
    settings.setValue ("windowX", 120);

    juce::PropertiesFile::Options options;
    juce::PropertiesFile juceFile (settingsFile(), options);
    EXPECT_EQ (juceFile.getValue ("audioSetup"), deviceSetup);
    EXPECT_EQ (juceFile.getValue ("filterState"), "VC2!AAAA");
    EXPECT_EQ (juceFile.getIntValue ("windowX"), 120);
    EXPECT_TRUE (juceFile.getXmlValue ("audioSetup") != nullptr);
}

TEST_F (StandaloneDeviceSettingsTest, AFileItCannotReadIsRefusedQuicklyAndNeverWritten)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> make;
    };

    const Case cases[] = {
        { "invalid UTF-8", [] (const juce::File& f)
          {
              // The byte 0xe0 opens a three-byte UTF-8 sequence, but a quote follows it, so the
              // file cannot be decoded.
              const char bytes[] = "<PROPERTIES><VALUE name=\"a\" val=\"\xe0\"/></PROPERTIES>";
              f.replaceWithData (bytes, sizeof bytes - 1);
          } },
        { "other root", [] (const juce::File& f) { f.replaceWithText ("<PRESET/>"); } },
        { "FIFO", [] (const juce::File& f) { ::mkfifo (f.getFullPathName().toRawUTF8(), 0600); } },
        { "folder", [] (const juce::File& f) { f.createDirectory(); } },
        { "device", [] (const juce::File& f) { ::symlink ("/dev/zero", f.getFullPathName().toRawUTF8()); } },
    };

    for (const auto& c : cases)
    {
        // Both removals run so the previous case's entry is gone whatever it was: a folder, a
        // FIFO, a symlink or a file.
        settingsFile().deleteRecursively();
        ::unlink (settingsFile().getFullPathName().toRawUTF8());
        c.make (settingsFile());

        // lstat records the entry itself, so for the symlink case it is the link and not
        // /dev/zero; the same inode and mode afterwards show the entry was neither replaced nor
        // changed in type.
        struct stat before {};
        ::lstat (settingsFile().getFullPathName().toRawUTF8(), &before);
        const auto start = std::chrono::steady_clock::now();

        StandaloneDeviceSettings settings (settingsFile());
        settings.setValue ("windowX", 10);

        // Opening a FIFO for reading blocks until a writer appears, and /dev/zero never ends, so
        // finishing within hangGuard shows such a path is refused without being read.
        EXPECT_LT (std::chrono::steady_clock::now() - start, ovelin::test::hangGuard) << c.name;
        EXPECT_FALSE (settings.isWritable()) << c.name;
        EXPECT_FALSE (settings.saveIfNeeded()) << c.name;

        struct stat after {};
        ::lstat (settingsFile().getFullPathName().toRawUTF8(), &after);
        EXPECT_EQ (before.st_ino, after.st_ino) << c.name;
        EXPECT_EQ (before.st_mode, after.st_mode) << c.name;
    }
}

TEST_F (StandaloneDeviceSettingsTest, AFullDiskKeepsTheOldFile)
{
    StandaloneDeviceSettings settings (settingsFile());
    settings.setValue ("audioSetup", deviceSetup);
    const auto before = SafeFile::readRegularFile (settingsFile(), 1 << 20).bytes;
    ASSERT_FALSE (before.empty());

    {
        // Capping file size at the current file's length makes the bigger write fail partway
        // through, and that failure must leave the old bytes in place.
        ovelin::test::ScopedFileSizeLimit full (before.size());
        settings.setValue ("filterState", juce::String::repeatedString ("A", 4096));
        EXPECT_FALSE (settings.saveIfNeeded());
    }

    EXPECT_EQ (SafeFile::readRegularFile (settingsFile(), 1 << 20).bytes, before);
    // Exactly one entry in the folder means the failed save left no partial or extra file beside
    // the settings file.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}
} // namespace
