#include "engine/XmlTextWriter.h"

namespace XmlTextWriter
{
namespace
{
bool isWrittenAsIs (juce::juce_wchar c) noexcept
{
    // The characters JUCE writes unescaped; everything else becomes an entity or a
    // character reference (all non-ASCII text too, so the file is plain ASCII). The range
    // check comes first: strchr sees only the low byte, and U+0124 would pass as '$'.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || (c > 0 && c < 128 && std::strchr (" .,;:-()_+=?!$#@[]/|*%~{}'\\", (int) c) != nullptr);
}

void writeEscaped (juce::MemoryOutputStream& out, const juce::String& text, bool inAttribute)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (isWrittenAsIs (c))
            out << (char) c;
        else if (c == '&')
            out << "&amp;";
        else if (c == '"')
            out << "&quot;";
        else if (c == '>')
            out << "&gt;";
        else if (c == '<')
            out << "&lt;";
        else if ((c == '\n' || c == '\r') && ! inAttribute)
            out << (char) c; // a line end inside text stays one; in a value it must be escaped
        else
            out << "&#" << (int) c << ';';
    }
}

/** Recursion is bounded by the depth of the element, which the program either built itself
    or read under a depth limit. */
void writeElement (juce::MemoryOutputStream& out, const juce::XmlElement& element)
{
    if (element.isTextElement())
    {
        writeEscaped (out, element.getText(), false);
        return;
    }

    out << '<' << element.getTagName();

    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        out << ' ' << element.getAttributeName (i) << "=\"";
        writeEscaped (out, element.getAttributeValue (i), true);
        out << '"';
    }

    if (element.getFirstChildElement() == nullptr)
    {
        out << "/>";
        return;
    }

    out << '>';

    for (const auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        writeElement (out, *child);

    out << "</" << element.getTagName() << '>';
}
} // namespace

juce::String toSingleLine (const juce::XmlElement& element)
{
    juce::MemoryOutputStream out;
    writeElement (out, element);
    return out.toUTF8();
}
} // namespace XmlTextWriter
