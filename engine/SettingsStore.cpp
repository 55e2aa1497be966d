/*
 * Keeps the user's preferences in one XML file of name/value pairs, which every caller in the
 * process shares through a single recursive lock. openSettings takes the lock and returns a
 * SettingsAccess. That access shares one parsed SettingsFile with any other access the same thread
 * already holds. The file is read on the first access, and the object is released when the last
 * access closes. Typed readers parse the stored text strictly and return nothing for a missing or
 * malformed value; the per-key loaders then fall back to a default or clamp to a range. Writers
 * change the pairs in memory, and a save writes the whole file only when something changed.
 */
#include "engine/SettingsStore.h"

#include "engine/SafeXmlReader.h"
#include "engine/XmlTextWriter.h"
#include "platform/Folders.h"

#include <charconv>
#include <cmath>
#include <string>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer)
  // Clang reports AddressSanitizer through __has_feature, while GCC defines __SANITIZE_ADDRESS__
  // instead; an undefined macro tests as 0 in the #if below.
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
// JUCE's XML properties format.
const char* const fileTag = "PROPERTIES";
// Each pair is one VALUE element whose name and val attributes hold the key and its text; open and
// saveIfNeeded both use these names.
const char* const valueTag = "VALUE";
const char* const nameAttribute = "name";
const char* const valueAttribute = "val";

// The editor's limits of its own size (unscaled) and of the side-panel width.
constexpr int minEditorWidth = 1100, maxEditorWidth = 2200;
constexpr int minEditorHeight = 600, maxEditorHeight = 1200;
constexpr int minMeteringPanelWidth = 160, maxMeteringPanelWidth = 320;
constexpr double minUiScale = 0.5, maxUiScale = 2.0;
constexpr double maxBrightness = 2.0;

// Codes of 'a' and 'z': older versions stored lower-case letters; shortcuts compare upper case.
constexpr int lowerCaseA = 97, lowerCaseZ = 122, caseOffset = 32;

// Theme indices as stored under the uiTheme key. A value other than 0 or 1 reads as Balanced in
// loadUiTheme, but a value other than 1 or 2 falls back to the Dark row in defaultTraceColour.
constexpr int darkTheme = 0, lightTheme = 1, balancedTheme = 2;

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

// Recursive, so a thread that already holds an access can open another without deadlocking; every
// access of every thread in the process is serialised on this one mutex.
std::recursive_mutex& settingsLock()
{
    // Created once in a thread-safe way and deliberately never destroyed: threads of
    // other instances may still take it while static objects are torn down.
    static auto& lock = keptForever (new std::recursive_mutex());
    return lock;
}

// Gives nothing when there is no file (the settings file could not be used) or no such key. The
// search is case-sensitive, matching the PropertySet built with ignoreCase false. Because set
// replaces an existing key, a name repeated in the file keeps only its last value.
std::optional<juce::String> lookUp (SettingsFile* file, juce::StringRef key)
{
    if (file == nullptr)
        return std::nullopt;

    const auto& pairs = file->getAllProperties();
    const auto index = pairs.getAllKeys().indexOf (key, false);

    if (index < 0)
        return std::nullopt;

    return pairs.getAllValues()[index];
}

// Accepts only a whole trimmed string in from_chars form. For example, " +42 " gives 42, while
// "42px", "+" and blank text give nothing; a value out of range for Number is a from_chars error
// and also gives nothing.
template <typename Number>
std::optional<Number> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim().toStdString();
    const auto* begin = trimmed.data();
    const auto* end = begin + trimmed.size();

    // from_chars takes a minus sign but not a plus, so one plus is skipped here; "++1" still
    // fails.
    if (begin != end && *begin == '+')
        ++begin;

    Number value {};
    const auto [stop, error] = std::from_chars (begin, end, value);

    // begin == end catches text that was blank or only a plus. stop != end rejects trailing text,
    // so "42px" fails even though from_chars read 42.
    if (begin == end || error != std::errc() || stop != end)
        return std::nullopt;

    return value;
}

} // namespace

// --- Keys -----------------------------------------------------------------------------

juce::String SettingsKeys::refLineKey (int index, const char* suffix)
{
    // Index and suffix are appended without a separator: index 2 with suffix "On" gives
    // "refLine2On".
    return "refLine" + juce::String (index) + suffix;
}

juce::String SettingsKeys::keyRemapKey (int index)
{
    // One key per shortcut slot, with the slot number appended to the prefix; the shortcut
    // functions below use slots 0 to numRemappableShortcuts - 1.
    return keyRemapPrefix + juce::String (index);
}

// --- SettingsFile -----------------------------------------------------------------------

SettingsFile::SettingsFile (const juce::File& fileToUse)
    : juce::PropertySet (false), file (fileToUse)
{
}

// Returns nullptr when the reader reports the file unusable, or when it holds XML whose root is
// not PROPERTIES. In those cases no store is built, so nothing is saved over the file; a missing
// or blank file gives an empty store instead.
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

    // Only direct children tagged VALUE are read. Any other element is ignored here and therefore
    // disappears at the next save, which rebuilds the file from the pairs alone.
    for (auto* element : result.root->getChildWithTagNameIterator (valueTag))
    {
        const auto name = element->getStringAttribute (nameAttribute);

        // A nameless element could never be looked up, so it is skipped.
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

// Returns true with no write when nothing changed. Otherwise it rebuilds the whole document from
// the current pairs, ensures the folder exists and writes. On any failure dirty stays set, so the
// next save or close tries again.
bool SettingsFile::saveIfNeeded()
{
    if (! dirty)
        return true;

    juce::XmlElement document (fileTag);
    const auto& pairs = getAllProperties();

    // Keys and values are parallel arrays of equal length, so index i pairs them.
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

// --- SettingsAccess ---------------------------------------------------------------------

SettingsAccess& SettingsAccess::operator= (SettingsAccess&& other) noexcept
{
    // Closing first saves and releases this access's own file and lock before it takes over the
    // other's. The self-check stops a self-move from closing the access it would keep. The
    // moved-from access is left with no file and a lock that owns nothing, so closing it does
    // nothing.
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

// Numbers are tried first: any integer other than zero is true, so "2" is true and "0" false.
// Otherwise only the words true and false count, in any case and with surrounding blanks; anything
// else, such as "yes", gives nothing.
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

// Only whole integers in int range are accepted, so "1.5" or "3000000000" give nothing.
std::optional<int> SettingsAccess::findInt (juce::StringRef key) const
{
    const auto text = lookUp (file.get(), key);
    return text.has_value() ? parseNumber<int> (*text) : std::nullopt;
}

// Non-finite results are refused, because from_chars accepts "inf" and "nan". Such a value then
// reads as missing, and callers fall back to their default instead of clamping it.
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

std::optional<juce::String> SettingsAccess::findText (juce::StringRef key) const
{
    return lookUp (file.get(), key);
}

juce::String SettingsAccess::getText (juce::StringRef key, const juce::String& defaultValue) const
{
    return findText (key).value_or (defaultValue);
}

// Each setter does nothing when the file could not be used, so writes meant for an unusable or
// foreign file are dropped rather than saved over it.
void SettingsAccess::setBool (juce::StringRef key, bool value)
{
    if (file != nullptr)
        file->setValue (key, value);
}

void SettingsAccess::setInt (juce::StringRef key, int value)
{
    if (file != nullptr)
        file->setValue (key, value);
}

void SettingsAccess::setDouble (juce::StringRef key, double value)
{
    if (file != nullptr)
        file->setValue (key, value);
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

// False when there is no file or the write failed; true when nothing had changed.
bool SettingsAccess::save()
{
    return file != nullptr && file->saveIfNeeded();
}

// The save and the release of the file both happen before the unlock. As a result, another
// thread's openSettings never runs during a save, and once the last reference is gone it reads the
// freshly written file from disk.
void SettingsAccess::close()
{
    if (file != nullptr)
        file->saveIfNeeded();

    file.reset();

    // A moved-from or already closed access no longer owns the lock, so close may run more than
    // once.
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

// Takes the process-wide lock first, then either joins the file object of an access still open on
// this thread or reads the file afresh; other threads cannot hold an access while this thread has
// the lock. When open gives nullptr, the weak pointer stays empty and every later call tries the
// file again; the returned access then reads and writes nothing.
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
        // Only a weak reference is kept, so the object lives exactly as long as some access holds
        // it.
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
    // Set and save run in one access, so the lock is held from the change until the file is
    // written.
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

// --- Per-key accessors ------------------------------------------------------------------

bool loadAnalyticsConsent() { return loadSettingBool (SettingsKeys::analyticsConsent, false); }
bool saveAnalyticsConsent (bool consent) { return saveSettingBool (SettingsKeys::analyticsConsent, consent); }

// Read, create and store happen in one access under the lock, so two threads of this process
// cannot both create an ID. A null makeId leaves an empty result, and a new ID is returned even
// when its save fails.
juce::String loadOrCreateAnalyticsClientId (const std::function<juce::String()>& makeId)
{
    auto access = openSettings();
    auto id = access.getText (SettingsKeys::analyticsClientId);

    if (id.isEmpty() && makeId != nullptr)
    {
        id = makeId();
        access.setText (SettingsKeys::analyticsClientId, id);
        access.save();
    }

    return id;
}

juce::String loadLastUpdateCheckDate() { return loadSettingText (SettingsKeys::lastUpdateCheckDate); }
juce::String loadLatestKnownVersion() { return loadSettingText (SettingsKeys::latestKnownVersion); }

// Both keys change in one access and reach the file in a single save.
bool saveUpdateCheckResult (const juce::String& date, const juce::String& latestVersion)
{
    auto access = openSettings();
    access.setText (SettingsKeys::lastUpdateCheckDate, date);
    access.setText (SettingsKeys::latestKnownVersion, latestVersion);
    return access.save();
}

// A stored 2 or 7, or an unreadable value, gives Balanced; only 0 and 1 pass through.
int loadUiTheme()
{
    const auto stored = loadSettingInt (SettingsKeys::uiTheme, balancedTheme);
    return (stored == darkTheme || stored == lightTheme) ? stored : balancedTheme;
}

bool saveUiTheme (int themeIndex) { return saveSettingInt (SettingsKeys::uiTheme, themeIndex); }

// A zero, negative, missing or unparsable value gives defaultScale; any other value is clamped, so
// 3.0 gives 2.0 and 0.25 gives 0.5. The double narrows to float only after clamping.
float loadUiScale (float defaultScale)
{
    const auto stored = openSettings().findDouble (SettingsKeys::uiScale);

    if (! stored.has_value() || *stored <= 0.0)
        return defaultScale;

    return (float) juce::jlimit (minUiScale, maxUiScale, *stored);
}

bool saveUiScale (float scale) { return saveSettingDouble (SettingsKeys::uiScale, scale); }

// A stored -0.5 reads as 0, and 3 reads as 2.
float loadDisplayBrightness()
{
    return (float) juce::jlimit (0.0, maxBrightness, loadSettingDouble (SettingsKeys::displayBrightness, 1.0));
}

bool saveDisplayBrightness (float brightness) { return saveSettingDouble (SettingsKeys::displayBrightness, brightness); }

// EditorSize's own defaults are the fallbacks, and each side is clamped, so a stored width of 3000
// gives 2200.
EditorSize loadEditorSize()
{
    auto access = openSettings();
    EditorSize size;
    size.width = juce::jlimit (minEditorWidth, maxEditorWidth, access.getInt (SettingsKeys::editorWidth, size.width));
    size.height = juce::jlimit (minEditorHeight, maxEditorHeight, access.getInt (SettingsKeys::editorHeight, size.height));
    return size;
}

// Stored as given and unclamped; the limits apply only when the size is loaded.
bool saveEditorSize (int unscaledWidth, int unscaledHeight)
{
    auto access = openSettings();
    access.setInt (SettingsKeys::editorWidth, unscaledWidth);
    access.setInt (SettingsKeys::editorHeight, unscaledHeight);
    return access.save();
}

// A stored width is clamped to 160..320, so 500 gives 320. A missing width takes defaultWidth
// unclamped, and visibility defaults to hidden.
void loadMeteringPanelLayout (int& width, bool& visible, int defaultWidth)
{
    auto access = openSettings();
    const auto storedWidth = access.findInt (SettingsKeys::meteringPanelW);
    width = storedWidth.has_value() ? juce::jlimit (minMeteringPanelWidth, maxMeteringPanelWidth, *storedWidth)
                                    : defaultWidth;
    visible = access.getBool (SettingsKeys::meteringVisible, false);
}

bool saveMeteringPanelLayout (int width, bool visible)
{
    auto access = openSettings();
    access.setInt (SettingsKeys::meteringPanelW, width);
    access.setBool (SettingsKeys::meteringVisible, visible);
    return access.save();
}

bool loadLufsVisible() { return loadSettingBool (SettingsKeys::lufsVisible, false); }
bool saveLufsVisible (bool visible) { return saveSettingBool (SettingsKeys::lufsVisible, visible); }
bool loadLufsRelative() { return loadSettingBool (SettingsKeys::lufsRelative, false); }
bool saveLufsRelative (bool relative) { return saveSettingBool (SettingsKeys::lufsRelative, relative); }

// Both bounds must be present, finite and in order; otherwise min and max keep what the caller
// passed. For example, -30 and -10 are taken, but -10 and -30, or a single bound, are ignored.
void loadLufsScale (float& min, float& max)
{
    auto access = openSettings();
    const auto storedMin = access.findDouble (SettingsKeys::lufsScaleMin);
    const auto storedMax = access.findDouble (SettingsKeys::lufsScaleMax);

    if (storedMin.has_value() && storedMax.has_value() && *storedMin < *storedMax)
    {
        min = (float) *storedMin;
        max = (float) *storedMax;
    }
}

bool saveLufsScale (float min, float max)
{
    auto access = openSettings();
    access.setDouble (SettingsKeys::lufsScaleMin, min);
    access.setDouble (SettingsKeys::lufsScaleMax, max);
    return access.save();
}

// target keeps the caller's value unless a finite number is stored; no range is applied.
void loadLufsTarget (float& target)
{
    if (const auto stored = openSettings().findDouble (SettingsKeys::lufsTarget))
        target = (float) *stored;
}

bool saveLufsTarget (float target) { return saveSettingDouble (SettingsKeys::lufsTarget, target); }

bool loadLufsResetOnPlay() { return loadSettingBool (SettingsKeys::lufsResetOnPlay, false); }
bool saveLufsResetOnPlay (bool resetOnPlay) { return saveSettingBool (SettingsKeys::lufsResetOnPlay, resetOnPlay); }
bool loadSplitView() { return loadSettingBool (SettingsKeys::splitView, false); }
bool saveSplitView (bool split) { return saveSettingBool (SettingsKeys::splitView, split); }
bool loadSplitSpectrum() { return loadSettingBool (SettingsKeys::splitSpectrum, false); }
bool saveSplitSpectrum (bool split) { return saveSettingBool (SettingsKeys::splitSpectrum, split); }
bool loadScopeDbCursor() { return loadSettingBool (SettingsKeys::scopeDbCursor, true); }
bool saveScopeDbCursor (bool show) { return saveSettingBool (SettingsKeys::scopeDbCursor, show); }
bool loadBandHints() { return loadSettingBool (SettingsKeys::bandHints, true); }
bool saveBandHints (bool show) { return saveSettingBool (SettingsKeys::bandHints, show); }
bool loadPianoKeyboard() { return loadSettingBool (SettingsKeys::pianoKeyboard, false); }
bool savePianoKeyboard (bool show) { return saveSettingBool (SettingsKeys::pianoKeyboard, show); }
bool loadKeyboardShortcutsEnabled() { return loadSettingBool (SettingsKeys::keyboardShortcutsEnabled, true); }
bool saveKeyboardShortcutsEnabled (bool enabled) { return saveSettingBool (SettingsKeys::keyboardShortcutsEnabled, enabled); }
bool loadHighDpiSpectrum() { return loadSettingBool (SettingsKeys::highDpiSpectrum, true); }
bool saveHighDpiSpectrum (bool enabled) { return saveSettingBool (SettingsKeys::highDpiSpectrum, enabled); }

juce::String loadCurveDrawOrder() { return loadSettingText (SettingsKeys::curveDrawOrder); }
bool saveCurveDrawOrderText (const juce::String& text) { return saveSettingText (SettingsKeys::curveDrawOrder, text); }

// --- Keyboard shortcuts -----------------------------------------------------------------

namespace
{
// Codes in 97..122 are shifted down by 32, so 97 becomes 65; every other code passes through
// unchanged.
std::optional<int> findKeyRemap (const SettingsAccess& access, int index)
{
    auto code = access.findInt (SettingsKeys::keyRemapKey (index));

    if (code.has_value() && *code >= lowerCaseA && *code <= lowerCaseZ)
        *code -= caseOffset;

    return code;
}
} // namespace

int loadKeyRemap (int index, int defaultCode)
{
    return findKeyRemap (openSettings(), index).value_or (defaultCode);
}

// Only slots with a readable stored code are overwritten; the others keep what the caller put in
// codes.
void loadKeyRemaps (std::array<int, numRemappableShortcuts>& codes)
{
    auto access = openSettings();

    for (int i = 0; i < numRemappableShortcuts; ++i)
        if (const auto code = findKeyRemap (access, i))
            codes[(size_t) i] = *code;
}

// Every slot is written, and all of them reach the file in one save.
bool saveKeyRemaps (const std::array<int, numRemappableShortcuts>& codes)
{
    auto access = openSettings();

    for (int i = 0; i < numRemappableShortcuts; ++i)
        access.setInt (SettingsKeys::keyRemapKey (i), codes[(size_t) i]);

    return access.save();
}

// --- Trace colours ----------------------------------------------------------------------

namespace
{
// The position of each name is its column in traceColourDefaults, and removeAllTraceColours clears
// the themed keys of exactly these names.
const char* const traceColourNames[] = { SettingsKeys::midColour, SettingsKeys::sideColour,
                                         SettingsKeys::refMidColour, SettingsKeys::refSideColour };

// Per theme (Dark, Light, Balanced), in the order of traceColourNames.
constexpr juce::uint32 traceColourDefaults[3][4] = {
    { 0xff3dcc6e, 0xffffff00, 0xff4499ff, 0xffff66aa },
    { 0xff165b33, 0xff885810, 0xff236f9e, 0xffa53c80 },
    { 0xff45b97c, 0xffcf9a3d, 0xff5ea9f2, 0xffe075ac },
};
} // namespace

// The theme index follows an underscore, so name "x" with theme 2 gives "x_2"; any integer is
// accepted, not only 0..2.
juce::String themedColourKey (const juce::String& name, int themeIndex)
{
    return name + "_" + juce::String (themeIndex);
}

// Themes other than Light and Balanced use the Dark row. A name that is not in traceColourNames
// gives a default-constructed colour.
juce::Colour defaultTraceColour (const juce::String& name, int themeIndex)
{
    const auto theme = (themeIndex == lightTheme || themeIndex == balancedTheme) ? themeIndex : darkTheme;

    for (size_t i = 0; i < std::size (traceColourNames); ++i)
        if (name == traceColourNames[i])
            return juce::Colour (traceColourDefaults[theme][i]);

    return {};
}

// A colour equal to the theme's default removes the key, so the file holds only overrides and a
// load falls back to the default. Any opaque colour has its top ARGB bit set, so it is stored as a
// negative int. On two's-complement targets, findThemedColour's cast back restores the same 32
// bits.
void saveThemedColour (SettingsAccess& access, int themeIndex, const juce::String& name,
                       juce::Colour colour, juce::Colour themeDefault)
{
    const auto key = themedColourKey (name, themeIndex);

    if (colour == themeDefault)
        access.remove (key);
    else
        access.setInt (key, (int) colour.getARGB());
}

// Nothing when the key is missing or not a whole int, which leaves the default to the caller.
std::optional<juce::Colour> findThemedColour (const SettingsAccess& access, const juce::String& name, int themeIndex)
{
    if (const auto argb = access.findInt (themedColourKey (name, themeIndex)))
        return juce::Colour ((juce::uint32) *argb);

    return std::nullopt;
}

// Removes twelve keys, four names times three themes, and saves once; returns false when there is
// no file or the write fails.
bool removeAllTraceColours()
{
    auto access = openSettings();

    for (const auto* name : traceColourNames)
        for (int theme = darkTheme; theme <= balancedTheme; ++theme)
            access.remove (themedColourKey (name, theme));

    return access.save();
}
