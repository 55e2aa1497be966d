// LufsMeterPanel: painting. The parts that do not follow the readouts are drawn into a static
// layer (kept while its inputs stay the same); the values and markers are drawn over it on
// each paint from the polled readouts and the theme colours of the moment.
#include "ui/views/LufsMeterPanel.h"

#include "ui/look/Fonts.h"
#include "ui/look/ThemeColours.h"

#include <cmath>
#include <utility>

namespace
{
constexpr float meterCorner = 2.0f;
constexpr float boxCorner = 4.0f;
constexpr float rowCorner = 10.0f;
constexpr float captionFontSize = 10.0f;
constexpr float targetLabelFontSize = 11.0f;
constexpr float tickFontSize = 12.0f;
constexpr int labelBoxWidth = 24, labelBoxHeight = 14;
constexpr int tickMarkOffset = 29; // from the meter's left edge
constexpr int tickLabelClearance = 9; // px kept free around the target label in relative mode
constexpr int rowLabelHeight = 15;

// Alpha bytes applied to theme colours: the caption, the dashed target line and the selected
// maximum's centre line, the off-scale label and arrow, the bar outline, and the selected
// maximum's band.
constexpr juce::uint8 captionAlpha = 0xe6;
constexpr juce::uint8 targetLineAlpha = 0xd9;
constexpr juce::uint8 offScaleAlpha = 0x99;
constexpr juce::uint8 meterOutlineAlpha = 0x66;
constexpr juce::uint8 selectedBandAlpha = 0x40;
// Fraction of a row's value colour laid over the button background when that row is selected.
constexpr float selectedRowOverlay = 0.22f;

// One size set for a box or row; gap is the space in pixels between the value and the unit.
struct ReadoutFonts
{
    juce::Font label, value, unit;
    int gap;
};

// Boxes 0 and 1 use the large set; the other boxes and all maximum rows use the small set.
ReadoutFonts largeFonts() { return { monospaceFont (14.0f), monospaceBoldFont (24.0f), monospaceFont (12.0f), 6 }; }
ReadoutFonts smallFonts() { return { monospaceFont (11.0f), monospaceBoldFont (18.0f), monospaceFont (11.0f), 4 }; }

juce::Colour theme (juce::uint32 argb) { return juce::Colour (argb); }

// Only this box gets a filled body and the stronger label colour.
constexpr int highlightedBox = 1; // INTEGRATED

/** A box's label strip at its top, as high as the label font plus 4 px (or what there is),
    and the rest of the box below it for the value. */
std::pair<juce::Rectangle<int>, juce::Rectangle<int>> splitLabelStrip (juce::Rectangle<int> area, int stripHeight)
{
    const auto strip = area.removeFromTop (stripHeight);
    return { strip, area };
}

int labelStripHeight (const ReadoutFonts& fonts) { return (int) fonts.label.getHeight() + 4; }

/** Value and unit as one group, centred horizontally, each vertically centred in the area. */
void drawValueAndUnit (juce::Graphics& g, juce::Rectangle<int> area, const LufsMeterPanel::Readout& r, const ReadoutFonts& fonts)
{
    const int valueWidth = (int) std::ceil (fonts.value.getStringWidthFloat (r.value));
    const int unitWidth = (int) std::ceil (fonts.unit.getStringWidthFloat (r.unit));
    // Centres value, gap and unit as one group. Example: area x 10, width 100, value 40, gap 6,
    // unit 20 gives x = 10 + (100 - 66) / 2 = 27. A group wider than the area starts left of it.
    int x = area.getX() + (area.getWidth() - (valueWidth + fonts.gap + unitWidth)) / 2;

    g.setFont (fonts.value);
    g.setColour (r.colour);
    g.drawText (r.value, x, area.getY(), valueWidth, area.getHeight(), juce::Justification::centredLeft, false);
    x += valueWidth + fonts.gap;

    g.setFont (fonts.unit);
    g.setColour (theme (ThemeColours::mutedText));
    g.drawText (r.unit, x, area.getY(), unitWidth, area.getHeight(), juce::Justification::centredLeft, false);
}

// Inclusive at both ends, so a target equal to scaleMin or scaleMax is drawn as a dashed line, not
// as an arrow.
bool isTargetOnScale (float target, float scaleMin, float scaleMax)
{
    return target >= scaleMin && target <= scaleMax;
}

float oneLineWidth (const juce::Font& font, const juce::String& text)
{
    // Width of the laid-out glyphs' bounding box for the whole line, trailing whitespace included.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}
} // namespace

juce::String LufsMeterPanel::fitTargetCaption (int width) const
{
    const auto t = ReadoutText::fixed (target, 1);
    const auto font = monospaceBoldFont (captionFontSize);

    // The candidates run from longest to shortest, with t the target's one-decimal text, and the
    // first that fits wins.
    for (const auto& candidate : { "TARGET " + t + " LUFS", "TARGET " + t, t + " LUFS", t })
        if (oneLineWidth (font, candidate) <= (float) width)
            return candidate;

    // Empty when even the bare number is too wide. isCaptionShown then returns false, and the
    // caption is neither drawn nor draggable.
    return {};
}

bool LufsMeterPanel::isCaptionShown() const
{
    // Measures the text on every call; paints, the layer key path and every mouse event reach
    // this.
    return relativeMode && fitTargetCaption (captionBounds.getWidth()).isNotEmpty();
}

bool LufsMeterPanel::StaticLayerKey::operator== (const StaticLayerKey& other) const noexcept
{
    // Exact float comparison: any change of target or scale, however small, makes a new key and
    // redraws the layer.
    return colours == other.colours && relative == other.relative && target == other.target && scaleMin == other.scaleMin
        && scaleMax == other.scaleMax && selectedRow == other.selectedRow && selectedRowColour == other.selectedRowColour;
}

LufsMeterPanel::StaticLayerKey LufsMeterPanel::currentStaticLayerKey() const
{
    // The seven theme colours the layer draws with are part of the key, so a theme change redraws
    // the layer at the next paint. The selected row's colour is included because the row body uses
    // the readout colour, which follows the maximum's value.
    return { { ThemeColours::background, ThemeColours::border, ThemeColours::secondaryTrace,
               ThemeColours::buttonBackground, ThemeColours::mutedText, ThemeColours::text, ThemeColours::axisLabel },
             relativeMode, target, scaleMin, scaleMax, selectedMaxRow,
             selectedMaxRow >= 0 ? getMaxRowReadout (selectedMaxRow).colour.getARGB() : 0u };
}

void LufsMeterPanel::render (juce::Graphics& g)
{
    // Per the class contract, the cached layer redraws through the lambda only when the size,
    // pixel scale or key differs; otherwise it copies the kept image.
    if (layerCaching)
        staticLayer.paint (g, getWidth(), getHeight(), currentStaticLayerKey(), [this] (juce::Graphics& layer) { drawStaticLayer (layer); });
    else
        drawStaticLayer (g);

    // Values and markers go on top of the layer on every paint.
    drawValues (g);
}

void LufsMeterPanel::drawStaticLayer (juce::Graphics& g) const
{
    g.fillAll (theme (ThemeColours::background));
    g.setColour (theme (ThemeColours::border));
    // One-pixel separator across the full width at separatorY.
    g.fillRect (0, separatorY, getWidth(), 1);

    if (relativeMode)
    {
        const auto caption = fitTargetCaption (captionBounds.getWidth());
        if (caption.isNotEmpty())
        {
            g.setFont (monospaceBoldFont (captionFontSize));
            g.setColour (theme (ThemeColours::secondaryTrace).withAlpha (captionAlpha));
            g.drawText (caption, captionBounds, juce::Justification::centredLeft, false);
        }
    }

    const auto bar = getBarBounds();
    const auto barF = bar.toFloat();
    g.setColour (theme (ThemeColours::buttonBackground));
    g.fillRoundedRectangle (barF, meterCorner);
    g.setColour (theme (ThemeColours::border).withAlpha (meterOutlineAlpha));
    // The outline uses the same corner radius, so it traces the filled bar.
    g.drawRoundedRectangle (barF, meterCorner, 1.0f);

    // The label column, the tick marks and the boxes' and rows' bodies never overlap the bar,
    // its markers or the value texts, so drawing them before those changes no pixel.
    if (relativeMode)
        drawTargetLabel (g);

    drawScaleTicks (g, bar);
    drawBoxBodies (g);
    drawMaxRowBodies (g);
}

void LufsMeterPanel::drawValues (juce::Graphics& g) const
{
    const auto bar = getBarBounds();

    // Skips the bar fill, the markers and the integrated triangle when the repaint region misses
    // the meter column, as when a poll repainted only one box.
    if (g.clipRegionIntersects (getMeterColumn()))
    {
        if (shortTerm > noValueThreshold)
        {
            const float y = valueToY (shortTerm);
            // valueToY clamps to the scale, so a value at or below scaleMin lands on the bar
            // bottom and gives no fill.
            if ((float) bar.getBottom() - y > 0.0f)
            {
                g.setColour (theme (ThemeColours::primaryTrace));
                // The fill runs from the value's y down to the bar bottom.
                g.fillRoundedRectangle (bar.toFloat().withTop (y), meterCorner);
            }
        }

        // Drawn after the short-term fill so the target line stays visible over it.
        if (relativeMode)
            drawTargetMarker (g, bar);

        drawSelectedMaximum (g, bar);

        if (integrated > noValueThreshold)
        {
            const float y = valueToY (integrated);
            const auto right = (float) bar.getRight();
            juce::Path marker;
            // A left-pointing triangle, 10 px high, centred on the integrated value. Its tip is 1
            // px right of the bar and its base 6 px right.
            marker.addTriangle (right + 6.0f, y - 5.0f, right + 6.0f, y + 5.0f, right + 1.0f, y);
            g.setColour (theme (ThemeColours::secondaryTrace));
            g.fillPath (marker);
        }
    }

    drawBoxValues (g);
    drawMaxRowValues (g);
}

void LufsMeterPanel::drawTargetLabel (juce::Graphics& g) const
{
    const auto colour = theme (ThemeColours::secondaryTrace);
    g.setColour (isTargetOnScale (target, scaleMin, scaleMax) ? colour : colour.withAlpha (offScaleAlpha));
    g.setFont (monospaceBoldFont (targetLabelFontSize));
    // Drawn at the target's y, which valueToY clamps to the scale. An off-scale target's label
    // therefore sits at the nearer bar end, faded.
    g.drawText (juce::String (juce::roundToInt (target)), meterArea.getX(), juce::roundToInt (valueToY (target)) - labelBoxHeight / 2,
                labelBoxWidth, labelBoxHeight, juce::Justification::centredRight, false);
}

void LufsMeterPanel::drawTargetMarker (juce::Graphics& g, juce::Rectangle<int> bar) const
{
    const auto colour = theme (ThemeColours::secondaryTrace);
    const float y = valueToY (target);

    if (isTargetOnScale (target, scaleMin, scaleMax))
    {
        const float dashes[] = { 3.0f, 3.0f };
        g.setColour (colour.withAlpha (targetLineAlpha));
        g.drawDashedLine ({ (float) bar.getX(), y, (float) bar.getRight(), y }, dashes, 2, 1.0f);
    }
    else
    {
        // A small triangle inside the bar end nearer the target points toward it.
        const float cx = bar.toFloat().getCentreX();
        const bool below = target < scaleMin;
        // For a target below the scale, the tip is 1 px above the bar bottom and the base 7 px
        // above it; a target above the scale gets the mirror image at the top.
        const float tipY = below ? (float) bar.getBottom() - 1.0f : (float) bar.getY() + 1.0f;
        const float baseY = below ? (float) bar.getBottom() - 7.0f : (float) bar.getY() + 7.0f;
        juce::Path arrow;
        arrow.addTriangle (cx - 3.5f, baseY, cx + 3.5f, baseY, cx, tipY);
        g.setColour (colour.withAlpha (offScaleAlpha));
        g.fillPath (arrow);
    }
}

void LufsMeterPanel::drawSelectedMaximum (juce::Graphics& g, juce::Rectangle<int> bar) const
{
    if (selectedMaxRow < 0)
        return;

    const float values[] = { maxMomentary, maxShortTerm, maxPeak };
    // selectedMaxRow is 0..2 here, because mouseDown sets it only from the three row areas.
    const float value = values[selectedMaxRow];
    // The negated comparison also returns on NaN.
    if (! (value > noValueThreshold))
        return;

    const auto colour = getMaxRowReadout (selectedMaxRow).colour;
    const float y = valueToY (value);
    g.setColour (colour.withAlpha (selectedBandAlpha));
    // A 3 px translucent band with a stronger 1 px line at its centre.
    g.fillRect (juce::Rectangle<float> ((float) bar.getX(), y - 1.5f, (float) bar.getWidth(), 3.0f));
    g.setColour (colour.withAlpha (targetLineAlpha));
    g.fillRect (juce::Rectangle<float> ((float) bar.getX(), y - 0.5f, (float) bar.getWidth(), 1.0f));
}

void LufsMeterPanel::drawScaleTicks (juce::Graphics& g, juce::Rectangle<int> bar) const
{
    // In relative mode the ticks fall on whole steps from the target and are labelled in LU; in
    // absolute mode they fall on whole steps in LUFS.
    const float offset = relativeMode ? target : 0.0f;
    const auto step = (float) chooseTickStep();
    // Example: absolute, scale -15..2, step 3: first = ceil(-5) = -5, last = floor(0.67) = 0,
    // giving ticks at -15, -12, ... 0.
    const int first = (int) std::ceil ((scaleMin - offset) / step);
    const int last = (int) std::floor ((scaleMax - offset) / step);
    // Clamped so that, when the target is off scale, the ticks next to its label at the bar end
    // are still skipped.
    const float targetY = std::clamp (valueToY (target), (float) bar.getY(), (float) bar.getBottom());

    g.setFont (monospaceLightFont (tickFontSize));

    for (int i = first; i <= last; ++i)
    {
        const float k = (float) i * step;
        const float y = valueToY (k + offset);

        // The 1 px tolerance keeps ticks that round to just outside the bar edges.
        if (y < (float) bar.getY() - 1.0f || y > (float) bar.getBottom() + 1.0f)
            continue;
        // Leaves room for the target label, which is drawn at the target's y in relative mode.
        if (relativeMode && std::abs (y - targetY) < (float) tickLabelClearance)
            continue;

        const int top = juce::roundToInt (y) - labelBoxHeight / 2;
        g.setColour (theme (ThemeColours::border));
        g.fillRect (juce::Rectangle<float> ((float) (meterArea.getX() + tickMarkOffset), y, 3.0f, 1.0f));

        const int whole = juce::roundToInt (k);
        g.setColour (theme (ThemeColours::axisLabel));
        // Values of 1 or more get a "+"; zero and negatives print as they are.
        g.drawText ((whole >= 1 ? "+" : "") + juce::String (whole), meterArea.getX(), top, labelBoxWidth, labelBoxHeight,
                    juce::Justification::centredRight, false);
    }
}

void LufsMeterPanel::drawBoxBodies (juce::Graphics& g) const
{
    for (int i = 0; i < (int) boxAreas.size(); ++i)
    {
        const auto area = boxAreas[(size_t) i];
        const auto fonts = i < 2 ? largeFonts() : smallFonts();

        if (i == highlightedBox)
        {
            g.setColour (theme (ThemeColours::buttonBackground));
            g.fillRoundedRectangle (area.reduced (1).toFloat(), boxCorner);
        }

        g.setFont (fonts.label);
        g.setColour (theme (i == highlightedBox ? ThemeColours::text : ThemeColours::mutedText));
        // Only the label strip is drawn here, clipped to it; the value part is left for
        // drawBoxValues.
        g.drawText (getBoxReadout (i).label, splitLabelStrip (area, labelStripHeight (fonts)).first, juce::Justification::centred, true);
    }
}

void LufsMeterPanel::drawBoxValues (juce::Graphics& g) const
{
    const auto large = largeFonts();
    const auto small = smallFonts();

    for (int i = 0; i < (int) boxAreas.size(); ++i)
    {
        const auto area = boxAreas[(size_t) i];
        // Boxes outside the repaint region are skipped, so a poll that repainted one box redraws
        // only that value.
        if (! g.clipRegionIntersects (area))
            continue;

        const auto& fonts = i < 2 ? large : small;
        drawValueAndUnit (g, splitLabelStrip (area, labelStripHeight (fonts)).second, getBoxReadout (i), fonts);
    }
}

void LufsMeterPanel::drawMaxRowBodies (juce::Graphics& g) const
{
    const auto fonts = smallFonts();

    for (int i = 0; i < (int) maxRowAreas.size(); ++i)
    {
        const auto area = maxRowAreas[(size_t) i];
        // An empty row area gets neither a body here nor a value in drawMaxRowValues.
        if (area.isEmpty())
            continue;

        const auto readout = getMaxRowReadout (i);
        auto body = theme (ThemeColours::buttonBackground);
        if (i == selectedMaxRow)
            body = body.overlaidWith (readout.colour.withAlpha (selectedRowOverlay));

        g.setColour (body);
        g.fillRoundedRectangle (area.toFloat(), rowCorner);
        g.setFont (fonts.label);
        g.setColour (theme (ThemeColours::mutedText));
        g.drawText (readout.label, splitLabelStrip (area, rowLabelHeight).first, juce::Justification::centred, true);
    }
}

void LufsMeterPanel::drawMaxRowValues (juce::Graphics& g) const
{
    const auto fonts = smallFonts();

    for (int i = 0; i < (int) maxRowAreas.size(); ++i)
    {
        const auto area = maxRowAreas[(size_t) i];
        if (! area.isEmpty() && g.clipRegionIntersects (area))
            drawValueAndUnit (g, splitLabelStrip (area, rowLabelHeight).second, getMaxRowReadout (i), fonts);
    }
}
