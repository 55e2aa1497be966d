#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string_view>

/** Parses XML that comes from outside the program (settings and preset files, the plug-in
    state block).

    JUCE 7's own XML parser recurses once per nesting level, loops for ever on some malformed
    text and reads past its buffer on others; no scan of the text beforehand can agree with
    it everywhere. So outside text never reaches it: pugixml (a parser made for hostile
    input, iterative, in linear time) parses the bytes, and the juce::XmlElement the program
    works with is built from its tree. On top of pugixml's checks a document is refused when
    its bytes are not UTF-8 or hold a zero byte, when it declares a document type (the only
    way to declare entities), nests deeper than a limit, repeats an attribute on one element
    (JUCE keeps both copies and reads the first but writes the last, so what is used would
    differ from what is saved), has more attributes on one element than a limit, or uses a
    name JUCE could not write back. Any thread may call these; they keep no state. */
namespace SafeXmlReader
{
/** Deeper nesting than any file of the program uses (presets nest three levels). */
inline constexpr int defaultMaxDepth = 32;
/** More attributes on one element than anything the program writes (the display state has
    a few dozen); bounds the work of building elements, whose attribute lists are linear. */
inline constexpr int maxAttributesPerElement = 1024;

enum class Outcome
{
    parsed,      // the result holds the root element
    missing,     // the file does not exist
    unusable     // the file exists but is not a regular file (a folder, FIFO or device), is unreadable,
                 // too large, not UTF-8 or not acceptable XML
};

struct Result
{
    Outcome outcome = Outcome::missing;
    std::unique_ptr<juce::XmlElement> root;
};

/** Reads (SafeFile::readRegularFile: without blocking, regular files only) and parses a
    file of at most maxBytes bytes. A file that is empty or holds only
    white space counts as parsed without a root (outcome parsed, root null). */
Result readFile (const juce::File& file, juce::int64 maxBytes, int maxDepth = defaultMaxDepth);

/** Parses bytes under the rules above (a leading byte-order mark is allowed); null when
    they are not acceptable or hold no element. */
std::unique_ptr<juce::XmlElement> parseBytes (std::string_view bytes, int maxDepth = defaultMaxDepth);

/** parseBytes on the text's UTF-8 form. */
std::unique_ptr<juce::XmlElement> parseText (const juce::String& text, int maxDepth = defaultMaxDepth);
} // namespace SafeXmlReader
