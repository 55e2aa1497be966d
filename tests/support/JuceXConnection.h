#pragma once

#include <chrono>

namespace ovelin::test
{
/** Runs JUCE's message loop alone (no event is sent to wake a window) until JUCE has handled
    every X event the server had sent its connection when called: a round trip brings them
    into Xlib's queue (and the errors the server answered JUCE's requests with through the
    connection's error routine), and whatever hands JUCE the events Xlib read ahead (the
    editor's queued-event dispatcher) gives them to it. True once Xlib's queue is empty; false
    if that does not come before the give-up. Message thread of the test process. */
bool runUntilJuceHandledItsXEvents (std::chrono::milliseconds giveUp);
} // namespace ovelin::test
