#pragma once

#include <juce_core/juce_core.h>

/** Writes XML text in the form JUCE's writer uses, without its faults.

    JUCE 7's single-line writer dereferences a null line end (a crash) when an element
    follows a text node and its attributes pass the line-wrap width. It writes
    the same escapes as JUCE (so JUCE reads the result back unchanged, and so do we) but never
    wrap. Any thread may call them; they keep no state. */
namespace XmlTextWriter
{
/** The element on one line, without a header: what JUCE's toString with singleLine() and
    withoutHeader() gives (minus the faulty wrapping). */
juce::String toSingleLine (const juce::XmlElement& element);
} // namespace XmlTextWriter
