// SpectrumAnalyzer: the overlays drawn straight onto the view after the cached layers, on
// every paint: audition marker and label, band highlights, cursor crosshair with its dots and
// readout box, piano-key highlight. They follow the mouse, so nothing here is cached.
// Message thread only.
#include "ui/spectrum/SpectrumAnalyzer.h"

#include "ui/look/Fonts.h"
#include "ui/look/ThemeColours.h"
#include "ui/spectrum/CursorReadout.h"
#include "ui/spectrum/SpectrumAxes.h"

#include <cmath>

namespace
{
// The hover-band cell uses these as absolute component y values, not offsets from the plot's top,
// so it always spans y 3 to 19.
constexpr float bandStripTop = 3.0f;
constexpr float bandStripHeight = 16.0f;

// Audition marker and its label box, which sits just above the 0 dB line.
constexpr juce::uint8 markerFillAlpha = 0x26, markerStrokeAlpha = 0xcc;
constexpr float markerStrokeWidth = 1.5f;
// The label box's top is 22 px above the 0 dB line and it is 16 px tall, so its bottom edge sits 6
// px above that line.
constexpr float labelRise = 22.0f, labelHeight = 16.0f, labelCorner = 3.0f;
constexpr juce::uint8 labelBackgroundAlpha = 0xbf;

// Band highlights.
constexpr juce::uint8 hoverCellAlpha = 0x2e;
// Replaces the accent colour when the active band is a reject band, which also gets dashed edges
// instead of solid ones.
constexpr juce::uint32 rejectRed = 0xffe05a4f;
constexpr juce::uint8 bandFillAlpha = 0x26, bandEdgeAlpha = 0x99;
// A 4 px dash then a 3 px gap; drawDashedLine is given both entries as the pattern length 2.
constexpr float rejectDash[] = { 4.0f, 3.0f };

// Cursor: crosshair, dots and readout box.
constexpr juce::uint8 crosshairAlpha = 0x66;
// Each cursor dot is a 6 px circle centred on the cursor's x and the trace's level.
constexpr float dotRadius = 3.0f;
constexpr juce::uint8 dotAlpha = 0xe6;
constexpr float readoutFontHeight = 14.0f;
constexpr juce::uint8 boxFillAlpha = 0xe6, boxOutlineAlpha = 0x80;
constexpr float boxCorner = 4.0f;
// Padding on each side of the readout text, so the text width is the box width minus 20 px.
constexpr int textInset = 10;

// Piano-key highlight.
constexpr float blackKeyHeightRatio = 0.62f;   // of the strip height
// Keeps a key visible even when the axis squeezes it below two pixels.
constexpr float minKeyWidth = 2.0f;            // px
constexpr juce::uint8 keyFillAlpha = 0x8c;

// Wraps a raw ARGB theme value in a Colour.
juce::Colour theme (juce::uint32 argb)
{
    return juce::Colour (argb);
}
} // namespace

// Later calls paint over earlier ones, so the cursor readout lands on top of the band highlights
// and the audition marker.
void SpectrumAnalyzer::drawOverlays (juce::Graphics& g)
{
    drawAuditionMarker (g);
    drawBandHighlights (g);
    drawCursorReadout (g);

    // The piano-key highlight follows the cursor's frequency, so it is drawn only while the cursor
    // is shown and the keyboard strip is on.
    if (pianoKeyboard && cursorVisible)
        drawPianoKeyHighlight (g, pianoStripBounds(), axis, cursorFrequency, theme (ThemeColours::accent));
}

void SpectrumAnalyzer::drawAuditionMarker (juce::Graphics& g)
{
    // No audition, or an empty marker path, draws neither the marker nor its label.
    if (! auditionActive || auditionMarker.isEmpty())
        return;

    // The marker path is in plot-local coordinates; this moves it to the plot's place in the
    // component.
    const auto origin = juce::AffineTransform::translation (plotBounds.getX(), plotBounds.getY());
    g.setColour (auditionColour.withAlpha (markerFillAlpha));
    g.fillPath (auditionMarker, origin);
    g.setColour (auditionColour.withAlpha (markerStrokeAlpha));
    g.strokePath (auditionMarker, juce::PathStrokeType (markerStrokeWidth), origin);

    // The label box sits over the marker's frequency, just above 0 dB on the whole plot (also in split view).
    const float x = axis.frequencyToX (auditionFrequency, plotBounds.getWidth()) + plotBounds.getX();
    // Example: minDb -100, maxDb 20 gives range 120; 0 dB is 100/120 up the plot, so on a 300 px
    // plot it lands 50 px below the top. A zero range would divide by zero, so the plot's top is
    // used instead.
    const float range = axis.maxDb - axis.minDb;
    const float zeroDbY = range != 0.0f
                              ? plotBounds.getY() + (1.0f - (0.0f - axis.minDb) / range) * plotBounds.getHeight()
                              : plotBounds.getY();
    // Centres the label box horizontally on the audition frequency's x.
    const float left = x - (float) auditionLabelWidth / 2.0f;
    const float top = zeroDbY - labelRise;

    g.setColour (backgroundColour.withAlpha (labelBackgroundAlpha));
    g.fillRoundedRectangle (left, top, (float) auditionLabelWidth, labelHeight, labelCorner);

    // Built once on the first call and reused on every later paint.
    static const juce::Font labelFont = monospaceBoldFont (12.0f);
    g.setFont (labelFont);
    g.setColour (auditionColour);
    g.drawText (auditionLabel, juce::Rectangle<int> ((int) left, (int) top, auditionLabelWidth, (int) labelHeight),
                juce::Justification::centred, true);
}

void SpectrumAnalyzer::drawBandHighlights (juce::Graphics& g)
{
    const auto xOf = [this] (float f) { return axis.frequencyToX (f, plotBounds.getWidth()) + plotBounds.getX(); };
    const auto accent = theme (ThemeColours::accent);

    // The hover cell shows only for a valid band index while no band is active; an active band
    // hides it.
    if (bandHints && hoverBand >= 0 && hoverBand < FrequencyBand::count && activeBand < 0)
    {
        const auto& band = FrequencyBand::table()[(size_t) hoverBand];
        // Clamping to the axis range keeps the cell on the plot; a band wholly outside the axis
        // ends with lo >= hi and draws nothing.
        const float lo = std::max (band.lowHz, axis.minFrequency);
        const float hi = std::min (band.highHz, axis.maxFrequency);

        if (lo < hi)
        {
            g.setColour (accent.withAlpha (hoverCellAlpha));
            g.fillRect (juce::Rectangle<float> (xOf (lo), bandStripTop, xOf (hi) - xOf (lo), bandStripHeight));
        }
    }

    if (activeBand < 0)
        return;

    const float lo = std::max (activeBandLow, axis.minFrequency);
    const float hi = std::min (activeBandHigh, axis.maxFrequency);

    // The first test rejects an empty, inverted or NaN band, since any comparison with NaN is
    // false.
    if (! (activeBandLow < activeBandHigh) || ! (lo < hi))
        return;

    const auto colour = activeBandReject ? juce::Colour (rejectRed) : accent;
    const float x1 = xOf (lo), x2 = xOf (hi);

    // A vertical fade from the fill alpha at the plot's top to fully transparent at its bottom.
    g.setGradientFill (juce::ColourGradient (colour.withAlpha (bandFillAlpha), 0.0f, plotBounds.getY(),
                                             colour.withAlpha ((juce::uint8) 0), 0.0f, plotBounds.getBottom(), false));
    g.fillRect (juce::Rectangle<float> (x1, plotBounds.getY(), x2 - x1, plotBounds.getHeight()));

    g.setColour (colour.withAlpha (bandEdgeAlpha));

    const auto drawEdge = [&] (float x)
    {
        if (activeBandReject)
        {
            g.drawDashedLine ({ x, plotBounds.getY(), x, plotBounds.getBottom() }, rejectDash, 2, 1.0f);
        }
        else if (plotBounds.getHeight() > 0.0f)
        {
            // Truncating x snaps the solid 1 px edge to a whole pixel so it stays sharp.
            g.fillRect (juce::Rectangle<float> ((float) (int) x, plotBounds.getY(), 1.0f, plotBounds.getHeight()));
        }
    };

    // An edge that is the axis's own end is not drawn.
    if (lo > axis.minFrequency)
        drawEdge (x1);

    // Clamping makes hi equal the axis maximum when the band runs past it, and then no edge is
    // drawn there.
    if (hi < axis.maxFrequency)
        drawEdge (x2);
}

void SpectrumAnalyzer::drawCursorDot (juce::Graphics& g, float y, juce::Colour colour)
{
    g.setColour (colour.withAlpha (dotAlpha));
    g.fillEllipse (cursorX - dotRadius, y - dotRadius, 2.0f * dotRadius, 2.0f * dotRadius);
}

// Draws the crosshair, then, only with the tooltip on, the trace dots and the three-line readout
// box.
void SpectrumAnalyzer::drawCursorReadout (juce::Graphics& g)
{
    if (! cursorVisible)
        return;

    // Maps a dB level into an area of the given top and height, with the same zero-range fallback
    // as the audition label.
    const float range = axis.maxDb - axis.minDb;
    const auto levelY = [&] (float levelDb, float top, float height)
    { return range != 0.0f ? top + (1.0f - (levelDb - axis.minDb) / range) * height : top; };

    // Crosshair.
    g.setColour (theme (ThemeColours::mutedText).withAlpha (crosshairAlpha));

    // The vertical line is truncated to a whole pixel and skipped on a plot with no height.
    if (plotBounds.getHeight() > 0.0f)
        g.fillRect (juce::Rectangle<float> ((float) (int) cursorX, plotBounds.getY(), 1.0f, plotBounds.getHeight()));

    if (plotBounds.getWidth() > 0.0f)
    {
        if (splitView)
        {
            // One line per half, at the cursor's level in each.
            const float half = plotBounds.getHeight() * 0.5f;
            // The cursor level's offset inside one half; the same offset is used in both halves so
            // the two lines match.
            const float r = levelY (cursorLevelDb, 0.0f, half);
            g.fillRect (juce::Rectangle<float> (plotBounds.getX(), (float) (int) (plotBounds.getY() + r),
                                                plotBounds.getWidth(), 1.0f));
            g.fillRect (juce::Rectangle<float> (plotBounds.getX(), (float) (int) (plotBounds.getY() + half + r),
                                                plotBounds.getWidth(), 1.0f));
        }
        else
        {
            g.fillRect (juce::Rectangle<float> (plotBounds.getX(), (float) (int) cursorY, plotBounds.getWidth(), 1.0f));
        }
    }

    if (! showTooltip)
        return;

    // Dots on the latest analysed frame at the bin under the cursor.
    if (numBins > 0 && fftSize > 0 && sampleRate > 0.0)
    {
        // Bin width is sampleRate / fftSize. Example: 48000 / 4096 ≈ 11.72 Hz, so 1000 Hz gives
        // 85.3, rounded to bin 85, then clamped to the last bin.
        const int bin = juce::jlimit (0, numBins - 1, (int) std::round (cursorFrequency / (sampleRate / fftSize)));
        // In split view each trace gets half the plot height, the primary on top and the secondary
        // below.
        const float areaHeight = splitView ? plotBounds.getHeight() * 0.5f : plotBounds.getHeight();

        // The bin is checked against the frame's own size, since it may hold fewer values than
        // numBins.
        if (primaryVisible && bin < (int) newPrimaryDb.size())
            drawCursorDot (g, levelY (newPrimaryDb[(size_t) bin], plotBounds.getY(), areaHeight),
                           livePrimaryColour());

        if (secondaryVisible && bin < (int) newSecondaryDb.size())
            drawCursorDot (g, levelY (newSecondaryDb[(size_t) bin],
                                      plotBounds.getY() + (splitView ? areaHeight : 0.0f), areaHeight),
                           liveSecondaryColour());
    }

    // Readout box.
    const auto font = monospaceFont (readoutFontHeight);
    // Rounded up so rows of fractional font height never overlap.
    const int lineHeight = (int) std::ceil (font.getHeight());
    // Frequency, level and note name, one per row; all three are measured so the box fits the
    // widest.
    const juce::String texts[] = { CursorReadout::frequencyText (cursorFrequency),
                                   CursorReadout::levelText (cursorLevelDb),
                                   CursorReadout::noteNameForFrequency (cursorFrequency) };
    int widest = 0;

    for (const auto& text : texts)
        widest = std::max (widest, CursorReadout::measureTextWidth (font, text));

    const auto box = CursorReadout::boxBounds (cursorX, cursorY, CursorReadout::boxSize (widest, lineHeight), plotBounds);

    g.setColour (theme (ThemeColours::background).withAlpha (boxFillAlpha));
    g.fillRoundedRectangle (box, boxCorner);
    g.setColour (theme (ThemeColours::border).withAlpha (boxOutlineAlpha));
    g.drawRoundedRectangle (box, boxCorner, 1.0f);

    // The rows start at 7, lineHeight + 11 and 2 × lineHeight + 15, so each steps by lineHeight +
    // 4, which is also rowHeight.
    const int xi = (int) box.getX(), yi = (int) box.getY();
    const int textWidth = (int) box.getWidth() - 2 * textInset;
    const int rowHeight = lineHeight + 4;
    g.setFont (font);

    g.setColour (theme (ThemeColours::text));
    g.drawText (texts[0], xi + textInset, yi + 7, textWidth, rowHeight, juce::Justification::centredLeft, true);
    g.drawText (texts[1], xi + textInset, yi + lineHeight + 11, textWidth, rowHeight, juce::Justification::centredLeft,
                true);
    // The note name row is set apart in the primary trace colour.
    g.setColour (theme (ThemeColours::primaryTrace));
    g.drawText (texts[2], xi + textInset, yi + 2 * lineHeight + 15, textWidth, rowHeight,
                juce::Justification::centredLeft, true);
}

void SpectrumAnalyzer::drawPianoKeyHighlight (juce::Graphics& g, juce::Rectangle<float> strip,
                                              const FrequencyAxis& keyAxis, float frequency, juce::Colour colour)
{
    // Nothing is drawn on an empty strip, a degenerate axis, or a frequency off the axis; a NaN
    // frequency fails the range test too.
    if (strip.getWidth() <= 0.0f || strip.getHeight() <= 0.0f || keyAxis.minFrequency >= keyAxis.maxFrequency
        || ! (frequency >= keyAxis.minFrequency && frequency <= keyAxis.maxFrequency))
        return;

    const auto clampToAxis = [&] (float f) { return juce::jlimit (keyAxis.minFrequency, keyAxis.maxFrequency, f); };
    const auto xOf = [&] (float f) { return strip.getX() + keyAxis.frequencyToX (clampToAxis (f), strip.getWidth()); };

    // MIDI note number from 12·log2(f/440) + 69: 440 Hz gives 69 and 261.63 Hz gives 60. The
    // result is clamped to 0..127, and the 1e-6 floor keeps log2 away from zero.
    const int note = juce::jlimit (0, 127, (int) std::round (12.0f * std::log2 (std::max (frequency, 1.0e-6f) / 440.0f) + 69.0f));
    const bool black = PianoKeys::isBlackKey (note);
    const float lo = black ? PianoKeys::blackKeyLowerEdge (note) : PianoKeys::whiteKeyLowerEdge (note);
    const float hi = black ? PianoKeys::blackKeyUpperEdge (note) : PianoKeys::whiteKeyUpperEdge (note);

    const float x1 = xOf (lo);
    // A key's width is at least minKeyWidth px, even where its edges map to nearly the same x.
    const float width = std::max (minKeyWidth, xOf (hi) - x1);
    const float keyHeight = black ? strip.getHeight() * blackKeyHeightRatio : strip.getHeight();
    // Intersecting with the strip keeps a key whose edge lies past the axis end inside the strip.
    const auto key = juce::Rectangle<float> (x1, strip.getY(), width, keyHeight).getIntersection (strip);

    if (! key.isEmpty())
    {
        g.setColour (colour.withAlpha (keyFillAlpha));
        g.fillRect (key);
    }

    g.setColour (colour);
    // The line marks the exact frequency, while the fill marks the whole key around it.
    g.drawVerticalLine ((int) std::round (xOf (frequency)), strip.getY(), strip.getBottom());
}
