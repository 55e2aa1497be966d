/*
 * Backs JUCE's standalone property set with one XML file. The constructor loads the file once, and
 * every later change writes the whole set back through propertyChanged and saveIfNeeded. Two flags
 * connect these steps: writable is cleared for good when an existing file is refused, and dirty
 * stays set until a save succeeds.
 */
#include "ui/editor/StandaloneDeviceSettings.h"

#include "engine/SafeXmlReader.h"
#include "platform/Folders.h"
#include "platform/SafeFile.h"

namespace
{
const char* const fileTag = "PROPERTIES";
const char* const valueTag = "VALUE";
const char* const nameAttribute = "name";
const char* const valueAttribute = "val";
} // namespace

StandaloneDeviceSettings::StandaloneDeviceSettings (const juce::File& fileToUse)
    : juce::PropertySet (false), file (fileToUse)
{
    auto read = SafeXmlReader::readFile (file, maxFileBytes);

    // A missing file leaves the set empty and writable, so the first change creates the file.
    if (read.outcome == SafeXmlReader::Outcome::missing)
        return;

    // A read that failed, or a root element with another tag, turns off writing so the file is
    // never overwritten.
    if (read.outcome != SafeXmlReader::Outcome::parsed || (read.root != nullptr && ! read.root->hasTagName (fileTag)))
    {
        writable = false;
        return;
    }

    if (read.root == nullptr)
        return;

    // A value that is XML is stored as a child element, anything else as an attribute.
    for (auto* element : read.root->getChildWithTagNameIterator (valueTag))
    {
        const auto name = element->getStringAttribute (nameAttribute);

        // Entries without a name are skipped. A repeated name keeps the value that comes last.
        if (name.isEmpty())
            continue;

        if (auto* child = element->getFirstChildElement())
            getAllProperties().set (name, child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
        else
            getAllProperties().set (name, element->getStringAttribute (valueAttribute));
    }
}

juce::File StandaloneDeviceSettings::getDefaultFile()
{
    return Folders::getHomeFolder().getChildFile (".config").getChildFile ("Ovelin.settings");
}

void StandaloneDeviceSettings::propertyChanged()
{
    // Written at once: the holder changes these rarely (device changes, quitting), and a
    // program that is killed then loses nothing.
    dirty = true;
    // Saves at once, so a failed write keeps dirty set and the next change or call tries again.
    saveIfNeeded();
}

bool StandaloneDeviceSettings::saveIfNeeded()
{
    if (! dirty)
        return true;

    if (! writable)
        return false;

    juce::XmlElement document (fileTag);
    const auto& values = getAllProperties();

    for (int i = 0; i < values.size(); ++i)
    {
        auto* element = document.createNewChildElement (valueTag);
        element->setAttribute (nameAttribute, values.getAllKeys()[i]);

        // Text that parses as XML goes back in as a child element, the same form the constructor
        // turns back into a string.
        if (auto child = SafeXmlReader::parseText (values.getAllValues()[i]))
            element->addChildElement (child.release());
        else
            element->setAttribute (valueAttribute, values.getAllValues()[i]);
    }

    // Fails only when the folder can't be made. A folder that already exists passes.
    if (! file.getParentDirectory().createDirectory())
        return false;

    if (! SafeFile::writeTextAtomically (file, document.toString()))
        return false;

    dirty = false;
    return true;
}
