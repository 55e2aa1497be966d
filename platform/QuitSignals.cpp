#include "platform/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace QuitSignals
{
namespace
{
constexpr std::array<int, 3> quitSignals { SIGINT, SIGTERM, SIGHUP };

// Touched by the handler: a lock-free flag and a descriptor, nothing else.
static_assert (std::atomic<bool>::is_always_lock_free);
std::atomic<bool> signalled { false };
int pipeFds[2] = { -1, -1 };

std::function<void()> quitAction;

void onSignal (int number)
{
    const int savedErrno = errno;
    if (signalled.exchange (true))
    {
        // The second signal: ended at once. The signal is blocked while its handler runs, so
        // it takes effect, with the default action, as the handler returns.
        std::signal (number, SIG_DFL);
        std::raise (number);
    }
    else
    {
        const char byte = 1;
        [[maybe_unused]] const auto written = write (pipeFds[1], &byte, 1);
    }
    errno = savedErrno;
}

void setAction (void (*handler) (int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset (&action.sa_mask);
    for (const auto number : quitSignals)
        sigaddset (&action.sa_mask, number);
    // Other threads' system calls (audio, files) go on instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const auto number : quitSignals)
        sigaction (number, &action, nullptr);
}
} // namespace

void install (std::function<void()> quit)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (pipeFds[0] >= 0 || pipe2 (pipeFds, O_NONBLOCK | O_CLOEXEC) != 0)
        return;
    quitAction = std::move (quit);
    juce::LinuxEventLoop::registerFdCallback (pipeFds[0], [] (int fd)
                                              {
                                                  char bytes[16];
                                                  while (read (fd, bytes, sizeof (bytes)) > 0)
                                                  {
                                                  }
                                                  if (quitAction)
                                                      quitAction();
                                              });
    setAction (onSignal);
}

void remove()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (pipeFds[0] < 0)
        return;
    setAction (SIG_DFL);
    juce::LinuxEventLoop::unregisterFdCallback (pipeFds[0]);
    quitAction = nullptr;
}
} // namespace QuitSignals
