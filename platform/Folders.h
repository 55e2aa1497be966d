#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Where Ovelin keeps and looks for its files on this platform.

    Every function may be called from any thread; none creates a folder (callers
    create what they write into). On Linux the per-user configuration lives below
    $XDG_CONFIG_HOME (when set to an absolute path) or ~/.config, never in a visible
    folder of the home directory. */
namespace Folders
{
/** The value of an environment variable as text; nothing when it is unset or its bytes are
    not valid UTF-8 (such a value counts as unset). */
std::optional<juce::String> environmentText (const char* name);

/** Removes HOME and every XDG_* variable whose value is not valid UTF-8 from the process's
    environment, so that code which reads them unchecked (JUCE's own folder and font lookups)
    finds them unset, as this program counts them. For a program's start, before other
    threads run: it changes the environment. Returns how many were removed. */
int dropInvalidFolderVariables();

/** The user's home folder ($HOME, else the password database's entry; each only when it is an
    absolute path of valid UTF-8), else /tmp. */
juce::File getHomeFolder();

/** The per-user configuration root: $XDG_CONFIG_HOME or ~/.config. */
juce::File getUserConfigFolder();

/** The per-user cache root: $XDG_CACHE_HOME or ~/.cache. */
juce::File getUserCacheFolder();

/** Ovelin's own cache folder (files that can be rebuilt, such as FFT plans):
    <cache root>/Kestrune/Ovelin. */
juce::File getOvelinCacheFolder();

/** Ovelin's own configuration folder: <config root>/Kestrune/Ovelin. */
juce::File getOvelinConfigFolder();

/** The settings file shared by both deliverables and every instance:
    <config root>/Kestrune/Ovelin/Ovelin.settings. */
juce::File getSettingsFile();

/** The folder of the user's presets: <config root>/Kestrune/Ovelin/Presets. */
juce::File getPresetFolder();

/** The user's Documents folder (the XDG one, else ~/Documents) when it exists, else the home
    folder (the start folder of file dialogs). */
juce::File getDocumentsFolder();

/** The folder that the user's XDG user-dirs file (user-dirs.dirs in the configuration
    root) names for the variable (such as "XDG_PICTURES_DIR"), else the environment
    variable of that name; an empty File when neither names an absolute folder other than
    home itself (xdg-user-dirs writes "$HOME" for a folder the user switched off). The
    folder need not exist. A value that is not valid UTF-8 counts as unset; the file is read
    only when it is a regular file of at most 64 KiB. */
juce::File findXdgUserFolder (const char* variable);

/** The folder below which snapshots are saved, the first that exists of: the XDG
    Pictures folder, ~/Pictures, the XDG Desktop folder, ~/Desktop, the home folder;
    an empty File when not even home exists. */
juce::File getSnapshotBaseFolder();
} // namespace Folders
