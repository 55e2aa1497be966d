/*
 * Moves a file to a new path without replacing an existing file there, trying three ways in turn.
 * It first asks for a rename that refuses an existing target. Where the file system can't do that,
 * it makes a hard link, which also fails on an existing target, and then removes the old name. As
 * a last resort it checks for the target and renames.
 */
#include "platform/FileMove.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace FileMove
{
namespace
{
// These error codes are taken to mean the method is not available here, so the next way is tried.
bool unsupportedByFileSystem (int error) noexcept
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EPERM;
}
} // namespace

Outcome moveWithoutReplacing (const juce::File& source, const juce::File& target)
{
    const auto from = source.getFullPathName().toStdString();
    const auto to = target.getFullPathName().toStdString();

    if (::renameat2 (AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return Outcome::moved;
    if (errno == EEXIST)
        return Outcome::targetExists;
    if (! unsupportedByFileSystem (errno))
        return Outcome::failed;

    // A second name for the file fails, atomically, when the target exists.
    if (::link (from.c_str(), to.c_str()) == 0)
    {
        ::unlink (from.c_str());
        return Outcome::moved;
    }
    if (errno == EEXIST)
        return Outcome::targetExists;
    if (! unsupportedByFileSystem (errno))
        return Outcome::failed;

    if (target.exists())
        return Outcome::targetExists;
    return ::rename (from.c_str(), to.c_str()) == 0 ? Outcome::moved : Outcome::failed;
}
} // namespace FileMove
