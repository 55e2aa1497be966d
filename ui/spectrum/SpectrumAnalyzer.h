#pragma once

#include "engine/SinkRegistry.h"
#include "ui/look/HintManager.h"
#include "ui/spectrum/AudioVisualizerBase.h"
#include "ui/spectrum/FrequencyAxis.h"
#include "ui/spectrum/SpectrumAnalysisEngine.h"
#include "ui/spectrum/StereoSampleFifo.h"
#include "ui/spectrum/TargetCurve.h"

#include <functional>
#include <memory>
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

    //==============================================================================
    // Mouse audition, cursor readout and overlays (SpectrumAnalyzerMouse.cpp,
    // SpectrumAnalyzerOverlays.cpp), target curves (SpectrumAnalyzerTargetCurve.cpp).

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    /** Ctrl+wheel over the plot zooms the level range; anything else goes to the parent. */
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    /** Ends a band-strip audition, also a kept one; nothing when none runs. */
    void stopBandAudition();

    /** The editor's hint service (hover hints and short messages); null for none. */
    void setHintManager (HintManager* manager);

    /** Shows the band strip above the plot, which is then also clickable. */
    void setBandHints (bool on);
    bool isBandHints() const noexcept { return bandHints; }
    /** Shows the piano keyboard under the plot (and the cursor's key on it). */
    void setPianoKeyboard (bool on);
    bool isPianoKeyboard() const noexcept { return pianoKeyboard; }

    // Set by the editor; each is called only when set.
    /** The plot audition (band-pass): on with the frequency and Q under the mouse, off with (false, 1000, 0.5). */
    std::function<void (bool active, float frequency, float q)> onAudition;
    /** The band-strip audition: on with the band's centre and Q, off with (false, 1000, 1, false). */
    std::function<void (bool active, float centre, float q, bool reject)> onBandAudition;
    /** After Ctrl+wheel changed the level range. */
    std::function<void()> onDbRangeChanged;

    /** Saves the held curves as a target-curve file; nothing while the peak hold is off or empty. */
    void saveTargetCurve();
    /** Lets the user pick a file and loads it; onResult (may be empty) gets whether a curve was loaded. */
    void loadTargetCurve (std::function<void (bool loaded)> onResult);
    void clearTargetCurve();
    bool hasTargetCurve() const noexcept { return targetCurve.loaded; }
    void setTargetVisible (bool visible);
    bool isTargetVisible() const noexcept { return targetVisible; }

    /** The steps behind the dialogs. The text of the current held curves; writing it to the
        chosen file (a failure is shown on the hint bar); reading a file into the target curve
        (a refusal is shown on the hint bar and leaves no target curve). */
    juce::String makeTargetCurveText() const;
    juce::Result saveTargetCurveText (const juce::File& chosen, const juce::String& text);
    bool loadTargetCurveFile (const juce::File& file);

    // What the overlays draw (message thread; for tests).
    const TargetCurve& getTargetCurve() const noexcept { return targetCurve; }
    bool isCursorVisible() const noexcept { return cursorVisible; }
    float getCursorFrequency() const noexcept { return cursorFrequency; }
    float getCursorLevelDb() const noexcept { return cursorLevelDb; }
    int getHoverBand() const noexcept { return hoverBand; }
    int getActiveBand() const noexcept { return activeBand; }
    bool isAuditionActive() const noexcept { return auditionActive; }
    const juce::Path& getAuditionMarker() const noexcept { return auditionMarker; }
    const juce::String& getAuditionLabel() const noexcept { return auditionLabel; }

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

    //==============================================================================
    // Mouse, overlays and target curves.
    static constexpr int hoverZoneNone = 0, hoverZoneBandStrip = 1, hoverZonePlot = 2;

    bool isInPlot (juce::Point<float> p) const noexcept;
    bool isInBandStrip (const juce::MouseEvent& e) const noexcept;
    int bandUnder (float x) const noexcept;
    void repaintBandStrip();
    void startBandAudition (int band);
    /** Runs the plot audition at this frequency and Q: label, marker, callback, repaint. */
    void auditPlot (float frequency, float q);
    void updateAuditionLabel();
    void buildAuditionMarker (float plotWidth, float plotHeight, const FrequencyAxis& plotAxis);
    void showMessage (const juce::String& text);

    /** The overlays, drawn by render after the cached layers: audition marker, band
        highlights, cursor readout, piano-key highlight. */
    void drawOverlays (juce::Graphics& g);
    void drawAuditionMarker (juce::Graphics& g);
    void drawBandHighlights (juce::Graphics& g);
    void drawCursorReadout (juce::Graphics& g);
    void drawCursorDot (juce::Graphics& g, float y, juce::Colour colour);
    static void drawPianoKeyHighlight (juce::Graphics& g, juce::Rectangle<float> strip, const FrequencyAxis& keyAxis,
                                       float frequency, juce::Colour colour);
    /** The target-curve layer: the loaded curve's dashed lines at plot size. */
    void drawTargetLayer (juce::Graphics& g);

    bool bandHints = true;
    bool pianoKeyboard = false;
    bool showTooltip = true;

    bool cursorVisible = false;
    float cursorX = 0.0f, cursorY = 0.0f; // component pixels
    float cursorFrequency = 1000.0f;      // Hz
    float cursorLevelDb = 0.0f;
    int hoverZone = hoverZoneNone;
    int hoverBand = -1;
    HintManager* hintManager = nullptr;
    HintManager::Handle hoverHint;
    HintManager::Handle messageHint;
    int messageCount = 0; // tells a message's timeout whether a newer message replaced it

    int activeBand = -1;
    float activeBandLow = 0.0f, activeBandHigh = 0.0f; // Hz
    bool activeBandKeep = false;
    bool activeBandReject = false;

    bool auditionActive = false;
    float auditionFrequency = 1000.0f; // Hz
    float auditionQ = 1.0f;
    juce::Path auditionMarker; // the filter response, plot coordinates
    juce::String auditionLabel;
    int auditionLabelWidth = 0; // px

    TargetCurve targetCurve;
    bool targetVisible = false;
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyzer)
};
