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

/** A real state block is a few kilobytes (twelve parameters, eighteen display properties);
    a larger one is refused before it is read, so a hostile session cannot make a restore
    take seconds and gigabytes. */
inline constexpr int maxBlockBytes = 1024 * 1024;
/** The display child holds eighteen attributes and no child elements. It is copied whole
    every 200 ms while an editor is open, so it must stay small: a display child with more
    elements below it, or more attributes in all, than this refuses the block. */
inline constexpr int maxDisplayEntries = 256;

/** The XML inside a state block, or null when the block is larger than maxBlockBytes or too
    short, has another magic number, a length of 0 or below, a document type declaration,
    nesting deeper than any state holds, a display child ("Display" or "DisplaySettings")
    beyond maxDisplayEntries, or does not parse. A length field larger than the block is cut
    to the bytes present. */
std::unique_ptr<juce::XmlElement> parseBlock (const void* data, int sizeInBytes);

/** The tree as XML, as the framework's createXml writes it, except that every double is
    written in its shortest exact form (the framework keeps too few digits for some), so that
    it reads back as the very same number. Null for an invalid tree. */
std::unique_ptr<juce::XmlElement> toXml (const juce::ValueTree& tree);

/** Prepares a restored "Parameters" tree for the parameter state: a value that is not a
    finite number is removed (so the parameter takes its default), any other value is
    clamped to its parameter's range and kept as the number itself (read exactly), not as
    text. */
void sanitiseParameters (juce::ValueTree& parametersTree, const juce::AudioProcessorValueTreeState& parameters);

/** Brings a copy of the "Parameters" tree into the one form every save writes: each numeric
    value as the float the parameter holds, widened to double. The parameter state rewrites
    only the values that changed since a restore, and a restore keeps the numbers as read (a
    whole number as an int), so without this the same value could be saved as "0.0" by one
    save and "0" by the next. */
void widenParameterValues (juce::ValueTree& parametersTree);

/** Prepares a restored display tree: a display property whose value is not a finite number
    is removed (the editor then leaves that control as it is), a number outside the
    property's range is clamped, and every display number is kept as the number itself (read
    exactly), not as text. Other properties ("presetName") are kept as they are. */
void sanitiseDisplayState (juce::ValueTree& displayTree);
} // namespace PluginState
