#pragma once

#include "engine/SettingsAccess.h"
#include "engine/SettingsKeys.h"

/*  Settings of the editor window as a whole: theme, UI scale, brightness, size and the
    split of the views. Any thread but the audio thread; each call is one access, writers
    save at once and return whether the file was saved (callers may ignore it). */

/** "uiTheme" mapped as the editor starts: 0 Dark, 1 Light, anything else 2 Balanced. */
int loadUiTheme();
bool saveUiTheme (int themeIndex);

/** "uiScale": a non-finite or non-positive value (or one beyond the float range) leaves
    defaultScale; others are limited to 0.5..2. */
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

bool loadSplitView();
bool saveSplitView (bool split);
bool loadSplitSpectrum();
bool saveSplitSpectrum (bool split);
