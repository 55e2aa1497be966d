/*
 * Holds the key names of the settings file as string constants, plus two helpers that build the
 * names of indexed keys. Each constant is the exact text of a key in the stored file, so changing
 * a constant's text leaves values saved under the old name unread. Indexed families (reference
 * lines, key remaps, per-theme colours) are built from a fixed stem and a decimal index at run
 * time, not listed one by one.
 */
#pragma once

#include <juce_core/juce_core.h>

/** The names of the settings file's keys. */
namespace SettingsKeys
{
// A stored flag read as false when absent, so usage events stay off until the user agrees.
inline constexpr const char* analyticsConsent = "analyticsConsent";
// The identifier created on first use and reused afterwards, so later events carry the same value.
inline constexpr const char* analyticsClientId = "analyticsClientId";
// The analytics property's measurement identifier and API secret: no key is built into
// the program; while either is empty no usage event is sent.
inline constexpr const char* analyticsMeasurementId = "analyticsMeasurementId";
inline constexpr const char* analyticsApiSecret = "analyticsApiSecret";
// Written together with latestKnownVersion in one access, so the date and the version it found are
// saved as a pair.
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
// Shared by keyRemapKey below and by any caller that matches stored keys by prefix, so the stem is
// spelled in one place.
inline constexpr const char* keyRemapPrefix = "keyRemap_";

// The four trace colours, each stored per theme as <name>_<theme index>.
inline constexpr const char* midColour = "midColour";
// As with midColour, the theme index is appended at run time, for example "sideColour_1"; the
// constant itself never names a stored key on its own.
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
// The number of reference lines whose refLineKey entries are in use; each of those lines has its
// own set of suffixed keys.
inline constexpr const char* refLineCount = "refLineCount";

/** "refLine" + index + suffix, the suffix one of "Enabled", "Slope", "AnchorDb", "Colour", "Label". */
inline juce::String refLineKey (int index, const char* suffix)
{
    // juce::String (index) gives the decimal text, so index 2 with suffix "Slope" gives
    // "refLine2Slope", and index -1 would give "refLine-1Slope".
    return "refLine" + juce::String (index) + suffix;
}

/** "keyRemap_" + index. */
inline juce::String keyRemapKey (int index)
{
    // With index 5 this gives "keyRemap_5"; the prefix comes first, so every remap key starts with
    // keyRemapPrefix.
    return keyRemapPrefix + juce::String (index);
}
} // namespace SettingsKeys
