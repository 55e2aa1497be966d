#include "engine/XmlTextWriter.h"

#include "platform/SafeFile.h"

namespace XmlTextWriter
{
namespace
{
constexpr const char* lineEnd = "\r\n";
constexpr int indentStep = 2;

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

/** indent < 0 writes everything on one line. Recursion is bounded by the depth of the
    element, which the program either built itself or read under a depth limit. */
void writeElement (juce::MemoryOutputStream& out, const juce::XmlElement& element, int indent)
{
    if (element.isTextElement())
    {
        writeEscaped (out, element.getText(), false);
        return;
    }

    if (indent > 0)
        out.writeRepeatedByte (' ', (size_t) indent);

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
    bool lastWasText = false;

    for (const auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (child->isTextElement())
        {
            writeEscaped (out, child->getText(), false);
            lastWasText = true;
            continue;
        }

        // After a text node the element continues the text's line, unindented.
        if (indent >= 0 && ! lastWasText)
            out << lineEnd;

        writeElement (out, *child, indent < 0 ? -1 : (lastWasText ? 0 : indent + indentStep));
        lastWasText = false;
    }

    if (indent >= 0 && ! lastWasText)
    {
        out << lineEnd;
        out.writeRepeatedByte (' ', (size_t) indent);
    }

    out << "</" << element.getTagName() << '>';
}
} // namespace

juce::String toSingleLine (const juce::XmlElement& element)
{
    juce::MemoryOutputStream out;
    writeElement (out, element, -1);
    return out.toUTF8();
}

juce::String toDocument (const juce::XmlElement& element)
{
    juce::MemoryOutputStream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << lineEnd << lineEnd;
    writeElement (out, element, 0);
    out << lineEnd;
    return out.toUTF8();
}

bool writeDocumentFile (const juce::XmlElement& element, const juce::File& target)
{
    const auto text = toDocument (element);
    return SafeFile::writeAtomically (target, std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}
} // namespace XmlTextWriter
