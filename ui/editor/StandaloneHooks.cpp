#include "ui/editor/StandaloneHooks.h"

namespace
{
std::function<void()>& audioSettingsOpener()
{
    static std::function<void()> opener;
    return opener;
}
} // namespace

namespace StandaloneHooks
{
void setAudioSettingsOpener (std::function<void()> opener) { audioSettingsOpener() = std::move (opener); }

bool hasAudioSettings() { return static_cast<bool> (audioSettingsOpener()); }

void showAudioSettings()
{
    // A copy: the dialog may replace the opener while it runs.
    if (auto opener = audioSettingsOpener())
        opener();
}
} // namespace StandaloneHooks
