/*
 * Texts and box placement for the spectrum cursor readout and the audition label, as stateless
 * functions that the view calls while painting.
 */
#include "ui/spectrum/CursorReadout.h"

#include "ui/look/ReadoutText.h"
#include <cmath>

namespace CursorReadout
{
namespace
{
constexpr float kiloHertz = 1000.0f;
constexpr double a4Frequency = 440.0;
constexpr int a4Note = 69;            // MIDI number of A4
constexpr int rowGaps = 26;           // 7 px above the first row, 4 between rows, and the rest below

juce::String centSign()
{
    return juce::String (juce::CharPointer_UTF8 ("\xc2\xa2"));
}
} // namespace

juce::String noteNameForFrequency (float frequency)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // The negated comparison also turns away NaN, and isfinite turns away infinity.
    if (! (frequency >= lowestNamedFrequency) || ! std::isfinite (frequency))
        return {};

    // Fractional MIDI number: 450 Hz gives 12 x log2 (450 / 440) + 69, about 69.39, so note 69
    // ("A4") with +39 cents.
    const double v = 12.0 * std::log2 (frequency / a4Frequency) + a4Note;
    const auto note = (int) std::round (v);
    // The note is rounded to the nearest one, so the cents run from -50 to +50.
    const auto cents = (int) std::round ((v - note) * 100.0);

    // note is at least 0 here, since the lowest accepted frequency rounds to MIDI note 0 ("C-1").
    auto name = juce::String (names[note % 12]) + juce::String (note / 12 - 1);

    if (cents > 0)
        name << " +" << cents << centSign();
    else if (cents < 0)
        name << " " << cents << centSign();

    return name;
}

juce::String frequencyText (float frequency)
{
    if (frequency >= kiloHertz)
        return juce::String (frequency / kiloHertz, 2) + " kHz";

    // The cast truncates: 999.9 Hz reads "999 Hz", while 1234.5 Hz above reads "1.23 kHz".
    return juce::String ((int) frequency) + " Hz";
}

juce::String levelText (float levelDb)
{
    return ReadoutText::fixed (levelDb, 1) + " dB";
}

juce::String auditionLabelText (float frequency)
{
    if (frequency >= kiloHertz)
        return juce::String (frequency / kiloHertz, 1) + " kHz";

    return juce::String ((int) frequency) + " Hz";
}

int measureTextWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);

    juce::Rectangle<float> bounds;

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto& glyph = glyphs.getGlyph (i);

        // Whitespace glyphs are skipped so that padding spaces do not widen the box; the first
        // visible glyph starts the union so that it leaves out the origin.
        if (! glyph.isWhitespace())
            bounds = bounds.isEmpty() ? glyph.getBounds() : bounds.getUnion (glyph.getBounds());
    }

    return (int) std::ceil (bounds.getWidth());
}

juce::Point<float> boxSize (int widestText, int lineHeight)
{
    // A widest text of 100 px at a line height of 14 px gives max (146, 120) = 146 wide and 3 x 14
    // + 26 = 68 high.
    return { std::max (minBoxWidth, (float) widestText + boxTextPadding), (float) (3 * lineHeight + rowGaps) };
}

juce::Rectangle<float> boxBounds (float cursorX, float cursorY, juce::Point<float> size, juce::Rectangle<float> plot)
{
    const float width = size.x, height = size.y;

    float x = cursorX + boxGapX;

    // Cursor at x = 500 in a plot from 0 to 600 with a 146 px box: 512 + 146 passes 600, so the
    // box moves to 500 - 146 - 12 = 342.
    if (x + width > plot.getRight())
        x = cursorX - width - boxGapX;

    // The left edge is checked first, so a box wider than the plot lines up with the plot's left
    // side.
    if (x < plot.getX())
        x = plot.getX();
    else if (x > plot.getRight() - width)
        x = plot.getRight() - width;

    // The box sits above the cursor; a cursor at y = 30 with a 68 px box gives -46, which is
    // raised to the plot's top.
    float y = cursorY - height - boxGapY;

    if (y < plot.getY())
        y = plot.getY();
    else if (y > plot.getBottom() - height)
        y = plot.getBottom() - height;

    return { x, y, width, height };
}
} // namespace CursorReadout
