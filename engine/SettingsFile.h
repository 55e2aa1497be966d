#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** The values of the settings file during one access (JUCE's XML properties format:
    a root "PROPERTIES" with one "VALUE" element per key). Created only by open; the
    settings lock (SettingsAccess) guards every use. */
class SettingsFile : public juce::PropertySet
{
public:
    /** Larger files are not settings files this program wrote; they are left alone. */
    static constexpr juce::int64 maxFileBytes = 1024 * 1024;

    /** Reads the file; null when it exists but cannot be read or parsed. A missing or
        blank file gives an empty set. */
    static std::unique_ptr<SettingsFile> open (const juce::File& file);

    const juce::File& getFile() const noexcept { return file; }
    bool needsToBeSaved() const noexcept { return dirty; }

    /** Writes the whole file when a value changed (creating its folder, replacing the old
        file in one rename); true when nothing needed saving or the save succeeded. */
    bool saveIfNeeded();

protected:
    void propertyChanged() override { dirty = true; }

private:
    explicit SettingsFile (const juce::File& fileToUse);

    juce::File file;
    bool dirty = false;
};
