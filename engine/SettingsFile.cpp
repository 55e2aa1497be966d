#include "engine/SettingsFile.h"

#include "engine/SafeXmlReader.h"
#include "engine/Utf8Text.h"
#include "engine/XmlTextWriter.h"
#include "platform/SafeFile.h"

#include <string_view>

namespace
{
// JUCE's XML properties format.
const char* const fileTag = "PROPERTIES";
const char* const valueTag = "VALUE";
const char* const nameAttribute = "name";
const char* const valueAttribute = "val";

// What JUCE writes around the elements of a document (its writeTo: header, CRLF, two-space indent).
const char* const documentHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";
const char* const lineEnd = "\r\n";
const char* const indent = "  ";

std::string_view bytesOf (juce::StringRef text)
{
    return text.text.getAddress();
}

std::string_view bytesOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

bool isBlank (std::string_view bytes)
{
    return Utf8Text::withoutByteOrderMark (bytes).find_first_not_of (" \t\r\n") == std::string_view::npos;
}
} // namespace

SettingsFile::SettingsFile (const juce::File& fileToUse)
    : file (fileToUse)
{
}

std::unique_ptr<SettingsFile> SettingsFile::open (const juce::File& fileToRead)
{
    // Non-blocking and regular files only: a FIFO in the file's place would otherwise hang
    // every access, a device would be read for ever.
    const auto read = SafeFile::readRegularFile (fileToRead, maxFileBytes);
    std::unique_ptr<SettingsFile> settings (new SettingsFile (fileToRead));

    if (read.status == SafeFile::ReadStatus::missing)
        return settings;

    if (! read.ok())
        return nullptr; // there, but not ours to read: never overwrite it

    if (isBlank (read.bytes))
        return settings; // nothing that a save could lose

    const auto root = SafeXmlReader::parseBytes (read.bytes);

    if (root == nullptr || ! root->hasTagName (fileTag))
        return nullptr; // unreadable, or somebody else's file: never overwrite it

    const auto count = (std::size_t) root->getNumChildElements();
    settings->entries.reserve (count);

    for (auto* element : root->getChildWithTagNameIterator (valueTag))
    {
        const auto name = element->getStringAttribute (nameAttribute);

        // JUCE stores a value that looks like XML as a child element instead of an attribute.
        // Its own single-line writer crashes on some such children, so ours turns it back
        // into the text it was.
        if (auto* child = element->getFirstChildElement())
            settings->setValue (name, XmlTextWriter::toSingleLine (*child));
        else
            settings->setValue (name, element->getStringAttribute (valueAttribute));
    }

    settings->dirty = false;
    return settings;
}

std::size_t SettingsFile::indexOf (juce::StringRef key) const
{
    const auto found = index.find (bytesOf (key));
    return found == index.end() ? notFound : found->second;
}

const juce::String* SettingsFile::find (juce::StringRef key) const
{
    const auto i = indexOf (key);
    return i == notFound ? nullptr : &entries[i].value;
}

void SettingsFile::setValue (const juce::String& key, const juce::String& value)
{
    if (key.isEmpty())
        return;

    const auto [place, isNew] = index.try_emplace (std::string (bytesOf (key)), entries.size());

    if (isNew)
    {
        entries.push_back ({ key, value });
        dirty = true;
    }
    else if (auto& entry = entries[place->second]; entry.value != value)
    {
        entry.value = value;
        dirty = true;
    }
}

void SettingsFile::removeValue (juce::StringRef key)
{
    const auto found = index.find (bytesOf (key));

    if (found == index.end())
        return;

    entries[found->second].removed = true;
    index.erase (found);
    dirty = true;
}

std::vector<std::pair<juce::String, juce::String>> SettingsFile::getEntries() const
{
    std::vector<std::pair<juce::String, juce::String>> result;
    result.reserve (index.size());

    for (const auto& entry : entries)
        if (! entry.removed)
            result.emplace_back (entry.key, entry.value);

    return result;
}

std::string SettingsFile::toDocumentText() const
{
    std::string text (documentHeader);

    if (index.empty())
        return text + "<" + fileTag + "/>" + lineEnd;

    text += std::string ("<") + fileTag + ">" + lineEnd;

    // One element, reused: the shared writer escapes names and values exactly as JUCE does.
    juce::XmlElement element (valueTag);
    const juce::Identifier nameId (nameAttribute), valueId (valueAttribute);

    for (const auto& entry : entries)
    {
        if (entry.removed)
            continue;

        element.setAttribute (nameId, entry.key);
        element.setAttribute (valueId, entry.value);
        text += indent;
        text += bytesOf (XmlTextWriter::toSingleLine (element));
        text += lineEnd;
    }

    return text + "</" + fileTag + ">" + lineEnd;
}

bool SettingsFile::saveIfNeeded()
{
    if (! dirty)
        return true;

    const auto text = toDocumentText();

    // A file the reader would refuse would cost the user every setting at the next open, and
    // every save after it: the old file, which still opens, is kept instead.
    if (text.size() > maxFileBytes)
        return false;

    if (! file.getParentDirectory().createDirectory())
        return false;

    // Written beside the file (through checked writes and fsync) and renamed over it, so a
    // reader in this or another process sees either the old or the new file, never a
    // half-written one; a failed write leaves the old file as it was.
    if (! SafeFile::writeAtomically (file, text))
        return false;

    dirty = false;
    return true;
}
