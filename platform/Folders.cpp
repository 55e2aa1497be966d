#include "platform/Folders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace Folders
{
namespace
{
const char* const makerFolderName = "Kestrune";
const char* const productFolderName = "Ovelin";

juce::File existingFolderOr (const juce::File& candidate, const juce::File& fallback)
{
    return candidate.isDirectory() ? candidate : fallback;
}
} // namespace

juce::File getHomeFolder()
{
    if (const char* home = std::getenv ("HOME"); home != nullptr && juce::File::isAbsolutePath (home))
        return juce::File (juce::CharPointer_UTF8 (home));

    if (const auto* entry = getpwuid (getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return juce::File (juce::CharPointer_UTF8 (entry->pw_dir));

    return juce::File ("/tmp");
}

juce::File getUserConfigFolder()
{
    // The XDG base-directory rule: a relative XDG_CONFIG_HOME is invalid and ignored.
    if (const char* xdg = std::getenv ("XDG_CONFIG_HOME"); xdg != nullptr && juce::File::isAbsolutePath (xdg))
        return juce::File (juce::CharPointer_UTF8 (xdg));

    return getHomeFolder().getChildFile (".config");
}

juce::File getOvelinConfigFolder()
{
    return getUserConfigFolder().getChildFile (makerFolderName).getChildFile (productFolderName);
}

juce::File getSettingsFile()
{
    return getOvelinConfigFolder().getChildFile (juce::String (productFolderName) + ".settings");
}

juce::File getPresetFolder()
{
    return getOvelinConfigFolder().getChildFile ("Presets");
}

juce::File getDocumentsFolder()
{
    return existingFolderOr (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), getHomeFolder());
}

juce::File getSnapshotBaseFolder()
{
    const auto desktopOrHome = existingFolderOr (juce::File::getSpecialLocation (juce::File::userDesktopDirectory),
                                                 getHomeFolder());
    return existingFolderOr (juce::File::getSpecialLocation (juce::File::userPicturesDirectory), desktopOrHome);
}
} // namespace Folders
