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

void loadLufsTarget (float& target)
{
    if (const auto stored = openSettings().findDouble (SettingsKeys::lufsTarget))
        target = (float) *stored;
}

bool saveLufsTarget (float target) { return saveSettingDouble (SettingsKeys::lufsTarget, target); }

bool loadLufsResetOnPlay() { return loadSettingBool (SettingsKeys::lufsResetOnPlay, false); }
bool saveLufsResetOnPlay (bool resetOnPlay) { return saveSettingBool (SettingsKeys::lufsResetOnPlay, resetOnPlay); }
