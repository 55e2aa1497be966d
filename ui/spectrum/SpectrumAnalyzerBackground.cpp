// SpectrumAnalyzer: plot layout and the cached background (band strip, frequency and level
// grids with their labels, piano strip, frame). Message thread only.
#include "ui/spectrum/SpectrumAnalyzer.h"

#include "ui/look/Fonts.h"
#include "ui/look/ThemeColours.h"
#include "ui/spectrum/SpectrumAxes.h"

#include <algorithm>
#include <cmath>

namespace
{
// Plot placement inside the view (px): level labels in the left margin, band strip above,
// frequency labels below.
constexpr float plotLeft = 40.0f;
// plotTop puts the plot's top edge 5 px below the band rule at y = 19, so the band strip and its
// rule sit entirely above the plot.
constexpr float plotTop = 24.0f;
// The plot width is the view width minus 62, so with the plot starting at x = 40 it leaves 22 px
// on the right. An 800 px view gives a 738 px plot.
constexpr float plotWidthMargin = 62.0f;
// The height margin covers the 24 px above the plot and leaves 26 px below it for frequency
// labels. The piano strip's height is subtracted separately.
constexpr float plotHeightMargin = 50.0f;
constexpr float bandStripTop = 3.0f;
constexpr float stripHeight = 16.0f;
// The rule sits at bandStripTop + stripHeight = 3 + 16 = 19, just under the band names.
constexpr float bandRuleY = 19.0f;
constexpr float frequencyLabelGap = 6.0f;
constexpr float minorFrequencyAlpha = 0.72f; // of the grid colour's alpha
constexpr float minorLevelAlpha = 0.45f;

// Piano strip.
constexpr juce::uint32 whiteKeyArgb = 0xff8da492;
constexpr juce::uint32 keySeparatorArgb = 0x66091209;
constexpr juce::uint32 blackKeyArgb = 0xff0f1d15;
// Black keys cover the top 62 % of the strip. The remaining 38 % below them is where the C labels
// go.
constexpr float blackKeyHeightShare = 0.62f;
// Separators are skipped for white keys narrower than this, so keys that are packed tightly at the
// low end do not merge into a solid dark band.
constexpr float minSeparatedKeyWidth = 2.5f; // px
constexpr float minLabelledKeyWidth = 13.0f; // px
constexpr float maxKeyLabelHeight = 10.0f;

// Multiplies the colour's alpha and clamps the result at 255 for factors above 1. For example,
// alpha 200 × 0.72 rounds to 144.
juce::Colour scaledAlpha (juce::Colour c, float factor)
{
    return c.withAlpha ((juce::uint8) std::min (255, juce::roundToInt ((float) c.getAlpha() * factor)));
}

// Casting to int drops the fraction toward zero, so 12.7 becomes 12 and -0.5 becomes 0. One-pixel
// lines therefore start on whole logical pixels.
float truncated (float v)
{
    return (float) (int) v;
}

juce::Font axisLabelFont()
{
    return monospaceLightFont (12.0f);
}
} // namespace

// Recomputes the plot layout and renders every static layer into a fresh image scaled to the
// device. This must run before painting and after any change to size, axis, band or piano state.
// Layers are drawn back to front: band strip, grids, labels, piano strip, and the frame last so it
// lies on top.
void SpectrumAnalyzer::rebuildBackground()
{
    referenceLinesDirty = true; // the labels sit in the plot's corner, which may have moved
    const int width = getWidth();
    const int height = getHeight();

    // An empty view keeps the previous image and plotBounds. The reference lines are still marked
    // dirty.
    if (width < 1 || height < 1)
        return;

    const float pianoHeight = pianoKeyboard ? pianoStripHeight : 0.0f;
    // An 800×400 view without a piano gives a plot at (40, 24) that is 738 × 350. Narrow views can
    // produce a negative width, which later draws guard against.
    plotBounds = { plotLeft, plotTop, (float) width - plotWidthMargin, (float) height - plotHeightMargin - pianoHeight };
    computeBinPositions(); // the axis's lowest frequency follows the FFT size before anything is placed

    // The image is allocated at device resolution, and the scale transform lets all drawing below
    // use view coordinates.
    renderScale = juce::Component::getApproximateScaleFactorForComponent (this) * getDisplayScale();
    backgroundImage = createScaledImage (width, height, renderScale);
    backdropImage = {}; // composed again from the new background at the next paint
    juce::Graphics g (backgroundImage);
    g.addTransform (juce::AffineTransform::scale (renderScale));

    if (bandHints)
        drawBandStrip (g);

    // Grid lines now; the labels of both axes (and of both halves in split view) are placed
    // together afterwards, so that none covers another.
    std::vector<AxisLabel> labels;
    drawFrequencyGrid (g, pianoHeight, labels);

    if (splitView)
    {
        // Each half carries the full dB range. A 350 px plot becomes two 175 px grids.
        const float half = plotBounds.getHeight() * 0.5f;
        drawLevelGridArea (g, plotBounds.getY(), half, labels);
        drawLevelGridArea (g, plotBounds.getY() + half, half, labels);

        if (plotBounds.getWidth() > 0.0f)
        {
            g.setColour (gridColour);
            g.fillRect (juce::Rectangle<float> (plotBounds.getX(), truncated (plotBounds.getY() + half), plotBounds.getWidth(), 1.0f));
        }
    }
    else
    {
        drawLevelGridArea (g, plotBounds.getY(), plotBounds.getHeight(), labels);
    }

    // The result of keepApart is stored in axisLabels and is what gets drawn, not the raw list.
    axisLabels = AxisLabels::keepApart (labels);
    g.setFont (axisLabelFont());
    g.setColour (juce::Colour (ThemeColours::axisLabel));
    for (const auto& label : axisLabels)
        g.drawText (label.text, label.area, label.justification, true);

    // The range check guards the log mapping and the note computation in drawPianoStrip.
    if (pianoHeight > 0.0f && plotBounds.getWidth() > 0.0f && axis.minFrequency < axis.maxFrequency)
        drawPianoStrip (g);

    g.setColour (juce::Colour (ThemeColours::bandShade));
    // The half-pixel offset centres the 1 px stroke on the plot edge. std::max keeps the size
    // non-negative when the plot has negative width.
    g.drawRect (juce::Rectangle<float> (plotBounds.getX() - 0.5f, plotBounds.getY() - 0.5f,
                                        std::max (0.0f, plotBounds.getWidth() + 1.0f),
                                        std::max (0.0f, plotBounds.getHeight() + 1.0f)),
                1.0f);
}

// Each band is clipped to the axis range and named in its span. The active band gets accent
// markers at its visible edges; other bands get a grid divider at their upper edge.
void SpectrumAnalyzer::drawBandStrip (juce::Graphics& g)
{
    const float width = plotBounds.getWidth();
    const float x0 = plotBounds.getX();
    g.setFont (monospaceBoldFont (12.0f));
    const auto& bands = FrequencyBand::table();

    for (int i = 0; i < FrequencyBand::count; ++i)
    {
        const auto& band = bands[(size_t) i];
        const float lo = std::max (band.lowHz, axis.minFrequency);
        const float hi = std::min (band.highHz, axis.maxFrequency);

        // Bands lying wholly outside the axis range clip to an empty span and are skipped.
        if (lo >= hi)
            continue;

        const float x1 = x0 + axis.frequencyToX (lo, width);
        const float x2 = x0 + axis.frequencyToX (hi, width);

        if (i == activeBand)
        {
            g.setColour (juce::Colour (ThemeColours::accent));

            // An edge cut off by the axis end gets no marker, because it would sit on the frame.
            if (lo > axis.minFrequency)
                g.fillRect (juce::Rectangle<float> (truncated (x1), bandStripTop, 1.0f, stripHeight));

            if (hi < axis.maxFrequency)
                g.fillRect (juce::Rectangle<float> (truncated (x2), bandStripTop, 1.0f, stripHeight));
        }

        g.setColour (labelColour);
        g.drawText (band.name, juce::Rectangle<float> (truncated (x1), bandStripTop, truncated (x2 - x1), stripHeight),
                    juce::Justification::centred, false);

        // The active band's edges carry accent markers instead of the grey divider.
        if (i != activeBand && band.highHz > axis.minFrequency && band.highHz < axis.maxFrequency)
        {
            g.setColour (gridColour);
            g.fillRect (juce::Rectangle<float> (truncated (x0 + axis.frequencyToX (band.highHz, width)), bandStripTop, 1.0f,
                                                stripHeight));
        }
    }

    if (width > 0.0f)
    {
        g.setColour (gridColour);
        g.fillRect (juce::Rectangle<float> (x0, bandRuleY, width, 1.0f));
    }
}

// Faint minor lines are drawn first, then full-colour lines at the labelled frequencies. The
// labels are appended to labelsOut with rank 0 rather than drawn here.
void SpectrumAnalyzer::drawFrequencyGrid (juce::Graphics& g, float pianoHeight, std::vector<AxisLabel>& labelsOut)
{
    const float width = plotBounds.getWidth();
    const float height = plotBounds.getHeight();
    const float x0 = plotBounds.getX();
    const bool linear = axis.scale == FrequencyAxis::linear;

    auto inRange = [this] (float f) { return f >= axis.minFrequency && f <= axis.maxFrequency; };
    auto verticalLine = [&] (float f)
    {
        if (height > 0.0f)
            g.fillRect (juce::Rectangle<float> (truncated (x0 + axis.frequencyToX (f, width)), plotBounds.getY(), 1.0f, height));
    };

    g.setColour (scaledAlpha (gridColour, minorFrequencyAlpha));

    if (linear)
    {
        // In linear scale, a minor line falls every 250 Hz from 250 Hz to 20 kHz.
        for (int f = 250; f <= 20000; f += 250)
            if (inRange ((float) f))
                verticalLine ((float) f);
    }
    else
    {
        struct Decade { int from, to, step; };

        // In log scale, minor lines are 10–90 Hz in steps of 10, 100–900 Hz in steps of 100, and
        // 1–20 kHz in steps of 500.
        for (const auto& d : { Decade { 10, 90, 10 }, Decade { 100, 900, 100 }, Decade { 1000, 20000, 500 } })
            for (int f = d.from; f <= d.to; f += d.step)
                if (inRange ((float) f))
                    verticalLine ((float) f);
    }

    const auto& labels = linear ? AxisLabels::linearFrequencyLabels() : AxisLabels::logFrequencyLabels();
    // Labels and values are read by the same index, so the value array must be at least as long as
    // the label list.
    const float* values = linear ? AxisLabels::linearFrequencies().data() : AxisLabels::logFrequencies().data();
    // Labels go below the plot, past any piano strip, with a 6 px gap.
    const float labelTop = truncated (plotBounds.getBottom()) + pianoHeight + frequencyLabelGap;
    const auto font = axisLabelFont();
    g.setColour (gridColour);

    for (int i = 0; i < labels.size(); ++i)
    {
        const float f = values[i];

        if (! inRange (f))
            continue;

        const float x = x0 + axis.frequencyToX (f, width);
        verticalLine (f);
        // The box is 30 px wide, centred on the line's x position.
        labelsOut.push_back (AxisLabel::make (labels[i], juce::Rectangle<float> (truncated (x) - 15.0f, labelTop, 30.0f, 16.0f),
                                              font, juce::Justification::centredTop, 0));
    }
}

// Fills the band from top to top + areaHeight with grid lines. Minor lines fall every 10 dB from
// -125 to 5 dB; labelled lines use the rank given by levelRank.
void SpectrumAnalyzer::drawLevelGridArea (juce::Graphics& g, float top, float areaHeight, std::vector<AxisLabel>& labelsOut)
{
    const float width = plotBounds.getWidth();
    auto inRange = [this] (float level) { return level >= axis.minDb && level <= axis.maxDb; };
    auto horizontalLine = [&] (float level)
    {
        if (width > 0.0f)
            g.fillRect (juce::Rectangle<float> (plotBounds.getX(), truncated (axis.levelToY (level, top, areaHeight)), width, 1.0f));
    };

    g.setColour (scaledAlpha (gridColour, minorLevelAlpha));

    for (int level = -125; level <= 5; level += 10)
        if (inRange ((float) level))
            horizontalLine ((float) level);

    const auto& labels = AxisLabels::dbLabels();
    const auto& values = AxisLabels::dbValues();
    const auto font = axisLabelFont();
    g.setColour (gridColour);

    for (int i = 0; i < labels.size(); ++i)
    {
        const float level = values[(size_t) i];

        if (! inRange (level))
            continue;

        horizontalLine (level);
        // The 26 px box starting at x = 6 ends at 32, 8 px left of the plot. It is 14 px tall and
        // centred on the line.
        labelsOut.push_back (AxisLabel::make (labels[i], juce::Rectangle<float> (6.0f, truncated (axis.levelToY (level, top, areaHeight)) - 7.0f, 26.0f, 14.0f),
                                              font, juce::Justification::centredRight, AxisLabels::levelRank (level)));
    }
}

void SpectrumAnalyzer::drawPianoStrip (juce::Graphics& g)
{
    const auto strip = pianoStripBounds();
    const float minF = axis.minFrequency;
    const float maxF = axis.maxFrequency;
    const float width = plotBounds.getWidth();

    // Frequencies are clamped to the axis range, so keys at the edges are cut at the strip's ends.
    auto xOf = [&] (float f) { return strip.getX() + axis.frequencyToX (std::clamp (f, minF, maxF), width); };
    // Converts frequency to a MIDI note number with A4 = 440 Hz = 69, so 261.63 Hz gives about 60.
    // The 1e-6 floor avoids log2 of zero.
    auto noteAt = [] (float f) { return 12.0f * std::log2 (std::max (f, 1.0e-6f) / 440.0f) + 69.0f; };

    g.setColour (juce::Colour (whiteKeyArgb));
    g.fillRect (strip);

    // One extra note on each side includes keys that are only partly inside the range. The result
    // is limited to MIDI notes 0–127.
    const int lowNote = std::clamp ((int) std::floor (noteAt (minF)) - 1, 0, 127);
    const int highNote = std::clamp ((int) std::ceil (noteAt (maxF)) + 1, 0, 127);

    g.setColour (juce::Colour (keySeparatorArgb));

    for (int n = lowNote; n <= highNote; ++n)
    {
        if (PianoKeys::isBlackKey (n))
            continue;

        const float upper = PianoKeys::whiteKeyUpperEdge (n);

        // A separator is drawn at a white key's upper edge only if that edge lies strictly inside
        // the range and the key is wide enough.
        if (upper > minF && upper < maxF && xOf (upper) - xOf (PianoKeys::whiteKeyLowerEdge (n)) >= minSeparatedKeyWidth)
            g.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (xOf (upper)), strip.getY(), 1.0f, strip.getHeight()));
    }

    const float blackHeight = strip.getHeight() * blackKeyHeightShare;
    g.setColour (juce::Colour (blackKeyArgb));

    for (int n = lowNote; n <= highNote; ++n)
    {
        if (! PianoKeys::isBlackKey (n))
            continue;

        const float lo = PianoKeys::blackKeyLowerEdge (n);
        const float hi = PianoKeys::blackKeyUpperEdge (n);

        if (hi > minF && lo < maxF)
            g.fillRect (juce::Rectangle<float> (xOf (lo), strip.getY(), std::max (1.0f, xOf (hi) - xOf (lo)), blackHeight));
    }

    // C labels at the bottom of their white keys, under the black keys.
    const float freeHeight = strip.getHeight() - blackHeight;

    // Fewer than 5 px below the black keys leaves no room for the C labels.
    if (freeHeight < 5.0f)
        return;

    // The label may reach 3 px up into the black-key zone, limited to the strip height. The font
    // is capped at 10 px.
    const float labelHeight = std::min (freeHeight + 3.0f, strip.getHeight());
    g.setFont (monospaceFont (std::min (labelHeight, maxKeyLabelHeight)));

    for (int n = lowNote; n <= highNote; ++n)
    {
        // Only C notes are labelled. The octave is n / 12 - 1, so note 60 becomes C4.
        if (n % 12 != 0)
            continue;

        const float lo = PianoKeys::whiteKeyLowerEdge (n);
        const float hi = PianoKeys::whiteKeyUpperEdge (n);

        if (! (hi > minF && lo < maxF))
            continue;

        const float xl = xOf (lo);
        const float xu = xOf (hi);

        if (xu - xl >= minLabelledKeyWidth)
            g.drawText ("C" + juce::String (n / 12 - 1),
                        juce::Rectangle<float> (xl, strip.getBottom() - labelHeight, xu - xl, labelHeight),
                        juce::Justification::centred, false);
    }
}

// This rebuilds even when the flag does not change.
void SpectrumAnalyzer::setBandHints (bool on)
{
    bandHints = on;
    rebuildBackground();
    repaint();
}

void SpectrumAnalyzer::setPianoKeyboard (bool on)
{
    if (on == pianoKeyboard)
        return;

    pianoKeyboard = on;
    rebuildBackground();
    // The piano strip changes the plot height, so the curve paths are rebuilt along with the
    // background.
    rebuildCurvePaths();
    curveLayerDirty = true;
    repaint();
}
