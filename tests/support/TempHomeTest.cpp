// A test process that ends without reaching the end of its main (a crash, a sanitizer's abort,
// the test harness's kill at its time limit) leaves nothing behind: not its temporary HOME, not
// a child it started, not a shared memory segment it made.
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <sys/shm.h>

namespace
{
// Far beyond what removing a small folder takes on a loaded machine: only a hang guard.
constexpr int goneWithinMs = 30000;

/** Whether the process no longer runs: gone, or a zombie no one has reaped yet. */
bool hasEnded (pid_t pid)
{
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    return stat.isEmpty() || stat.fromLastOccurrenceOf (")", false, false).trimStart().startsWithChar ('Z');
}

bool segmentExists (int id)
{
    shmid_ds status {};
    return shmctl (id, IPC_STAT, &status) == 0;
}
} // namespace

TEST (TempHome, AKilledTestProcessLeavesNoFolderNoChildAndNoSharedMemory)
{
    juce::ChildProcess testProcess;
    ASSERT_TRUE (testProcess.start (OVELIN_TEMP_HOME_CHILD_PATH, juce::ChildProcess::wantStdOut));

    // Its one line: the temporary HOME, the child's pid, the segment's id.
    juce::String line;
    char c = 0;
    while (testProcess.readProcessOutput (&c, 1) == 1 && c != '\n')
        line += c;
    const auto fields = juce::StringArray::fromTokens (line, " ", "");
    ASSERT_EQ (fields.size(), 3) << line;
    const juce::File home (fields[0]);
    const auto child = (pid_t) fields[1].getIntValue();
    const auto segment = fields[2].getIntValue();
    ASSERT_TRUE (home.isDirectory());
    ASSERT_TRUE (home.isAChildOf (juce::File (ovelin::test::tempHome()).getChildFile ("tmp")))
        << "made in the temporary folder it was given";
    ASSERT_FALSE (hasEnded (child));
    ASSERT_TRUE (segmentExists (segment));

    ASSERT_TRUE (testProcess.kill()); // SIGKILL: nothing of the process runs any more
    testProcess.waitForProcessToFinish (goneWithinMs);

    for (int waited = 0; waited < goneWithinMs && (home.exists() || ! hasEnded (child) || segmentExists (segment)); waited += 20)
        juce::Thread::sleep (20);
    EXPECT_FALSE (home.exists());
    EXPECT_TRUE (hasEnded (child));
    EXPECT_FALSE (segmentExists (segment));
}
