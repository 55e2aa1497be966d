#include "engine/SafeXmlReader.h"

namespace SafeXmlReader
{
namespace
{
// Moves p past the next occurrence of terminator; false when the text ends first.
bool skipPast (juce::String::CharPointerType& p, const char* terminator)
{
    const auto length = (int) std::strlen (terminator);

    for (; ! p.isEmpty(); ++p)
    {
        if (p.compareUpTo (juce::CharPointer_ASCII (terminator), length) == 0)
        {
            p += length;
            return true;
        }
    }

    return false;
}
} // namespace

bool isStructureAcceptable (const juce::String& text, int maxDepth)
{
    auto p = text.getCharPointer();
    int depth = 0;

    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (p.compareUpTo (juce::CharPointer_ASCII ("<!--"), 4) == 0)
        {
            if (! skipPast (p, "-->"))
                return false;
        }
        else if (p.compareUpTo (juce::CharPointer_ASCII ("<![CDATA["), 9) == 0)
        {
            if (! skipPast (p, "]]>"))
                return false;
        }
        else if (p.compareUpTo (juce::CharPointer_ASCII ("<!"), 2) == 0)
        {
            return false; // a document type or entity declaration
        }
        else if (p.compareUpTo (juce::CharPointer_ASCII ("<?"), 2) == 0)
        {
            if (! skipPast (p, "?>"))
                return false;
        }
        else
        {
            ++p;
            const bool closing = (*p == '/');
            juce::juce_wchar quote = 0;
            juce::juce_wchar previous = 0;

            // Find the end of the tag; a '>' inside a quoted attribute value does not end it.
            for (;; ++p)
            {
                if (p.isEmpty())
                    return false;

                const auto c = *p;

                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    break;
                }

                previous = c;
            }

            ++p;

            // Stray closing tags never lower the count below the top level, so they cannot
            // buy room for deeper nesting later.
            if (closing)
                depth = std::max (0, depth - 1);
            else if (previous != '/' && ++depth > maxDepth)
                return false;
        }
    }

    return true;
}

std::unique_ptr<juce::XmlElement> parseText (const juce::String& text, int maxDepth)
{
    if (! isStructureAcceptable (text, maxDepth))
        return nullptr;

    // A document built from text has no input source, so it can open no other file.
    juce::XmlDocument document (text);
    return document.getDocumentElement();
}

Result readFile (const juce::File& file, juce::int64 maxBytes, int maxDepth)
{
    Result result;

    if (! file.exists())
        return result;

    result.outcome = Outcome::unusable;

    if (file.isDirectory() || file.getSize() > maxBytes)
        return result;

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return result;

    // Read one byte more than allowed: the size may have changed since it was asked.
    juce::MemoryBlock bytes;
    const auto bytesRead = stream.readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1);

    if ((juce::int64) bytesRead > maxBytes)
        return result;

    const auto* data = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();

    if (std::memchr (data, 0, size) != nullptr
        || ! juce::CharPointer_UTF8::isValidString (data, (int) size))
        return result;

    auto text = juce::String::fromUTF8 (data, (int) size);

    // Editors on some systems start UTF-8 files with a byte-order mark.
    if (text[0] == 0xfeff)
        text = text.substring (1);

    if (text.trim().isEmpty())
    {
        result.outcome = Outcome::parsed;
        return result;
    }

    result.root = parseText (text, maxDepth);

    if (result.root != nullptr)
        result.outcome = Outcome::parsed;

    return result;
}
} // namespace SafeXmlReader
