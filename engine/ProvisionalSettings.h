/*
 * Reads and writes single keys of a JUCE properties file under the user's home directory. Each
 * call builds a fresh PropertiesFile, which loads the file, and each writer saves before
 * returning, so nothing stays in memory between calls. One process-wide lock orders all calls.
 */
#pragma once
// TEMPORARY stand-in until the settings store lands; replaced by it, never committed to main.

#include <juce_data_structures/juce_data_structures.h>

#include <initializer_list>
#include <utility>

namespace ovelin::settings
{
inline juce::CriticalSection& provisionalLock()
{
    // A function-local static, so it is created once, on first use, in a thread-safe way and
    // shared by every function below.
    static juce::CriticalSection lock;
    return lock;
}

inline juce::File provisionalFile()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/Kestrune/Ovelin/Ovelin.settings");
}

inline juce::String readText (const juce::String& key)
{
    const juce::ScopedLock sl (provisionalLock());
    juce::PropertiesFile::Options o;
    juce::PropertiesFile f (provisionalFile(), o);
    // A missing file or key reads as an empty string, getValue's default.
    return f.getValue (key);
}

inline bool readBool (const juce::String& key)
{
    const juce::ScopedLock sl (provisionalLock());
    juce::PropertiesFile::Options o;
    juce::PropertiesFile f (provisionalFile(), o);
    return f.getBoolValue (key, false);
}

inline void writeTexts (std::initializer_list<std::pair<juce::String, juce::String>> values)
{
    const juce::ScopedLock sl (provisionalLock());
    juce::PropertiesFile::Options o;
    juce::PropertiesFile f (provisionalFile(), o);
    // All pairs go into one file object and are saved by one write; a key given twice keeps its
    // last value.
    for (auto& [k, v] : values)
        f.setValue (k, v);
    f.saveIfNeeded();
}

inline void writeBool (const juce::String& key, bool value)
{
    const juce::ScopedLock sl (provisionalLock());
    juce::PropertiesFile::Options o;
    juce::PropertiesFile f (provisionalFile(), o);
    f.setValue (key, value);
    f.saveIfNeeded();
}

inline void removeKey (const juce::String& key)
{
    const juce::ScopedLock sl (provisionalLock());
    juce::PropertiesFile::Options o;
    juce::PropertiesFile f (provisionalFile(), o);
    f.removeValue (key);
    f.saveIfNeeded();
}
} // namespace ovelin::settings
