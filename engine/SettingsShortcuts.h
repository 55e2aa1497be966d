#pragma once

#include "engine/SettingsAccess.h"
#include "engine/SettingsKeys.h"

#include <array>

/*  Settings of the keyboard shortcuts: whether they are on, and the user's key for each
    remappable shortcut. Any thread but the audio thread; each call is one access, writers
    save at once and return whether the file was saved (callers may ignore it). */

/** True by default. */
bool loadKeyboardShortcutsEnabled();
bool saveKeyboardShortcutsEnabled (bool enabled);

/** The shortcuts the user may remap, keys keyRemap_0 .. keyRemap_17. */
inline constexpr int numRemappableShortcuts = 18;

/** The stored code of shortcut index, or defaultCode when missing; a stored code of a
    lower-case letter (97..122) reads as the upper-case letter. */
int loadKeyRemap (int index, int defaultCode);
/** Replaces each entry of codes for which a key is stored (as loadKeyRemap reads it). */
void loadKeyRemaps (std::array<int, numRemappableShortcuts>& codes);
/** Writes all 18 codes in one access. */
bool saveKeyRemaps (const std::array<int, numRemappableShortcuts>& codes);
