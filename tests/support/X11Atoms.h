#pragma once

namespace ovelin::test
{
/** Interns the window-manager atoms that JUCE looks up "only if they exist". On a bare X
    server (xvfb-run starts no window manager) nobody has created them, and JUCE then sends
    atom 0 in its window properties, which the server rejects (BadAtom) as soon as a test
    puts a component on the desktop. Call before JUCE opens its display. The connection
    made here stays open, so the server does not reset (and forget the atoms) in between.
    Does nothing without a DISPLAY. */
void internWindowManagerAtoms();
} // namespace ovelin::test
