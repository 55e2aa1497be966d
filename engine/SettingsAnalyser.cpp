/*
 * Wraps single display-option keys in loaders and savers that use one access each. It also stores
 * trace colours per theme, under keys made by appending the theme index to the trace name.
 * Defaults come from a table indexed by theme and by position in the name list. A colour equal to
 * its theme default is removed rather than stored.
 */
#include "engine/SettingsAnalyser.h"

namespace
{
constexpr int darkTheme = 0, lightTheme = 1, balancedTheme = 2;
} // namespace

bool loadScopeDbCursor() { return loadSettingBool (SettingsKeys::scopeDbCursor, true); }
bool saveScopeDbCursor (bool show) { return saveSettingBool (SettingsKeys::scopeDbCursor, show); }
bool loadBandHints() { return loadSettingBool (SettingsKeys::bandHints, true); }
bool saveBandHints (bool show) { return saveSettingBool (SettingsKeys::bandHints, show); }
bool loadPianoKeyboard() { return loadSettingBool (SettingsKeys::pianoKeyboard, false); }
bool savePianoKeyboard (bool show) { return saveSettingBool (SettingsKeys::pianoKeyboard, show); }
bool loadHighDpiSpectrum() { return loadSettingBool (SettingsKeys::highDpiSpectrum, true); }
bool saveHighDpiSpectrum (bool enabled) { return saveSettingBool (SettingsKeys::highDpiSpectrum, enabled); }

juce::String loadCurveDrawOrder() { return loadSettingText (SettingsKeys::curveDrawOrder); }
bool saveCurveDrawOrderText (const juce::String& text) { return saveSettingText (SettingsKeys::curveDrawOrder, text); }

// --- Trace colours ----------------------------------------------------------------------

namespace
{
const char* const traceColourNames[] = { SettingsKeys::midColour, SettingsKeys::sideColour,
                                         SettingsKeys::refMidColour, SettingsKeys::refSideColour };

// Per theme (Dark, Light, Balanced), in the order of traceColourNames.
constexpr juce::uint32 traceColourDefaults[3][4] = {
    { 0xff3dcc6e, 0xffffff00, 0xff4499ff, 0xffff66aa },
    { 0xff165b33, 0xff885810, 0xff236f9e, 0xffa53c80 },
    { 0xff45b97c, 0xffcf9a3d, 0xff5ea9f2, 0xffe075ac },
};
} // namespace

juce::String themedColourKey (const juce::String& name, int themeIndex)
{
    return name + "_" + juce::String (themeIndex);
}

juce::Colour defaultTraceColour (const juce::String& name, int themeIndex)
{
    // Any other index, such as 5 or -1, falls back to the Dark row.
    const auto theme = (themeIndex == lightTheme || themeIndex == balancedTheme) ? themeIndex : darkTheme;

    // Compared by text, so a name matches when its characters equal one of the four key names.
    for (size_t i = 0; i < std::size (traceColourNames); ++i)
        if (name == traceColourNames[i])
            return juce::Colour (traceColourDefaults[theme][i]);

    return {};
}

void saveThemedColour (SettingsAccess& access, int themeIndex, const juce::String& name,
                       juce::Colour colour, juce::Colour themeDefault)
{
    const auto key = themedColourKey (name, themeIndex);

    if (colour == themeDefault)
        access.remove (key);
    else
        access.setInt (key, (int) colour.getARGB());
}

std::optional<juce::Colour> findThemedColour (const SettingsAccess& access, const juce::String& name, int themeIndex)
{
    if (const auto argb = access.findInt (themedColourKey (name, themeIndex)))
        return juce::Colour ((juce::uint32) *argb);

    return std::nullopt;
}

bool removeAllTraceColours()
{
    auto access = openSettings();

    // Removes twelve keys, four names times three themes, and saves once at the end.
    for (const auto* name : traceColourNames)
        for (int theme = darkTheme; theme <= balancedTheme; ++theme)
            access.remove (themedColourKey (name, theme));

    return access.save();
}
