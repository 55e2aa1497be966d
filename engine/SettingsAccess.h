#pragma once

#include "engine/SettingsFile.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <mutex>
#include <optional>

/*  Access to the settings file: the process-wide settings lock and the parsed file.

    Every access opens and parses the file afresh under one process-wide lock, and every
    writer saves the whole file at once, so another instance (or the other deliverable)
    sees the change at its next read. Nothing is cached in memory between accesses.
    Separate processes are not coordinated: the last save wins.

    Threads: any thread but the audio thread (the message thread, the update and the
    analytics threads). The typed accessors (SettingsWindow.h, SettingsMeters.h, ...)
    each open, work and close within the call; an explicit SettingsAccess groups several
    reads and writes into one access.

    Failures are quiet: a missing file, a missing key or an unusable value reads as its
    default. An existing file that cannot be read or parsed is never overwritten (that
    would lose every other setting): readers then get their defaults and writers do
    nothing until the file is repaired or removed. Nor is a file written that the reader
    would refuse: a save whose document would pass the size limit fails as on a full disk,
    and the old file stays as it was. */

/** One access to the settings: holds the process-wide settings lock and the parsed file
    from openSettings until closeSettings or destruction (which save unsaved changes).

    Readers return the default when the key is missing, the value is unusable (not a
    number, not finite) or there is no file object; writers do nothing without a file
    object. Not to be shared between threads; the owning thread holds the lock. */
class SettingsAccess
{
public:
    SettingsAccess (SettingsAccess&&) noexcept = default;
    SettingsAccess& operator= (SettingsAccess&& other) noexcept;
    ~SettingsAccess() { close(); }

    /** False when the existing file could not be read or parsed (or the access is closed). */
    bool hasFile() const noexcept { return file != nullptr; }

    bool contains (juce::StringRef key) const;

    /** "1"/"0" as JUCE writes them (any other integer: non-zero is true), or "true"/"false". */
    std::optional<bool> findBool (juce::StringRef key) const;
    /** A decimal integer in the int range, nothing else. */
    std::optional<int> findInt (juce::StringRef key) const;
    /** A finite decimal number; NaN and infinities count as missing. */
    std::optional<double> findDouble (juce::StringRef key) const;
    /** findDouble for values used as a float: a number beyond the float range counts as
        missing too (it would become an infinity). */
    std::optional<float> findFloat (juce::StringRef key) const;
    std::optional<juce::String> findText (juce::StringRef key) const;

    bool getBool (juce::StringRef key, bool defaultValue) const { return findBool (key).value_or (defaultValue); }
    int getInt (juce::StringRef key, int defaultValue) const { return findInt (key).value_or (defaultValue); }
    double getDouble (juce::StringRef key, double defaultValue) const { return findDouble (key).value_or (defaultValue); }
    float getFloat (juce::StringRef key, float defaultValue) const { return findFloat (key).value_or (defaultValue); }
    juce::String getText (juce::StringRef key, const juce::String& defaultValue = {}) const;

    void setBool (juce::StringRef key, bool value);
    void setInt (juce::StringRef key, int value);
    /** Written in the shortest form that reads back as the same double. */
    void setDouble (juce::StringRef key, double value);
    void setText (juce::StringRef key, const juce::String& value);
    void remove (juce::StringRef key);

    /** Saves at once when anything changed; false when there is no file object or the
        write failed or was refused (SettingsFile::saveIfNeeded). */
    bool save();

    /** Saves unsaved changes, drops the file object and leaves the lock; idempotent. */
    void close();

private:
    friend SettingsAccess openSettings();
    SettingsAccess() = default;

    std::unique_lock<std::recursive_mutex> lock;
    std::shared_ptr<SettingsFile> file; // shared with accesses nested in the same thread
};

/** The framework's options for the settings file (application "Ovelin", folder
    "Kestrune/Ovelin", suffix ".settings"). The file itself is opened explicitly at
    Folders::getSettingsFile(): JUCE's default location for these options would be a
    visible folder of the home directory on Linux. */
juce::PropertiesFile::Options makeSettingsOptions();

/** Takes the process-wide settings lock, then reads and parses the file. An access opened
    while the same thread already holds one shares its values, so that neither can save a
    stale view over the other's changes. */
SettingsAccess openSettings();

/** Saves unsaved changes and leaves the lock (the same as destroying the access). */
void closeSettings (SettingsAccess& access);

// --- Generic single-key accessors (one access each; writers save at once) -----------

bool loadSettingBool (juce::StringRef key, bool defaultValue);
int loadSettingInt (juce::StringRef key, int defaultValue);
double loadSettingDouble (juce::StringRef key, double defaultValue);
juce::String loadSettingText (juce::StringRef key, const juce::String& defaultValue = {});
bool saveSettingBool (juce::StringRef key, bool value);
bool saveSettingInt (juce::StringRef key, int value);
bool saveSettingDouble (juce::StringRef key, double value);
bool saveSettingText (juce::StringRef key, const juce::String& value);
