/*
 * Tests the static text and layout helpers of the cursor readout against tables of inputs and
 * exact expected results. They cover frequency, level and audition label strings, note names with
 * cent offsets, the box size, the box placement inside the plot and the measured text width.
 */
#include "ui/spectrum/CursorReadout.h"

#include <gtest/gtest.h>

namespace
{
juce::String cents (const char* text)
{
    // The cent sign is not ASCII; build the expected texts from UTF-8.
    return juce::String (juce::CharPointer_UTF8 (text));
}
} // namespace

TEST (CursorReadout, FrequencyText)
{
    // Below 1 kHz whole hertz are truncated (999.9 gives 999); from 1 kHz two decimals are rounded
    // (19999.5 gives 20.00).
    const struct { float hz; const char* text; } cases[] = {
        { 20.0f, "20 Hz" },       { 440.7f, "440 Hz" },       { 999.9f, "999 Hz" },
        { 1000.0f, "1.00 kHz" },  { 1234.5f, "1.23 kHz" },    { 12500.0f, "12.50 kHz" },
        { 19999.5f, "20.00 kHz" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CursorReadout::frequencyText (c.hz), juce::String (c.text)) << c.hz;
}

TEST (CursorReadout, LevelText)
{
    // One decimal, rounded: -0.06 gives -0.1, and positive levels carry no plus sign.
    const struct { float db; const char* text; } cases[] = {
        { -12.34f, "-12.3 dB" }, { 0.0f, "0.0 dB" }, { 3.0f, "3.0 dB" }, { -90.0f, "-90.0 dB" }, { -0.06f, "-0.1 dB" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CursorReadout::levelText (c.db), juce::String (c.text)) << c.db;
}

TEST (CursorReadout, NoteNames)
{
    // Equal temperament from A4 = 440 Hz; MIDI note 0 (C-1) is 8.1758 Hz.
    const struct { float hz; const char* name; } cases[] = {
        { 440.0f, "A4" },
        { 445.0f, "A4 +20\xc2\xa2" },
        { 435.0f, "A4 -20\xc2\xa2" },
        { 1000.0f, "B5 +21\xc2\xa2" },
        { 20.0f, "D#0 +49\xc2\xa2" },
        { 8.18f, "C-1 +1\xc2\xa2" },
        { 8.17f, "" },
        { 0.0f, "" },
        { 27.5f, "A0" },
        { 261.63f, "C4" },
        { 4186.01f, "C8" },
        { 466.16f, "A#4" },
        { 20000.0f, "D#10 +8\xc2\xa2" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CursorReadout::noteNameForFrequency (c.hz), cents (c.name)) << c.hz;

    // NaN gives an empty string as well.
    EXPECT_EQ (CursorReadout::noteNameForFrequency (std::numeric_limits<float>::quiet_NaN()), juce::String());
}

TEST (CursorReadout, AuditionLabelText)
{
    // Below 1 kHz truncated whole hertz (999.99 gives 999); above it kHz with one decimal.
    const struct { float hz; const char* text; } cases[] = {
        { 440.0f, "440 Hz" }, { 999.99f, "999 Hz" }, { 1000.0f, "1.0 kHz" }, { 1500.0f, "1.5 kHz" }, { 16000.0f, "16.0 kHz" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CursorReadout::auditionLabelText (c.hz), juce::String (c.text)) << c.hz;
}

TEST (CursorReadout, BoxSizeGrowsOnlyForLongTexts)
{
    // These cases fit a width of the larger of 146 and the text width plus 20: 126 + 20 = 146, 140
    // + 20 = 160.
    EXPECT_EQ (CursorReadout::boxSize (60, 14), juce::Point<float> (146.0f, 68.0f));
    EXPECT_EQ (CursorReadout::boxSize (126, 14), juce::Point<float> (146.0f, 68.0f));
    EXPECT_EQ (CursorReadout::boxSize (140, 14), juce::Point<float> (160.0f, 68.0f));
}

TEST (CursorReadout, BoxPlacement)
{
    const juce::Rectangle<float> plot (50.0f, 30.0f, 1000.0f, 400.0f);
    const juce::Point<float> size (146.0f, 68.0f);

    // The box sits 12 right and 76 above the cursor (300 gives 312, 224). At x 1000, 1000 + 12 +
    // 146 passes the plot's right edge 1050, so it flips to 1000 - 12 - 146 = 842. At y 40, 40 -
    // 76 falls above the top 30, so it is pushed down to 30.
    const struct { const char* what; float x, y; juce::Rectangle<float> expected; } cases[] = {
        { "right of and above the cursor", 300.0f, 300.0f, { 312.0f, 224.0f, 146.0f, 68.0f } },
        { "flipped left near the right edge", 1000.0f, 300.0f, { 842.0f, 224.0f, 146.0f, 68.0f } },
        { "pushed down to the plot top", 300.0f, 40.0f, { 312.0f, 30.0f, 146.0f, 68.0f } },
        { "flipped and pushed in at a corner", 1049.0f, 31.0f, { 891.0f, 30.0f, 146.0f, 68.0f } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CursorReadout::boxBounds (c.x, c.y, size, plot), c.expected) << c.what;

    // A plot narrower than the box: the box starts at the plot's left edge.
    EXPECT_EQ (CursorReadout::boxBounds (60.0f, 300.0f, size, { 50.0f, 30.0f, 100.0f, 400.0f }).getX(), 50.0f);
}

TEST (CursorReadout, MeasuredWidthIgnoresBlanks)
{
    const juce::Font font (juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain);

    const int a = CursorReadout::measureTextWidth (font, "A");
    EXPECT_GT (a, 0);
    // Leading and trailing blanks are not measured; a text of blanks alone measures 0.
    EXPECT_EQ (CursorReadout::measureTextWidth (font, "   A  "), a);
    EXPECT_EQ (CursorReadout::measureTextWidth (font, "   "), 0);
    EXPECT_GT (CursorReadout::measureTextWidth (font, "12.50 kHz"), CursorReadout::measureTextWidth (font, "1 Hz"));
}
