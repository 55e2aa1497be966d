// The settings file as every instance reads it. A file the store refuses stays byte for
// byte as it was, even when a writer tries to save; an accepted file, saved again and read
// back, gives the same keys and values.
#include "FuzzSupport.h"

#include "platform/Folders.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    ovelin::fuzz::initialiseProcess();

    const auto file = Folders::getSettingsFile();
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data, size);

    auto settings = SettingsFile::open (file);

    if (settings == nullptr)
    {
        saveUiTheme (1); // must be refused
        juce::MemoryBlock after;
        file.loadFileAsData (after);
        ovelin::fuzz::require (after.getSize() == size && (size == 0 || after.matches (data, size)),
                               "a refused settings file stays byte for byte");
        return 0;
    }

    const auto before = settings->getEntries();
    // Any change makes the whole file be written again.
    settings->setValue ("fuzzProbe", "1");
    ovelin::fuzz::require (settings->saveIfNeeded(), "an accepted settings file can be saved");

    const auto reread = SettingsFile::open (file);
    ovelin::fuzz::require (reread != nullptr, "a saved settings file reads back");

    // The probe went last (or kept the place of a probe key the input held).
    const auto withoutProbe = [] (std::vector<std::pair<juce::String, juce::String>> entries)
    {
        entries.erase (std::remove_if (entries.begin(), entries.end(), [] (const auto& e) { return e.first == "fuzzProbe"; }),
                       entries.end());
        return entries;
    };
    ovelin::fuzz::require (withoutProbe (reread->getEntries()) == withoutProbe (before),
                           "save and reload give the same settings, in the same order");
    return 0;
}
