#pragma once

#include "engine/SettingsAccess.h"
#include "engine/SettingsKeys.h"

/*  Settings of the side panels: the metering column and the loudness meter. Any thread
    but the audio thread; each call is one access, writers save at once and return whether
    the file was saved (callers may ignore it). */

/** width = "meteringPanelW" (default defaultWidth, a stored value limited to 160..320),
    visible = "meteringVisible" (default false). */
void loadMeteringPanelLayout (int& width, bool& visible, int defaultWidth);
bool saveMeteringPanelLayout (int width, bool visible);

bool loadLufsVisible();
bool saveLufsVisible (bool visible);
bool loadLufsRelative();
bool saveLufsRelative (bool relative);

/** Changes both only when "lufsScaleMin" and "lufsScaleMax" exist, are finite numbers a
    float can hold and min < max. */
void loadLufsScale (float& min, float& max);
/** Writes both in one access. */
bool saveLufsScale (float min, float max);

/** Changes target only when "lufsTarget" exists and is a finite number a float can hold. */
void loadLufsTarget (float& target);
bool saveLufsTarget (float target);

bool loadLufsResetOnPlay();
bool saveLufsResetOnPlay (bool resetOnPlay);
