#pragma once

#include <juce_core/juce_core.h>

/** Moving a finished file to its final name without ever replacing a file there.

    Any thread. The move is one atomic step where the file system allows it (Linux
    renameat2 with RENAME_NOREPLACE, else a hard link then removal of the source); on a
    file system that supports neither, an existence check and a plain rename, which
    leaves a narrow race with another writer of the same name. */
namespace FileMove
{
enum class Outcome
{
    moved,        // the source now has the target's name
    targetExists, // nothing changed: a file (or folder) of that name is there
    failed        // nothing changed: the move was refused (permissions, other device, ...)
};

/** Gives source the name target when no file of that name exists. Both must lie on the
    same file system (the usual case: a temporary file beside the target). */
Outcome moveWithoutReplacing (const juce::File& source, const juce::File& target);
} // namespace FileMove
