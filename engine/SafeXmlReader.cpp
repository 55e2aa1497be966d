#include "engine/SafeXmlReader.h"

#include "engine/Utf8Text.h"
#include "platform/SafeFile.h"

#include <pugixml.hpp>

#include <string_view>
#include <unordered_set>

namespace SafeXmlReader
{
namespace
{
// No line-end or white-space conversion: text and attribute values arrive as they are in the
// file, as JUCE's parser delivered them. The document type is parsed only to be refused.
constexpr unsigned int parseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_doctype;

/** A string of text pugixml produced. A character reference can make it produce bytes that
    are not UTF-8 (a surrogate, a code point above U+10FFFF): such text is refused. */
std::optional<juce::String> textOf (const char* text)
{
    return Utf8Text::toString (text);
}

std::optional<juce::String> nameOf (const char* name)
{
    auto result = textOf (name);

    if (! result || ! juce::XmlElement::isValidXmlName (*result))
        return std::nullopt;

    return result;
}

/** Builds the element of node; null when anything below it breaks the rules. Recursion is
    bounded by depthLeft, which the caller checks before each level. */
std::unique_ptr<juce::XmlElement> buildElement (const pugi::xml_node& node, int depthLeft)
{
    const auto tag = nameOf (node.name());

    if (! tag || depthLeft <= 0)
        return nullptr;

    auto element = std::make_unique<juce::XmlElement> (*tag);

    std::unordered_set<std::string_view> seen;
    int count = 0;

    for (const auto& attribute : node.attributes())
    {
        const auto name = nameOf (attribute.name());
        const auto value = textOf (attribute.value());

        if (! name || ! value || ++count > maxAttributesPerElement || ! seen.insert (attribute.name()).second)
            return nullptr;

        element->setAttribute (juce::Identifier (*name), *value);
    }

    // Children are added in reverse order at the front: adding at the end walks the whole
    // list each time, which a file with many children would turn into quadratic work.
    for (auto child = node.last_child(); child; child = child.previous_sibling())
    {
        switch (child.type())
        {
            case pugi::node_element:
            {
                auto built = buildElement (child, depthLeft - 1);

                if (built == nullptr)
                    return nullptr;

                element->prependChildElement (built.release());
                break;
            }

            case pugi::node_pcdata:
            case pugi::node_cdata:
            {
                const auto text = textOf (child.value());

                if (! text)
                    return nullptr;

                element->prependChildElement (juce::XmlElement::createTextElement (*text));
                break;
            }

            case pugi::node_doctype:
                return nullptr;

            case pugi::node_null:
            case pugi::node_document:
            case pugi::node_comment:
            case pugi::node_pi:
            case pugi::node_declaration:
                break;
        }
    }

    return element;
}

bool isBlank (std::string_view bytes) noexcept
{
    return bytes.find_first_not_of (" \t\r\n") == std::string_view::npos;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseBytes (std::string_view bytes, int maxDepth)
{
    bytes = Utf8Text::withoutByteOrderMark (bytes);

    if (bytes.empty() || bytes.find ('\0') != std::string_view::npos || ! Utf8Text::isValid (bytes))
        return nullptr;

    pugi::xml_document document;

    if (! document.load_buffer (bytes.data(), bytes.size(), parseOptions, pugi::encoding_utf8))
        return nullptr;

    pugi::xml_node root;

    for (const auto& node : document.children())
    {
        if (node.type() == pugi::node_doctype)
            return nullptr; // the program never writes one; it could declare entities

        if (node.type() == pugi::node_element && ! root)
            root = node; // JUCE's parser, too, read the first element and ignored what follows
    }

    if (! root)
        return nullptr;

    return buildElement (root, maxDepth);
}

std::unique_ptr<juce::XmlElement> parseText (const juce::String& text, int maxDepth)
{
    return parseBytes (std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()), maxDepth);
}

Result readFile (const juce::File& file, juce::int64 maxBytes, int maxDepth)
{
    Result result;

    // A FIFO, device or folder in the file's place is refused without waiting or reading on.
    const auto read = SafeFile::readRegularFile (file, (std::size_t) juce::jmax ((juce::int64) 0, maxBytes));

    if (read.status == SafeFile::ReadStatus::missing)
        return result;

    result.outcome = Outcome::unusable;

    if (! read.ok())
        return result;

    const std::string_view bytes (read.bytes);

    if (isBlank (Utf8Text::withoutByteOrderMark (bytes)))
    {
        result.outcome = Outcome::parsed;
        return result;
    }

    result.root = parseBytes (bytes, maxDepth);

    if (result.root != nullptr)
        result.outcome = Outcome::parsed;

    return result;
}
} // namespace SafeXmlReader
