// The plug-in state block as a host hands it back: setStateInformation, then
// getStateInformation. Every parameter must stay finite and in range, and the block the
// processor saves must restore to the same values in another processor, which then saves the
// very same bytes (hosts compare blocks to tell whether a session changed).
#include "FuzzSupport.h"

#include "engine/OvelinAudioProcessor.h"

#include <climits>
#include <cmath>

namespace
{
void requireParametersUsable (OvelinAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();
        ovelin::fuzz::require (std::isfinite (value) && value >= 0.0f && value <= 1.0f, "parameter finite and in range");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    ovelin::fuzz::initialiseProcess();
    const ovelin::fuzz::InputCpuBudget budget;
    static auto* processor = new OvelinAudioProcessor();
    static auto* restored = new OvelinAudioProcessor();

    processor->setStateInformation (data, (int) std::min (size, (size_t) INT_MAX));
    requireParametersUsable (*processor);

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());
    requireParametersUsable (*restored);

    const auto& a = processor->getParameters();
    const auto& b = restored->getParameters();
    ovelin::fuzz::require (a.size() == b.size(), "same parameters");

    for (int i = 0; i < a.size(); ++i)
        ovelin::fuzz::require (a[i]->getValue() == b[i]->getValue(), "a saved block restores the same parameter values");

    ovelin::fuzz::require (processor->getDisplayState().isEquivalentTo (restored->getDisplayState()),
                           "a saved block restores the same display state");

    juce::MemoryBlock savedAgain;
    restored->getStateInformation (savedAgain);
    ovelin::fuzz::require (savedAgain == saved, "a restored block saves the same bytes");
    return 0;
}
