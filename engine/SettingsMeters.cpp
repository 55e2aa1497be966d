/*
 * Loads and saves the side-panel layout and the loudness meter's settings. Each function opens one
 * settings access through openSettings and reads or writes its keys through it. Writers return the
 * result of save. Loaders either fall back to a default or leave the caller's variables unchanged
 * when a key is missing or unusable. Related keys are written in one access so that they are saved
 * together.
 */
#include "engine/SettingsMeters.h"

namespace
{
// The editor's limits of the side-panel width.
constexpr int minMeteringPanelWidth = 160, maxMeteringPanelWidth = 320;
} // namespace

void loadMeteringPanelLayout (int& width, bool& visible, int defaultWidth)
{
    auto access = openSettings();
    const auto storedWidth = access.findInt (SettingsKeys::meteringPanelW);
    // A stored width is clamped: 500 gives 320 and 100 gives 160. A missing width uses
    // defaultWidth as passed, without clamping.
    width = storedWidth.has_value() ? juce::jlimit (minMeteringPanelWidth, maxMeteringPanelWidth, *storedWidth)
                                    : defaultWidth;
    // An absent flag reads as false, so the column starts hidden.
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

void loadLufsScale (float& min, float& max)
{
    auto access = openSettings();
    // Compared as the floats handed on: two values apart only beyond float precision are no pair.
    const auto storedMin = access.findFloat (SettingsKeys::lufsScaleMin);
    const auto storedMax = access.findFloat (SettingsKeys::lufsScaleMax);

    // Both keys must be present and ordered. Stored values of -30 and -30, or a single stored key,
    // leave min and max as they were.
    if (storedMin.has_value() && storedMax.has_value() && *storedMin < *storedMax)
    {
        min = *storedMin;
        max = *storedMax;
    }
}

bool saveLufsScale (float min, float max)
{
    auto access = openSettings();
    // The floats are widened to double for storage; loadLufsScale reads them back through
    // findFloat.
    access.setDouble (SettingsKeys::lufsScaleMin, min);
    access.setDouble (SettingsKeys::lufsScaleMax, max);
    return access.save();
}

void loadLufsTarget (float& target)
{
    // The temporary access lasts only for this statement. When the key is absent, target keeps the
    // caller's value.
    if (const auto stored = openSettings().findFloat (SettingsKeys::lufsTarget))
        target = *stored;
}

bool saveLufsTarget (float target) { return saveSettingDouble (SettingsKeys::lufsTarget, target); }

bool loadLufsResetOnPlay() { return loadSettingBool (SettingsKeys::lufsResetOnPlay, false); }
bool saveLufsResetOnPlay (bool resetOnPlay) { return saveSettingBool (SettingsKeys::lufsResetOnPlay, resetOnPlay); }
