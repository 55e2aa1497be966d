#pragma once

#include <juce_core/juce_core.h>

/** Writes XML text in the form JUCE's writer uses, without its faults.

    JUCE 7's single-line writer dereferences a null line end (a crash) when an element
    follows a text node and its attributes pass the line-wrap width. These functions write
    the same escapes as JUCE (so JUCE reads the result back unchanged, and so do we) but never
    wrap. Any thread may call them; they keep no state. */
namespace XmlTextWriter
{
/** The element on one line, without a header: what JUCE's toString with singleLine() and
    withoutHeader() gives (minus the faulty wrapping). */
juce::String toSingleLine (const juce::XmlElement& element);

/** The document with the standard UTF-8 header, two spaces of indentation per level and
    CRLF line ends, as JUCE's writeTo writes files. */
juce::String toDocument (const juce::XmlElement& element);

/** Writes toDocument's text through SafeFile::writeAtomically: a reader sees the old or the
    new file, and a failed write (a full disk included) leaves the old one and no temporary
    file. False when any step fails. */
bool writeDocumentFile (const juce::XmlElement& element, const juce::File& target);
} // namespace XmlTextWriter
