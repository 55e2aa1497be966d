#include "engine/SettingsAccess.h"

#include "engine/NumberText.h"
#include "platform/Folders.h"

#include <charconv>
#include <cfloat>
#include <cmath>
#include <string>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define OVELIN_LEAK_CHECKED 1
 #endif
#elif defined(__SANITIZE_ADDRESS__)
 #define OVELIN_LEAK_CHECKED 1
#endif

#if OVELIN_LEAK_CHECKED
 #include <sanitizer/lsan_interface.h>
#endif

namespace
{
/** Marks an object made once and never destroyed on purpose. When a host unloads the plug-in
    module, the pointer to it goes with the module's data; the leak checker is told that this
    one stays by design. */
template <typename Object>
Object& keptForever (Object* object)
{
#if OVELIN_LEAK_CHECKED
    __lsan_ignore_object (object);
#endif
    return *object;
}

std::recursive_mutex& settingsLock()
{
    // Created once in a thread-safe way and deliberately never destroyed: threads of
    // other instances may still take it while static objects are torn down.
    static auto& lock = keptForever (new std::recursive_mutex());
    return lock;
}

std::optional<juce::String> lookUp (const SettingsFile* file, juce::StringRef key)
{
    if (file == nullptr)
        return std::nullopt;

    if (const auto* value = file->find (key))
        return *value;

    return std::nullopt;
}

template <typename Number>
std::optional<Number> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim().toStdString();
    const auto* begin = trimmed.data();
    const auto* end = begin + trimmed.size();

    if (begin != end && *begin == '+')
        ++begin;

    Number value {};
    const auto [stop, error] = std::from_chars (begin, end, value);

    if (begin == end || error != std::errc() || stop != end)
        return std::nullopt;

    return value;
}

} // namespace

// --- SettingsAccess ---------------------------------------------------------------------

SettingsAccess& SettingsAccess::operator= (SettingsAccess&& other) noexcept
{
    if (this != &other)
    {
        close();
        lock = std::move (other.lock);
        file = std::move (other.file);
    }

    return *this;
}

bool SettingsAccess::contains (juce::StringRef key) const
{
    return lookUp (file.get(), key).has_value();
}

std::optional<bool> SettingsAccess::findBool (juce::StringRef key) const
{
    const auto text = lookUp (file.get(), key);

    if (! text.has_value())
        return std::nullopt;

    if (const auto number = parseNumber<int> (*text))
        return *number != 0;

    if (text->trim().equalsIgnoreCase ("true"))
        return true;

    if (text->trim().equalsIgnoreCase ("false"))
        return false;

    return std::nullopt;
}

std::optional<int> SettingsAccess::findInt (juce::StringRef key) const
{
    const auto text = lookUp (file.get(), key);
    return text.has_value() ? parseNumber<int> (*text) : std::nullopt;
}

std::optional<double> SettingsAccess::findDouble (juce::StringRef key) const
{
    const auto text = lookUp (file.get(), key);

    if (! text.has_value())
        return std::nullopt;

    const auto number = parseNumber<double> (*text);

    if (! number.has_value() || ! std::isfinite (*number))
        return std::nullopt;

    return number;
}

std::optional<float> SettingsAccess::findFloat (juce::StringRef key) const
{
    const auto number = findDouble (key);

    // Beyond the largest float the value would become an infinity.
    if (! number.has_value() || std::abs (*number) > (double) FLT_MAX)
        return std::nullopt;

    return (float) *number;
}

std::optional<juce::String> SettingsAccess::findText (juce::StringRef key) const
{
    return lookUp (file.get(), key);
}

juce::String SettingsAccess::getText (juce::StringRef key, const juce::String& defaultValue) const
{
    return findText (key).value_or (defaultValue);
}

void SettingsAccess::setBool (juce::StringRef key, bool value)
{
    setText (key, value ? "1" : "0"); // JUCE's text for a boolean
}

void SettingsAccess::setInt (juce::StringRef key, int value)
{
    setText (key, juce::String (value));
}

void SettingsAccess::setDouble (juce::StringRef key, double value)
{
    // The shortest text that reads back as the very same double.
    setText (key, NumberText::shortest (value));
}

void SettingsAccess::setText (juce::StringRef key, const juce::String& value)
{
    if (file != nullptr)
        file->setValue (key, value);
}

void SettingsAccess::remove (juce::StringRef key)
{
    if (file != nullptr)
        file->removeValue (key);
}

bool SettingsAccess::save()
{
    return file != nullptr && file->saveIfNeeded();
}

void SettingsAccess::close()
{
    if (file != nullptr)
        file->saveIfNeeded();

    file.reset();

    if (lock.owns_lock())
        lock.unlock();
}

// --- Access -----------------------------------------------------------------------------

juce::PropertiesFile::Options makeSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Ovelin";
    options.folderName = "Kestrune/Ovelin";
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    return options;
}

SettingsAccess openSettings()
{
    // The file object of the accesses that are open; only the thread holding the lock
    // touches it, and it expires when the outermost access closes. Never destroyed, like
    // the lock, so worker threads may still use the store while statics are torn down.
    static auto& openFile = keptForever (new std::weak_ptr<SettingsFile>());

    SettingsAccess access;
    access.lock = std::unique_lock<std::recursive_mutex> (settingsLock());
    access.file = openFile.lock();

    if (access.file == nullptr)
    {
        access.file = SettingsFile::open (Folders::getSettingsFile());
        openFile = access.file;
    }

    return access;
}

void closeSettings (SettingsAccess& access)
{
    access.close();
}

// --- Generic single-key accessors -----------------------------------------------------

bool loadSettingBool (juce::StringRef key, bool defaultValue) { return openSettings().getBool (key, defaultValue); }
int loadSettingInt (juce::StringRef key, int defaultValue) { return openSettings().getInt (key, defaultValue); }
double loadSettingDouble (juce::StringRef key, double defaultValue) { return openSettings().getDouble (key, defaultValue); }

juce::String loadSettingText (juce::StringRef key, const juce::String& defaultValue)
{
    return openSettings().getText (key, defaultValue);
}

bool saveSettingBool (juce::StringRef key, bool value)
{
    auto access = openSettings();
    access.setBool (key, value);
    return access.save();
}

bool saveSettingInt (juce::StringRef key, int value)
{
    auto access = openSettings();
    access.setInt (key, value);
    return access.save();
}

bool saveSettingDouble (juce::StringRef key, double value)
{
    auto access = openSettings();
    access.setDouble (key, value);
    return access.save();
}

bool saveSettingText (juce::StringRef key, const juce::String& value)
{
    auto access = openSettings();
    access.setText (key, value);
    return access.save();
}
