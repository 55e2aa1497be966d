#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/** The settings file and its values during one access: JUCE's XML properties format, a
    root "PROPERTIES" with one "VALUE" element per key holding the key ("name") and the
    value as text ("val").

    Reading goes through SafeFile: a FIFO, folder or device in the file's place, a file
    above the size limit, one that is not UTF-8 or not acceptable XML, or somebody else's
    XML is refused (open gives null), and such a file is never written over. Writing
    replaces the whole file atomically (a temporary file beside it, then a rename), keeps
    a symbolic link a link and leaves a read-only file alone. The writer holds to the
    reader's size limit: a document that would be larger (escaping makes a file grow, each
    non-ASCII character becomes a character reference of up to ten bytes) is not written,
    so the program never saves a file it would then refuse to read.

    Keys are looked up through an ordered index, whose cost (a logarithm of the number of
    keys) does not depend on which keys a file holds: keys chosen to share one hash value
    cost what any others do. A key that appears twice takes the later value at the earlier
    place, as JUCE's own property set did. Not thread-safe: the settings lock
    (SettingsAccess) guards every use. */
class SettingsFile
{
public:
    /** The one size limit of reader and writer: a larger file is not one this program
        wrote, and is left alone; a larger document is never written. */
    static constexpr std::size_t maxFileBytes = 1024 * 1024;

    /** Reads the file; null when it exists but cannot be read or parsed. A missing or
        blank file gives an empty set. */
    static std::unique_ptr<SettingsFile> open (const juce::File& file);

    const juce::File& getFile() const noexcept { return file; }
    bool needsToBeSaved() const noexcept { return dirty; }

    /** The stored text of key; null when there is none. Valid until the next change. */
    const juce::String* find (juce::StringRef key) const;

    /** Sets key's value: an existing key keeps its place, a new one goes last. Marks the
        file changed only when the text differs; an empty key is ignored. */
    void setValue (const juce::String& key, const juce::String& value);

    /** Removes key; marks the file changed when it was there. */
    void removeValue (juce::StringRef key);

    /** Every key and its value in file order. */
    std::vector<std::pair<juce::String, juce::String>> getEntries() const;

    /** The whole document as a save writes it: the XML header, the root and one line per
        key, two spaces of indentation and CRLF line ends (as JUCE writes such files). */
    std::string toDocumentText() const;

    /** Writes the whole file when a value changed (creating its folder, replacing the old
        file in one rename); true when nothing needed saving or the save succeeded. False,
        as for a full disk, when the write failed or the document would exceed
        maxFileBytes: nothing is written then, the old file stays as it was and the changes
        stay unsaved. */
    bool saveIfNeeded();

private:
    explicit SettingsFile (const juce::File& fileToUse);

    struct Entry
    {
        juce::String key, value;
        bool removed = false; // kept in place so the index stays valid; never written
    };

    static constexpr std::size_t notFound = ~std::size_t();
    std::size_t indexOf (juce::StringRef key) const;

    juce::File file;
    std::vector<Entry> entries;
    // A key's UTF-8 bytes to its place in entries; removed keys are not in it. Ordered, not
    // hashed: a hash with a fixed seed lets a file of keys that share one hash value make
    // every lookup walk all the keys (opening became quadratic in the number of keys).
    std::map<std::string, std::size_t, std::less<>> index;
    bool dirty = false;
};
