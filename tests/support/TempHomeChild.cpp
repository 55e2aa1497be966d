// A stand-in for a test process, for the temporary HOME's own test: it takes a temporary HOME,
// starts a child the way the tests start theirs, makes a System V shared memory segment as a
// JUCE window does, says what it made on one line and then waits to be killed.
#include "support/ChildLifetime.h"
#include "support/TempHome.h"

#include <cstdio>
#include <fstream>
#include <spawn.h>
#include <sys/shm.h>
#include <unistd.h>

extern char** environ;

int main()
{
    ovelin::test::installTempHome();

    auto args = ovelin::test::endingWithThisProcess ({ "sleep", "600" });
    auto argv = ovelin::test::nullTerminated (args);
    pid_t child = -1;
    if (posix_spawnp (&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return 1;
    // The parent-death signal is set just before the command runs in setpriv's place.
    const auto command = "/proc/" + std::to_string (child) + "/comm";
    constexpr int hangGuardMs = 30000;
    std::string name;
    for (int waited = 0; name != "sleep" && waited < hangGuardMs; ++waited, usleep (1000))
    {
        std::ifstream file (command);
        std::getline (file, name);
    }

    const int segment = shmget (IPC_PRIVATE, 4096, IPC_CREAT | 0600);
    std::printf ("%s %d %d\n", ovelin::test::tempHome().c_str(), (int) child, segment);
    std::fflush (stdout);

    for (;;)
        pause();
}
