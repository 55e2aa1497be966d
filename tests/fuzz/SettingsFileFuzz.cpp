// The settings file as every instance reads it. A file the store refuses stays byte for
// byte as it was, even when a writer tries to save; an accepted file, saved again and read
// back, gives the same keys and values, unless its document would pass the reader's size
// limit: that save is refused and the file stays byte for byte as it was.
#include "FuzzSupport.h"

#include "platform/Folders.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    ovelin::fuzz::initialiseProcess();
    const ovelin::fuzz::InputCpuBudget budget;

    const auto file = Folders::getSettingsFile();
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data, size);

    const auto fileHoldsInput = [&]
    {
        juce::MemoryBlock after;
        file.loadFileAsData (after);
        return after.getSize() == size && (size == 0 || after.matches (data, size));
    };

    auto settings = SettingsFile::open (file);

    if (settings == nullptr)
    {
        saveUiTheme (1); // must be refused
        ovelin::fuzz::require (fileHoldsInput(), "a refused settings file stays byte for byte");
        return 0;
    }

    const auto before = settings->getEntries();
    // Any change makes the whole file be written again.
    settings->setValue ("fuzzProbe", "1");

    if (settings->toDocumentText().size() > SettingsFile::maxFileBytes)
    {
        ovelin::fuzz::require (! settings->saveIfNeeded(), "a document above the size limit is not saved");
        ovelin::fuzz::require (fileHoldsInput(), "a settings file whose save was refused stays byte for byte");
        return 0;
    }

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
