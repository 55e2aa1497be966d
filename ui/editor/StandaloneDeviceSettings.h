#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The standalone program's own small file: the audio device setup, the input mute and the
    last plug-in state, which JUCE's standalone holder keeps in a property set.

    The file keeps JUCE's XML properties format and place (~/.config/Ovelin.settings), so
    what earlier versions stored still loads, but it is read through the checked XML reader
    (regular files only, without blocking, UTF-8 checked, size-limited) and every change is
    written at once, atomically. A file that exists but cannot be read or parsed is left as
    it is: the values then start empty and nothing is written over it.

    Message thread only. */
class StandaloneDeviceSettings : public juce::PropertySet
{
public:
    /** The plug-in state is stored as base64 text, a third larger than the state itself. */
    static constexpr juce::int64 maxFileBytes = 4 * 1024 * 1024;

    explicit StandaloneDeviceSettings (const juce::File& fileToUse);

    /** Where the program keeps the file: .config/Ovelin.settings in the home folder. */
    static juce::File getDefaultFile();

    const juce::File& getFile() const noexcept { return file; }

    /** False when the file exists but was refused (and is therefore never written). */
    bool isWritable() const noexcept { return writable; }

    /** Writes the values when they changed since the last save; true when nothing needed
        saving or the save succeeded. */
    bool saveIfNeeded();

protected:
    void propertyChanged() override;

private:
    juce::File file;
    bool writable = true;
    bool dirty = false;
};
