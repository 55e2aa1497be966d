#pragma once

#include "engine/SettingsAccess.h"
#include "engine/SettingsKeys.h"

#include <functional>

/*  Settings of the background services: usage-analytics consent and client identifier,
    the update check's last date and version. Any thread but the audio thread; each call
    is one access, writers save at once and return whether the file was saved. */

/** "analyticsConsent", false by default. */
bool loadAnalyticsConsent();
bool saveAnalyticsConsent (bool consent);

/** "analyticsClientId": the stored identifier; when there is none, makeId() is stored
    and saved once and returned. Without a file object the new identifier is returned
    unsaved (used for this event only). */
juce::String loadOrCreateAnalyticsClientId (const std::function<juce::String()>& makeId);

/** "lastUpdateCheckDate" ("%Y-%m-%d"), empty by default. */
juce::String loadLastUpdateCheckDate();
/** "latestKnownVersion", empty by default. */
juce::String loadLatestKnownVersion();
/** Stores the check date and the version together, in one access. */
bool saveUpdateCheckResult (const juce::String& date, const juce::String& latestVersion);
