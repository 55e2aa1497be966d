/*
 * Holds the reference lines' palette, level formula and factory values; makeNew and presets build
 * plain ReferenceLine values that levelAt evaluates later.
 */
#include "ui/spectrum/ReferenceLine.h"

#include <cmath>

const std::array<juce::uint32, ReferenceLine::maxLines> ReferenceLine::palette {
    0xff4488aa, 0xffaa8844, 0xff88aa44, 0xffaa4488, 0xff44aaaa, 0xff8888aa
};

float ReferenceLine::levelAt (float frequencyHz, float viewSlopeDb) const noexcept
{
    // Example: with slope -3, view tilt 0 and anchor -30, 2000 Hz gives -30 + (-3) × log2(2) = -33
    // dB.
    return anchorDb + (slope + viewSlopeDb) * std::log2 (frequencyHz / pivotHz);
}

ReferenceLine ReferenceLine::makeNew (int slot)
{
    ReferenceLine line;
    line.slope = 0.0f;
    line.anchorDb = -30.0f;
    // Slot 7 takes palette entry 1; slots below 1, negatives included, take entry 0.
    line.colour = juce::Colour (palette[(size_t) (slot < 1 ? 0 : slot % maxLines)]);
    line.label = "Line " + juce::String (slot + 1);
    line.enabled = true;
    return line;
}

const std::array<ReferenceLine, 4>& ReferenceLine::presets()
{
    static const std::array<ReferenceLine, 4> table {
        ReferenceLine { 0.0f, -30.0f, juce::Colour (0xff888888), "Flat", false },
        ReferenceLine { -3.0f, -30.0f, juce::Colour (0xff44aa88), "Pink", false },
        ReferenceLine { -4.5f, -30.0f, juce::Colour (0xff8844aa), "Beige", false },
        ReferenceLine { -6.0f, -30.0f, juce::Colour (0xffaa4444), "Red", false },
    };
    return table;
}
