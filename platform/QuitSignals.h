#pragma once

#include <functional>

/** The signals by which a desktop user or the system asks a program to end: SIGINT (Ctrl+C in
    a terminal), SIGTERM (a session manager or a service manager at logout and shutdown) and
    SIGHUP (the terminal closed). The standalone program ends on them as when its window is
    closed, saving what closing saves.

    The handler does nothing but write one byte into a pipe (async-signal-safe, from whichever
    thread the signal lands on); JUCE's event loop watches the pipe and calls the program's
    quit action on the message thread. A signal after the first ends the process at once, as
    the signal does a program without a handler: the user who presses Ctrl+C twice, or a
    session manager that will not wait, is obeyed. What is being saved then is lost, but no
    file is left half-written (files are replaced by a rename).

    Replaces JUCE's own SIGINT handler, which ends the program without saving. Standalone
    program only: a plug-in leaves the signals to its host. The pipe stays open for the
    process's life, so a signal that lands while the handlers are being removed never writes
    into a file that took over its number. */
namespace QuitSignals
{
/** Installs the handlers; `quit` is called on the message thread for the first signal.
    Message thread, with JUCE's event loop running or about to run; once. */
void install (std::function<void()> quit);

/** Puts the system's default actions back (each of these signals ends the process at once)
    and stops watching the pipe. Message thread, before JUCE shuts down its event loop. */
void remove();
} // namespace QuitSignals
