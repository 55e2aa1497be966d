#include "support/TempHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace ovelin::test
{
namespace
{
std::string& homePath()
{
    static std::string path;
    return path;
}
} // namespace

const std::string& tempHome() { return homePath(); }

void installTempHome()
{
    // Never the real HOME: settings, presets and snapshots of a test land here.
    std::string pattern = (std::filesystem::temp_directory_path() / "ovelin-test-home-XXXXXX").string();
    if (mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary HOME");

    homePath() = pattern;
    setenv ("HOME", pattern.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
    setenv ("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
    setenv ("XDG_CACHE_HOME", (pattern + "/.cache").c_str(), 1);
    setenv ("XDG_DOCUMENTS_DIR", (pattern + "/Documents").c_str(), 1);
    setenv ("XDG_PICTURES_DIR", (pattern + "/Pictures").c_str(), 1);
    setenv ("XDG_DESKTOP_DIR", (pattern + "/Desktop").c_str(), 1);
}

void removeTempHome()
{
    std::error_code ignored;
    if (! homePath().empty())
        std::filesystem::remove_all (homePath(), ignored);
}
} // namespace ovelin::test
