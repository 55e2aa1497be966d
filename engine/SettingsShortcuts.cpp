/*
 * Loads and saves whether keyboard shortcuts are on and the user's key code for each of the 18
 * remappable shortcuts, stored under keyRemap_<index>. findKeyRemap is shared by the single and
 * bulk loaders, so both fold stored lower-case letter codes to upper case the same way.
 */
#include "engine/SettingsShortcuts.h"

namespace
{
// Codes of 'a' and 'z': older versions stored lower-case letters; shortcuts compare upper case.
constexpr int lowerCaseA = 97, lowerCaseZ = 122, caseOffset = 32;

std::optional<int> findKeyRemap (const SettingsAccess& access, int index)
{
    auto code = access.findInt (SettingsKeys::keyRemapKey (index));

    // A stored 97 becomes 65. Codes outside 97..122, such as 65 or 123, pass through unchanged.
    if (code.has_value() && *code >= lowerCaseA && *code <= lowerCaseZ)
        *code -= caseOffset;

    return code;
}
} // namespace

bool loadKeyboardShortcutsEnabled() { return loadSettingBool (SettingsKeys::keyboardShortcutsEnabled, true); }
bool saveKeyboardShortcutsEnabled (bool enabled) { return saveSettingBool (SettingsKeys::keyboardShortcutsEnabled, enabled); }

int loadKeyRemap (int index, int defaultCode)
{
    // Each call opens its own access, so reading all shortcuts through loadKeyRemaps uses one
    // access instead of 18.
    return findKeyRemap (openSettings(), index).value_or (defaultCode);
}

void loadKeyRemaps (std::array<int, numRemappableShortcuts>& codes)
{
    auto access = openSettings();

    // Indices without a stored code keep the caller's entry in codes.
    for (int i = 0; i < numRemappableShortcuts; ++i)
        if (const auto code = findKeyRemap (access, i))
            codes[(size_t) i] = *code;
}

bool saveKeyRemaps (const std::array<int, numRemappableShortcuts>& codes)
{
    auto access = openSettings();

    for (int i = 0; i < numRemappableShortcuts; ++i)
        access.setInt (SettingsKeys::keyRemapKey (i), codes[(size_t) i]);

    // One save covers all 18 keys written above.
    return access.save();
}
