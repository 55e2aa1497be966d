// SpectrumAnalyzer: the mouse. Cursor readout state, hover hints, audition of a narrow band
// from the plot (right button) and of the named bands from the band strip, Ctrl+wheel zoom of
// the level range. The overlays that show this state are drawn in SpectrumAnalyzerOverlays.cpp.
// Message thread only.
#include "ui/spectrum/SpectrumAnalyzer.h"

#include "ui/look/Fonts.h"
#include "ui/spectrum/CursorReadout.h"
#include "ui/spectrum/SpectrumAxes.h"

#include <cmath>

namespace
{
// The band strip: pixel rows 3 to 19 of the view, above the plot.
constexpr int bandStripTop = 3;
// The bottom row, 19, is inclusive and matches the band rule's row in the background drawing.
constexpr int bandStripBottom = 19;
constexpr float bandStripHeight = 16.0f; // what is repainted when the hovered band changes

// Plot audition: Q runs from 10 at the top of the plot to 0.5 at the bottom.
constexpr float topQ = 10.0f;
constexpr float bottomQ = 0.5f;

// What the audition callbacks send when an audition stops.
constexpr float idleFrequency = 1000.0f;
constexpr float idlePlotQ = 0.5f;
constexpr float idleBandQ = 1.0f;

// Ctrl+wheel zoom: 8 % per wheel unit, both ends scaled toward or away from 0 dB.
constexpr float zoomPerWheelUnit = 0.08f;
// These limits bound the multiplier for a single wheel event.
constexpr float minZoomFactor = 0.1f, maxZoomFactor = 4.0f;
constexpr float lowestMinDb = -120.0f, highestMinDb = -12.0f;
constexpr float lowestMaxDb = -24.0f, highestMaxDb = 12.0f;
// A zoom-in that would leave less than 12 dB between the ends is refused entirely rather than
// clamped.
constexpr float narrowestRangeDb = 12.0f;

// Audition marker: points along the axis, and the label font and padding.
constexpr int markerPoints = 256;
constexpr float auditionLabelFontHeight = 12.0f;
constexpr int auditionLabelPadding = 8;

constexpr int priorityHover = 20;

// d is the fraction of the plot height from the top, clamped to the plot. The top gives Q = 10,
// the middle 5.25 and the bottom 0.5. A zero-height plot gives 0.5.
float qForHeight (float y, juce::Rectangle<float> plot)
{
    const float d = plot.getHeight() > 0.0f
                        ? juce::jlimit (0.0f, plot.getHeight(), y - plot.getY()) / plot.getHeight()
                        : 1.0f;
    return (1.0f - d) * (topQ - bottomQ) + bottomQ;
}
} // namespace

// The test is half-open: the left and top edges count as inside, the right and bottom edges do
// not.
bool SpectrumAnalyzer::isInPlot (juce::Point<float> p) const noexcept
{
    return p.x >= plotBounds.getX() && p.y >= plotBounds.getY() && p.x < plotBounds.getRight()
           && p.y < plotBounds.getBottom();
}

// Unlike isInPlot, both ends are inclusive, and the vertical test uses the integer e.y.
bool SpectrumAnalyzer::isInBandStrip (const juce::MouseEvent& e) const noexcept
{
    return e.y >= bandStripTop && e.y <= bandStripBottom && e.position.x >= plotBounds.getX()
           && e.position.x <= plotBounds.getRight();
}

int SpectrumAnalyzer::bandUnder (float x) const noexcept
{
    const float f = axis.xToFrequency (x - plotBounds.getX(), plotBounds.getWidth());
    return bandIndexAt (f);
}

// Only the strip area is repainted, since a change of hover band affects nothing else.
void SpectrumAnalyzer::repaintBandStrip()
{
    repaint (juce::Rectangle<float> (plotBounds.getX(), (float) bandStripTop, plotBounds.getWidth(), bandStripHeight)
                 .getSmallestIntegerContainer());
}

void SpectrumAnalyzer::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const bool inPlot = isInPlot (p);

    if (inPlot)
    {
        cursorX = p.x;
        cursorY = p.y;
        cursorFrequency = axis.xToFrequency (p.x - plotBounds.getX(), plotBounds.getWidth());

        float top = plotBounds.getY();
        float height = plotBounds.getHeight();

        // In split view, each half maps the full dB range over half the height, so the level
        // depends on which half the cursor is in.
        if (splitView)
        {
            height *= 0.5f;

            if (p.y >= plotBounds.getY() + height)
                top += height;
        }

        // Linear interpolation from maxDb at the top to minDb at the bottom. With -100 to 0 dB, a
        // point a quarter of the way down reads -25 dB.
        cursorLevelDb = height > 0.0f ? axis.minDb + (1.0f - (p.y - top) / height) * (axis.maxDb - axis.minDb)
                                      : axis.minDb;
        cursorVisible = true;
        repaint();
    }
    else if (cursorVisible)
    {
        cursorVisible = false;
        repaint();
    }

    // The band strip takes priority over the plot only while band hints are on.
    const int zone = (bandHints && isInBandStrip (e)) ? hoverZoneBandStrip : (inPlot ? hoverZonePlot : hoverZoneNone);

    // A hint is pushed only on a change of zone. Replacing hoverHint, or releasing it, removes the
    // previous hint.
    if (zone != hoverZone)
    {
        hoverZone = zone;

        if (hintManager != nullptr)
        {
            if (zone == hoverZoneBandStrip)
                hoverHint = hintManager->push ("CLICK | DRAG", "L: pass  R: reject  |  Cmd: keep", priorityHover);
            else if (zone == hoverZonePlot)
                hoverHint = hintManager->push ("R CLICK | DRAG", "Audition freq  |  Change Q", priorityHover);
            else
                hoverHint.release();
        }

        setMouseCursor (zone == hoverZoneBandStrip ? juce::MouseCursor::PointingHandCursor
                                                   : juce::MouseCursor::NormalCursor);
    }

    const int band = zone == hoverZoneBandStrip ? bandUnder (p.x) : -1;

    if (band != hoverBand)
    {
        hoverBand = band;
        repaintBandStrip();
    }
}

void SpectrumAnalyzer::mouseExit (const juce::MouseEvent&)
{
    if (cursorVisible)
    {
        cursorVisible = false;
        repaint();
    }

    hoverZone = hoverZoneNone;
    hoverHint.release();
    setMouseCursor (juce::MouseCursor::NormalCursor);

    if (hoverBand != -1)
    {
        hoverBand = -1;
        repaintBandStrip();
    }
}

// The background is rebuilt because the strip shows accent markers for activeBand. Q is the centre
// frequency over the bandwidth: 250–500 Hz gives centre 375 and Q 1.5.
void SpectrumAnalyzer::startBandAudition (int band)
{
    const auto& entry = FrequencyBand::table()[(size_t) band];
    activeBand = band;
    activeBandLow = entry.lowHz;
    activeBandHigh = entry.highHz;
    rebuildBackground();
    repaint();

    const float centre = 0.5f * (entry.lowHz + entry.highHz);

    if (onBandAudition)
        onBandAudition (true, centre, centre / (entry.highHz - entry.lowHz), activeBandReject);
}

void SpectrumAnalyzer::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;

    if (bandHints && isInBandStrip (e))
    {
        if (const int band = bandUnder (p.x); band >= 0)
        {
            // Both modifiers are stored before the start call, since it passes activeBandReject to
            // the callback. Keep is read later in mouseUp.
            activeBandKeep = e.mods.isCommandDown();
            activeBandReject = e.mods.isRightButtonDown();
            startBandAudition (band);
            return;
        }
    }

    // Clicks in the level-label margin do nothing.
    if (p.x < plotBounds.getX())
        return;

    // A left click in the plot ends any band audition and resets the curves.
    if (! e.mods.isRightButtonDown())
    {
        if (isInPlot (p))
        {
            stopBandAudition();
            resetCurves();
        }

        return;
    }

    if (! isInPlot (p))
        return;

    // The cursor readout is hidden while the audition marker is shown.
    cursorVisible = false;
    auditionActive = true;
    auditPlot (axis.xToFrequency (p.x - plotBounds.getX(), plotBounds.getWidth()), qForHeight (p.y, plotBounds));
}

void SpectrumAnalyzer::auditPlot (float frequency, float q)
{
    auditionFrequency = frequency;
    auditionQ = q;
    updateAuditionLabel();
    buildAuditionMarker (plotBounds.getWidth(), plotBounds.getHeight(), axis);

    if (onAudition)
        onAudition (true, auditionFrequency, auditionQ);

    repaint();
}

void SpectrumAnalyzer::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = e.position;

    // While a band audition runs, dragging across the strip switches to the band under the mouse.
    if (bandHints && activeBand >= 0 && isInBandStrip (e))
    {
        if (const int band = bandUnder (p.x); band >= 0 && band != activeBand)
            startBandAudition (band);
    }

    if (! auditionActive)
        return;

    // The drag follows the mouse beyond the plot's edges, held at the axis ends.
    const float width = plotBounds.getWidth();
    float frequency = axis.minFrequency;

    // x is clamped to the plot width, so the frequency is held at the axis ends. A zero-width plot
    // falls back to minFrequency.
    if (width > 0.0f)
    {
        const float t = juce::jlimit (0.0f, width, p.x - plotBounds.getX()) / width;
        frequency = axis.scale == FrequencyAxis::linear
                        ? axis.minFrequency + t * (axis.maxFrequency - axis.minFrequency)
                        : axis.minFrequency * std::exp2 (t * axis.octaves);
        frequency = juce::jlimit (axis.minFrequency, axis.maxFrequency, frequency);
    }

    auditPlot (frequency, qForHeight (p.y, plotBounds));
}

void SpectrumAnalyzer::mouseUp (const juce::MouseEvent& e)
{
    // A band audition started without Cmd stops on any button release.
    if (activeBand >= 0 && ! activeBandKeep)
        stopBandAudition();

    // The event carries the buttons as they were before the release.
    if (auditionActive && e.mods.isRightButtonDown())
    {
        auditionActive = false;
        auditionMarker.clear();

        if (onAudition)
            onAudition (false, idleFrequency, idlePlotQ);

        repaint();
    }
}

void SpectrumAnalyzer::stopBandAudition()
{
    if (activeBand < 0)
        return;

    activeBandLow = 0.0f;
    activeBandHigh = 0.0f;
    activeBandKeep = false;
    activeBandReject = false;
    activeBand = -1;
    rebuildBackground();
    repaint();

    if (onBandAudition)
        onBandAudition (false, idleFrequency, idleBandQ, false);
}

// Without Cmd or outside the plot, the event is passed to the base class, which can forward it to
// a parent.
void SpectrumAnalyzer::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! e.mods.isCommandDown() || ! isInPlot (e.position))
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    const float delta = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;

    if (std::abs (delta) < 1.0e-5f)
        return;

    // Both ends are scaled toward or away from 0 dB. A delta of 1 gives 0.92, taking -100 dB to
    // -92; a delta of -1 gives 1.08, taking it to -108. A maximum at 0 dB stays put.
    const float factor = juce::jlimit (minZoomFactor, maxZoomFactor, 1.0f - zoomPerWheelUnit * delta);
    const float newMin = juce::jlimit (lowestMinDb, highestMinDb, axis.minDb * factor);
    const float newMax = juce::jlimit (lowestMaxDb, highestMaxDb, axis.maxDb * factor);

    if (newMax - newMin < narrowestRangeDb)
        return;

    // Once both ends are held at their limits, nothing changes and no callback fires.
    if (std::abs (newMin - axis.minDb) < 1.0e-4f && std::abs (newMax - axis.maxDb) < 1.0e-4f)
        return;

    setDbRange (newMin, newMax);

    if (onDbRangeChanged)
        onDbRangeChanged();
}

void SpectrumAnalyzer::updateAuditionLabel()
{
    auditionLabel = CursorReadout::auditionLabelText (auditionFrequency);
    // The width includes the padding and is rounded up to whole pixels.
    auditionLabelWidth = (int) std::ceil (monospaceFont (auditionLabelFontHeight).getStringWidthFloat (auditionLabel))
                         + auditionLabelPadding;
}

// Builds a closed, filled shape in plot-local coordinates. It starts at the bottom-left, follows
// the response curve and returns at the bottom-right.
void SpectrumAnalyzer::buildAuditionMarker (float plotWidth, float plotHeight, const FrequencyAxis& plotAxis)
{
    // The response of the two band-pass stages: -20 log10 (1 + Q^2 (f/fc - fc/f)^2), 0 dB at fc.
    auditionMarker.clear();
    auditionMarker.startNewSubPath (0.0f, plotHeight);

    const float logMin = std::log2 (plotAxis.minFrequency);
    const float logMax = std::log2 (plotAxis.maxFrequency);
    const float range = plotAxis.maxDb - plotAxis.minDb;
    const float fc = auditionFrequency;
    const float q = auditionQ;

    for (int i = 0; i < markerPoints; ++i)
    {
        // Samples are spaced evenly in log frequency from minFrequency (i = 0) to maxFrequency (i
        // = 255), whatever the axis scale.
        const float f = std::exp2 ((float) i / (float) (markerPoints - 1) * (logMax - logMin) + logMin);
        const float x = plotAxis.frequencyToX (f, plotWidth);
        const float detune = f / fc - fc / f;
        // With Q = 1 and f = 2·fc, detune is 1.5, giving -20 log10 (3.25) ≈ -10.2 dB.
        const float level = -20.0f * std::log10 (1.0f + q * q * detune * detune);
        // Levels below minDb are pinned to the bottom of the plot. A zero range puts the whole
        // curve at the top.
        const float y = range != 0.0f
                            ? (1.0f - (std::max (level, plotAxis.minDb) - plotAxis.minDb) / range) * plotHeight
                            : 0.0f;
        auditionMarker.lineTo (x, y);
    }

    auditionMarker.lineTo (plotWidth, plotHeight);
    auditionMarker.closeSubPath();
}

void SpectrumAnalyzer::setHintManager (HintManager* manager)
{
    // Both held hints are dropped before the manager changes. Resetting hoverZone makes the next
    // mouse move push a hint to the new manager.
    hoverHint.release();
    messageHint.release();
    hintManager = manager;
    hoverZone = hoverZoneNone;
}
