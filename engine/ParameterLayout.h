#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The IDs of the twelve host parameters, in the order the host lists them. */
namespace ParameterIds
{
inline constexpr const char* gain = "gain";
inline constexpr const char* dryWet = "dryWet";
inline constexpr const char* bypass = "bypass";
inline constexpr const char* outputPrimaryEnable = "outputPrimaryEnable";
inline constexpr const char* outputSecondaryEnable = "outputSecondaryEnable";
inline constexpr const char* transientLength = "transientLength";
inline constexpr const char* testSignalEnable = "testSignalEnable";
inline constexpr const char* testSignalType = "testSignalType";
inline constexpr const char* testSignalFreq = "testSignalFreq";
inline constexpr const char* testSignalLevelDb = "testSignalLevelDb";
inline constexpr const char* testSignalStereoMode = "testSignalStereoMode";
inline constexpr const char* testSignalSweepRate = "testSignalSweepRate";

/** The six parameters that reach the DSP, in the order they are forwarded. */
inline constexpr const char* audio[] = { gain, dryWet, bypass, outputPrimaryEnable, outputSecondaryEnable, transientLength };
} // namespace ParameterIds

/** The twelve host parameters: six automatable audio parameters, six test-signal parameters. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
