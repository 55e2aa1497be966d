#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

/*  The settings store: the user's preferences in one per-user file that both
    deliverables and every plug-in instance share.

    Every access opens and parses the file afresh under one process-wide lock, and
    every writer saves the whole file at once, so another instance (or the other
    deliverable) sees the change at its next read. Nothing is cached in memory.
    Separate processes are not coordinated: the last save wins.

    Threads: any thread but the audio thread (the message thread, the update and the
    analytics threads). Each function opens, works and closes within the call; an
    explicit SettingsAccess groups several reads and writes into one access.

    Failures are quiet: a missing file, a missing key or an unusable value reads as
    its default. An existing file that cannot be read or parsed is never overwritten
    (that would lose every other setting): readers then get their defaults and writers
    do nothing until the file is repaired or removed. */

/** The names of the settings file's keys. */
namespace SettingsKeys
{
inline constexpr const char* analyticsConsent = "analyticsConsent";
inline constexpr const char* analyticsClientId = "analyticsClientId";
// The analytics property's measurement identifier and API secret: no key is built into
// the program; while either is empty no usage event is sent.
inline constexpr const char* analyticsMeasurementId = "analyticsMeasurementId";
inline constexpr const char* analyticsApiSecret = "analyticsApiSecret";
inline constexpr const char* lastUpdateCheckDate = "lastUpdateCheckDate";
inline constexpr const char* latestKnownVersion = "latestKnownVersion";
inline constexpr const char* uiTheme = "uiTheme";
inline constexpr const char* uiScale = "uiScale";
inline constexpr const char* displayBrightness = "displayBrightness";
inline constexpr const char* editorWidth = "editorWidth";
inline constexpr const char* editorHeight = "editorHeight";
inline constexpr const char* meteringPanelW = "meteringPanelW";
inline constexpr const char* meteringVisible = "meteringVisible";
inline constexpr const char* lufsVisible = "lufsVisible";
inline constexpr const char* lufsRelative = "lufsRelative";
inline constexpr const char* lufsScaleMin = "lufsScaleMin";
inline constexpr const char* lufsScaleMax = "lufsScaleMax";
inline constexpr const char* lufsTarget = "lufsTarget";
inline constexpr const char* lufsResetOnPlay = "lufsResetOnPlay";
inline constexpr const char* splitView = "splitView";
inline constexpr const char* splitSpectrum = "splitSpectrum";
inline constexpr const char* scopeDbCursor = "scopeDbCursor";
inline constexpr const char* bandHints = "bandHints";
inline constexpr const char* pianoKeyboard = "pianoKeyboard";
inline constexpr const char* keyboardShortcutsEnabled = "keyboardShortcutsEnabled";
inline constexpr const char* highDpiSpectrum = "highDpiSpectrum";
inline constexpr const char* curveDrawOrder = "curveDrawOrder";
inline constexpr const char* keyRemapPrefix = "keyRemap_";

// The four trace colours, each stored per theme as <name>_<theme index>.
inline constexpr const char* midColour = "midColour";
inline constexpr const char* sideColour = "sideColour";
inline constexpr const char* refMidColour = "refMidColour";
inline constexpr const char* refSideColour = "refSideColour";

// The spectrum block.
inline constexpr const char* minDb = "minDb";
inline constexpr const char* maxDb = "maxDb";
inline constexpr const char* minFreq = "minFreq";
inline constexpr const char* maxFreq = "maxFreq";
inline constexpr const char* smoothingMode = "smoothingMode";
inline constexpr const char* fftOrder = "fftOrder";
inline constexpr const char* overlapFactor = "overlapFactor";
inline constexpr const char* curveDecay = "curveDecay";
inline constexpr const char* slopeDb = "slopeDb";
inline constexpr const char* fillMode = "fillMode";
inline constexpr const char* solidFill = "solidFill";
inline constexpr const char* showTooltip = "showTooltip";
inline constexpr const char* interpolation = "interpolation";
inline constexpr const char* curveSimplify = "curveSimplify";
inline constexpr const char* frequencyScale = "frequencyScale";
inline constexpr const char* refLineCount = "refLineCount";

/** "refLine" + index + suffix, the suffix one of "Enabled", "Slope", "AnchorDb", "Colour", "Label". */
juce::String refLineKey (int index, const char* suffix);

/** "keyRemap_" + index. */
juce::String keyRemapKey (int index);
} // namespace SettingsKeys

/** The values of the settings file during one access (JUCE's XML properties format:
    a root "PROPERTIES" with one "VALUE" element per key). Created only by openSettings. */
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
    std::optional<juce::String> findText (juce::StringRef key) const;

    bool getBool (juce::StringRef key, bool defaultValue) const { return findBool (key).value_or (defaultValue); }
    int getInt (juce::StringRef key, int defaultValue) const { return findInt (key).value_or (defaultValue); }
    double getDouble (juce::StringRef key, double defaultValue) const { return findDouble (key).value_or (defaultValue); }
    juce::String getText (juce::StringRef key, const juce::String& defaultValue = {}) const;

    void setBool (juce::StringRef key, bool value);
    void setInt (juce::StringRef key, int value);
    void setDouble (juce::StringRef key, double value);
    void setText (juce::StringRef key, const juce::String& value);
    void remove (juce::StringRef key);

    /** Saves at once when anything changed; false when there is no file object or the
        write failed. */
    bool save();

    /** Saves unsaved changes, drops the file object and leaves the lock; idempotent. */
    void close();

private:
    friend SettingsAccess openSettings();
    SettingsAccess() = default;

    std::unique_lock<std::recursive_mutex> lock;
    std::shared_ptr<SettingsFile> file; // shared with accesses nested in the same thread
};

// --- Access --------------------------------------------------------------------------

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

// --- Per-key accessors ------------------------------------------------------------------
// Writers return whether the file was saved; callers may ignore it (failures are quiet).

/** "analyticsConsent", false by default. */
bool loadAnalyticsConsent();
bool saveAnalyticsConsent (bool consent);

/** "analyticsClientId": the stored identifier; when there is none, makeId() is stored
    and saved once and returned. Without a file object the new identifier is returned
    unsaved (used for this event only). */
juce::String loadOrCreateAnalyticsClientId (const std::function<juce::String()>& makeId);

/** "lastUpdateCheckDate" ("%Y-%m-%d"), empty by default. */
juce::String loadLastUpdateCheckDate();
/** "latestKnownVersion", empty by default. */
juce::String loadLatestKnownVersion();
/** Stores the check date and the version together, in one access. */
bool saveUpdateCheckResult (const juce::String& date, const juce::String& latestVersion);

/** "uiTheme" mapped as the editor starts: 0 Dark, 1 Light, anything else 2 Balanced. */
int loadUiTheme();
bool saveUiTheme (int themeIndex);

/** "uiScale": a non-finite or non-positive value leaves defaultScale; others are limited to 0.5..2. */
float loadUiScale (float defaultScale);
bool saveUiScale (float scale);

/** "displayBrightness", 1 by default, limited to 0..2. */
float loadDisplayBrightness();
bool saveDisplayBrightness (float brightness);

struct EditorSize
{
    int width = 1100;
    int height = 600;
};

/** "editorWidth" and "editorHeight" (unscaled), limited to the editor's 1100..2200 and 600..1200. */
EditorSize loadEditorSize();
bool saveEditorSize (int unscaledWidth, int unscaledHeight);

/** width = "meteringPanelW" (default defaultWidth, a stored value limited to 160..320),
    visible = "meteringVisible" (default false). */
void loadMeteringPanelLayout (int& width, bool& visible, int defaultWidth);
bool saveMeteringPanelLayout (int width, bool visible);

bool loadLufsVisible();
bool saveLufsVisible (bool visible);
bool loadLufsRelative();
bool saveLufsRelative (bool relative);

/** Changes both only when "lufsScaleMin" and "lufsScaleMax" exist, are finite and min < max. */
void loadLufsScale (float& min, float& max);
/** Writes both in one access. */
bool saveLufsScale (float min, float max);

/** Changes target only when "lufsTarget" exists and is finite. */
void loadLufsTarget (float& target);
bool saveLufsTarget (float target);

bool loadLufsResetOnPlay();
bool saveLufsResetOnPlay (bool resetOnPlay);

bool loadSplitView();
bool saveSplitView (bool split);
bool loadSplitSpectrum();
bool saveSplitSpectrum (bool split);

/** True by default. */
bool loadScopeDbCursor();
bool saveScopeDbCursor (bool show);
/** True by default. */
bool loadBandHints();
bool saveBandHints (bool show);
bool loadPianoKeyboard();
bool savePianoKeyboard (bool show);
/** True by default. */
bool loadKeyboardShortcutsEnabled();
bool saveKeyboardShortcutsEnabled (bool enabled);
/** True by default. */
bool loadHighDpiSpectrum();
bool saveHighDpiSpectrum (bool enabled);

/** "curveDrawOrder" as stored (the owners parse it), empty by default. */
juce::String loadCurveDrawOrder();
bool saveCurveDrawOrderText (const juce::String& text);

// --- Keyboard shortcuts ------------------------------------------------------------------

/** The shortcuts the user may remap, keys keyRemap_0 .. keyRemap_17. */
inline constexpr int numRemappableShortcuts = 18;

/** The stored code of shortcut index, or defaultCode when missing; a stored code of a
    lower-case letter (97..122) reads as the upper-case letter. */
int loadKeyRemap (int index, int defaultCode);
/** Replaces each entry of codes for which a key is stored (as loadKeyRemap reads it). */
void loadKeyRemaps (std::array<int, numRemappableShortcuts>& codes);
/** Writes all 18 codes in one access. */
bool saveKeyRemaps (const std::array<int, numRemappableShortcuts>& codes);

// --- Trace colours, stored per theme -----------------------------------------------------

/** name + "_" + the theme index in decimal (midColour_2 for Balanced). */
juce::String themedColourKey (const juce::String& name, int themeIndex);

/** The theme's own colour for one of the four trace keys (Dark for an index other than
    1 or 2); transparent black for an unknown name. */
juce::Colour defaultTraceColour (const juce::String& name, int themeIndex);

/** Removes the themed key when colour equals themeDefault, else writes it as an int. */
void saveThemedColour (SettingsAccess& access, int themeIndex, const juce::String& name,
                       juce::Colour colour, juce::Colour themeDefault);

/** For the four trace keys of themeIndex (the current theme): each stored colour goes to
    the matching setter of the view's colour settings (setPrimaryColour, setSecondaryColour,
    setReferencePrimaryColour, setReferenceSecondaryColour); missing keys change nothing. */
template <typename ColourSettings>
void loadTraceColours (SettingsAccess& access, ColourSettings& colours, int themeIndex);

/** Removes the four trace keys of all three themes, in one access. */
bool removeAllTraceColours();

// --- The spectrum block ------------------------------------------------------------------
// Templates over the spectrum view's settings interfaces (display, colour, FFT and
// reference-line settings), so that the engine does not depend on the view: pass the
// view itself, or one object per interface.

/** Writes the spectrum view's settings block (ranges, trace colours of themeIndex, analysis,
    display flags, reference lines) in one access and saves. */
template <typename Display, typename Colours, typename Fft, typename Lines>
void saveSpectrumSettings (const Display& display, const Colours& colours, const Fft& fft,
                           const Lines& lines, int themeIndex);

/** Applies the stored block through the view's setters, each value only when present and
    usable, limited to its range; writes nothing. */
template <typename Display, typename Colours, typename Fft, typename Lines>
void loadSpectrumSettings (Display& display, Colours& colours, Fft& fft, Lines& lines, int themeIndex);

/** The same for a view that implements all four interfaces. */
template <typename Analyser>
void saveSpectrumSettings (const Analyser& analyser, int themeIndex)
{
    saveSpectrumSettings (analyser, analyser, analyser, analyser, themeIndex);
}

template <typename Analyser>
void loadSpectrumSettings (Analyser& analyser, int themeIndex)
{
    loadSpectrumSettings (analyser, analyser, analyser, analyser, themeIndex);
}

/** The ranges that stored spectrum settings are limited to when read: those of the
    preference controls and of the Ctrl+wheel zoom. */
namespace SpectrumSettingsLimits
{
inline constexpr double minDbLow = -120.0, minDbHigh = -12.0, minDbDefault = -90.0;
inline constexpr double maxDbLow = -24.0, maxDbHigh = 12.0, maxDbDefault = 3.0;
// The saved minimum is the effective one: one bin width when that lies above the chosen
// minimum (375 Hz with 256 points at 96 kHz), so it may exceed the preference slider's
// 200 Hz; it is only kept below the lowest maximum frequency.
inline constexpr double minFreqLow = 10.0, minFreqHigh = 5000.0, minFreqDefault = 20.0;
inline constexpr double maxFreqLow = 5000.0, maxFreqHigh = 24000.0, maxFreqDefault = 20000.0;
inline constexpr int minFftOrder = 8, maxFftOrder = 14;   // 256 to 16384 points
inline constexpr int minOverlap = 2, maxOverlap = 16;
inline constexpr int maxSmoothingMode = 3;                // none and three octave fractions
inline constexpr double maxCurveDecay = 1.0;
inline constexpr double maxSlopeDb = 9.0;                 // dB per octave, either sign
inline constexpr int solidFillMode = 2;                   // 0 none, 1 gradient, 2 solid
inline constexpr int maxReferenceLines = 6;
inline constexpr double maxReferenceLineSlope = 12.0;     // dB per octave, either sign
/** Files written before "refLineCount" existed held the four preset lines with these slopes. */
inline constexpr int presetLineCount = 4;
inline constexpr float presetLineSlopes[presetLineCount] = { 0.0f, -3.0f, -4.5f, -6.0f };
} // namespace SpectrumSettingsLimits

// --- Template bodies ---------------------------------------------------------------------

/** The stored colour of one trace key of a theme, when present and usable. */
std::optional<juce::Colour> findThemedColour (const SettingsAccess& access, const juce::String& name, int themeIndex);

template <typename ColourSettings>
void loadTraceColours (SettingsAccess& access, ColourSettings& colours, int themeIndex)
{
    if (const auto c = findThemedColour (access, SettingsKeys::midColour, themeIndex))
        colours.setPrimaryColour (*c);
    if (const auto c = findThemedColour (access, SettingsKeys::sideColour, themeIndex))
        colours.setSecondaryColour (*c);
    if (const auto c = findThemedColour (access, SettingsKeys::refMidColour, themeIndex))
        colours.setReferencePrimaryColour (*c);
    if (const auto c = findThemedColour (access, SettingsKeys::refSideColour, themeIndex))
        colours.setReferenceSecondaryColour (*c);
}

template <typename Display, typename Colours, typename Fft, typename Lines>
void saveSpectrumSettings (const Display& display, const Colours& colours, const Fft& fft,
                           const Lines& lines, int themeIndex)
{
    using namespace SettingsKeys;
    auto access = openSettings();

    access.setDouble (minDb, display.getMinDb());
    access.setDouble (maxDb, display.getMaxDb());
    access.setDouble (minFreq, display.getMinFrequency());
    access.setDouble (maxFreq, display.getMaxFrequency());

    const auto saveColour = [&] (const char* name, juce::Colour colour)
    {
        saveThemedColour (access, themeIndex, name, colour, defaultTraceColour (name, themeIndex));
    };
    saveColour (midColour, colours.getPrimaryColour());
    saveColour (sideColour, colours.getSecondaryColour());
    saveColour (refMidColour, colours.getReferencePrimaryColour());
    saveColour (refSideColour, colours.getReferenceSecondaryColour());

    access.setInt (smoothingMode, fft.getSmoothingMode());
    access.setInt (fftOrder, fft.getFftOrder());
    access.setInt (overlapFactor, fft.getOverlapFactor());
    access.setDouble (curveDecay, fft.getCurveDecay());
    access.setDouble (slopeDb, fft.getSlopeDb());
    access.setInt (fillMode, display.getFillMode());
    access.setBool (showTooltip, display.isShowTooltip());
    access.setBool (interpolation, display.isInterpolation());
    access.setBool (curveSimplify, display.isCurveSimplify());
    access.setInt (frequencyScale, display.getFrequencyScale());

    const int count = lines.getReferenceLineCount();
    access.setInt (refLineCount, count);

    for (int i = 0; i < SpectrumSettingsLimits::maxReferenceLines; ++i)
    {
        if (i < count)
        {
            access.setBool (refLineKey (i, "Enabled"), lines.isReferenceLineEnabled (i));
            access.setDouble (refLineKey (i, "Slope"), lines.getReferenceLineSlope (i));
            access.setDouble (refLineKey (i, "AnchorDb"), lines.getReferenceLineAnchorDb (i));
            access.setInt (refLineKey (i, "Colour"), (int) lines.getReferenceLineColour (i).getARGB());
            access.setText (refLineKey (i, "Label"), lines.getReferenceLineLabel (i));
        }
        else
        {
            for (const auto* suffix : { "Enabled", "Slope", "AnchorDb", "Colour", "Label" })
                access.remove (refLineKey (i, suffix));
        }
    }

    access.save();
}

template <typename Display, typename Colours, typename Fft, typename Lines>
void loadSpectrumSettings (Display& display, Colours& colours, Fft& fft, Lines& lines, int themeIndex)
{
    using namespace SettingsKeys;
    namespace L = SpectrumSettingsLimits;
    auto access = openSettings();

    const auto limited = [&access] (const char* key, double low, double high, double fallback)
    {
        return (float) juce::jlimit (low, high, access.getDouble (key, fallback));
    };

    if (access.contains (minDb))
        display.setDbRange (limited (minDb, L::minDbLow, L::minDbHigh, L::minDbDefault),
                            limited (maxDb, L::maxDbLow, L::maxDbHigh, L::maxDbDefault));

    if (access.contains (minFreq))
        display.setFrequencyRange (limited (minFreq, L::minFreqLow, L::minFreqHigh, L::minFreqDefault),
                                   limited (maxFreq, L::maxFreqLow, L::maxFreqHigh, L::maxFreqDefault));

    loadTraceColours (access, colours, themeIndex);

    if (const auto v = access.findInt (smoothingMode))
        fft.setSmoothingMode (juce::jlimit (0, L::maxSmoothingMode, *v));
    if (const auto v = access.findInt (fftOrder))
        fft.setFftOrder (juce::jlimit (L::minFftOrder, L::maxFftOrder, *v));
    if (const auto v = access.findInt (overlapFactor))
        fft.setOverlapFactor (juce::jlimit (L::minOverlap, L::maxOverlap, *v));
    if (const auto v = access.findDouble (curveDecay))
        fft.setCurveDecay ((float) juce::jlimit (0.0, L::maxCurveDecay, *v));
    if (const auto v = access.findDouble (slopeDb))
        fft.setSlopeDb ((float) juce::jlimit (-L::maxSlopeDb, L::maxSlopeDb, *v));

    if (const auto v = access.findInt (fillMode))
        display.setFillMode (juce::jlimit (0, L::solidFillMode, *v));
    else if (const auto solid = access.findBool (solidFill))
        display.setFillMode (*solid ? L::solidFillMode : 0);

    if (const auto v = access.findBool (showTooltip))
        display.setShowTooltip (*v);
    if (const auto v = access.findBool (interpolation))
        display.setInterpolation (*v);
    if (const auto v = access.findBool (curveSimplify))
        display.setCurveSimplify (*v);
    if (const auto v = access.findInt (frequencyScale))
        display.setFrequencyScale (*v == 1 ? 1 : 0);

    const auto storedCount = access.findInt (refLineCount);
    int count = L::presetLineCount;

    if (storedCount.has_value())
    {
        count = juce::jlimit (0, L::maxReferenceLines, *storedCount);
        lines.setReferenceLineCount (count);
    }
    else if (access.contains (refLineKey (0, "Enabled")))
    {
        lines.setReferenceLineCount (count);
    }

    for (int i = 0; i < count; ++i)
    {
        if (const auto slope = access.findDouble (refLineKey (i, "Slope")))
            lines.setReferenceLineSlope (i, (float) juce::jlimit (-L::maxReferenceLineSlope, L::maxReferenceLineSlope, *slope));
        else if (! storedCount.has_value())
            lines.setReferenceLineSlope (i, L::presetLineSlopes[i]);

        if (const auto enabled = access.findBool (refLineKey (i, "Enabled")))
            lines.setReferenceLineEnabled (i, *enabled);
        if (const auto anchor = access.findDouble (refLineKey (i, "AnchorDb")))
            lines.setReferenceLineAnchorDb (i, (float) *anchor);
        if (const auto argb = access.findInt (refLineKey (i, "Colour")))
            lines.setReferenceLineColour (i, juce::Colour ((juce::uint32) *argb));
        if (const auto label = access.findText (refLineKey (i, "Label")))
            lines.setReferenceLineLabel (i, *label);
    }
}
