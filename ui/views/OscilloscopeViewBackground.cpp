// OscilloscopeView: plot layout, the visible part of the window and the cached background
// (amplitude and time grids with their labels). Message thread only.
#include "ui/views/OscilloscopeView.h"

#include "ui/look/Fonts.h"
#include "ui/look/ReadoutText.h"
#include "ui/look/ThemeColours.h"

#include <algorithm>
#include <cmath>

namespace
{
// Plot placement (px): amplitude labels on the left, time labels below.
constexpr float plotLeft = 40.0f;
// The margins leave a 40 px strip on the left for amplitude labels and 26 px below for time
// labels; a 400 x 300 component gets the plot (40, 24, 338, 250).
constexpr float plotTop = 24.0f;
constexpr float rightMargin = 22.0f;
constexpr float bottomMargin = 26.0f;

constexpr juce::uint8 centreLineAlpha = 0xcc;
// Fine eighth-lines get 60% of the grid colour's own alpha: a grid alpha of 128 gives 77.
constexpr float fineLineAlphaShare = 0.6f; // of the grid colour's alpha
constexpr juce::uint8 fullScaleAlpha = 0xbf;
constexpr juce::uint8 minorTimeAlpha = 0x4c;
constexpr juce::uint8 majorTimeAlpha = 0x80;
// The time grid divides the whole window, not the visible span: a 500 ms window has major lines
// every 62.5 ms and minor ones every 15.625 ms.
constexpr int majorLinesPerWindow = 8;
constexpr int minorPerMajor = 4;
constexpr float labelFontHeight = 12.0f;
constexpr float amplitudeLabelWidth = 36.0f;
constexpr float timeLabelWidth = 48.0f, timeLabelHeight = 14.0f, timeLabelGap = 2.0f;

// Scrollbar, along the plot's bottom edge while zoomed in.
constexpr float scrollbarHeight = 6.0f;
constexpr float scrollbarBottomGap = 7.0f;
constexpr float minThumbWidth = 16.0f;

// Drops the fraction toward zero, which for the non-negative plot coordinates here puts each 1 px
// line on a whole pixel row or column.
float truncated (float v) noexcept { return (float) (int) v; }
} // namespace

juce::String OscilloscopeView::amplitudeLabelText (float relativeHeight, float scale)
{
    // The label is the sample value that reaches that height, so it divides by the scale: relative
    // height 1 at scale 0.75 reads 1.33.
    return relativeHeight == 0.0f ? juce::String ("0") : ReadoutText::fixed (relativeHeight / scale, 2);
}

juce::String OscilloscopeView::timeLabelText (double ms)
{
    // The int cast truncates, so 62.5 ms reads "62ms"; 1500 ms reads "1.5s".
    return ms >= 1000.0 ? juce::String (ms / 1000.0, 1) + "s" : juce::String ((int) ms) + "ms";
}

float OscilloscopeView::TraceArea::yOf (float sample, float scale) const noexcept
{
    // Positive samples go up (smaller y). The clamp keeps overshoot on the trace's edge: centre
    // 100, half-height 50, scale 0.75 and sample 2 would give 25 but yield 50.
    return std::clamp (centre - sample * halfHeight * scale, centre - halfHeight, centre + halfHeight);
}

// With zoom 2 and scroll 0.7 the scroll clamps to 0.5, so a 24000-sample, 500 ms window shows
// samples 12000..24000 and 250..500 ms. The outer max keeps the clamp's bounds ordered when zoom
// is at or below 1, which pins the fraction to 0. Only s1 is capped at the window length; t1 is
// not.
OscilloscopeView::VisibleRange OscilloscopeView::visibleRange() const noexcept
{
    VisibleRange range;
    const double maxScroll = 1.0 - 1.0 / zoom;
    range.fraction = std::clamp ((double) scroll, 0.0, std::max (0.0, maxScroll));
    range.s0 = (int) (windowLength * range.fraction);
    range.s1 = std::min ((int) (windowLength * (range.fraction + 1.0 / zoom)), windowLength);
    range.t0 = windowMs * range.fraction;
    range.t1 = windowMs * (range.fraction + 1.0 / zoom);
    return range;
}

juce::Rectangle<float> OscilloscopeView::getScrollbarTrack() const noexcept
{
    // The negated comparison also gives no scrollbar when zoom is NaN.
    if (! (zoom > 1.0f) || plotArea.getWidth() <= 2.0f)
        return {};

    // The track is inset 1 px at each side, and its bottom sits 1 px above the plot's bottom edge.
    return { plotArea.getX() + 1.0f, plotArea.getBottom() - scrollbarBottomGap, plotArea.getWidth() - 2.0f,
             scrollbarHeight };
}

juce::Rectangle<float> OscilloscopeView::getScrollbarThumb() const noexcept
{
    const auto track = getScrollbarTrack();

    if (track.isEmpty())
        return {};

    // The thumb shows the visible share of the window but never narrows below 16 px. Track 400 at
    // zoom 4 gives 100 px; fraction 0.375 of the maximum 0.75 puts it 150 px in. A non-empty track
    // means zoom > 1, so the divisor is positive.
    const float thumbWidth = std::max (minThumbWidth, track.getWidth() / zoom);
    const float q = (float) visibleRange().fraction;
    const float x = track.getX() + (track.getWidth() - thumbWidth) * q / (1.0f - 1.0f / zoom);
    return { x, track.getY(), thumbWidth, track.getHeight() };
}

void OscilloscopeView::resized()
{
    const float width = (float) getWidth(), height = (float) getHeight();
    // Each subtraction is clamped, so a component smaller than the margins gets an empty plot
    // area.
    plotArea = { plotLeft, plotTop, std::max (0.0f, std::max (0.0f, width - plotLeft) - rightMargin),
                 std::max (0.0f, std::max (0.0f, height - plotTop) - bottomMargin) };
    // The window starts filling afresh for the new size, and the whole waveform is redrawn.
    writePosition = 0;
    writtenExtent = 0;
    loopSamples = 0;
    fullRedrawPending = true;
    rebuildBackground();
}

void OscilloscopeView::rebuildBackground()
{
    const int width = getWidth();
    const int height = getHeight();

    // A zero-sized component keeps the previous background image.
    if (width < 1 || height < 1)
        return;

    // The image is sized in physical pixels, at least 1 x 1. The transform below lets the drawing
    // code work in component pixels.
    renderScale = juce::Component::getApproximateScaleFactorForComponent (this) * getDisplayScale();
    // Opaque (it holds the fill), so RGB: laying it into the frame is then a plain copy.
    backgroundImage = juce::Image (juce::Image::RGB, std::max (1, juce::roundToInt ((float) width * renderScale)),
                                   std::max (1, juce::roundToInt ((float) height * renderScale)), false,
                                   juce::SoftwareImageType());

    // The whole frame must be recomposed from the new background.
    markFrameDirty (getLocalBounds());
    juce::Graphics g (backgroundImage);
    g.addTransform (juce::AffineTransform::scale (renderScale));

    g.fillAll (backgroundColour);

    // With no plot area, only the fill is drawn.
    if (plotArea.isEmpty())
        return;

    const float px = plotArea.getX(), py = plotArea.getY();
    const float pw = plotArea.getWidth(), ph = plotArea.getHeight();
    auto hLine = [&] (float y) { g.fillRect (juce::Rectangle<float> (px, truncated (y), pw, 1.0f)); };
    auto vLine = [&] (float x) { g.fillRect (juce::Rectangle<float> (truncated (x), py, 1.0f, ph)); };
    const auto fineGrid = gridColour.withAlpha ((juce::uint8) std::min (255, juce::roundToInt (gridColour.getAlpha() * fineLineAlphaShare)));
    const auto axisLabel = juce::Colour (ThemeColours::axisLabel);

    // Amplitude grid.
    if (! splitView)
    {
        // Solid lines sit at each quarter of the half-height from the centre, and the fainter fine
        // lines at the eighths between them.
        const float c = py + ph * 0.5f, h = ph * 0.5f;
        g.setColour (gridColour.withAlpha (centreLineAlpha));
        hLine (c);
        g.setColour (gridColour);

        for (float k : { 0.25f, 0.5f, 0.75f, 1.0f })
        {
            hLine (c - h * k);
            hLine (c + h * k);
        }

        g.setColour (fineGrid);

        for (float k : { 0.125f, 0.375f, 0.625f, 0.875f })
        {
            hLine (c - h * k);
            hLine (c + h * k);
        }

        // Full scale (amplitude 1) lies inside the plot only while the scale leaves headroom.
        if (verticalScale < 1.0f)
        {
            g.setColour (axisLabel.withAlpha (fullScaleAlpha));
            hLine (c - h * verticalScale);
            hLine (c + h * verticalScale);
        }
    }
    else
    {
        // Each half gets a quarter of the plot height as its half-height, with lines at its centre
        // and edges. The divider drawn afterwards at the middle gets the stronger centre alpha.
        for (int half = 0; half < 2; ++half)
        {
            const float h = ph * 0.25f;
            const float c = py + h + (float) half * ph * 0.5f;
            g.setColour (gridColour.withAlpha (centreLineAlpha));
            hLine (c);
            g.setColour (gridColour);
            hLine (c - h);
            hLine (c + h);
        }

        g.setColour (gridColour.withAlpha (centreLineAlpha));
        hLine (py + ph * 0.5f);
    }

    // Time grid over the visible span.
    const auto range = visibleRange();
    // A zero, infinite or NaN window, or an empty span, draws no time lines or labels.
    const double major = (double) windowMs / majorLinesPerWindow;
    const double minor = major / minorPerMajor;
    const double span = range.t1 - range.t0;
    auto xOf = [&] (double t) { return px + (float) (pw * (t - range.t0) / span); };

    if (major > 0.0 && std::isfinite (major) && span > 0.0)
    {
        // Lines that fall on the span's ends stay in, whatever the rounding of the window length.
        const double slack = minor * 1e-6;
        const double t0 = range.t0 - slack, t1 = range.t1 + slack;
        g.setColour (axisLabel.withAlpha (minorTimeAlpha));

        // Each position comes from its index rather than from a running sum, so rounding does not
        // build up. Every fourth index is skipped because the major loop draws it.
        for (auto i = (long long) std::ceil (t0 / minor); (double) i * minor <= t1; ++i)
            if (i % minorPerMajor != 0)
                vLine (xOf ((double) i * minor));

        g.setColour (axisLabel.withAlpha (majorTimeAlpha));
        const auto firstMajor = (long long) std::ceil (t0 / major);

        for (auto i = firstMajor; (double) i * major <= t1; ++i)
            vLine (xOf ((double) i * major));

        // Labels: every second major line at zoom 1 (up to 4/3), every one when zoomed further.
        g.setFont (monospaceLightFont (labelFontHeight));
        g.setColour (axisLabel);
        // Zoom 1.33 gives round(1.5) = 2, so every second line is labelled; zoom 1.5 gives
        // round(1.33) = 1, so every line is. Counting from firstMajor at a start of 0 ms labels a
        // 500 ms window at 0, 125, 250, 375 and 500 ms.
        const int labelStep = juce::roundToInt (2.0f / zoom) >= 2 ? 2 : 1;

        for (auto i = firstMajor; (double) i * major <= t1; i += labelStep)
        {
            const double t = (double) i * major;
            // Each label is centred on its line, 48 px wide, 2 px below the plot.
            g.drawText (timeLabelText (t), juce::Rectangle<float> (xOf (t) - timeLabelWidth * 0.5f, py + ph + timeLabelGap,
                                                               timeLabelWidth, timeLabelHeight),
                        juce::Justification::centred, false);
        }
    }

    // Amplitude labels, in the value the traces reach at each line.
    g.setFont (monospaceLightFont (labelFontHeight));
    g.setColour (axisLabel);
    auto amplitudeText = [&] (float value, float y)
    {
        // The box starts at the component's left edge (px - plotLeft) and is 36 px wide,
        // right-justified, leaving 4 px before the plot. It is centred vertically on the line.
        g.drawText (amplitudeLabelText (value, verticalScale),
                    juce::Rectangle<float> (px - plotLeft, y - labelFontHeight * 0.5f, amplitudeLabelWidth, labelFontHeight),
                    juce::Justification::centredRight, false);
    };

    if (! splitView)
    {
        // The labels stand at the edges and the half-height lines. At scale 0.75 they read 1.33,
        // 0.67, 0, -0.67 and -1.33.
        amplitudeText (0.0f, py + ph * 0.5f);
        amplitudeText (1.0f, py);
        amplitudeText (-1.0f, py + ph);
        amplitudeText (0.5f, py + ph * 0.25f);
        amplitudeText (-0.5f, py + ph * 0.75f);
    }
    else
    {
        for (int half = 0; half < 2; ++half)
        {
            // Each half is labelled at its top, centre and bottom.
            const float top = py + (float) half * ph * 0.5f;
            amplitudeText (1.0f, top);
            amplitudeText (0.0f, top + ph * 0.25f);
            amplitudeText (-1.0f, top + ph * 0.5f);
        }
    }
}
