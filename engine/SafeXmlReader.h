#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Parses XML that comes from outside the program (settings and preset files).

    JUCE's file parser reads a file of any size and follows a document type
    declaration to other files. These functions instead read at most a given number
    of bytes, parse from memory (so nothing outside the text is ever opened), refuse
    any document type declaration (the only way to declare entities) and refuse
    nesting deeper than a limit, so hostile text can neither exhaust memory nor the
    stack. Any thread may call them; they keep no state. */
namespace SafeXmlReader
{
/** Deeper nesting than any file of the program uses (presets nest three levels). */
inline constexpr int defaultMaxDepth = 32;

enum class Outcome
{
    parsed,      // the result holds the root element
    missing,     // the file does not exist
    unusable     // the file exists but is a folder, unreadable, too large, not UTF-8 or not acceptable XML
};

struct Result
{
    Outcome outcome = Outcome::missing;
    std::unique_ptr<juce::XmlElement> root;
};

/** Reads and parses a file of at most maxBytes bytes. A file that holds only white
    space counts as parsed without a root (outcome parsed, root null). */
Result readFile (const juce::File& file, juce::int64 maxBytes, int maxDepth = defaultMaxDepth);

/** Parses text under the same rules; null when it is not acceptable. */
std::unique_ptr<juce::XmlElement> parseText (const juce::String& text, int maxDepth = defaultMaxDepth);

/** Whether the text holds no document type declaration and its elements nest at most
    maxDepth deep (the checks parseText makes before parsing). */
bool isStructureAcceptable (const juce::String& text, int maxDepth = defaultMaxDepth);
} // namespace SafeXmlReader
