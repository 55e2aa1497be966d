#include "support/TempHome.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ovelin::test
{
namespace
{
std::string& homePath()
{
    static std::string path;
    return path;
}

/** Has the folder removed once this process has ended, whichever way: a crash, an abort or a
    kill would skip removeTempHome. So are the System V shared memory segments the process made
    (JUCE keeps each window's image in one, removed only with the window). The watcher reads a
    pipe whose only writer is this process (kept open for its whole life, closed on exec in
    every child), so it sees the end of input exactly when the process is gone. setsid --fork
    puts it outside this process's tree: a test harness that kills the tree of a test it timed
    out kills this process, not the watcher. */
void removeWhenThisProcessEnds (const std::string& folder)
{
    int fds[2];
    if (pipe2 (fds, O_CLOEXEC) != 0)
        return; // the folder is still removed at a normal end

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, fds[0], 0);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    // The folder is an argument, never part of the script.
    const auto self = std::to_string (getpid());
    const char* argv[] = { "setsid", "--fork", "/bin/sh", "-c",
                           "cat > /dev/null; rm -rf -- \"$1\"; "
                           "while read -r key id permissions size creator rest; do "
                           "if [ \"$creator\" = \"$2\" ]; then ipcrm -m \"$id\"; fi; done < /proc/sysvipc/shm",
                           "ovelin-test-home-watcher", folder.c_str(), self.c_str(), nullptr };
    pid_t pid = -1;
    if (posix_spawn (&pid, "/usr/bin/setsid", &actions, nullptr, const_cast<char**> (argv), environ) == 0)
        waitpid (pid, nullptr, 0); // setsid itself returns at once; its child watches on
    posix_spawn_file_actions_destroy (&actions);
    close (fds[0]);
    // fds[1] stays open until the process ends.
}
} // namespace

const std::string& tempHome() { return homePath(); }

void installTempHome()
{
    // Never the real HOME: settings, presets and snapshots of a test land here.
    std::string pattern = (std::filesystem::temp_directory_path() / "ovelin-test-home-XXXXXX").string();
    if (mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary HOME");

    homePath() = pattern;
    removeWhenThisProcessEnds (pattern);
    setenv ("HOME", pattern.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
    setenv ("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
    setenv ("XDG_CACHE_HOME", (pattern + "/.cache").c_str(), 1);
    setenv ("XDG_DOCUMENTS_DIR", (pattern + "/Documents").c_str(), 1);
    setenv ("XDG_PICTURES_DIR", (pattern + "/Pictures").c_str(), 1);
    setenv ("XDG_DESKTOP_DIR", (pattern + "/Desktop").c_str(), 1);

    // What a desktop session gives every process: a private runtime folder. Without one,
    // libraries put their files into the shared temporary folder (ALSA's PulseAudio plug-in
    // makes a pulse-XXXXXXXXXXXX folder there at every start of the standalone program).
    const auto runtime = pattern + "/runtime";
    const auto temporary = pattern + "/tmp";
    if (mkdir (runtime.c_str(), 0700) != 0 || mkdir (temporary.c_str(), 0700) != 0)
        throw std::runtime_error ("cannot create the temporary HOME's runtime folders");
    setenv ("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // Whatever still asks for a temporary file (JUCE, the test framework, a tool a test runs).
    setenv ("TMPDIR", temporary.c_str(), 1);
}

void removeTempHome()
{
    std::error_code ignored;
    if (! homePath().empty())
        std::filesystem::remove_all (homePath(), ignored);
}

juce::File makeScratchDir (const juce::String& prefix)
{
    // Unique within this process's own folder: two test processes that start together never
    // share a name, nor does a second run or another account meet this run's files.
    auto dir = juce::File (tempHome()).getNonexistentChildFile (prefix, {}, false);
    dir.createDirectory();
    return dir;
}
} // namespace ovelin::test
