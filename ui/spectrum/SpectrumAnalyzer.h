#pragma once

#include "engine/SinkRegistry.h"
#include "ui/spectrum/AudioVisualizerBase.h"
#include "ui/spectrum/FrequencyAxis.h"
#include "ui/spectrum/SpectrumAnalysisEngine.h"
#include "ui/spectrum/StereoSampleFifo.h"

#include <functional>
#include <vector>

/** The spectrum view: turns the main input and the sidechain ("ghost") into level curves
    with one SpectrumAnalysisEngine, blends the displayed curves toward the newest frame,
    keeps peak holds and the sub-20 Hz glow level, and builds the curve paths.

    Threads: pushBuffer and pushGhostBuffer on the audio thread (they only write the two
    FIFOs); setSampleRate on the thread that prepares the processor (it only stores the
    pending rate); everything else on the message thread. The analysis runs in the base's
    16 ms timer (processNewAudio). */
class SpectrumAnalyzer : public AudioVisualizerBase,
                         public IAudioDataSink,
                         public IGhostDataSink
{
public:
    static constexpr int mainFifoCapacity = 32768;
    static constexpr int mainHistoryLength = 8192;
    static constexpr int ghostFifoCapacity = 32768;
    static constexpr int minOverlap = 2;
    static constexpr int maxOverlap = 16;

    SpectrumAnalyzer();
    ~SpectrumAnalyzer() override;

    // IAudioDataSink / IGhostDataSink (audio thread, except setSampleRate).
    void pushBuffer (const juce::AudioBuffer<float>& buffer) override;
    void setSampleRate (double rate) override;
    void setTransport (double, bool, double) override {}
    void pushGhostBuffer (const juce::AudioBuffer<float>& buffer) override;

    // Controls that drive the analysis (message thread).
    void setPrimaryVisible (bool shouldBeVisible);
    void setSecondaryVisible (bool shouldBeVisible);
    void setGhostVisible (bool shouldBeVisible);
    void setFrozen (bool shouldBeFrozen);
    bool isFrozen() const noexcept { return frozen; }
    void setChannelMode (int mode);
    void setPeakHold (bool enabled);
    bool isPeakHold() const noexcept { return peakHold.enabled; }

    /** Full reset of the analysis for FFT order 8..14 (256 to 16384 points; other values are clamped). */
    void setFftOrder (int order);
    int getFftOrder() const noexcept { return fftOrder; }
    /** 2..16 frames per FFT length (values outside are clamped, NaN-free by type). */
    void setOverlapFactor (int overlap);
    int getOverlapFactor() const noexcept { return overlapFactor; }
    void setSmoothingMode (int mode);
    int getSmoothingMode() const noexcept { return smoothingMode; }
    void setCurveDecay (float decay);
    float getCurveDecay() const noexcept { return curveDecay; }
    void setSlopeDb (float dbPerOctave);
    float getSlopeDb() const noexcept { return slopeDb; }
    void setInterpolation (bool on) { interpolation = on; }
    bool isInterpolation() const noexcept { return interpolation; }
    void setCurveSimplify (bool on);
    bool isCurveSimplify() const noexcept { return curveSimplify; }
    void setSplitView (bool on);
    bool isSplitView() const noexcept { return splitView; }
    void setDbRange (float minDb, float maxDb);
    void setFrequencyRange (float minHz, float maxHz);
    void setFrequencyScale (int scale);

    /** Clears the curves, the ghost and the peak hold (after a channel-mode or hold change). */
    void resetCurves();

    /** Rebuilds the live and ghost paths from the displayed curves (after a size or range change). */
    void rebuildCurvePaths();

    // Geometry lookups (message thread).
    const FrequencyAxis& getAxis() const noexcept { return axis; }
    juce::Rectangle<float> getPlotBounds() const noexcept { return plotBounds; }
    const std::vector<float>& getBinPositions() const noexcept { return binPositions; }
    void computeBinPositions();

    /** Builds a curve path from a dB array (plot coordinates); fill closes it down to the
        bottom of its area. */
    void buildCurvePath (juce::Path& path, const std::vector<float>& levels, float width, float height,
                         bool fill, float yOffset);

    /** Forwards to buildCurvePath; the target curve builds its paths with it. */
    std::function<void (juce::Path&, const std::vector<float>&, float, float, bool, float)> pathBuilder;

    // Read-only views of the analysis state (message thread).
    int getFftSize() const noexcept { return fftSize; }
    int getNumBins() const noexcept { return numBins; }
    int getHopSize() const noexcept { return hopSize; }
    const std::vector<float>& getNewPrimaryDb() const noexcept { return newPrimaryDb; }
    const std::vector<float>& getNewSecondaryDb() const noexcept { return newSecondaryDb; }
    const std::vector<float>& getDisplayPrimaryDb() const noexcept { return displayPrimaryDb; }
    const std::vector<float>& getDisplaySecondaryDb() const noexcept { return displaySecondaryDb; }
    const std::vector<float>& getGhostNewPrimaryDb() const noexcept { return ghost.newPrimaryDb; }
    const std::vector<float>& getGhostNewSecondaryDb() const noexcept { return ghost.newSecondaryDb; }
    const std::vector<float>& getGhostDisplayPrimaryDb() const noexcept { return ghost.displayPrimaryDb; }
    const std::vector<float>& getGhostDisplaySecondaryDb() const noexcept { return ghost.displaySecondaryDb; }
    const std::vector<float>& getHoldPrimaryDb() const noexcept { return peakHold.holdPrimaryDb; }
    const std::vector<float>& getHoldSecondaryDb() const noexcept { return peakHold.holdSecondaryDb; }
    const std::vector<float>& getGhostHoldPrimaryDb() const noexcept { return peakHold.ghostHoldPrimaryDb; }
    const std::vector<float>& getGhostHoldSecondaryDb() const noexcept { return peakHold.ghostHoldSecondaryDb; }
    const juce::Path& getPrimaryPath() const noexcept { return primaryPath; }
    const juce::Path& getSecondaryPath() const noexcept { return secondaryPath; }
    const juce::Path& getGhostPrimaryPath() const noexcept { return ghost.primaryPath; }
    const juce::Path& getGhostSecondaryPath() const noexcept { return ghost.secondaryPath; }
    const juce::Path& getHoldPrimaryPath() const noexcept { return holdPrimaryPath; }
    float getGlowLevel() const noexcept { return glowLevel; }
    bool isCurveLayerDirty() const noexcept { return curveLayerDirty; }
    const SpectrumAnalysisEngine& getEngine() const noexcept { return engine; }

    void resized() override;

protected:
    void render (juce::Graphics& g) override;
    void processNewAudio (int numNewSamples) override;
    void sampleRateChanged() override;

private:
    struct GhostAnalysis
    {
        GhostAnalysis();

        StereoSampleFifo fifo;
        int hopCounter = 0;
        std::vector<float> newPrimaryDb, newSecondaryDb;
        std::vector<float> displayPrimaryDb, displaySecondaryDb;
        bool snapDisplay = true;
        juce::Path primaryPath, secondaryPath;
    };

    struct PeakHoldState
    {
        bool enabled = false;
        std::vector<float> holdPrimaryDb, holdSecondaryDb;
        std::vector<float> ghostHoldPrimaryDb, ghostHoldSecondaryDb;
    };

    /** Runs one engine frame per hop over the n newest samples of a history ring;
        returns whether any frame was analysed. */
    bool analyseHops (const StereoSampleFifo& source, int numNewSamples, int& counter,
                      std::vector<float>& primaryDb, std::vector<float>& secondaryDb);
    void updateLiveCurves (float width, float height, bool analysed);
    void updateGhostCurves (float width, float height, bool analysed);
    void updateGlow();
    float blendFactor() const noexcept;
    void resetGhost();
    void resetPeakHold();
    /** Places the plot and renders the cached background (grid, labels, strips). */
    void rebuildBackground();
    void markCurvesChanged();

    /** Curve areas of the primary and the secondary curve: (y offset, height). */
    std::pair<float, float> primaryArea (float height) const noexcept;
    std::pair<float, float> secondaryArea (float height) const noexcept;

    // FFT geometry.
    int fftOrder = SpectrumAnalysisEngine::defaultOrder;
    int fftSize = 1 << SpectrumAnalysisEngine::defaultOrder;
    int twiceFftSize = 2 << SpectrumAnalysisEngine::defaultOrder;
    int numBins = (1 << SpectrumAnalysisEngine::defaultOrder) / 2 + 1;
    int overlapFactor = 4;
    int hopSize = (1 << SpectrumAnalysisEngine::defaultOrder) / 4;
    SpectrumAnalysisEngine engine;
    int hopCounter = 0;
    int startupCountdown = 1 << SpectrumAnalysisEngine::defaultOrder;

    std::vector<float> newPrimaryDb, newSecondaryDb;
    std::vector<float> displayPrimaryDb, displaySecondaryDb;
    bool snapDisplay = true;
    juce::Path primaryPath, secondaryPath;
    bool curveLayerDirty = true;
    juce::Rectangle<float> plotBounds;
    FrequencyAxis axis;
    float userMinFrequency = 20.0f;
    std::vector<juce::Point<float>> curvePoints;
    std::vector<juce::uint8> keepFlags;
    std::vector<std::pair<int, int>> simplifyStack; // index pairs of the curve simplification
    std::vector<float> binPositions;
    float glowLevel = 0.0f;
    GhostAnalysis ghost;
    PeakHoldState peakHold;
    juce::Path holdPrimaryPath, holdSecondaryPath, ghostHoldPrimaryPath, ghostHoldSecondaryPath;

    // Settings read by the analysis.
    bool primaryVisible = true;
    bool secondaryVisible = true;
    bool ghostVisible = false;
    bool frozen = false;
    bool interpolation = false;
    bool curveSimplify = false;
    bool splitView = false;
    int smoothingMode = 0;
    float curveDecay = 0.95f;
    float slopeDb = 0.0f;
    int channelMode = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyzer)
};
