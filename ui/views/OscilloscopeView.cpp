// OscilloscopeView: construction, the sink operations, the control interface, the curve
// draw order and the colours. The signal path is in OscilloscopeViewSignal.cpp, the drawing
// in OscilloscopeViewRendering.cpp and OscilloscopeViewBackground.cpp, the mouse in
// OscilloscopeViewMouse.cpp.
#include "ui/views/OscilloscopeView.h"

#include "engine/SettingsStore.h"
#include "ui/look/ThemeColours.h"
#include "ui/spectrum/CurveLayer.h"

#include <algorithm>
#include <cmath>

namespace
{
// Clamp ranges for setVerticalScale, and the upper bound for setBrightness, whose lower bound is
// 0.
constexpr float minVerticalScale = 0.1f;
constexpr float maxVerticalScale = 5.0f;
constexpr float maxBrightness = 2.0f;
// Lowest accepted tempo, also used for NaN, so windowMs stays finite. At 20 BPM one beat lasts
// 3000 ms.
constexpr double minBpm = 20.0;
constexpr double bpmTolerance = 0.01; // the editor polls the tempo every 200 ms; ignore jitter
constexpr juce::uint8 gridAlpha = 0x80;
} // namespace

double OscilloscopeView::beatsOfDivision (int division) noexcept
{
    // Divisions outside the range clamp to the ends; for example, -1 gives 0.25 beats.
    static constexpr double beats[numDivisions] = { 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0 };
    return beats[std::clamp (division, 0, numDivisions - 1)];
}

OscilloscopeView::OscilloscopeView()
    : AudioVisualizerBase (fifoCapacity, historyLength),
      ghostFifo (fifoCapacity, historyLength)
{
    // The trace colours start from the theme. setTraceColours can replace them, and
    // applyThemeColours leaves them as they are.
    primaryColour = juce::Colour (ThemeColours::primaryTrace);
    secondaryColour = juce::Colour (ThemeColours::secondaryTrace);
    referencePrimaryColour = juce::Colour (ThemeColours::referencePrimary);
    referenceSecondaryColour = juce::Colour (ThemeColours::referenceSecondary);
    applyThemeColours();
    setOpaque (true);
    // The stored draw order is read once here; later changes come through setCurveDrawOrder.
    loadCurveDrawOrder();
}

OscilloscopeView::~OscilloscopeView()
{
    // Stops the ticks before the members are destroyed, then drops any hint this view still holds.
    stopTimer();
    hintHandle.release();
}

//==============================================================================
void OscilloscopeView::pushBuffer (const juce::AudioBuffer<float>& buffer)
{
    AudioVisualizerBase::pushBuffer (buffer);
}

void OscilloscopeView::setSampleRate (double rate)
{
    AudioVisualizerBase::setSampleRate (rate);
}

void OscilloscopeView::setTransport (double ppqAtBlockEnd, bool playing, double loopLengthBeats)
{
    // Three separate relaxed stores, so a reader may see values from two different blocks.
    transportPpq.store (ppqAtBlockEnd, std::memory_order_relaxed);
    transportLoopBeats.store (loopLengthBeats, std::memory_order_relaxed);
    transportPlaying.store (playing, std::memory_order_relaxed);
}

void OscilloscopeView::pushGhostBuffer (const juce::AudioBuffer<float>& buffer)
{
    // Ghost samples go into their own FIFO, apart from the base's.
    ghostFifo.push (buffer);
}

//==============================================================================
void OscilloscopeView::markFullRedraw()
{
    // Asks the next paint to redraw the whole trace, not just the new part.
    fullRedrawPending = true;
    repaint();
}

void OscilloscopeView::setPrimaryVisible (bool visible)
{
    primaryVisible = visible;
    markFullRedraw();
}

void OscilloscopeView::setSecondaryVisible (bool visible)
{
    secondaryVisible = visible;
    markFullRedraw();
}

void OscilloscopeView::setGhostVisible (bool visible)
{
    ghostVisible = visible;
    markFullRedraw();
}

void OscilloscopeView::setChannelMode (int mode)
{
    // The window buffers keep their old content until the sweep overwrites it.
    channelMode = (mode == 1 || mode == 2 || mode == 3) ? mode : 0;
    // The envelopes restart from zero, so levels from the previous mode do not carry over.
    fastEnvelope = slowEnvelope = 0.0f;
    ghostFastEnvelope = ghostSlowEnvelope = 0.0f;
    markFullRedraw();
}

void OscilloscopeView::setSidechainAvailable (bool available)
{
    // An unchanged state skips the full redraw.
    if (available == sidechainAvailable)
        return;

    sidechainAvailable = available;
    markFullRedraw();
}

void OscilloscopeView::setReferenceOverlay (bool on)
{
    referenceOverlay = on;
    markFullRedraw();
}

//==============================================================================
void OscilloscopeView::setVerticalScale (float scale)
{
    // NaN is ignored; infinities clamp to the limits.
    if (std::isnan (scale))
        return; // not a value: keep the scale in use

    verticalScale = std::clamp (scale, minVerticalScale, maxVerticalScale);
    fullRedrawPending = true;
    // Unlike markFullRedraw, this also rebuilds the background before repainting.
    rebuildBackground();
    repaint();
}

void OscilloscopeView::setTimeDivision (int division)
{
    timeDivision = std::clamp (division, 0, numDivisions - 1);
    updateTimeWindow();

    // Zeroing every window and hue buffer discards the previous sweep, whose time base no longer
    // matches.
    for (auto* buffer : { &primaryWindow, &secondaryWindow, &ghostPrimaryWindow, &ghostSecondaryWindow,
                          &primaryHues, &secondaryHues })
        std::fill (buffer->begin(), buffer->end(), 0.0f);

    // The first sweep after a division change may not run ahead of the samples received since.
    resetWindowCounters();
    samplesSinceReset = 0;

    clearWaveform();

    repaint();
}

void OscilloscopeView::resetWindowCounters() noexcept
{
    writePosition = 0;
    writtenExtent = 0;
    loopSamples = 0;
    hueProgress = 0;
}

void OscilloscopeView::setHostBpm (double bpm)
{
    // Example: NaN or 12 gives 20; 120 stays 120.
    const double value = std::isnan (bpm) ? minBpm : std::max (bpm, minBpm);

    // Changes under 0.01 BPM leave the window and background as they are.
    if (std::abs (value - hostBpm) < bpmTolerance)
        return;

    hostBpm = value;
    updateTimeWindow();
}

void OscilloscopeView::updateTimeWindow()
{
    // Example: 120 BPM at division 2 (1 beat) gives 60000 / 120 × 1 = 500 ms.
    windowMs = (float) (60000.0 / hostBpm) * (float) beatsOfDivision (timeDivision);
    rebuildBackground();
    repaint();
}

void OscilloscopeView::setSpectralColouring (bool on)
{
    spectralColouring = on;
    markFullRedraw();
}

void OscilloscopeView::setSplitView (bool on)
{
    splitView = on;
    fullRedrawPending = true;
    rebuildBackground();
    repaint();
}

void OscilloscopeView::setDbCursorEnabled (bool on)
{
    dbCursorEnabled = on;

    // Turning the cursor off also clears an active cursor.
    if (! on)
        cursorActive = false;

    repaint();
}

void OscilloscopeView::setBrightness (float value)
{
    if (std::isnan (value))
        return; // not a value: keep the brightness in use

    brightness = std::clamp (value, 0.0f, maxBrightness);
    markFullRedraw();
}

//==============================================================================
void OscilloscopeView::setCurveDrawOrder (const std::vector<int>& ids)
{
    // The ids are stored as given, without the size check that loadCurveDrawOrder applies.
    curveDrawOrder = ids;
    markFullRedraw();
}

void OscilloscopeView::loadCurveDrawOrder()
{
    // The spectrum view stores its six layer ids; the scope keeps the relative order of
    // the ghost, primary and secondary traces from them.
    auto ids = CurveLayer::parseOrder (::loadCurveDrawOrder(), CurveLayer::ghost, CurveLayer::secondary);

    // Any other count falls back to ghost, primary, secondary.
    if (ids.size() != 3)
        ids = { CurveLayer::ghost, CurveLayer::primary, CurveLayer::secondary };

    curveDrawOrder = ids;
}

void OscilloscopeView::applyThemeColours()
{
    ghostBaseColour = juce::Colour (ThemeColours::mutedText);
    backgroundColour = juce::Colour (ThemeColours::background);
    gridColour = juce::Colour (ThemeColours::surface).withAlpha (gridAlpha);
    labelColour = juce::Colour (ThemeColours::mutedText);
    // Theme colours feed both the background and the traces, so this rebuilds the background and
    // marks a full redraw.
    fullRedrawPending = true;
    rebuildBackground();
    repaint();
}

void OscilloscopeView::setTraceColours (juce::Colour primary, juce::Colour secondary,
                                        juce::Colour referencePrimary, juce::Colour referenceSecondary)
{
    primaryColour = primary;
    secondaryColour = secondary;
    referencePrimaryColour = referencePrimary;
    referenceSecondaryColour = referenceSecondary;
    markFullRedraw();
}
