#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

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

/** One axis label of the spectrum view: its text, the rectangle it is drawn in (aligned
    there), the box its glyphs cover inside that rectangle, and its rank when labels crowd
    (0 is kept first). */
struct AxisLabel
{
    juce::String text;
    juce::Rectangle<float> area;
    juce::Justification justification = juce::Justification::centred;
    juce::Rectangle<float> ink;
    int rank = 0;

    /** A label drawn with this font and justification in its area; ink follows from both. */
    static AxisLabel make (const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                           juce::Justification justification, int rank);
};

namespace AxisLabels
{
/** The labels to draw: taken by rank (then in the given order), each one kept unless its ink
    overlaps the ink of a label kept before it. Where a plot is too small for every label (the
    3 dB steps near 0 dB, the two halves of the split view meeting at one line) the labels of
    lower rank give way; the grid lines stay. Returned in the given order. */
std::vector<AxisLabel> keepApart (const std::vector<AxisLabel>& candidates);

/** Rank of a level label: 0 dB first, then the 10 dB steps, then +-6, then +-3 dB. */
int levelRank (float levelDb) noexcept;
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
