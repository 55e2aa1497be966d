#pragma once

#include <functional>

/** What only the standalone program can do, offered to the shared code by the standalone
    wrapper when it starts (the plug-in leaves it empty). Message thread only. */
namespace StandaloneHooks
{
/** Installs the action that shows the audio-device settings dialog; empty removes it. */
void setAudioSettingsOpener (std::function<void()> opener);
/** Whether an audio-settings action is installed. */
bool hasAudioSettings();
/** Shows the audio-device settings dialog; nothing when none is installed. */
void showAudioSettings();
} // namespace StandaloneHooks
