// SpectrumAnalyzer: the analysis path (hops, frames, blending, glow, peak hold) and the
// conversion of level arrays into curve paths. Message thread only.
#include "ui/spectrum/SpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
constexpr double displayFramesPerSecond = 60.0;  // the blend assumes 60 repaints per second
constexpr float glowTopHz = 20.0f;               // the glow measures what lies below 20 Hz
constexpr float glowFloorDb = -20.0f;            // below this nothing glows
constexpr float glowRangeDb = 19.0f;             // -1 dB and louder glows fully
constexpr float glowAttack = 0.6f;               // share of the distance per frame when rising
constexpr float glowRelease = 0.05f;             // ... when falling
constexpr int pathPointsPerStep = 512;           // at most about one curve point per column up to 767 px
constexpr float straightSegmentMaxGap = 3.5f;    // px: closer points are joined by lines
constexpr float simplifyTolerance = 1.0f;        // px of the curve simplification
constexpr float degenerateSegmentSquared = 1.0e-6f;

bool raiseHeld (std::vector<float>& held, const std::vector<float>& levels, int numBins)
{
    const int n = std::min ({ numBins, (int) held.size(), (int) levels.size() });
    bool rose = false;

    for (int i = 0; i < n; ++i)
    {
        if (levels[(size_t) i] > held[(size_t) i])
        {
            held[(size_t) i] = levels[(size_t) i];
            rose = true;
        }
    }

    return rose;
}

void blendToward (std::vector<float>& displayed, const std::vector<float>& latest, float d)
{
    const size_t n = std::min (displayed.size(), latest.size());

    for (size_t i = 0; i < n; ++i)
        displayed[i] += (latest[i] - displayed[i]) * d;
}
} // namespace

void SpectrumAnalyzer::processNewAudio (int numNewSamples)
{
    audioMoved = false;

    // The main FIFO keeps filling the history rings while frozen or hidden; nothing is analysed.
    if (frozen || ! isVisible())
    {
        ghost.fifo.discardAll();
        return;
    }

    if (numNewSamples <= 0)
        return;

    if (startupCountdown > 0)
    {
        startupCountdown -= numNewSamples;

        if (startupCountdown > 0)
            return;

        startupCountdown = 0;
    }

    const bool liveAnalysed = analyseHops (fifo, numNewSamples, hopCounter, newPrimaryDb, newSecondaryDb);

    // The ghost is analysed whether it is shown or not, with the same engine and hop.
    const int ghostNew = ghost.fifo.drainToHistory();
    const bool ghostAnalysed = analyseHops (ghost.fifo, ghostNew, ghost.hopCounter,
                                            ghost.newPrimaryDb, ghost.newSecondaryDb);

    const float width = plotBounds.getWidth();
    const float height = plotBounds.getHeight();

    if (! (width > 0.0f) || ! (height > 0.0f))
        return;

    bool moved = updateLiveCurves (width, height, liveAnalysed);

    if (ghostVisible)
        moved = updateGhostCurves (width, height, ghostAnalysed) || moved;

    // A tick without a new frame (or in settled silence) rebuilds the same paths: then
    // nothing is recomposed or repainted.
    if (moved)
    {
        curveLayerDirty = true;
        audioMoved = true;
    }
}

juce::Rectangle<int> SpectrumAnalyzer::audioRepaintArea (int)
{
    if (! audioMoved)
        return {};

    if (cursorVisible)
        return getLocalBounds();

    // The curves are clipped to the plot and the glow fills inside it; one pixel more takes
    // the anti-aliased edge of a fractional plot bound.
    return plotBounds.getSmallestIntegerContainer().expanded (1).getIntersection (getLocalBounds());
}

bool SpectrumAnalyzer::updateCurvePath (juce::Path& path, const std::vector<float>& levels, float width, float height,
                                        bool fill, float yOffset)
{
    buildCurvePath (scratchPath, levels, width, height, fill, yOffset);

    if (scratchPath == path)
        return false;

    path.swapWithPath (scratchPath);
    return true;
}

bool SpectrumAnalyzer::analyseHops (const StereoSampleFifo& source, int numNewSamples, int& counter,
                                    std::vector<float>& primaryDb, std::vector<float>& secondaryDb)
{
    if (numNewSamples <= 0)
        return false;

    // A hop may fall on any of this tick's samples, but the ring already holds all of them,
    // so the N samples that end exactly at an earlier hop are no longer there in order.
    // Every frame of the tick therefore uses the newest N samples (the ring is N long, so
    // they start at the write position); the frames differ only in how often the
    // ballistics run, which keeps the curves' timing tied to the hop rate.
    const long long total = (long long) counter + numNewSamples;
    const long long frames = total / hopSize;
    counter = (int) (total % hopSize);

    for (long long frame = 0; frame < frames; ++frame)
        engine.process (source.getHistoryLeft(), source.getHistoryRight(), source.getHistoryWritePosition(),
                        primaryDb, secondaryDb);

    return frames > 0;
}

float SpectrumAnalyzer::blendFactor() const noexcept
{
    if (! interpolation)
        return 1.0f;

    const double samplesPerDisplayFrame = sampleRate > 0.0 ? sampleRate / displayFramesPerSecond : (double) hopSize;
    return (float) std::clamp (samplesPerDisplayFrame / hopSize, 0.0, 1.0);
}

std::pair<float, float> SpectrumAnalyzer::primaryArea (float height) const noexcept
{
    return { 0.0f, splitView ? height * 0.5f : height };
}

std::pair<float, float> SpectrumAnalyzer::secondaryArea (float height) const noexcept
{
    return splitView ? std::pair<float, float> { height * 0.5f, height * 0.5f } : std::pair<float, float> { 0.0f, height };
}

bool SpectrumAnalyzer::updateLiveCurves (float width, float height, bool analysed)
{
    if (analysed && snapDisplay)
    {
        displayPrimaryDb = newPrimaryDb;
        displaySecondaryDb = newSecondaryDb;
        snapDisplay = false;
    }

    // Also without a new frame: the displayed curves glide toward the latest one.
    const float d = blendFactor();
    blendToward (displayPrimaryDb, newPrimaryDb, d);
    blendToward (displaySecondaryDb, newSecondaryDb, d);

    const auto [primaryOffset, primaryHeight] = primaryArea (height);
    const auto [secondaryOffset, secondaryHeight] = secondaryArea (height);
    bool changed = updateCurvePath (primaryPath, displayPrimaryDb, width, primaryHeight, true, primaryOffset);
    changed = updateCurvePath (secondaryPath, displaySecondaryDb, width, secondaryHeight, true, secondaryOffset) || changed;

    if (! analysed)
        return changed;

    changed = updateGlow() || changed;

    if (peakHold.enabled)
    {
        const bool primaryRose = raiseHeld (peakHold.holdPrimaryDb, newPrimaryDb, numBins);
        const bool secondaryRose = raiseHeld (peakHold.holdSecondaryDb, newSecondaryDb, numBins);

        if (primaryRose || secondaryRose)
        {
            buildCurvePath (holdPrimaryPath, peakHold.holdPrimaryDb, width, primaryHeight, false, primaryOffset);
            buildCurvePath (holdSecondaryPath, peakHold.holdSecondaryDb, width, secondaryHeight, false, secondaryOffset);
            changed = true;
        }
    }

    return changed;
}

bool SpectrumAnalyzer::updateGhostCurves (float width, float height, bool analysed)
{
    if (analysed && ghost.snapDisplay)
    {
        ghost.displayPrimaryDb = ghost.newPrimaryDb;
        ghost.displaySecondaryDb = ghost.newSecondaryDb;
        ghost.snapDisplay = false;
    }
    else
    {
        const float d = blendFactor();
        blendToward (ghost.displayPrimaryDb, ghost.newPrimaryDb, d);
        blendToward (ghost.displaySecondaryDb, ghost.newSecondaryDb, d);
    }

    const auto [primaryOffset, primaryHeight] = primaryArea (height);
    const auto [secondaryOffset, secondaryHeight] = secondaryArea (height);
    bool changed = updateCurvePath (ghost.primaryPath, ghost.displayPrimaryDb, width, primaryHeight, true, primaryOffset);
    changed = updateCurvePath (ghost.secondaryPath, ghost.displaySecondaryDb, width, secondaryHeight, true, secondaryOffset)
           || changed;

    if (analysed && peakHold.enabled)
    {
        const bool primaryRose = raiseHeld (peakHold.ghostHoldPrimaryDb, ghost.newPrimaryDb, numBins);
        const bool secondaryRose = raiseHeld (peakHold.ghostHoldSecondaryDb, ghost.newSecondaryDb, numBins);

        if (primaryRose || secondaryRose)
        {
            buildCurvePath (ghostHoldPrimaryPath, peakHold.ghostHoldPrimaryDb, width, primaryHeight, false, primaryOffset);
            buildCurvePath (ghostHoldSecondaryPath, peakHold.ghostHoldSecondaryDb, width, secondaryHeight, false,
                            secondaryOffset);
            changed = true;
        }
    }

    return changed;
}

bool SpectrumAnalyzer::updateGlow()
{
    if (newPrimaryDb.empty())
        return false;

    const double binWidth = sampleRate > 0.0 ? sampleRate / fftSize : 1.0;
    const int last = std::min (numBins, (int) newPrimaryDb.size()) - 1;
    int lastGlowBin = (int) std::ceil (glowTopHz / binWidth);

    if (lastGlowBin < 1)
        lastGlowBin = 1;

    lastGlowBin = std::min (lastGlowBin, last);

    float level = glowFloorDb;

    for (int i = 0; i <= lastGlowBin; ++i)
        level = std::max (level, newPrimaryDb[(size_t) i]);

    const float target = std::clamp ((level - glowFloorDb) / glowRangeDb, 0.0f, 1.0f);
    const float previous = glowLevel;
    glowLevel += (target - glowLevel) * (target > glowLevel ? glowAttack : glowRelease);

    // The release only approaches zero; below the visible level it changes nothing drawn.
    const bool shown = glowLevel > glowVisibleLevel || previous > glowVisibleLevel;
    return shown && ! std::equal_to<float>() (glowLevel, previous);
}

void SpectrumAnalyzer::buildCurvePath (juce::Path& path, const std::vector<float>& levels, float width, float height,
                                       bool fill, float yOffset)
{
    path.clear();

    if (numBins < 3 || binPositions.empty())
        return;

    const int n = std::min ({ (int) levels.size(), numBins, (int) binPositions.size() });

    if (n < 3)
        return;

    curvePoints.clear();
    const int step = std::max (1, juce::roundToInt (width / (float) pathPointsPerStep));
    const float range = axis.maxDb - axis.minDb;
    int previousColumn = 0;

    // Bin 0 (DC) is never drawn. Within one step-wide column the louder bin wins.
    for (int i = 1; i < n; ++i)
    {
        float level = levels[(size_t) i];

        if (! std::isfinite (level))
            level = axis.minDb;

        const float x = binPositions[(size_t) i];
        const float y = range == 0.0f ? yOffset : (1.0f - (level - axis.minDb) / range) * height + yOffset;
        const int column = (int) x / step;

        if (! curvePoints.empty() && column == previousColumn)
        {
            if (y < curvePoints.back().y)
                curvePoints.back() = { x, y };
        }
        else
        {
            curvePoints.push_back ({ x, y });
        }

        previousColumn = column;
    }

    if (curvePoints.empty())
        return;

    const float bottom = height + yOffset;
    const auto first = curvePoints.front();
    path.startNewSubPath (first.x, fill ? bottom : first.y);
    path.lineTo (first);

    const size_t count = curvePoints.size();

    if (curveSimplify)
    {
        // Ramer-Douglas-Peucker with a tolerance of one pixel.
        keepFlags.assign (count, 0);
        keepFlags.front() = 1;
        keepFlags.back() = 1;
        simplifyStack.clear();
        simplifyStack.emplace_back (0, (int) count - 1);

        while (! simplifyStack.empty())
        {
            const auto [a, b] = simplifyStack.back();
            simplifyStack.pop_back();

            if (b - a < 2)
                continue;

            const auto pa = curvePoints[(size_t) a];
            const auto pb = curvePoints[(size_t) b];
            const float dx = pb.x - pa.x;
            const float dy = pb.y - pa.y;
            const float lengthSquared = dx * dx + dy * dy;
            float largest = -1.0f;
            int farthest = a;

            for (int i = a + 1; i < b; ++i)
            {
                const auto p = curvePoints[(size_t) i];
                const float distance = lengthSquared < degenerateSegmentSquared
                                         ? pa.getDistanceFrom (p)
                                         : std::abs (dy * p.x - dx * p.y + pb.x * pa.y - pb.y * pa.x) / std::sqrt (lengthSquared);

                if (distance > largest)
                {
                    largest = distance;
                    farthest = i;
                }
            }

            if (largest > simplifyTolerance)
            {
                keepFlags[(size_t) farthest] = 1;
                simplifyStack.emplace_back (a, farthest);
                simplifyStack.emplace_back (farthest, b);
            }
        }

        for (size_t i = 1; i < count; ++i)
            if (keepFlags[i] != 0)
                path.lineTo (curvePoints[i]);
    }
    else
    {
        for (size_t j = 0; j + 1 < count; ++j)
        {
            const auto pj = curvePoints[j];
            const auto pNext = curvePoints[j + 1];

            if (pNext.x - pj.x < straightSegmentMaxGap)
            {
                path.lineTo (pNext);
                continue;
            }

            // A quadratic segment whose control point approximates the Catmull-Rom cubic
            // through the neighbours.
            const auto pPrev = curvePoints[j == 0 ? 0 : j - 1];
            const auto pAfter = curvePoints[std::min (j + 2, count - 1)];
            const auto c1 = pj + (pNext - pPrev) / 6.0f;
            const auto c2 = pNext - (pAfter - pj) / 6.0f;
            const auto control = (c1 * 3.0f + c2 * 3.0f - pj - pNext) / 4.0f;
            path.quadraticTo (control, pNext);
        }
    }

    if (fill)
    {
        path.lineTo (curvePoints.back().x, bottom);
        path.closeSubPath();
    }
}

void SpectrumAnalyzer::computeBinPositions()
{
    const double binWidth = sampleRate / fftSize;
    const float width = plotBounds.getWidth();

    if (! (binWidth > 0.0) || ! (width > 0.0f))
        return;

    // The axis never starts below one bin width; the user's setting stays as it was, so a
    // larger FFT size brings the lower frequencies back.
    axis.setMinFrequency (std::max (userMinFrequency, (float) binWidth));

    binPositions.resize ((size_t) numBins);
    binPositions[0] = 0.0f;

    for (int i = 1; i < numBins; ++i)
        binPositions[(size_t) i] = axis.frequencyToX ((float) (i * binWidth), width);
}

void SpectrumAnalyzer::sampleRateChanged()
{
    engine.setSampleRate (sampleRate);

    if (plotBounds.getWidth() > 0.0f)
    {
        computeBinPositions();
        rebuildBackground();
    }

    curveLayerDirty = true;
}

void SpectrumAnalyzer::setFftOrder (int order)
{
    fftOrder = std::clamp (order, SpectrumAnalysisEngine::minOrder, SpectrumAnalysisEngine::maxOrder);
    fftSize = 1 << fftOrder;
    twiceFftSize = 2 * fftSize;
    numBins = fftSize / 2 + 1;
    hopSize = std::max (1, fftSize / overlapFactor);

    engine.setOrder (fftOrder, axis.minDb);
    engine.setSampleRate (sampleRate);

    fifo.setHistoryLength (fftSize);
    hopCounter = 0;
    startupCountdown = fftSize;

    const auto bins = (size_t) numBins;
    newPrimaryDb.assign (bins, axis.minDb);
    newSecondaryDb.assign (bins, axis.minDb);
    displayPrimaryDb.assign (bins, axis.minDb);
    displaySecondaryDb.assign (bins, axis.minDb);
    snapDisplay = true;

    resetGhost();
    resetPeakHold();

    // Capacity 2N at the larger sizes; never less than a few ticks of audio at 192 kHz.
    const int capacity = StereoSampleFifo::capacityForFrameSize (fftSize);
    fifo.setCapacity (capacity);
    ghost.fifo.setCapacity (capacity);

    if (plotBounds.getWidth() > 0.0f)
    {
        computeBinPositions();
        rebuildBackground();
    }

    markCurvesChanged();
}

void SpectrumAnalyzer::resetGhost()
{
    const auto bins = (size_t) numBins;
    ghost.fifo.setHistoryLength (fftSize);
    ghost.hopCounter = 0;
    ghost.newPrimaryDb.assign (bins, axis.minDb);
    ghost.newSecondaryDb.assign (bins, axis.minDb);
    ghost.displayPrimaryDb.assign (bins, axis.minDb);
    ghost.displaySecondaryDb.assign (bins, axis.minDb);
    ghost.snapDisplay = true;
}

void SpectrumAnalyzer::resetPeakHold()
{
    const auto bins = (size_t) numBins;
    peakHold.holdPrimaryDb.assign (bins, axis.minDb);
    peakHold.holdSecondaryDb.assign (bins, axis.minDb);
    peakHold.ghostHoldPrimaryDb.assign (bins, axis.minDb);
    peakHold.ghostHoldSecondaryDb.assign (bins, axis.minDb);
}

void SpectrumAnalyzer::resetCurves()
{
    const auto bins = (size_t) numBins;
    newPrimaryDb.assign (bins, axis.minDb);
    newSecondaryDb.assign (bins, axis.minDb);
    displayPrimaryDb.assign (bins, axis.minDb);
    displaySecondaryDb.assign (bins, axis.minDb);
    engine.setFloorDb (axis.minDb);
    snapDisplay = true;

    resetGhost();

    primaryPath.clear();
    secondaryPath.clear();
    ghost.primaryPath.clear();
    ghost.secondaryPath.clear();
    holdPrimaryPath.clear();
    holdSecondaryPath.clear();
    ghostHoldPrimaryPath.clear();
    ghostHoldSecondaryPath.clear();

    resetPeakHold();
    markCurvesChanged();
}

void SpectrumAnalyzer::rebuildCurvePaths()
{
    const float width = plotBounds.getWidth();
    const float height = plotBounds.getHeight();

    if (! (width > 0.0f) || ! (height > 0.0f))
        return;

    updateLiveCurves (width, height, false);

    if (ghostVisible)
        updateGhostCurves (width, height, false);

    if (peakHold.enabled)
    {
        const auto [primaryOffset, primaryHeight] = primaryArea (height);
        const auto [secondaryOffset, secondaryHeight] = secondaryArea (height);
        buildCurvePath (holdPrimaryPath, peakHold.holdPrimaryDb, width, primaryHeight, false, primaryOffset);
        buildCurvePath (holdSecondaryPath, peakHold.holdSecondaryDb, width, secondaryHeight, false, secondaryOffset);
        buildCurvePath (ghostHoldPrimaryPath, peakHold.ghostHoldPrimaryDb, width, primaryHeight, false, primaryOffset);
        buildCurvePath (ghostHoldSecondaryPath, peakHold.ghostHoldSecondaryDb, width, secondaryHeight, false,
                        secondaryOffset);
    }

    if (targetCurve.loaded)
    {
        // The target caches its paths by geometry; a range or scale change moves them too.
        targetCurve.pathWidth = -1.0f;
        updateTargetPaths();
    }

    curveLayerDirty = true;
}
