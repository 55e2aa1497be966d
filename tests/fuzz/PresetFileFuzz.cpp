// A preset file as the preset manager loads it. A refused file changes no parameter; an
// accepted one, saved again and reloaded, gives the same parameter values.
#include "FuzzSupport.h"

#include "engine/OvelinAudioProcessor.h"
#include "engine/PresetManager.h"
#include "platform/Folders.h"

#include <vector>

namespace
{
std::vector<float> values (OvelinAudioProcessor& processor)
{
    std::vector<float> result;
    for (auto* parameter : processor.getParameters())
        result.push_back (parameter->getValue());
    return result;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    ovelin::fuzz::initialiseProcess();
    const ovelin::fuzz::InputCpuBudget budget;
    static auto* processor = new OvelinAudioProcessor();
    static auto* manager = new PresetManager (processor->parameters);

    const auto folder = Folders::getPresetFolder();
    folder.createDirectory();
    const PresetInfo input { "Input", folder.getChildFile ("Input.xml") };
    const PresetInfo again { "Again", folder.getChildFile ("Again.xml") };
    input.file.replaceWithData (data, size);

    const auto before = values (*processor);

    if (! manager->loadPreset (input))
    {
        // A file without parameters applies only its display part; nothing else may change.
        ovelin::fuzz::require (values (*processor) == before, "a preset that replaced no parameter changes none");
        return 0;
    }

    const auto loaded = values (*processor);
    ovelin::fuzz::require (manager->savePreset (again.name), "a loaded preset can be saved");
    ovelin::fuzz::require (manager->loadPreset (again), "a saved preset loads");
    ovelin::fuzz::require (values (*processor) == loaded, "save and reload give the same values");
    return 0;
}
