// OscilloscopeView: composing a frame (background, waveform image, sweep marker, scrollbar,
// readout) and the incremental waveform image, redrawn column by column. Message thread only.
#include "ui/views/OscilloscopeView.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float secondaryAlpha = 0.7f;
constexpr float ghostPrimaryAlpha = 0.45f;
constexpr float ghostSecondaryAlpha = 0.3f;
constexpr float ghostSaturation = 0.15f;
constexpr float spectralSaturation = 0.85f;
constexpr float spectralBrightness = 0.95f;
constexpr float spectralSpanWidth = 2.0f; // px: neighbouring spans overlap, so the trace has no gaps
// Pixels an outline's corner reaches beside its column: half the 1 px stroke plus a mitre, which
// JUCE cuts off 3 stroke widths beyond the line's end.
constexpr int strokeReach = 4;

constexpr juce::uint8 sweepLineAlpha = 0xcc;
constexpr juce::uint8 sweepFadeAlpha = 0xb2;
constexpr float sweepFadeShare = 0.02f; // of the plot width
constexpr float scrollbarRadius = 3.0f;
constexpr juce::uint8 scrollTrackAlpha = 0x59;
constexpr float thumbAlphaDragging = 0.95f, thumbAlphaIdle = 0.6f;

juce::uint8 alphaByte (float alpha) noexcept
{
    if (! (alpha > 0.0f))
        return 0;

    return alpha >= 1.0f ? (juce::uint8) 255 : (juce::uint8) juce::roundToInt (alpha * 255.0f);
}
} // namespace

juce::Colour OscilloscopeView::traceColour (juce::Colour base, float alphaFactor) const noexcept
{
    // Brightness above 1 lifts the colour toward full brightness and the alpha toward opaque;
    // below 1 it only fades the trace.
    const float value = std::min (1.0f, base.getBrightness() * std::max (1.0f, brightness));
    return juce::Colour (base.getHue(), base.getSaturation(), value, alphaByte (std::min (1.0f, alphaFactor * brightness)));
}

void OscilloscopeView::render (juce::Graphics& g)
{
    if (! backgroundImage.isValid() || updateRenderScale (renderScale))
    {
        rebuildBackground();
        fullRedrawPending = true;
    }

    const bool hasWindow = windowLength > 0 && ! primaryWindow.empty();
    const int plotW = juce::roundToInt (plotArea.getWidth());
    const int plotH = juce::roundToInt (plotArea.getHeight());

    if (hasWindow && fullRedrawPending && plotW > 0 && plotH > 0)
    {
        const int pixelW = std::max (1, juce::roundToInt ((float) plotW * renderScale));
        const int pixelH = std::max (1, juce::roundToInt ((float) plotH * renderScale));

        if (waveformImage.isValid() && waveformImage.getWidth() == pixelW && waveformImage.getHeight() == pixelH)
            waveformImage.clear (waveformImage.getBounds());
        else
            waveformImage = createScaledImage (plotW, plotH, renderScale);

        renderWaveformColumns (0, writtenExtent);

        // As every tick does while the host loops over less than the window.
        if (loopSamples > 0 && loopSamples < windowLength)
            clearWaveformFrom (loopSamples);

        markFrameDirty (plotArea.toNearestInt());
        fullRedrawPending = false;
    }

    composeFrame();

    if (frameImage.isValid())
        drawImageScaled (g, frameImage, 0, 0, getWidth(), getHeight());
    else
        g.fillAll (backgroundColour);

    if (hasWindow)
    {
        if (waveformImage.isValid() && plotW > 0 && plotH > 0)
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (plotArea.toNearestInt());
            g.setOrigin (plotArea.getTopLeft().toInt());
            drawSweepMarker (g, visibleRange());
        }

        drawScrollbar (g);
    }

    drawCursorReadout (g);
}

void OscilloscopeView::composeFrame()
{
    if (! backgroundImage.isValid())
        return;

    if (! frameImage.isValid() || frameImage.getBounds() != backgroundImage.getBounds())
    {
        frameImage = juce::Image (juce::Image::RGB, backgroundImage.getWidth(), backgroundImage.getHeight(), false,
                                  juce::SoftwareImageType());
        frameDirty = getLocalBounds();
    }

    if (frameDirty.isEmpty())
        return;

    juce::Graphics g (frameImage);
    g.addTransform (juce::AffineTransform::scale (renderScale));
    const bool withWaveform = windowLength > 0 && ! primaryWindow.empty() && waveformImage.isValid()
                              && (int) plotArea.getWidth() > 0 && (int) plotArea.getHeight() > 0;

    for (const auto& area : frameDirty)
    {
        juce::Graphics::ScopedSaveState state (g);

        if (! g.reduceClipRegion (area))
            continue;

        drawImageScaled (g, backgroundImage, 0, 0, getWidth(), getHeight());

        if (withWaveform && g.reduceClipRegion (plotArea.toNearestInt()))
        {
            g.setOrigin (plotArea.getTopLeft().toInt());
            drawImageScaled (g, waveformImage, 0, 0, (int) plotArea.getWidth(), (int) plotArea.getHeight());
        }
    }

    frameDirty.clear();
}

juce::Rectangle<int> OscilloscopeView::columnsArea (int first, int last) const noexcept
{
    // Waveform pixels map onto the plot's truncated width; one pixel of margin covers rounding.
    const int pixelW = std::max (1, waveformImage.getWidth());
    const float perPixel = (float) (int) plotArea.getWidth() / (float) pixelW;
    const int x0 = (int) std::floor (plotArea.getX() + (float) first * perPixel) - 1;
    const int x1 = (int) std::ceil (plotArea.getX() + (float) last * perPixel) + 1;
    return juce::Rectangle<int> (x0, (int) plotArea.getY() - 1, x1 - x0, (int) plotArea.getHeight() + 2)
        .getIntersection (plotArea.toNearestInt());
}

void OscilloscopeView::markFrameDirty (juce::Rectangle<int> area)
{
    frameDirty.addWithoutMerging (area);

    if (tickTookSamples)
        tickChanges.addWithoutMerging (area);
}

juce::Rectangle<int> OscilloscopeView::sweepMarkerArea() const noexcept
{
    const int len = windowLength;
    const auto range = visibleRange();

    if (! (writePosition > 0 && writePosition < len) || primaryWindow.empty())
        return {};

    const double at = (double) writePosition / len;
    const double from = (double) range.s0 / len, to = (double) range.s1 / len;

    if (at < from || at > to || to <= from)
        return {};

    // The line at the truncated x, the fade from x + 1 over 2 % of the plot width; a pixel of
    // margin either side for the fade's anti-aliased ends.
    const float x = (float) ((at - from) / (to - from)) * plotArea.getWidth();
    const int left = (int) plotArea.getX() + (int) x - 1;
    const int right = (int) std::ceil (plotArea.getX() + x + 1.0f + plotArea.getWidth() * sweepFadeShare) + 1;
    return juce::Rectangle<int> (left, (int) plotArea.getY() - 1, right - left, (int) plotArea.getHeight() + 2)
        .getIntersection (plotArea.toNearestInt());
}

void OscilloscopeView::drawSweepMarker (juce::Graphics& g, const VisibleRange& range)
{
    const int len = windowLength;

    if (! (writePosition > 0 && writePosition < len))
        return;

    const double at = (double) writePosition / len;
    const double from = (double) range.s0 / len, to = (double) range.s1 / len;

    if (at < from || at > to || to <= from)
        return;

    const float width = plotArea.getWidth(), height = plotArea.getHeight();
    const float x = (float) ((at - from) / (to - from)) * width;
    g.setColour (juce::Colours::white.withAlpha (sweepLineAlpha));
    g.fillRect (juce::Rectangle<float> ((float) (int) x, 0.0f, 1.0f, height));

    // The fade dims the oldest part of the trace just ahead of the sweep.
    const float fadeWidth = width * sweepFadeShare;
    g.setGradientFill (juce::ColourGradient (backgroundColour.withAlpha (sweepFadeAlpha), x + 1.0f, 0.0f,
                                             backgroundColour.withAlpha ((juce::uint8) 0), x + fadeWidth, 0.0f, false));
    g.fillRect (juce::Rectangle<float> (x + 1.0f, 0.0f, fadeWidth, height));
}

void OscilloscopeView::drawScrollbar (juce::Graphics& g)
{
    const auto track = getScrollbarTrack();

    if (track.isEmpty())
        return;

    g.setColour (gridColour.withAlpha (scrollTrackAlpha));
    g.fillRoundedRectangle (track, scrollbarRadius);
    g.setColour (labelColour.withAlpha (alphaByte (thumbDragging ? thumbAlphaDragging : thumbAlphaIdle)));
    g.fillRoundedRectangle (getScrollbarThumb(), scrollbarRadius);
}

//==============================================================================
int OscilloscopeView::columnsBefore (int sample, const VisibleRange& range, double perColumn, int pixelW) noexcept
{
    return (int) std::clamp (std::ceil ((sample - range.s0) / perColumn), 0.0, (double) pixelW);
}

void OscilloscopeView::renderWaveformColumns (int from, int to)
{
    if (! waveformImage.isValid() || windowLength <= 0 || from >= to)
        return;

    const int pixelW = waveformImage.getWidth();
    const int pixelH = waveformImage.getHeight();
    const auto range = visibleRange();

    if (pixelW <= 0 || pixelH <= 0 || range.s1 - range.s0 <= 1)
        return;

    const double perColumn = (double) (range.s1 - range.s0) / pixelW;
    const int first = std::clamp ((int) std::trunc ((from - range.s0) / perColumn), 0, pixelW);
    const int last = columnsBefore (to, range, perColumn, pixelW);

    if (first >= last)
        return;

    // A pixel column shows more than its own samples: a spectral span covers its column and the
    // next and is joined to the span drawn before it; an outline's corner changes the pixels up to
    // a gap away (the fill and stroke between it and its neighbours) and strokeReach away (its
    // mitre). So the pixels around the new samples are redrawn as well, from pieces of trace that
    // reach a gap beyond the pixels a piece's own first and last corners get wrong; each redrawn
    // pixel is then what a redraw of the whole picture gives, and the pieces meet without seams.
    // Empty columns (fewer samples than pixels) stretch every reach by the gap between drawn ones.
    const int gap = (int) std::ceil (1.0 / std::min (1.0, perColumn));
    const int spanReach = gap + 1;
    const bool outlines = drawsOutlines();
    const int cornerReach = std::max (strokeReach, spanReach);
    const int pieceReach = gap + strokeReach;
    const int extent = columnsBefore (writtenExtent, range, perColumn, pixelW);

    ColumnSpan columns;
    columns.clipFirst = std::max (0, first - (outlines ? cornerReach : 0));
    columns.clipLast = std::min (pixelW, last + (outlines ? cornerReach : spanReach));
    columns.outlineFirst = std::max (0, columns.clipFirst - pieceReach);
    columns.outlineLast = std::min (extent, columns.clipLast + pieceReach);
    columns.spanFirst = std::max (0, columns.clipFirst - spanReach);
    columns.spanLast = std::min (extent, columns.clipLast);

    const juce::Rectangle<int> cleared (columns.clipFirst, 0, columns.clipLast - columns.clipFirst, pixelH);
    waveformImage.clear (cleared);
    markFrameDirty (columnsArea (columns.clipFirst, columns.clipLast));

    // JUCE's rasteriser pulls the edges outside a clip into the clip's first and last columns,
    // which would shade those redrawn columns by a level or two. So the clip takes a spare column
    // on either side, whose pictures are put back once the traces are drawn.
    const int spareLeft = columns.clipFirst - 1;
    const int spareRight = columns.clipLast < pixelW ? columns.clipLast : -1;
    copySpareColumns (spareLeft, spareRight, false);
    {
        juce::Graphics g (waveformImage);
        g.reduceClipRegion (juce::Rectangle<int>::leftTopRightBottom (spareLeft >= 0 ? spareLeft : columns.clipFirst, 0,
                                                                      spareRight >= 0 ? spareRight + 1 : pixelW, pixelH));
        drawTraces (g, columns, range, perColumn);
    }
    copySpareColumns (spareLeft, spareRight, true);
}

void OscilloscopeView::copySpareColumns (int left, int right, bool putBack)
{
    const int height = waveformImage.getHeight();
    const auto mode = putBack ? juce::Image::BitmapData::writeOnly : juce::Image::BitmapData::readOnly;
    size_t kept = 0;

    for (const int column : { left, right })
    {
        if (column < 0)
            continue;

        const juce::Image::BitmapData data (waveformImage, column, 0, 1, height, mode);
        const auto pixelBytes = (size_t) data.pixelStride;
        spareColumns.resize (std::max (spareColumns.size(), kept + (size_t) height * pixelBytes));

        for (int y = 0; y < height; ++y, kept += pixelBytes)
        {
            if (putBack)
                std::copy_n (spareColumns.data() + kept, pixelBytes, data.getLinePointer (y));
            else
                std::copy_n (data.getLinePointer (y), pixelBytes, spareColumns.data() + kept);
        }
    }
}

bool OscilloscopeView::drawsOutlines() const noexcept
{
    const bool anyTrace = primaryVisible || secondaryVisible;
    const bool spectral = spectralColouring && ! primaryHues.empty();
    return anyTrace && (! spectral || (ghostVisible && sidechainAvailable && ! ghostPrimaryWindow.empty()));
}

void OscilloscopeView::drawTraces (juce::Graphics& g, const ColumnSpan& columns, const VisibleRange& range,
                                   double perColumn)
{
    const float h = (float) waveformImage.getHeight();
    const TraceArea whole { h * 0.5f, h * 0.5f };
    const TraceArea primaryArea = splitView ? TraceArea { h * 0.25f, h * 0.25f } : whole;
    const TraceArea secondaryArea = splitView ? TraceArea { h * 0.75f, h * 0.25f } : whole;

    const auto primary = referenceOverlay ? referencePrimaryColour : primaryColour;
    const auto secondary = referenceOverlay ? referenceSecondaryColour : secondaryColour;
    const auto ghost = juce::Colour (ghostBaseColour.getHue(), ghostSaturation, ghostBaseColour.getBrightness(),
                                     ghostBaseColour.getAlpha());
    const bool spectral = spectralColouring && ! primaryHues.empty();

    for (const int id : curveDrawOrder)
    {
        if (id == 1 && primaryVisible)
        {
            if (spectral)
                drawSpectralSpans (g, primaryWindow, primaryHues, primaryArea, 1.0f, columns, range, perColumn);
            else
                drawTraceSpans (g, primaryWindow, primaryArea, primary, 1.0f, columns, range, perColumn);
        }
        else if (id == 2 && secondaryVisible)
        {
            if (spectral)
                drawSpectralSpans (g, secondaryWindow, secondaryHues, secondaryArea, secondaryAlpha, columns, range, perColumn);
            else
                drawTraceSpans (g, secondaryWindow, secondaryArea, secondary, secondaryAlpha, columns, range, perColumn);
        }
        else if (id == 0 && ghostVisible && sidechainAvailable && ! ghostPrimaryWindow.empty())
        {
            // The ghost keeps its own colour in reference mode and is never spectrally coloured.
            if (primaryVisible)
                drawTraceSpans (g, ghostPrimaryWindow, primaryArea, ghost, ghostPrimaryAlpha, columns, range, perColumn);

            if (secondaryVisible)
                drawTraceSpans (g, ghostSecondaryWindow, secondaryArea, ghost, ghostSecondaryAlpha, columns, range, perColumn);
        }
    }
}

void OscilloscopeView::drawTraceSpans (juce::Graphics& g, const std::vector<float>& buffer, TraceArea area,
                                       juce::Colour colour, float alphaFactor, const ColumnSpan& columns,
                                       const VisibleRange& range, double perColumn)
{
    // Each column is reduced to its minimum and maximum: the cost follows the plot width,
    // not the number of samples.
    juce::Path path;
    bool started = false;
    const int size = (int) buffer.size();
    columnBottoms.clear();

    for (int c = columns.outlineFirst; c < columns.outlineLast; ++c)
    {
        // The outline shows only written samples: a column ends at the written extent, and the
        // column of the write position ends there, before what is left of the previous sweep.
        const int start = range.s0 + (int) (perColumn * c);
        int end = std::min ({ writtenExtent, range.s1, range.s0 + (int) (perColumn * (c + 1)) });

        if (start < writePosition && writePosition < end)
            end = writePosition;

        if (start >= end || start < 0 || end > size)
            continue;

        const auto [low, high] = std::minmax_element (buffer.begin() + start, buffer.begin() + end);
        const float top = area.yOf (*high, verticalScale);
        const float bottom = std::max (area.yOf (*low, verticalScale), top + 1.0f);

        if (! started)
            path.startNewSubPath ((float) c, top);
        else
            path.lineTo ((float) c, top);

        started = true;
        columnBottoms.emplace_back ((float) c, bottom);
    }

    if (! started)
        return;

    for (auto it = columnBottoms.rbegin(); it != columnBottoms.rend(); ++it)
        path.lineTo (*it);

    path.closeSubPath();
    g.setColour (traceColour (colour, alphaFactor));
    g.fillPath (path);
    g.strokePath (path, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void OscilloscopeView::drawSpectralSpans (juce::Graphics& g, const std::vector<float>& buffer,
                                          const std::vector<float>& hues, TraceArea area, float factor,
                                          const ColumnSpan& columns, const VisibleRange& range, double perColumn)
{
    if (range.s1 - range.s0 < 2)
        return;

    const int size = (int) std::min (buffer.size(), hues.size());
    const float value = std::min (1.0f, spectralBrightness * std::max (1.0f, brightness));
    const auto alpha = alphaByte (std::min (1.0f, factor * brightness));
    bool havePrevious = false;
    float previousTop = 0.0f, previousBottom = 0.0f;

    for (int c = columns.spanFirst; c < columns.spanLast; ++c)
    {
        // Unlike the outline traces, a span takes its whole column: the spans join up anyway.
        const int start = range.s0 + (int) (c * perColumn);
        const int end = std::min (range.s1, range.s0 + (int) ((c + 1) * perColumn));

        if (start >= end || start < 0 || end > size)
            continue;

        const auto [low, high] = std::minmax_element (buffer.begin() + start, buffer.begin() + end);
        const float yTop = area.yOf (*high, verticalScale);
        const float yBottom = std::max (area.yOf (*low, verticalScale), yTop + 1.0f);
        float top = yTop, bottom = yBottom;

        // Joined to the previous span, so steep edges stay connected.
        if (havePrevious)
        {
            top = std::min (yTop, previousBottom);
            bottom = std::max (yBottom, previousTop);
        }

        havePrevious = true;
        previousTop = yTop;
        previousBottom = yBottom;

        const float hue = hues[(size_t) std::clamp ((start + end) / 2, 0, size - 1)];
        g.setColour (juce::Colour (hue, spectralSaturation, value, alpha));
        g.fillRect (juce::Rectangle<float> ((float) c, top, spectralSpanWidth, std::max (2.0f, bottom - top)));
    }
}

void OscilloscopeView::clearWaveformFrom (int sample)
{
    if (! waveformImage.isValid() || windowLength <= 0)
        return;

    const auto range = visibleRange();
    const int pixelW = waveformImage.getWidth();

    if (range.s1 - range.s0 <= 1)
        return;

    const double column = std::trunc ((sample - range.s0) / ((double) (range.s1 - range.s0) / pixelW));

    if (column < 0.0)
    {
        clearWaveform();
    }
    else if (column < pixelW)
    {
        waveformImage.clear ({ (int) column, 0, pixelW - (int) column, waveformImage.getHeight() });
        markFrameDirty (columnsArea ((int) column, pixelW));
    }
}

void OscilloscopeView::clearWaveform()
{
    if (! waveformImage.isValid())
        return;

    waveformImage.clear (waveformImage.getBounds());
    markFrameDirty (plotArea.toNearestInt());
}
