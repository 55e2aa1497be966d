#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace ovelin::test
{
/** The temporary HOME this test process runs with (created before any test starts). */
const std::string& tempHome();

/** Points HOME (and the XDG folders) at a fresh temporary folder, made with mkdtemp in the
    temporary folder this process was given, and keeps everything else the process and its
    children write inside it: TMPDIR and XDG_RUNTIME_DIR (mode 0700) name folders of its own.
    The folder goes when the process ends, however it ends (a process outside this one's tree
    removes it once this one is gone). Called once by the test main. */
void installTempHome();

/** Removes the temporary HOME again; called once when the tests have ended. */
void removeTempHome();

/** A new, empty folder below this test process's temporary HOME, named after the prefix: the
    place for a test's own files (never a fixed name in the shared temporary folder, where
    another run on the machine, or another account's leftovers, would meet it). */
juce::File makeScratchDir (const juce::String& prefix);
} // namespace ovelin::test
