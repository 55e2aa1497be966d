/*
 * Tests SafeFile's bounded reads of regular files, its atomic replacement of a file through a
 * temporary file, and its listing of regular files with UTF-8 names. Each test works in a fresh
 * folder under the test home, which SetUp creates and TearDown deletes. FIFOs, links to /dev/zero
 * and byte names are made with system calls, and calls on them are timed against hangGuard, so a
 * read or a listing that blocks shows up as a failure instead of a hang.
 */
#include "platform/SafeFile.h"
#include "support/FileSizeLimit.h"
#include "support/HangGuard.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class SafeFileTest : public ::testing::Test
{
protected:
    // Deletes any folder left from an earlier run before creating it, so the entry counts start
    // from zero.
    void SetUp() override
    {
        folder = juce::File (ovelin::test::tempHome()).getChildFile ("safe-file-test");
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Paths as std::string, for the POSIX calls that create FIFOs, links and byte-named files.
    std::string path (const char* name) const { return folder.getChildFile (name).getFullPathName().toStdString(); }

    // Reads through SafeFile itself with a 1 MiB limit; a refused read gives empty bytes, as the
    // first test shows.
    std::string contentOf (const char* name) const
    {
        return SafeFile::readRegularFile (folder.getChildFile (name), 1 << 20).bytes;
    }

    // Hidden files included: a temporary file left behind would be one.
    int entriesInFolder() const { return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"); }

    juce::File folder;
};

// The limit is inclusive: the five bytes of hello pass a limit of 5 and fail a limit of 4. A
// missing file, a FIFO, a link to /dev/zero and a folder each get their own status, with empty
// bytes.
TEST_F (SafeFileTest, ReadsRegularFilesWithinTheirLimitAndRefusesEverythingElse)
{
    ASSERT_TRUE (SafeFile::writeAtomically (folder.getChildFile ("plain"), "hello"));
    ASSERT_EQ (::mkfifo (path ("fifo").c_str(), 0600), 0);
    ASSERT_EQ (::symlink ("/dev/zero", path ("zero").c_str()), 0);
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory());

    struct Case
    {
        const char* name;
        std::size_t limit;
        SafeFile::ReadStatus expected;
    };

    const Case cases[] = {
        { "plain", 5, SafeFile::ReadStatus::ok },
        { "plain", 4, SafeFile::ReadStatus::tooLarge },
        { "absent", 5, SafeFile::ReadStatus::missing },
        { "fifo", 5, SafeFile::ReadStatus::notRegular },
        { "zero", 5, SafeFile::ReadStatus::notRegular },
        { "sub", 5, SafeFile::ReadStatus::notRegular },
    };

    for (const auto& c : cases)
    {
        const auto start = std::chrono::steady_clock::now();
        const auto result = SafeFile::readRegularFile (path (c.name), c.limit);
        EXPECT_EQ (result.status, c.expected) << c.name;
        EXPECT_LT (std::chrono::steady_clock::now() - start, ovelin::test::hangGuard) << c.name;
        EXPECT_EQ (result.bytes, c.expected == SafeFile::ReadStatus::ok ? "hello" : "") << c.name;
    }
}

// ScopedFileSizeLimit caps the file size within the block, so writing 5000 bytes fails. The old
// 1000 bytes must survive, and no temporary file may be left behind.
TEST_F (SafeFileTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    const auto target = folder.getChildFile ("settings");
    ASSERT_TRUE (SafeFile::writeAtomically (target, std::string (1000, 'a')));

    {
        ovelin::test::ScopedFileSizeLimit full (4096);
        EXPECT_FALSE (SafeFile::writeAtomically (target, std::string (5000, 'b')));
        // writeTemporaryFile reports its failure with an empty juce::File.
        EXPECT_TRUE (SafeFile::writeTemporaryFile (folder, std::string (5000, 'b')) == juce::File());
    }

    EXPECT_EQ (contentOf ("settings"), std::string (1000, 'a'));
    // A single entry: the settings file, with no temporary file, hidden or not.
    EXPECT_EQ (entriesInFolder(), 1);
}

// Writing through a relative link replaces the file it points at and keeps the link itself a link;
// a count of one in dotfiles shows that no temporary file was left beside the target.
TEST_F (SafeFileTest, ALinkStaysALinkAndItsTargetIsReplaced)
{
    ASSERT_TRUE (folder.getChildFile ("dotfiles").createDirectory());
    ASSERT_TRUE (SafeFile::writeAtomically (folder.getChildFile ("dotfiles/real"), "old"));
    ASSERT_EQ (::symlink ("dotfiles/real", path ("link").c_str()), 0);

    ASSERT_TRUE (SafeFile::writeAtomically (folder.getChildFile ("link"), "new"));

    struct stat info {};
    ASSERT_EQ (::lstat (path ("link").c_str(), &info), 0);
    EXPECT_TRUE (S_ISLNK (info.st_mode));
    EXPECT_EQ (contentOf ("dotfiles/real"), "new");
    EXPECT_EQ (folder.getChildFile ("dotfiles").getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}

// A FIFO and a file with mode 0444 are both refused, and each stays exactly as it was.
TEST_F (SafeFileTest, RefusesToReplaceSpecialOrReadOnlyFiles)
{
    ASSERT_EQ (::mkfifo (path ("fifo").c_str(), 0600), 0);
    ASSERT_TRUE (SafeFile::writeAtomically (folder.getChildFile ("locked"), "mine"));
    ASSERT_EQ (::chmod (path ("locked").c_str(), 0444), 0);

    EXPECT_FALSE (SafeFile::writeAtomically (folder.getChildFile ("fifo"), "x"));
    EXPECT_FALSE (SafeFile::writeAtomically (folder.getChildFile ("locked"), "x"));

    struct stat info {};
    ASSERT_EQ (::lstat (path ("fifo").c_str(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
    EXPECT_EQ (contentOf ("locked"), "mine");
}

// The 0600 mode set between the two writes must carry over to the replacing file.
TEST_F (SafeFileTest, AReplacedFileKeepsItsPermissions)
{
    const auto target = folder.getChildFile ("private");
    ASSERT_TRUE (SafeFile::writeAtomically (target, "one"));
    ASSERT_EQ (::chmod (path ("private").c_str(), 0600), 0);
    ASSERT_TRUE (SafeFile::writeAtomically (target, "two"));

    struct stat info {};
    ASSERT_EQ (::stat (path ("private").c_str(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    EXPECT_EQ (contentOf ("private"), "two");
}

// Regular files and links to them are listed when their names are valid UTF-8. Dangling links,
// links to devices, FIFOs, folders and the three byte names made with open are all left out.
TEST_F (SafeFileTest, ListsRegularFilesWithUtf8NamesOnly)
{
    ASSERT_TRUE (SafeFile::writeAtomically (folder.getChildFile ("plain"), "x"));
    ASSERT_TRUE (SafeFile::writeAtomically (folder.getChildFile (juce::CharPointer_UTF8 ("Voil\xc3\xa0")), "x"));
    // Byte names cannot be made through juce::File: the system call makes them.
    for (const char* raw : { "Voil\xe0", "lone \x80", "over \xc0\x80" })
    {
        // O_EXCL makes the call fail if the name already exists, so each name is created fresh.
        const int fd = ::open ((folder.getFullPathName().toStdString() + "/" + raw).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE (fd, 0) << raw;
        ::close (fd);
    }
    ASSERT_EQ (::symlink ("plain", path ("link to plain").c_str()), 0);
    ASSERT_EQ (::symlink ("nowhere", path ("dangling").c_str()), 0);
    ASSERT_EQ (::symlink ("/dev/zero", path ("zero").c_str()), 0);
    ASSERT_EQ (::mkfifo (path ("fifo").c_str(), 0600), 0);
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory());

    auto names = SafeFile::regularFileNames (folder);
    std::sort (names.begin(), names.end());
    std::vector<juce::String> expected { "link to plain", "plain", juce::CharPointer_UTF8 ("Voil\xc3\xa0") };
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (names, expected);

    // JUCE's own folder walk (the fixture's clean-up) must never meet such a name.
    for (const char* raw : { "Voil\xe0", "lone \x80", "over \xc0\x80" })
        ::unlink ((folder.getFullPathName().toStdString() + "/" + raw).c_str());

    // A FIFO or a file in the folder's place: nothing, at once.
    for (const char* notAFolder : { "fifo", "plain", "absent" })
    {
        // A path that is a FIFO, a regular file or absent must give an empty list within
        // hangGuard.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE (SafeFile::regularFileNames (folder.getChildFile (notAFolder)).empty()) << notAFolder;
        EXPECT_LT (std::chrono::steady_clock::now() - start, ovelin::test::hangGuard) << notAFolder;
    }
}
} // namespace
