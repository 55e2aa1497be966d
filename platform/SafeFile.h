#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/** Reading and writing whole files safely, below JUCE's streams.

    Reading opens without blocking and accepts only a regular file (a FIFO, a device or a
    folder in a file's place is refused at once instead of hanging or streaming for ever),
    and never reads more than the caller's limit.

    Writing never leaves a half-written file behind: the bytes go to a temporary file in the
    target's folder through checked writes (every byte, fsync, close), and only then does a
    rename put it in the target's place. On any failure the old file is untouched, the
    temporary file is removed and the caller is told. A symbolic link at the target stays a
    link: the file it points to is replaced in its own folder. A target that is not a regular
    file, or one its owner made read-only, is refused.

    Any thread; nothing is kept between calls. Paths are taken as the bytes of the file's
    full path name (UTF-8). */
namespace SafeFile
{
enum class ReadStatus
{
    ok,
    missing,    // no file of that name (or a dangling link)
    notRegular, // a folder, FIFO, device or socket
    tooLarge,   // larger than the limit
    unreadable  // permissions or an I/O error
};

struct ReadResult
{
    ReadStatus status = ReadStatus::unreadable;
    std::string bytes; // empty unless status is ok

    bool ok() const noexcept { return status == ReadStatus::ok; }
};

/** The whole content of a regular file of at most maxBytes bytes. */
ReadResult readRegularFile (const juce::File& file, std::size_t maxBytes);
ReadResult readRegularFile (const std::string& path, std::size_t maxBytes);

/** The names of the regular files directly in folder (a link counts as what it names), read
    with the system's own directory calls. A name whose bytes are not valid UTF-8 is left out:
    no string is built from it, so it can neither be shown nor opened under a wrong name.
    Empty when the folder cannot be read. In no particular order. */
std::vector<juce::String> regularFileNames (const juce::File& folder);

/** Replaces (or creates) target with exactly these bytes, atomically; false when anything
    failed, in which case the old file is as it was and no temporary file is left. The
    target's folder must exist. A new file gets the usual permissions (0666 less the umask);
    a replaced one keeps its own. */
bool writeAtomically (const juce::File& target, std::string_view bytes);

/** writeAtomically with the text's UTF-8 bytes. */
bool writeTextAtomically (const juce::File& target, const juce::String& text);

/** Writes the bytes to a new hidden temporary file in folder (checked writes, fsync, close)
    and returns it, or an empty File on failure (nothing left behind). For callers that then
    move the file to its name themselves (for example without replacing another file). */
juce::File writeTemporaryFile (const juce::File& folder, std::string_view bytes);
} // namespace SafeFile
