#include "engine/SettingsFile.h"

#include "engine/SafeXmlReader.h"
#include "engine/XmlTextWriter.h"

namespace
{
// JUCE's XML properties format.
const char* const fileTag = "PROPERTIES";
const char* const valueTag = "VALUE";
const char* const nameAttribute = "name";
const char* const valueAttribute = "val";
} // namespace

SettingsFile::SettingsFile (const juce::File& fileToUse)
    : juce::PropertySet (false), file (fileToUse)
{
}

std::unique_ptr<SettingsFile> SettingsFile::open (const juce::File& fileToRead)
{
    auto result = SafeXmlReader::readFile (fileToRead, maxFileBytes);

    if (result.outcome == SafeXmlReader::Outcome::unusable)
        return nullptr;

    std::unique_ptr<SettingsFile> settings (new SettingsFile (fileToRead));

    if (result.root == nullptr)
        return settings; // missing or blank: nothing that a save could lose

    if (! result.root->hasTagName (fileTag))
        return nullptr; // somebody else's file: never overwrite it

    auto& values = settings->getAllProperties();

    for (auto* element : result.root->getChildWithTagNameIterator (valueTag))
    {
        const auto name = element->getStringAttribute (nameAttribute);

        if (name.isEmpty())
            continue;

        // JUCE stores a value that looks like XML as a child element instead of an attribute.
        // Its own single-line writer crashes on some such children, so ours turns it back
        // into the text it was.
        if (auto* child = element->getFirstChildElement())
            values.set (name, XmlTextWriter::toSingleLine (*child));
        else
            values.set (name, element->getStringAttribute (valueAttribute));
    }

    return settings;
}

bool SettingsFile::saveIfNeeded()
{
    if (! dirty)
        return true;

    juce::XmlElement document (fileTag);
    const auto& pairs = getAllProperties();

    for (int i = 0; i < pairs.size(); ++i)
    {
        auto* element = document.createNewChildElement (valueTag);
        element->setAttribute (nameAttribute, pairs.getAllKeys()[i]);
        element->setAttribute (valueAttribute, pairs.getAllValues()[i]);
    }

    if (! file.getParentDirectory().createDirectory())
        return false;

    // Written beside the file and renamed over it, so a reader (in this or another
    // process) sees either the old or the new file, never a half-written one.
    if (! XmlTextWriter::writeDocumentFile (document, file))
        return false;

    dirty = false;
    return true;
}
