// SpectrumAnalyzer: construction, sink operations, the control and settings interfaces,
// reference lines and the curve draw order.
// The analysis itself is in SpectrumAnalyzerAnalysis.cpp, the drawing in SpectrumAnalyzerRendering.cpp.
#include "ui/spectrum/SpectrumAnalyzer.h"

#include "engine/SettingsStore.h"
#include "platform/Folders.h"
#include "ui/look/ThemeColours.h"
#include "ui/spectrum/CurveLayer.h"
#include "ui/spectrum/SpectrumAxes.h"

#include <cmath>

// The sidechain FIFO gets the same capacity as the main FIFO (32768 samples), so either input can
// hold the same backlog between timer ticks.
SpectrumAnalyzer::GhostAnalysis::GhostAnalysis()
    : fifo (ghostFifoCapacity, 1)
{
}

namespace
{
constexpr float fullscreenFontSize = 14.0f;
// Upper bound for setBrightness; 1.0 is the default, so brightness can reach twice the default and
// no further.
constexpr float maxBrightness = 2.0f;

// Four corner brackets on a 12 x 12 box.
const char* const fullscreenIconSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 12 12">)"
    R"(<path d="M0,3.5 L0,0 L3.5,0" fill="none" stroke="black" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"/>)"
    R"(<path d="M8.5,0 L12,0 L12,3.5" fill="none" stroke="black" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"/>)"
    R"(<path d="M0,8.5 L0,12 L3.5,12" fill="none" stroke="black" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"/>)"
    R"(<path d="M12,8.5 L12,12 L8.5,12" fill="none" stroke="black" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"/>)"
    R"(</svg>)";
} // namespace

SpectrumAnalyzer::SpectrumAnalyzer()
    : AudioVisualizerBase (mainFifoCapacity, mainHistoryLength),
      curveDrawOrder (CurveLayer::defaultOrder()),
      fullscreenButton ("FS", ThemeColours::accent, fullscreenFontSize)
{
    // Tuned FFT plans are remembered for the next run in the user's cache folder: they can
    // always be measured again.
    RealFft::setWisdomFile (Folders::getOvelinCacheFolder().getChildFile ("fftw-wisdom.txt"));

    // Captures this, so pathBuilder may only be called while this view exists; the target curve
    // builds its paths through it with the same geometry as the live curves.
    pathBuilder = [this] (juce::Path& path, const std::vector<float>& levels, float width, float height,
                          bool fill, float yOffset)
    {
        buildCurvePath (path, levels, width, height, fill, yOffset);
    };

    primaryColour = juce::Colour (ThemeColours::primaryTrace);
    secondaryColour = juce::Colour (ThemeColours::secondaryTrace);
    referencePrimaryColour = juce::Colour (ThemeColours::referencePrimary);
    referenceSecondaryColour = juce::Colour (ThemeColours::referenceSecondary);

    // The presets fill the first slots; every slot after them gets a fresh line from makeNew, so
    // all maxLines entries hold a valid line even beyond referenceLineCount.
    const auto& presets = ReferenceLine::presets();
    std::copy (presets.begin(), presets.end(), referenceLines.begin());

    for (int slot = (int) presets.size(); slot < ReferenceLine::maxLines; ++slot)
        referenceLines[(size_t) slot] = ReferenceLine::makeNew (slot);

    // Runs after the trace colours above are set, because it copies the theme colours and the
    // trace colours stored for this theme, which may replace them.
    applyThemeColours();

    // The engine starts from this view's own defaults for channel mode, slope and decay, so the
    // view's getters and the engine agree before the first frame.
    engine.setChannelMode (channelMode);
    engine.setSlopeDb (slopeDb);
    engine.setDecay (curveDecay);

    setFftOrder (SpectrumAnalysisEngine::defaultOrder);
    setOpaque (true);

    // setCurveDrawOrder and resetCurveDrawOrder call this, so a caller that replaces the callback
    // also drops the redraw it triggers.
    onCurveDrawOrderChanged = [this] { markCurvesChanged(); };
    // Neither stores nor notifies; a stored order of the wrong size leaves the default order from
    // the initialiser in place.
    restoreCurveDrawOrder();

    // The icon size of 12 matches the SVG's 12 x 12 view box.
    fullscreenButton.setIcon (fullscreenIconSvg, 12.0f);
    fullscreenButton.setClickingTogglesState (true);
    fullscreenButton.onClick = [this]
    {
        // The toggle has already flipped when onClick runs, so the callback receives the new
        // state; with no callback set, a click only toggles the button.
        if (onFullscreen)
            onFullscreen (fullscreenButton.getToggleState());
    };
    addAndMakeVisible (fullscreenButton);
}

SpectrumAnalyzer::~SpectrumAnalyzer()
{
    // Stops the base's timer first, so no tick can reach processNewAudio while this view's members
    // are being destroyed.
    stopTimer();
}

void SpectrumAnalyzer::pushBuffer (const juce::AudioBuffer<float>& buffer)
{
    AudioVisualizerBase::pushBuffer (buffer);
}

void SpectrumAnalyzer::setSampleRate (double rate)
{
    AudioVisualizerBase::setSampleRate (rate);
}

void SpectrumAnalyzer::pushGhostBuffer (const juce::AudioBuffer<float>& buffer)
{
    // Audio thread: only the FIFO is written here; the ghost is analysed later in the timer on the
    // message thread.
    ghost.fifo.push (buffer);
}

void SpectrumAnalyzer::markCurvesChanged()
{
    // Only flags are set here; render rebuilds the curve layer and the reference-line cache when
    // it next sees them.
    curveLayerDirty = true;
    referenceLinesDirty = true; // a line's colour, label or state may be what changed
    repaint();
}

void SpectrumAnalyzer::setPrimaryVisible (bool shouldBeVisible)
{
    primaryVisible = shouldBeVisible;
    markCurvesChanged();
}

void SpectrumAnalyzer::setSecondaryVisible (bool shouldBeVisible)
{
    secondaryVisible = shouldBeVisible;
    markCurvesChanged();
}

void SpectrumAnalyzer::setGhostVisible (bool shouldBeVisible)
{
    // The ghost is analysed while hidden, so showing it starts from its latest frame.
    if (shouldBeVisible && ! ghostVisible)
    {
        // Without this copy the display curves would blend from whatever frame was shown when the
        // ghost was last hidden.
        ghost.displayPrimaryDb = ghost.newPrimaryDb;
        ghost.displaySecondaryDb = ghost.newSecondaryDb;
    }

    ghostVisible = shouldBeVisible;
    markCurvesChanged();
}

void SpectrumAnalyzer::setFrozen (bool shouldBeFrozen)
{
    // Only stored; while frozen, audioRepaintArea reports that nothing moved.
    frozen = shouldBeFrozen;
}

void SpectrumAnalyzer::setChannelMode (int mode)
{
    engine.setChannelMode (mode);
    // Read back from the engine because it clamps the mode: 7, for example, becomes 0, and the
    // view must mirror that value.
    channelMode = engine.getChannelMode();
    // A new mode gives the primary and secondary curves a different meaning, so the old curves,
    // the ghost and the holds are cleared.
    resetCurves();
}

void SpectrumAnalyzer::setPeakHold (bool enabled)
{
    peakHold.enabled = enabled;
    resetCurves();
}

void SpectrumAnalyzer::setOverlapFactor (int overlap)
{
    overlapFactor = std::clamp (overlap, minOverlap, maxOverlap);
    // For example, fftSize 8192 with overlap 4 gives a hop of 2048; at the smallest size, 256 with
    // overlap 16, it gives 16. The max keeps the hop at least 1.
    hopSize = std::max (1, fftSize / overlapFactor);
    // The next frame counts a full hop from now instead of continuing a count made under the old
    // hop.
    hopCounter = 0;
}

void SpectrumAnalyzer::setSmoothingMode (int mode)
{
    smoothingMode = mode;
    // The raw mode is stored here; for an unknown value the engine keeps its current strategy but
    // stores the mode as well.
    engine.setSmoothing (mode);
    markCurvesChanged();
}

void SpectrumAnalyzer::setCurveDecay (float decay)
{
    // Needed because std::clamp passes NaN through unchanged; an infinity is clamped instead, so
    // +inf becomes 1.
    if (std::isnan (decay))
        return;

    curveDecay = std::clamp (decay, 0.0f, 1.0f);
    engine.setDecay (curveDecay);
}

void SpectrumAnalyzer::setSlopeDb (float dbPerOctave)
{
    if (std::isnan (dbPerOctave))
        return;

    // For example, +20 becomes +9 dB per octave and -12 becomes -9.
    slopeDb = std::clamp (dbPerOctave, -SpectrumAnalysisEngine::maxSlopeDbPerOctave,
                          SpectrumAnalysisEngine::maxSlopeDbPerOctave);
    engine.setSlopeDb (slopeDb);
    markCurvesChanged();
}

void SpectrumAnalyzer::setCurveSimplify (bool on)
{
    curveSimplify = on;
    markCurvesChanged();
}

void SpectrumAnalyzer::setSplitView (bool on)
{
    // Skips an unchanged value so the background and paths are not rebuilt for nothing.
    if (on == splitView)
        return;

    splitView = on;
    rebuildBackground();
    rebuildCurvePaths();
    repaint();
}

void SpectrumAnalyzer::setDbRange (float minDb, float maxDb)
{
    axis.setLevelRange (minDb, maxDb);
    // The floor follows the axis after it has stored the range, so the engine floors levels at the
    // plot's bottom edge (the engine clamps it again to -300..0 dB).
    engine.setFloorDb (axis.minDb);
    rebuildBackground();
    rebuildCurvePaths();
    repaint();
}

void SpectrumAnalyzer::setFrequencyRange (float minHz, float maxHz)
{
    axis.setFrequencyRange (minHz, maxHz);
    // Copied right after the axis stores the range and before the bin positions are computed, so
    // it keeps the asked value even when the plot's left edge ends up higher.
    userMinFrequency = axis.minFrequency;

    // Before the first layout the plot has no width and there are no positions to compute.
    if (plotBounds.getWidth() > 0.0f)
        computeBinPositions();

    rebuildBackground();
    rebuildCurvePaths();
    repaint();
}

void SpectrumAnalyzer::setFrequencyScale (int scale)
{
    // Any value other than linear selects the logarithmic scale.
    const int newScale = scale == FrequencyAxis::linear ? FrequencyAxis::linear : FrequencyAxis::logarithmic;

    if (newScale == axis.scale)
        return;

    axis.scale = newScale;

    if (plotBounds.getWidth() > 0.0f)
        computeBinPositions();

    rebuildBackground();
    rebuildCurvePaths();
    repaint();
}

void SpectrumAnalyzer::setReferenceOverlay (bool on)
{
    referenceOverlay = on;
    markCurvesChanged();
}

void SpectrumAnalyzer::setBandAudition (bool active, float centre, float q, bool reject)
{
    // Only forwarded; this view keeps no state for an audition started this way.
    if (onBandAudition)
        onBandAudition (active, centre, q, reject);
}

void SpectrumAnalyzer::setTargetVisible (bool shouldBeVisible)
{
    targetVisible = shouldBeVisible;
    markCurvesChanged();
}

void SpectrumAnalyzer::setFillMode (int mode)
{
    fillMode = mode;
    markCurvesChanged();
}

void SpectrumAnalyzer::setHighDpi (bool on)
{
    highDpi = on;
    markCurvesChanged();
}

void SpectrumAnalyzer::setShowTooltip (bool on)
{
    showTooltip = on;
    repaint();
}

void SpectrumAnalyzer::setBrightness (float value)
{
    if (std::isnan (value))
        return;

    brightness = std::clamp (value, 0.0f, maxBrightness);
    markCurvesChanged();
}

void SpectrumAnalyzer::setPrimaryColour (juce::Colour colour)
{
    primaryColour = colour;
    markCurvesChanged();
}

void SpectrumAnalyzer::setSecondaryColour (juce::Colour colour)
{
    secondaryColour = colour;
    markCurvesChanged();
}

void SpectrumAnalyzer::setReferencePrimaryColour (juce::Colour colour)
{
    referencePrimaryColour = colour;
    markCurvesChanged();
}

void SpectrumAnalyzer::setReferenceSecondaryColour (juce::Colour colour)
{
    referenceSecondaryColour = colour;
    markCurvesChanged();
}

// --- Reference lines ---------------------------------------------------------------------

void SpectrumAnalyzer::setReferenceLineCount (int count)
{
    if (count == referenceLineCount)
        return;

    // The early return above compares the unclamped count, so a count above maxLines still reaches
    // this line and is clamped here.
    const int target = std::clamp (count, 0, ReferenceLine::maxLines);

    // Lines that stay in use are untouched; lines leaving use are reset, so growing the
    // count again always shows fresh entries.
    while (referenceLineCount < target)
    {
        referenceLines[(size_t) referenceLineCount] = ReferenceLine::makeNew (referenceLineCount);
        ++referenceLineCount;
    }

    while (referenceLineCount > target)
    {
        --referenceLineCount;
        referenceLines[(size_t) referenceLineCount] = ReferenceLine::makeNew (referenceLineCount);
    }

    markCurvesChanged();
}

int SpectrumAnalyzer::addReferenceLine()
{
    if (referenceLineCount >= ReferenceLine::maxLines)
        return -1;

    const int index = referenceLineCount;
    referenceLines[(size_t) index] = ReferenceLine::makeNew (index);
    ++referenceLineCount;
    markCurvesChanged();
    return index;
}

void SpectrumAnalyzer::removeReferenceLine (int index)
{
    if (! validLine (index))
        return;

    for (int i = index; i + 1 < referenceLineCount; ++i)
        referenceLines[(size_t) i] = referenceLines[(size_t) i + 1];

    --referenceLineCount;
    referenceLines[(size_t) referenceLineCount] = ReferenceLine::makeNew (referenceLineCount);
    markCurvesChanged();
}

void SpectrumAnalyzer::setReferenceLineSlope (int index, float slope)
{
    if (! validLine (index) || std::isnan (slope))
        return;

    // NaN is rejected above because std::clamp would let it through.
    referenceLines[(size_t) index].slope = std::clamp (slope, -ReferenceLine::maxSlope, ReferenceLine::maxSlope);
    markCurvesChanged();
}

float SpectrumAnalyzer::getReferenceLineSlope (int index) const
{
    // Each getter returns a neutral value for an index outside the lines in use: slope 0,
    // disabled, 0 dB, grey or an empty label.
    return validLine (index) ? referenceLines[(size_t) index].slope : 0.0f;
}

void SpectrumAnalyzer::setReferenceLineEnabled (int index, bool enabled)
{
    if (! validLine (index))
        return;

    referenceLines[(size_t) index].enabled = enabled;
    markCurvesChanged();
}

bool SpectrumAnalyzer::isReferenceLineEnabled (int index) const
{
    return validLine (index) && referenceLines[(size_t) index].enabled;
}

void SpectrumAnalyzer::setReferenceLineAnchorDb (int index, float anchorDb)
{
    // Stored as given when finite; NaN or an infinity would make the line unplottable.
    if (! validLine (index) || ! std::isfinite (anchorDb))
        return;

    referenceLines[(size_t) index].anchorDb = anchorDb;
    markCurvesChanged();
}

float SpectrumAnalyzer::getReferenceLineAnchorDb (int index) const
{
    return validLine (index) ? referenceLines[(size_t) index].anchorDb : 0.0f;
}

void SpectrumAnalyzer::setReferenceLineColour (int index, juce::Colour colour)
{
    if (! validLine (index))
        return;

    referenceLines[(size_t) index].colour = colour;
    markCurvesChanged();
}

juce::Colour SpectrumAnalyzer::getReferenceLineColour (int index) const
{
    return validLine (index) ? referenceLines[(size_t) index].colour : juce::Colour (0xff808080);
}

void SpectrumAnalyzer::setReferenceLineLabel (int index, const juce::String& label)
{
    if (! validLine (index))
        return;

    referenceLines[(size_t) index].label = label;
    markCurvesChanged();
}

juce::String SpectrumAnalyzer::getReferenceLineLabel (int index) const
{
    return validLine (index) ? referenceLines[(size_t) index].label : juce::String();
}

// --- Curve draw order ----------------------------------------------------------------------

void SpectrumAnalyzer::restoreCurveDrawOrder()
{
    const auto stored = CurveLayer::parseOrder (loadCurveDrawOrder());

    // Only the size is checked here; an order with another number of ids keeps the current one.
    if (stored.size() == curveDrawOrder.size())
        curveDrawOrder = stored;
}

void SpectrumAnalyzer::saveCurveDrawOrder()
{
    saveCurveDrawOrderText (CurveLayer::formatOrder (curveDrawOrder));
}

void SpectrumAnalyzer::setCurveDrawOrder (const std::vector<int>& order)
{
    // An order of the wrong size is ignored completely: nothing is stored and nobody is notified.
    if (order.size() != curveDrawOrder.size())
        return;

    curveDrawOrder = order;
    saveCurveDrawOrder();

    if (onCurveDrawOrderChanged)
        onCurveDrawOrderChanged();
}

void SpectrumAnalyzer::resetCurveDrawOrder()
{
    // The default is also saved, so the next run starts from it instead of the old stored order.
    curveDrawOrder = CurveLayer::defaultOrder();
    saveCurveDrawOrder();

    if (onCurveDrawOrderChanged)
        onCurveDrawOrderChanged();
}

// --- Geometry lookups -------------------------------------------------------------------------

int SpectrumAnalyzer::bandIndexAt (float frequencyHz) noexcept
{
    return FrequencyBand::indexAt (frequencyHz);
}

juce::Rectangle<float> SpectrumAnalyzer::pianoStripBounds() const noexcept
{
    // Empty while the keyboard is hidden, so hit tests against it never match.
    if (! pianoKeyboard)
        return {};

    // The strip sits directly under the plot, as wide as the plot and pianoStripHeight (16 px)
    // tall.
    return { plotBounds.getX(), plotBounds.getBottom(), plotBounds.getWidth(), pianoStripHeight };
}

juce::Rectangle<int> SpectrumAnalyzer::plotAreaBounds() const noexcept
{
    auto area = plotBounds;

    // Before the first layout the plot has no width and stays empty instead of gaining a strip.
    if (pianoKeyboard && plotBounds.getWidth() > 0.0f)
        area = area.withHeight (area.getHeight() + pianoStripHeight);

    // Rounds each edge to the nearest whole pixel.
    return area.toNearestInt();
}
