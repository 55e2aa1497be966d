#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** One named band of the spectrum view's band strip, covering [lowHz, highHz). */
struct FrequencyBand
{
    const char* name;
    float lowHz;
    float highHz;

    static constexpr int count = 7;

    /** Sub, Low, Low-Mid, Mid, Hi-Mid, High, Air. */
    static const std::array<FrequencyBand, count>& table();

    /** Index of the first band whose range holds the frequency; -1 when none does. */
    static int indexAt (float frequencyHz) noexcept;
};

/** The labelled values of the spectrum view's axes (label i names value i). */
namespace AxisLabels
{
const juce::StringArray& logFrequencyLabels();
const std::array<float, 11>& logFrequencies();
const juce::StringArray& linearFrequencyLabels();
const std::array<float, 10>& linearFrequencies();
const juce::StringArray& dbLabels();
const std::array<float, 19>& dbValues();
} // namespace AxisLabels

/** Piano keys by MIDI note number (60 is C4, 69 is A4 = 440 Hz). */
namespace PianoKeys
{
bool isBlackKey (int note) noexcept;
float noteFrequency (float note) noexcept;
/** A white key reaches down to the middle of a black neighbour, or halfway to a white one. */
float whiteKeyLowerEdge (int note) noexcept;
float whiteKeyUpperEdge (int note) noexcept;
/** Black keys are 0.68 semitone wide, centred on their note. */
float blackKeyLowerEdge (int note) noexcept;
float blackKeyUpperEdge (int note) noexcept;
} // namespace PianoKeys
