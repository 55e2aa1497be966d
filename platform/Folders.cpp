#include "platform/Folders.h"

#include "engine/Utf8Text.h"
#include "platform/SafeFile.h"

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <pwd.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace Folders
{
namespace
{
const char* const makerFolderName = "Kestrune";
const char* const productFolderName = "Ovelin";

/** user-dirs.dirs names a dozen folders in well under a kilobyte; nothing longer is read. */
constexpr std::size_t maxUserDirsBytes = 64 * 1024;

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

/** The text after "variable=" on the last line of user-dirs.dirs that assigns it; nothing when
    no line does, the last one's value is not valid UTF-8, or the file cannot be read. */
std::optional<juce::String> lastUserDirsValue (const char* variable)
{
    const auto read = SafeFile::readRegularFile (getUserConfigFolder().getChildFile ("user-dirs.dirs"), maxUserDirsBytes);

    if (! read.ok())
        return std::nullopt;

    const auto prefix = std::string (variable) + "=";
    const std::string_view bytes (read.bytes);
    std::optional<std::string_view> value;

    for (std::size_t start = 0; start < bytes.size();)
    {
        const auto end = std::min (bytes.find ('\n', start), bytes.size());
        auto line = bytes.substr (start, end - start);
        start = end + 1;

        while (! line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix (1);

        if (line.substr (0, prefix.size()) == prefix)
            value = line.substr (prefix.size());
    }

    return value.has_value() ? Utf8Text::toString (*value) : std::nullopt;
}
} // namespace

std::optional<juce::String> environmentText (const char* name)
{
    if (const char* value = std::getenv (name))
        return Utf8Text::toString (value);

    return std::nullopt;
}

int dropInvalidFolderVariables()
{
    std::vector<std::string> invalid;

    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    {
        const std::string_view variable (*entry);
        const auto equals = variable.find ('=');

        if (equals == std::string_view::npos)
            continue;

        const auto name = variable.substr (0, equals);

        if ((name == "HOME" || name.rfind ("XDG_", 0) == 0) && ! Utf8Text::isValid (variable.substr (equals + 1)))
            invalid.emplace_back (name);
    }

    for (const auto& name : invalid)
        ::unsetenv (name.c_str());

    return static_cast<int> (invalid.size());
}

juce::File getHomeFolder()
{
    if (const auto home = absoluteFolderFromEnvironment ("HOME"))
        return *home;

    if (const auto* entry = getpwuid (getuid()); entry != nullptr && entry->pw_dir != nullptr)
        if (const auto folder = Utf8Text::toString (entry->pw_dir); folder.has_value() && juce::File::isAbsolutePath (*folder))
            return juce::File (*folder);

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
    // Not JUCE's special location: it builds text from $HOME and user-dirs.dirs unchecked.
    const auto home = getHomeFolder();
    return existingFolderOr (findXdgUserFolder ("XDG_DOCUMENTS_DIR"), existingFolderOr (home.getChildFile ("Documents"), home));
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

    // The file is shell syntax: a later assignment replaces an earlier one. A value whose
    // bytes are not UTF-8 counts as unset, as does a file that is not a small regular file.
    if (const auto value = lastUserDirsValue (variable))
        return resolve (*value);

    if (const auto value = environmentText (variable))
        return resolve (*value);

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
