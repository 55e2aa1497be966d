// The settings file itself: its exact bytes, duplicate keys, special files and links in its
// place, a read-only file, a full disk, its size limit, keys chosen to share one hash, and
// numbers that must come back exactly.
#include "engine/SettingsStore.h"
#include "platform/Folders.h"
#include "platform/SafeFile.h"
#include "support/FileSizeLimit.h"
#include "support/HangGuard.h"
#include "support/SettingsDocuments.h"
#include "support/TempHome.h"
#include "support/ThreadCpuClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::File settingsFile() { return Folders::getSettingsFile(); }
juce::File settingsFolder() { return settingsFile().getParentDirectory(); }
std::string pathOf (const juce::File& file) { return file.getFullPathName().toStdString(); }

std::string bytesOf (const juce::File& file)
{
    return SafeFile::readRegularFile (file, SettingsFile::maxFileBytes).bytes;
}

void writeBytes (const std::string& bytes)
{
    ASSERT_TRUE (settingsFolder().createDirectory());
    ASSERT_TRUE (settingsFile().replaceWithData (bytes.data(), bytes.size()));
}

// Hidden files included: a temporary file left behind would be one.
int entriesIn (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*");
}

// A settings file as JUCE writes one, typed out by hand: header, CRLF line ends, two spaces.
const std::string handWritten = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                "<PROPERTIES>\r\n"
                                "  <VALUE name=\"uiTheme\" val=\"1\"/>\r\n"
                                "  <VALUE name=\"curveDrawOrder\" val=\"&lt;a b=&quot;1&quot;/&gt; &amp; caf&#233;\"/>\r\n"
                                "  <VALUE name=\"lufsTarget\" val=\"-23.0\"/>\r\n"
                                "</PROPERTIES>\r\n";

class SettingsFileTest : public ::testing::Test
{
protected:
    void SetUp() override { settingsFolder().deleteRecursively(); }
    void TearDown() override
    {
        ::chmod (pathOf (settingsFile()).c_str(), 0644);
        settingsFolder().deleteRecursively();
        otherFolder().deleteRecursively();
    }

    static juce::File otherFolder() { return juce::File (ovelin::test::tempHome()).getChildFile ("dotfiles"); }
};

// --- Format --------------------------------------------------------------------------------

TEST_F (SettingsFileTest, ASaveWritesJucesFormatByteForByte)
{
    writeBytes (handWritten);
    EXPECT_EQ (loadCurveDrawOrder(), juce::String::fromUTF8 ("<a b=\"1\"/> & caf\xc3\xa9"));

    // The same value again changes nothing and writes nothing (a save would put a new
    // file in place: another inode).
    const auto inode = [] { struct stat info {}; ::stat (pathOf (settingsFile()).c_str(), &info); return info.st_ino; };
    const auto before = inode();
    {
        auto access = openSettings();
        access.setInt ("uiTheme", 1);
        EXPECT_TRUE (access.save());
    }
    EXPECT_EQ (inode(), before);
    EXPECT_EQ (bytesOf (settingsFile()), handWritten);

    // A change rewrites the file in the same form, the key in its place.
    ASSERT_TRUE (saveUiTheme (0));
    auto expected = handWritten;
    expected.replace (expected.find ("val=\"1\""), 7, "val=\"0\"");
    EXPECT_EQ (bytesOf (settingsFile()), expected);

    // With every key removed the root stands alone.
    {
        auto access = openSettings();
        for (const auto* key : { "uiTheme", "curveDrawOrder", "lufsTarget" })
            access.remove (key);
        ASSERT_TRUE (access.save());
    }
    EXPECT_EQ (bytesOf (settingsFile()), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES/>\r\n");
}

TEST_F (SettingsFileTest, ARepeatedKeyTakesTheLaterValueAtTheEarlierPlace)
{
    writeBytes ("<PROPERTIES><VALUE name=\"a\" val=\"1\"/><VALUE name=\"b\" val=\"2\"/>"
                "<VALUE name=\"a\" val=\"3\"/><VALUE name=\"\" val=\"nameless\"/></PROPERTIES>");

    auto file = SettingsFile::open (settingsFile());
    ASSERT_NE (file, nullptr);
    EXPECT_FALSE (file->needsToBeSaved());

    using Entries = std::vector<std::pair<juce::String, juce::String>>;
    EXPECT_EQ (file->getEntries(), (Entries { { "a", "3" }, { "b", "2" } }));

    // A removed key set again goes last, as a new one.
    file->removeValue ("a");
    EXPECT_EQ (file->find ("a"), nullptr);
    file->setValue ("c", "4");
    file->setValue ("a", "5");
    EXPECT_EQ (file->getEntries(), (Entries { { "b", "2" }, { "c", "4" }, { "a", "5" } }));
    ASSERT_TRUE (file->saveIfNeeded());

    const auto reread = SettingsFile::open (settingsFile());
    ASSERT_NE (reread, nullptr);
    EXPECT_EQ (reread->getEntries(), file->getEntries());
}

// --- What stands in the file's place ---------------------------------------------------

TEST_F (SettingsFileTest, AFifoFolderOrDeviceInPlaceOfTheFileIsRefusedAtOnceAndNotWrittenThrough)
{
    struct Case
    {
        const char* what;
        std::function<void()> make;
        std::function<bool()> unchanged;
    };

    const auto path = pathOf (settingsFile());
    const Case cases[] = {
        { "FIFO", [&] { ASSERT_EQ (::mkfifo (path.c_str(), 0600), 0); },
          [&] { struct stat s {}; return ::lstat (path.c_str(), &s) == 0 && S_ISFIFO (s.st_mode); } },
        { "folder", [&] { ASSERT_TRUE (settingsFile().createDirectory()); },
          [&] { return settingsFile().isDirectory() && entriesIn (settingsFile()) == 0; } },
        { "link to /dev/zero", [&] { ASSERT_EQ (::symlink ("/dev/zero", path.c_str()), 0); },
          [&] { return settingsFile().isSymbolicLink() && settingsFile().getLinkedTarget() == juce::File ("/dev/zero"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        settingsFolder().deleteRecursively();
        ASSERT_TRUE (settingsFolder().createDirectory());
        c.make();

        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ (loadUiTheme(), 2);
        EXPECT_FALSE (openSettings().hasFile());
        EXPECT_FALSE (saveUiTheme (0));
        EXPECT_FALSE (saveLufsTarget (-14.0f));
        EXPECT_LT (std::chrono::steady_clock::now() - start, ovelin::test::hangGuard);

        EXPECT_TRUE (c.unchanged());
        EXPECT_EQ (entriesIn (settingsFolder()), 1) << "no temporary file is left";
    }
}

TEST_F (SettingsFileTest, ALinkedSettingsFileStaysALinkAndItsTargetIsReplaced)
{
    ASSERT_TRUE (otherFolder().createDirectory());
    const auto target = otherFolder().getChildFile ("Ovelin.settings");
    ASSERT_TRUE (target.replaceWithData (handWritten.data(), handWritten.size()));
    ASSERT_TRUE (settingsFolder().createDirectory());
    ASSERT_EQ (::symlink (pathOf (target).c_str(), pathOf (settingsFile()).c_str()), 0);

    EXPECT_EQ (loadUiTheme(), 1);
    ASSERT_TRUE (saveUiTheme (0));

    EXPECT_TRUE (settingsFile().isSymbolicLink());
    EXPECT_EQ (settingsFile().getLinkedTarget(), target);
    EXPECT_NE (bytesOf (target).find ("<VALUE name=\"uiTheme\" val=\"0\"/>"), std::string::npos);
    EXPECT_NE (bytesOf (target).find ("curveDrawOrder"), std::string::npos) << "other keys are kept";
    EXPECT_EQ (loadUiTheme(), 0);
    EXPECT_EQ (entriesIn (settingsFolder()), 1);
    EXPECT_EQ (entriesIn (otherFolder()), 1);
}

TEST_F (SettingsFileTest, AReadOnlyFileIsReadButNeverReplaced)
{
    writeBytes (handWritten);
    ASSERT_EQ (::chmod (pathOf (settingsFile()).c_str(), 0444), 0);

    EXPECT_EQ (loadUiTheme(), 1);
    EXPECT_FALSE (saveUiTheme (0)) << "the refused save is reported";
    {
        auto access = openSettings();
        access.setText ("someKey", "x");
        EXPECT_FALSE (access.save());
    }

    EXPECT_EQ (bytesOf (settingsFile()), handWritten);
    struct stat info {};
    ASSERT_EQ (::stat (pathOf (settingsFile()).c_str(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0444u);
    EXPECT_EQ (entriesIn (settingsFolder()), 1);
}

TEST_F (SettingsFileTest, AFullDiskFailsTheSaveAndLeavesTheOldFileWhole)
{
    // 150 keys, about 5 KB, and room for only 4 KB: the case that once truncated the file.
    {
        auto access = openSettings();
        for (int i = 0; i < 150; ++i)
            access.setInt ("key" + juce::String (i), i);
        ASSERT_TRUE (access.save());
    }
    const auto before = bytesOf (settingsFile());
    ASSERT_GT (before.size(), 4096u);

    {
        const ovelin::test::ScopedFileSizeLimit fullDisk (4096);
        EXPECT_FALSE (saveUiTheme (1));
        EXPECT_FALSE (saveSettingText ("another", "value"));
    }

    EXPECT_EQ (bytesOf (settingsFile()), before);
    EXPECT_EQ (entriesIn (settingsFolder()), 1) << "no temporary file is left";
    EXPECT_EQ (loadSettingInt ("key149", -1), 149);
    EXPECT_EQ (loadUiTheme(), 2);
}

// --- Limits ------------------------------------------------------------------------------

// Raw UTF-8 in the file (as another editor writes it) takes 3 bytes a "€"; the writer's
// character reference "&#8364;" takes 7.
const std::string euro = "\xe2\x82\xac";
constexpr std::size_t euroWrittenBytes = 7;

std::string repeated (const std::string& text, std::size_t times)
{
    std::string result;
    result.reserve (text.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

// Files that open, but that the writer's form would make larger than 1 MiB.
TEST_F (SettingsFileTest, ASaveThatWouldGrowPastTheSizeLimitIsRefusedAndTheFileKept)
{
    const auto longValue = repeated (euro, 150000);

    // 30,000 keys on lines of 33 bytes without indentation and with LF ends, that the
    // writer's two spaces and CRLF make 36.
    std::string compact = "<PROPERTIES>\n<VALUE name=\"uiTheme\" val=\"1\"/>\n";
    for (int i = 0; i < 30000; ++i)
        compact += "<VALUE name=\"key" + std::to_string (100000 + i).substr (1) + "\" val=\"x\"/>\n";
    compact += "</PROPERTIES>\n";

    const struct
    {
        const char* what;
        std::string document;
        const char* someKey;
        std::string itsValue;
    } cases[] = {
        { "one value of 150,000 euro signs, 450 KB", ovelin::test::settingsDocument ({ { "uiTheme", "1" }, { "label", longValue } }),
          "label", longValue },
        { "30,000 keys written compactly, 990 KB", compact, "key29999", "x" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_LT (c.document.size(), SettingsFile::maxFileBytes);
        writeBytes (c.document);

        EXPECT_EQ (loadUiTheme(), 1);
        EXPECT_FALSE (saveUiTheme (0)) << "refused as a full disk is";
        {
            auto access = openSettings();
            ASSERT_TRUE (access.hasFile());
            access.setText ("another", "value");
            EXPECT_FALSE (access.save());
        }

        EXPECT_EQ (bytesOf (settingsFile()), c.document);
        EXPECT_EQ (entriesIn (settingsFolder()), 1) << "no temporary file is left";
        EXPECT_EQ (loadUiTheme(), 1);
        EXPECT_EQ (loadSettingText (c.someKey).toStdString(), c.itsValue);
    }
}

TEST_F (SettingsFileTest, ADocumentOfExactlyTheSizeLimitIsSavedAndOneByteMoreIsNot)
{
    // The document's size less the value's: the rest of a one-key file.
    const auto frame = ovelin::test::settingsDocument ({ { "label", "" } }).size();
    const auto euros = (SettingsFile::maxFileBytes - frame) / euroWrittenBytes;
    const auto fill = SettingsFile::maxFileBytes - frame - euros * euroWrittenBytes;

    const struct
    {
        std::size_t extraBytes;
        bool saved;
    } cases[] = { { 0, true }, { 1, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.extraBytes);
        writeBytes (ovelin::test::settingsDocument ({ { "label", "short" } }));
        const auto before = bytesOf (settingsFile());
        const auto value = repeated (euro, euros) + std::string (fill + c.extraBytes, 'a');

        EXPECT_EQ (saveSettingText ("label", juce::String::fromUTF8 (value.data(), (int) value.size())), c.saved);

        if (c.saved)
        {
            EXPECT_EQ (settingsFile().getSize(), (juce::int64) SettingsFile::maxFileBytes);
            EXPECT_EQ (loadSettingText ("label").toStdString(), value) << "what was saved reads back";
        }
        else
        {
            EXPECT_EQ (bytesOf (settingsFile()), before);
        }
    }
}

// A hash index with a fixed hash lets a file of keys that share one hash value make every
// lookup walk all the keys: opening (and each lookup after it) grew with the square of the
// number of keys, here seconds of CPU time where ordinary keys take milliseconds. The times
// are the test thread's own CPU time, which waiting for a busy machine does not add to.
TEST_F (SettingsFileTest, KeysSharingOneHashOpenAboutAsFastAsOrdinaryKeysOfTheSameSize)
{
    using ovelin::test::ThreadCpuClock;
    constexpr std::size_t numKeys = 16000; // about 940 KB, near the size limit
    constexpr std::size_t lookupPasses = 4; // each costs the faulty index as much as opening

    const auto colliding = ovelin::test::keysSharingOneHash (numKeys);
    const auto firstHash = std::hash<std::string_view>() (colliding.front());
    ASSERT_TRUE (std::all_of (colliding.begin(), colliding.end(),
                              [&] (const auto& key) { return std::hash<std::string_view>() (key) == firstHash; }))
        << "the keys must defeat the standard library's string hash, or this shows nothing";

    // The least CPU time of a few rounds of opening the file and looking up every key, as the
    // program's accesses do (each key a few times over).
    const auto openAndLookUp = [] (const std::vector<std::string>& keys)
    {
        std::vector<std::pair<std::string, std::string>> entries;
        for (const auto& key : keys)
            entries.emplace_back (key, "1");
        const auto document = ovelin::test::settingsDocument (entries);
        EXPECT_LT (document.size(), SettingsFile::maxFileBytes);
        writeBytes (document);

        auto least = ThreadCpuClock::duration::max();

        for (int round = 0; round < 3; ++round)
        {
            const auto start = ThreadCpuClock::now();
            const auto file = SettingsFile::open (settingsFile());
            EXPECT_NE (file, nullptr);
            std::size_t found = 0;
            for (std::size_t pass = 0; pass < lookupPasses && file != nullptr; ++pass)
                for (const auto& key : keys)
                    if (file->find (key.c_str()) != nullptr)
                        ++found;
            least = std::min (least, ThreadCpuClock::now() - start);
            EXPECT_EQ (found, lookupPasses * keys.size());
        }

        return std::make_pair (least, document.size());
    };

    const auto [ordinaryTime, ordinarySize] = openAndLookUp (ovelin::test::ordinaryKeys (numKeys));
    const auto [collidingTime, collidingSize] = openAndLookUp (colliding);
    ASSERT_EQ (collidingSize, ordinarySize);

    // The ordered index costs about the same for both (0.6x to 1.2x measured), the hashed one
    // about 100x for the colliding keys: 8x lies far from either, further than anything that
    // slows the thread's own work on a busy machine (a cold cache, a page fault) can reach.
    const auto ms = [] (ThreadCpuClock::duration d) { return std::chrono::duration<double, std::milli> (d).count(); };
    EXPECT_LT (collidingTime, 8 * ordinaryTime)
        << "CPU time of the ordinary keys " << ms (ordinaryTime) << " ms, of the colliding keys " << ms (collidingTime) << " ms";
}

// --- Numbers ---------------------------------------------------------------------------

TEST_F (SettingsFileTest, EveryDoubleWrittenReadsBackExactly)
{
    const double values[] = { 1e-300, 1234567.8901234567, 0.1, -0.0, 1.0 / 3.0, 0.949999988079071,
                              (double) FLT_MAX, -(double) FLT_MAX, std::nextafter ((double) FLT_MAX, DBL_MAX),
                              (double) FLT_MIN, (double) std::numeric_limits<float>::denorm_min(),
                              DBL_MAX, -DBL_MIN, std::numeric_limits<double>::denorm_min(), 1e21, 123456789012345678.0 };

    for (const auto value : values)
    {
        SCOPED_TRACE (testing::Message() << std::hexfloat << value);
        ASSERT_TRUE (saveSettingDouble ("number", value));
        const auto read = openSettings().findDouble ("number");
        ASSERT_TRUE (read.has_value());
        EXPECT_EQ (std::memcmp (&*read, &value, sizeof value), 0) << "bit for bit, the sign of zero included";
    }

    // The texts themselves: the shortest that read back, as a person would type them.
    const std::pair<double, const char*> texts[] = { { 0.1, "0.1" }, { 1234567.8901234567, "1234567.8901234567" },
                                                     { -0.0, "-0" }, { 1e-300, "1e-300" } };
    for (const auto& [value, text] : texts)
    {
        ASSERT_TRUE (saveSettingDouble ("number", value));
        EXPECT_EQ (openSettings().findText ("number"), juce::String (text));
    }
}
} // namespace
