// A preset file whose name is whatever the input holds, as another program or an older system
// (a Latin-1 locale, say) may leave it in the preset folder. The list holds it exactly when the
// name is UTF-8, under that very name; loading the listed entry opens that file; nothing else
// in the folder is touched.
#include "FuzzSupport.h"

#include "engine/OvelinAudioProcessor.h"
#include "engine/PresetManager.h"
#include "engine/Utf8Text.h"
#include "platform/Folders.h"

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{
// A file name holds neither a slash nor a zero byte, and common file systems store 255 bytes.
constexpr std::size_t maxStemBytes = 255 - 4;

const std::string presetText = "<Preset><Parameters><PARAM id=\"gain\" value=\"-7\"/></Parameters></Preset>";

bool writeRaw (const std::string& path)
{
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write (fd, presetText.data(), presetText.size()) == (ssize_t) presetText.size();
    return (::close (fd) == 0) && written;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    ovelin::fuzz::initialiseProcess();
    const ovelin::fuzz::InputCpuBudget budget;
    static auto* processor = new OvelinAudioProcessor();
    static auto* manager = new PresetManager (processor->parameters);

    std::string stem (ovelin::fuzz::bytesOf (data, std::min (size, maxStemBytes)));
    for (auto& c : stem)
        if (c == '/' || c == '\0')
            c = '_';

    const auto folder = manager->getPresetFolder().getFullPathName().toStdString();
    const auto path = folder + "/" + stem + ".xml";
    if (! writeRaw (path))
        return 0; // a name the file system refuses

    auto* gain = processor->parameters.getParameter ("gain");
    gain->setValueNotifyingHost (gain->convertTo0to1 (0.0f));

    const auto expectedName = stem.empty() ? std::nullopt : Utf8Text::toString (stem);
    const auto list = manager->getPresetList();
    ovelin::fuzz::require (list.size() == (expectedName.has_value() ? 1 : 0), "listed exactly when the name is UTF-8");

    if (expectedName.has_value())
    {
        ovelin::fuzz::require (list[0].name == *expectedName, "listed under its own name");
        ovelin::fuzz::require (list[0].file.getFullPathName().toStdString() == path, "the entry is the file");
        ovelin::fuzz::require (manager->loadPreset (list[0]), "the listed preset loads");
        ovelin::fuzz::require (processor->parameters.getRawParameterValue ("gain")->load() == -7.0f,
                               "the listed preset is the file that was written");
    }

    // Removed by its bytes: never through a string made of them.
    ::unlink (path.c_str());
    return 0;
}
