#pragma once

#include <juce_graphics/juce_graphics.h>

/** The texts and the box geometry of the spectrum view's cursor readout and audition label.

    Threads: message thread (the view's paint and mouse handling); pure functions. */
namespace CursorReadout
{
/** Lowest frequency that has a note name (MIDI note 0 is 8.1758 Hz). */
constexpr float lowestNamedFrequency = 8.18f;
/** The readout box: at least this wide, and this much wider than its longest text. */
constexpr float minBoxWidth = 146.0f;
constexpr float boxTextPadding = 20.0f;
/** Gaps between the cursor and the box (px). */
constexpr float boxGapX = 12.0f, boxGapY = 8.0f;

/** "A4", "A4 +20¢", "C#3 -7¢": the nearest equal-tempered note (A4 = 440 Hz) and the cents
    from it; empty below lowestNamedFrequency (and for a frequency that is not a number). */
juce::String noteNameForFrequency (float frequency);

/** "999 Hz" (truncated) below 1 kHz, "1.00 kHz" (two decimals) from 1 kHz on. */
juce::String frequencyText (float frequency);

/** "-12.3 dB": one decimal. */
juce::String levelText (float levelDb);

/** The audition label: "440 Hz" (truncated) below 1 kHz, "1.5 kHz" (one decimal) from 1 kHz on. */
juce::String auditionLabelText (float frequency);

/** Width of the union of the bounding boxes of the text's non-blank glyphs on one line in that
    font, rounded up to a whole pixel; 0 for a blank text. */
int measureTextWidth (const juce::Font& font, const juce::String& text);

/** Size of the readout box for its widest text and the font's line height (both px):
    three rows of text with their gaps. */
juce::Point<float> boxSize (int widestText, int lineHeight);

/** Where the box of `size` goes for a cursor at (x, y): right of and above the cursor, flipped
    to its left when it would leave the plot on the right, then pushed inside the plot. */
juce::Rectangle<float> boxBounds (float cursorX, float cursorY, juce::Point<float> size,
                                  juce::Rectangle<float> plot);
} // namespace CursorReadout
