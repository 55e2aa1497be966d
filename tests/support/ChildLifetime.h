#pragma once

// Child processes that a test starts end with the test process, however it ends: a crash, an
// abort or a kill skips every destructor that would stop them, and a program left running
// would hold its files, its X server's socket and its port on the machine for good.

#include <fstream>
#include <sstream>
#include <string>
#include <sys/shm.h>
#include <sys/types.h>
#include <vector>

namespace ovelin::test
{
/** The command, started so that the kernel sends it that signal once this process is gone
    (setpriv sets the parent-death signal, then runs the command in its place: the child keeps
    its pid). The signal follows the thread that started the child: start children from the
    test's own (main) thread. */
inline std::vector<std::string> endingWithThisProcess (std::vector<std::string> command, const char* signal = "KILL")
{
    command.insert (command.begin(), { "setpriv", "--pdeathsig", signal, "--" });
    return command;
}

/** The same for a command started as the leader of a process group of its own that brings
    helpers into the group (dbus-run-session's bus daemon outlives dbus-run-session): a shell
    leads the group in its place, and a TERM to the shell, from the kernel or from whoever
    stops the group, ends the whole group. */
inline std::vector<std::string> groupEndingWithThisProcess (std::vector<std::string> command)
{
    // The shell passes the TERM on to the group and waits for its child, so that whoever waits
    // for the shell has waited for the command too.
    command.insert (command.begin(), { "/bin/sh", "-c", "trap \"trap '' TERM; kill -TERM 0; wait\" TERM; \"$@\" & wait $!",
                                       "ovelin-test-child" });
    return endingWithThisProcess (std::move (command), "TERM");
}

/** The strings as the null-terminated array of pointers that posix_spawn and exec take (they
    point into the strings, which must outlive it). */
inline std::vector<char*> nullTerminated (std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (auto& s : strings)
        pointers.push_back (s.data());
    pointers.push_back (nullptr);
    return pointers;
}

/** Marks for removal every System V shared memory segment that the process created, once it
    has ended. JUCE keeps a window's image in such a segment and removes it only when the
    window is destroyed, so a program that was killed, or lost its X server, would leave them
    on the machine until it restarts (a few megabytes each, from a limited number of
    segments). A segment the X server still has attached goes once the server lets go. */
inline void removeSharedMemoryOf (pid_t pid)
{
    std::ifstream table ("/proc/sysvipc/shm");
    std::string line;
    std::getline (table, line); // the column names
    while (std::getline (table, line))
    {
        std::istringstream columns (line);
        long long key = 0, size = 0;
        int id = -1, permissions = 0;
        pid_t creator = 0;
        if (columns >> key >> id >> permissions >> size >> creator && creator == pid)
            shmctl (id, IPC_RMID, nullptr);
    }
}
} // namespace ovelin::test
