// SpectrumAnalyzer: construction, sink operations and the controls that drive the analysis.
// The analysis itself is in SpectrumAnalyzerAnalysis.cpp, the drawing in SpectrumAnalyzerRendering.cpp.
#include "ui/spectrum/SpectrumAnalyzer.h"

#include <cmath>

SpectrumAnalyzer::GhostAnalysis::GhostAnalysis()
    : fifo (ghostFifoCapacity, 1)
{
}

SpectrumAnalyzer::SpectrumAnalyzer()
    : AudioVisualizerBase (mainFifoCapacity, mainHistoryLength)
{
    pathBuilder = [this] (juce::Path& path, const std::vector<float>& levels, float width, float height,
                          bool fill, float yOffset)
    {
        buildCurvePath (path, levels, width, height, fill, yOffset);
    };

    engine.setChannelMode (channelMode);
    engine.setSlopeDb (slopeDb);
    engine.setDecay (curveDecay);

    setFftOrder (SpectrumAnalysisEngine::defaultOrder);
    setOpaque (true);
}

SpectrumAnalyzer::~SpectrumAnalyzer()
{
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
    ghost.fifo.push (buffer);
}

void SpectrumAnalyzer::markCurvesChanged()
{
    curveLayerDirty = true;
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
        ghost.displayPrimaryDb = ghost.newPrimaryDb;
        ghost.displaySecondaryDb = ghost.newSecondaryDb;
    }

    ghostVisible = shouldBeVisible;
    markCurvesChanged();
}

void SpectrumAnalyzer::setFrozen (bool shouldBeFrozen)
{
    frozen = shouldBeFrozen;
}

void SpectrumAnalyzer::setChannelMode (int mode)
{
    engine.setChannelMode (mode);
    channelMode = engine.getChannelMode();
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
    hopSize = std::max (1, fftSize / overlapFactor);
    hopCounter = 0;
}

void SpectrumAnalyzer::setSmoothingMode (int mode)
{
    smoothingMode = mode;
    engine.setSmoothing (mode);
    markCurvesChanged();
}

void SpectrumAnalyzer::setCurveDecay (float decay)
{
    if (std::isnan (decay))
        return;

    curveDecay = std::clamp (decay, 0.0f, 1.0f);
    engine.setDecay (curveDecay);
}

void SpectrumAnalyzer::setSlopeDb (float dbPerOctave)
{
    if (std::isnan (dbPerOctave))
        return;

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
    engine.setFloorDb (axis.minDb);
    rebuildBackground();
    rebuildCurvePaths();
    repaint();
}

void SpectrumAnalyzer::setFrequencyRange (float minHz, float maxHz)
{
    axis.setFrequencyRange (minHz, maxHz);
    userMinFrequency = axis.minFrequency;

    if (plotBounds.getWidth() > 0.0f)
        computeBinPositions();

    rebuildBackground();
    rebuildCurvePaths();
    repaint();
}

void SpectrumAnalyzer::setFrequencyScale (int scale)
{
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
