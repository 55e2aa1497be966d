/*
 * Stores usage-analytics consent, the analytics client identifier and the update check's results.
 * Each function is one settings access, and the client identifier is created the first time it is
 * asked for.
 */
#include "engine/SettingsServices.h"

bool loadAnalyticsConsent() { return loadSettingBool (SettingsKeys::analyticsConsent, false); }
bool saveAnalyticsConsent (bool consent) { return saveSettingBool (SettingsKeys::analyticsConsent, consent); }

juce::String loadOrCreateAnalyticsClientId (const std::function<juce::String()>& makeId)
{
    auto access = openSettings();
    auto id = access.getText (SettingsKeys::analyticsClientId);

    // A stored empty identifier counts as none and is replaced. A null makeId returns empty text
    // and stores nothing.
    if (id.isEmpty() && makeId != nullptr)
    {
        id = makeId();
        access.setText (SettingsKeys::analyticsClientId, id);
        // The save result is not checked: the new identifier is returned whether or not the save
        // succeeded.
        access.save();
    }

    return id;
}

juce::String loadLastUpdateCheckDate() { return loadSettingText (SettingsKeys::lastUpdateCheckDate); }
juce::String loadLatestKnownVersion() { return loadSettingText (SettingsKeys::latestKnownVersion); }

bool saveUpdateCheckResult (const juce::String& date, const juce::String& latestVersion)
{
    auto access = openSettings();
    access.setText (SettingsKeys::lastUpdateCheckDate, date);
    access.setText (SettingsKeys::latestKnownVersion, latestVersion);
    return access.save();
}
