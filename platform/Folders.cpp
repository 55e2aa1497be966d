#include "platform/Folders.h"

#include "engine/Utf8Text.h"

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

/** An absolute folder named by an environment variable; nothing when it is unset, relative
    (the XDG base-directory rule ignores such values) or not valid UTF-8. */
std::optional<juce::File> absoluteFolderFromEnvironment (const char* name)
{
    if (const auto value = environmentText (name); value.has_value() && juce::File::isAbsolutePath (*value))
        return juce::File (*value);

    return std::nullopt;
}
} // namespace

std::optional<juce::String> environmentText (const char* name)
{
    if (const char* value = std::getenv (name))
        return Utf8Text::toString (value);

    return std::nullopt;
}

juce::File getHomeFolder()
{
    if (const auto home = absoluteFolderFromEnvironment ("HOME"))
        return *home;

    if (const auto* entry = getpwuid (getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return juce::File (juce::CharPointer_UTF8 (entry->pw_dir));

    return juce::File ("/tmp");
}

juce::File getUserConfigFolder()
{
    if (const auto xdg = absoluteFolderFromEnvironment ("XDG_CONFIG_HOME"))
        return *xdg;

    return getHomeFolder().getChildFile (".config");
}

juce::File getUserCacheFolder()
{
    if (const auto xdg = absoluteFolderFromEnvironment ("XDG_CACHE_HOME"))
        return *xdg;

    return getHomeFolder().getChildFile (".cache");
}

juce::File getOvelinCacheFolder()
{
    return getUserCacheFolder().getChildFile (makerFolderName).getChildFile (productFolderName);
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

juce::File findXdgUserFolder (const char* variable)
{
    const auto home = getHomeFolder();

    // A value is "$HOME/relative" or an absolute path, in double quotes (the format
    // xdg-user-dirs writes and documents); anything else is ignored.
    const auto resolve = [&home] (juce::String value) -> juce::File
    {
        value = value.trim().unquoted();
        if (value == "$HOME" || value.startsWith ("$HOME/"))
            value = home.getFullPathName() + value.substring (5);
        if (! juce::File::isAbsolutePath (value))
            return {};
        const juce::File folder (value);
        return folder == home ? juce::File() : folder;
    };

    juce::StringArray lines;
    getUserConfigFolder().getChildFile ("user-dirs.dirs").readLines (lines);

    // The file is shell syntax: a later assignment replaces an earlier one.
    const juce::String prefix = juce::String (variable) + "=";
    for (int i = lines.size(); --i >= 0;)
        if (const auto line = lines[i].trim(); line.startsWith (prefix))
            return resolve (line.substring (prefix.length()));

    if (const char* value = std::getenv (variable); value != nullptr)
        return resolve (juce::CharPointer_UTF8 (value));

    return {};
}

juce::File getSnapshotBaseFolder()
{
    const auto home = getHomeFolder();
    const juce::File candidates[] = { findXdgUserFolder ("XDG_PICTURES_DIR"), home.getChildFile ("Pictures"),
                                      findXdgUserFolder ("XDG_DESKTOP_DIR"), home.getChildFile ("Desktop"), home };

    for (const auto& folder : candidates)
        if (folder != juce::File() && folder.isDirectory())
            return folder;

    return {};
}
} // namespace Folders
