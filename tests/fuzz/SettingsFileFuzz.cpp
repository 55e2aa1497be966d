// The settings file as every instance reads it. A file the store refuses stays byte for
// byte as it was, even when a writer tries to save; an accepted file, saved again and read
// back, gives the same keys and values.
#include "FuzzSupport.h"

#include "platform/Folders.h"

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

    const auto before = settings->getAllProperties();
    // Any change makes the whole file be written again.
    settings->setValue ("fuzzProbe", "1");
    ovelin::fuzz::require (settings->saveIfNeeded(), "an accepted settings file can be saved");

    const auto reread = SettingsFile::open (file);
    ovelin::fuzz::require (reread != nullptr, "a saved settings file reads back");

    auto after = reread->getAllProperties();
    after.remove ("fuzzProbe");
    auto expected = before;
    expected.remove ("fuzzProbe");
    ovelin::fuzz::require (after == expected, "save and reload give the same settings");
    return 0;
}
