#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** One straight reference line of the spectrum view: a slope in dB per octave through a
    level at 1 kHz, drawn in its colour with its label when enabled. Plain value type. */
struct ReferenceLine
{
    static constexpr int maxLines = 6;
    static constexpr float maxSlope = 12.0f; // dB per octave, either way
    static constexpr float pivotHz = 1000.0f;

    float slope = -3.0f;      // dB per octave
    float anchorDb = -30.0f;  // level at 1 kHz
    juce::Colour colour {};   // fully transparent
    juce::String label;
    bool enabled = false;

    /** Level at frequency f for a view tilted by viewSlopeDb: the view's tilt is added to the
        line's own slope, so a line keeps its place against a spectrum tilted the same way. */
    float levelAt (float frequencyHz, float viewSlopeDb) const noexcept;

    /** A fresh line for slot i: slope 0, anchor -30 dB, the palette colour of the slot,
        "Line " and i + 1, enabled. */
    static ReferenceLine makeNew (int slot);

    /** The four presets ("Flat", "Pink", "Beige", "Red"), all disabled. One table per process. */
    static const std::array<ReferenceLine, 4>& presets();

    /** Colours of new lines, by slot modulo 6. */
    static const std::array<juce::uint32, maxLines> palette;
};
