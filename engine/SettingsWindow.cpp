/*
 * Loads and saves the editor window's theme, scale, brightness, size and split flags, each call
 * through its own access. Float values are read with the access's float accessors and clamped
 * here, while writes store values unchanged.
 */
#include "engine/SettingsWindow.h"

namespace
{
// The editor's limits of its own size (unscaled).
constexpr int minEditorWidth = 1100, maxEditorWidth = 2200;
constexpr int minEditorHeight = 600, maxEditorHeight = 1200;
constexpr float minUiScale = 0.5f, maxUiScale = 2.0f;
constexpr float maxBrightness = 2.0f;

constexpr int darkTheme = 0, lightTheme = 1, balancedTheme = 2;
} // namespace

// A stored 7 or a missing value gives Balanced; only 0 and 1 pass through.
int loadUiTheme()
{
    const auto stored = loadSettingInt (SettingsKeys::uiTheme, balancedTheme);
    return (stored == darkTheme || stored == lightTheme) ? stored : balancedTheme;
}

bool saveUiTheme (int themeIndex) { return saveSettingInt (SettingsKeys::uiTheme, themeIndex); }

// A zero, negative or missing value gives defaultScale; other values are clamped, so 3 gives 2 and
// 0.25 gives 0.5.
float loadUiScale (float defaultScale)
{
    const auto stored = openSettings().findFloat (SettingsKeys::uiScale);

    if (! stored.has_value() || *stored <= 0.0f)
        return defaultScale;

    return juce::jlimit (minUiScale, maxUiScale, *stored);
}

bool saveUiScale (float scale) { return saveSettingDouble (SettingsKeys::uiScale, scale); }

float loadDisplayBrightness()
{
    return juce::jlimit (0.0f, maxBrightness, openSettings().getFloat (SettingsKeys::displayBrightness, 1.0f));
}

bool saveDisplayBrightness (float brightness) { return saveSettingDouble (SettingsKeys::displayBrightness, brightness); }

// Each side falls back to EditorSize's default and is clamped, so a stored width of 3000 gives
// 2200; saveEditorSize stores values unclamped.
EditorSize loadEditorSize()
{
    auto access = openSettings();
    EditorSize size;
    size.width = juce::jlimit (minEditorWidth, maxEditorWidth, access.getInt (SettingsKeys::editorWidth, size.width));
    size.height = juce::jlimit (minEditorHeight, maxEditorHeight, access.getInt (SettingsKeys::editorHeight, size.height));
    return size;
}

bool saveEditorSize (int unscaledWidth, int unscaledHeight)
{
    auto access = openSettings();
    access.setInt (SettingsKeys::editorWidth, unscaledWidth);
    access.setInt (SettingsKeys::editorHeight, unscaledHeight);
    return access.save();
}

bool loadSplitView() { return loadSettingBool (SettingsKeys::splitView, false); }
bool saveSplitView (bool split) { return saveSettingBool (SettingsKeys::splitView, split); }
bool loadSplitSpectrum() { return loadSettingBool (SettingsKeys::splitSpectrum, false); }
bool saveSplitSpectrum (bool split) { return saveSettingBool (SettingsKeys::splitSpectrum, split); }
