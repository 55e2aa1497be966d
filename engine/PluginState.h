#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The plug-in state block: the framework's binary XML of a "PluginState" element with
    "version" 1, holding the "Parameters" tree and the display-state tree. These helpers
    read and check a block; they are free of side effects and safe on any thread. */
namespace PluginState
{
inline constexpr const char* rootType = "PluginState";
inline constexpr const char* versionProperty = "version";
inline constexpr int currentVersion = 1;
inline constexpr const char* displayType = "Display";
inline constexpr const char* legacyDisplayType = "DisplaySettings"; // older name of the display child
inline constexpr const char* presetNameProperty = "presetName";

/** The XML inside a state block, or null when the block is too short, has another magic
    number, a length of 0 or below, a document type declaration, nesting deeper than any
    state holds, or does not parse. A length
    field larger than the block is cut to the bytes present. */
std::unique_ptr<juce::XmlElement> parseBlock (const void* data, int sizeInBytes);

/** Prepares a restored "Parameters" tree for the parameter state: a value that is not a
    finite number is removed (so the parameter takes its default), any other value is
    clamped to its parameter's range. */
void sanitiseParameters (juce::ValueTree& parametersTree, const juce::AudioProcessorValueTreeState& parameters);

/** Prepares a restored display tree: a display property whose value is not a finite number
    is removed (the editor then leaves that control as it is), a number outside the
    property's range is clamped. Other properties ("presetName") are kept as they are. */
void sanitiseDisplayState (juce::ValueTree& displayTree);
} // namespace PluginState
