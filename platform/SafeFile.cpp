#include "platform/SafeFile.h"

#include "engine/Utf8Text.h"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile
{
namespace
{
std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

std::string folderOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');

    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr (0, slash);
}

std::string nameOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    return slash == std::string::npos ? path : path.substr (slash + 1);
}

/** The path a write to path must replace: path itself, or, when it is a symbolic link
    (chain), the file the link finally names. Empty when the chain is too long or
    unreadable. */
std::string resolveLinks (std::string path)
{
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat info {};

        if (::lstat (path.c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
            return path;

        std::string target (PATH_MAX, '\0');
        const auto length = ::readlink (path.c_str(), target.data(), target.size());

        if (length <= 0 || static_cast<std::size_t> (length) >= target.size())
            return {};

        target.resize (static_cast<std::size_t> (length));
        path = target.front() == '/' ? target : folderOf (path) + "/" + target;
    }

    return {};
}

bool writeAll (int fd, std::string_view bytes)
{
    while (! bytes.empty())
    {
        const auto written = ::write (fd, bytes.data(), bytes.size());

        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }

        if (written == 0)
            return false;

        bytes.remove_prefix (static_cast<std::size_t> (written));
    }

    return true;
}

mode_t newFileMode()
{
    // The umask can only be read by setting it; set it straight back.
    const auto mask = ::umask (0);
    ::umask (mask);
    return static_cast<mode_t> (0666 & ~mask);
}

/** A temporary file in folder holding exactly bytes, synced and closed; its path, or empty
    (with nothing left behind) on failure. */
std::string writeTemporary (const std::string& folder, const std::string& stem, std::string_view bytes, mode_t mode)
{
    auto pattern = folder + "/." + stem + ".XXXXXX";
    const int fd = ::mkostemp (pattern.data(), O_CLOEXEC);

    if (fd < 0)
        return {};

    bool ok = ::fchmod (fd, mode) == 0 && writeAll (fd, bytes) && ::fsync (fd) == 0;
    ok = (::close (fd) == 0) && ok;

    if (! ok)
    {
        ::unlink (pattern.c_str());
        return {};
    }

    return pattern;
}

void syncFolder (const std::string& folder)
{
    // Makes the rename itself durable; a file system that cannot sync a folder loses nothing.
    const int fd = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}
} // namespace

ReadResult readRegularFile (const std::string& path, std::size_t maxBytes)
{
    ReadResult result;

    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for ever.
    const int fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (fd < 0)
    {
        result.status = (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::missing
                        : errno == EISDIR                     ? ReadStatus::notRegular
                                                              : ReadStatus::unreadable;
        return result;
    }

    struct stat info {};

    if (::fstat (fd, &info) != 0)
    {
        ::close (fd);
        return result;
    }

    if (! S_ISREG (info.st_mode))
    {
        ::close (fd);
        result.status = ReadStatus::notRegular;
        return result;
    }

    if (info.st_size < 0 || static_cast<std::uintmax_t> (info.st_size) > maxBytes)
    {
        ::close (fd);
        result.status = ReadStatus::tooLarge;
        return result;
    }

    // The size may change while reading: read up to one byte past the limit to notice growth.
    std::string bytes;
    bytes.resize (static_cast<std::size_t> (info.st_size) + 1);
    std::size_t filled = 0;

    for (;;)
    {
        if (filled == bytes.size())
        {
            if (bytes.size() > maxBytes)
                break;
            bytes.resize (std::min (maxBytes + 1, bytes.size() * 2));
        }

        const auto got = ::read (fd, bytes.data() + filled, bytes.size() - filled);

        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            ::close (fd);
            return result;
        }

        if (got == 0)
            break;

        filled += static_cast<std::size_t> (got);
    }

    ::close (fd);

    if (filled > maxBytes)
    {
        result.status = ReadStatus::tooLarge;
        return result;
    }

    bytes.resize (filled);
    result.bytes = std::move (bytes);
    result.status = ReadStatus::ok;
    return result;
}

ReadResult readRegularFile (const juce::File& file, std::size_t maxBytes)
{
    return readRegularFile (pathOf (file), maxBytes);
}

std::vector<juce::String> regularFileNames (const juce::File& folder)
{
    std::vector<juce::String> names;
    const auto path = pathOf (folder);

    if (path.empty())
        return names;

    // O_DIRECTORY: a FIFO or device in the folder's place is refused at once, never opened.
    const int fd = ::open (path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return names;

    DIR* stream = ::fdopendir (fd);

    if (stream == nullptr)
    {
        ::close (fd);
        return names;
    }

    while (const auto* entry = ::readdir (stream))
    {
        const std::string_view name (entry->d_name);

        if (name == "." || name == "..")
            continue;

        // The type from the entry when the file system gives it; a link or an unknown type
        // is asked for, following the link.
        bool regular = entry->d_type == DT_REG;

        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
        {
            struct stat info {};
            regular = ::fstatat (fd, entry->d_name, &info, 0) == 0 && S_ISREG (info.st_mode);
        }

        if (regular)
            if (auto text = Utf8Text::toString (name))
                names.push_back (std::move (*text));
    }

    ::closedir (stream); // closes fd too
    return names;
}

bool writeAtomically (const juce::File& target, std::string_view bytes)
{
    const auto path = resolveLinks (pathOf (target));

    if (path.empty())
        return false;

    mode_t mode = newFileMode();
    struct stat info {};

    if (::lstat (path.c_str(), &info) == 0)
    {
        // Never replace a folder, FIFO or device, nor a file its owner protected from writing.
        if (! S_ISREG (info.st_mode) || (info.st_mode & S_IWUSR) == 0)
            return false;

        mode = info.st_mode & 07777;
    }
    else if (errno != ENOENT)
    {
        return false;
    }

    const auto folder = folderOf (path);
    const auto temporary = writeTemporary (folder, nameOf (path), bytes, mode);

    if (temporary.empty())
        return false;

    if (::rename (temporary.c_str(), path.c_str()) != 0)
    {
        ::unlink (temporary.c_str());
        return false;
    }

    syncFolder (folder);
    return true;
}

bool writeTextAtomically (const juce::File& target, const juce::String& text)
{
    return writeAtomically (target, std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

juce::File writeTemporaryFile (const juce::File& folder, std::string_view bytes)
{
    const auto path = writeTemporary (pathOf (folder), "tmp", bytes, newFileMode());
    return path.empty() ? juce::File() : juce::File (juce::String::fromUTF8 (path.data(), static_cast<int> (path.size())));
}
} // namespace SafeFile
