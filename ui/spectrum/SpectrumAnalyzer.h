#pragma once

#include "engine/SinkRegistry.h"
#include "ui/look/HintManager.h"
#include "ui/look/ToggleButton.h"
#include "ui/spectrum/AudioVisualizerBase.h"
#include "ui/spectrum/FrequencyAxis.h"
#include "ui/spectrum/ISpectrumControls.h"
#include "ui/spectrum/ISpectrumSettings.h"
#include "ui/spectrum/ReferenceLine.h"
#include "ui/spectrum/SparseOverlay.h"
#include "ui/spectrum/SpectrumAnalysisEngine.h"
#include "ui/spectrum/SpectrumAxes.h"
#include "ui/spectrum/StereoSampleFifo.h"
#include "ui/spectrum/TargetCurve.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

/** The spectrum view: turns the main input and the sidechain ("ghost") into level curves
    with one SpectrumAnalysisEngine, blends the displayed curves toward the newest frame,
    keeps peak holds and the sub-20 Hz glow level, builds the curve paths and draws them
    over a cached background (grid, labels, band and piano strips) through a cached curve
    layer stacked in the user's draw order. Others drive it only through its control and
    settings interfaces.

    Threads: pushBuffer and pushGhostBuffer on the audio thread (they only write the two
    FIFOs); setSampleRate on the thread that prepares the processor (it only stores the
    pending rate); everything else on the message thread. The analysis runs in the base's
    16 ms timer (processNewAudio). */
class SpectrumAnalyzer : public AudioVisualizerBase,
                         public IAudioDataSink,
                         public IGhostDataSink,
                         public ISpectrumControls,
                         public ISpectrumDisplaySettings,
                         public IColorSettings,
                         public IFftSettings,
                         public IReferenceLineSettings
{
public:
    static constexpr int mainFifoCapacity = 32768;
    static constexpr int mainHistoryLength = 8192;
    static constexpr int ghostFifoCapacity = 32768;
    static constexpr int minOverlap = 2;
    static constexpr int maxOverlap = 16;
    static constexpr float pianoStripHeight = 16.0f;

    SpectrumAnalyzer();
    ~SpectrumAnalyzer() override;

    // IAudioDataSink / IGhostDataSink (audio thread, except setSampleRate).
    void pushBuffer (const juce::AudioBuffer<float>& buffer) override;
    void setSampleRate (double rate) override;
    void setTransport (double, bool, double) override {}
    void pushGhostBuffer (const juce::AudioBuffer<float>& buffer) override;

    // Set by the editor (message thread).
    std::function<void (bool active, float frequency, float q)> onAudition;
    std::function<void (bool active, float centre, float q, bool reject)> onBandAudition;
    std::function<void (bool on)> onFullscreen;
    std::function<void()> onDbRangeChanged;
    std::function<void()> onCurveDrawOrderChanged;

    // IVisualizerControls
    void setPrimaryVisible (bool shouldBeVisible) override;
    void setSecondaryVisible (bool shouldBeVisible) override;
    void setGhostVisible (bool shouldBeVisible) override;
    void setFrozen (bool shouldBeFrozen) override;
    bool isFrozen() const override { return frozen; }
    void setChannelMode (int mode) override;
    void setSidechainAvailable (bool available) override { sidechainAvailable = available; }
    void setReferenceOverlay (bool on) override;

    // ISpectrumControls
    void setPeakHold (bool enabled) override;
    bool isPeakHold() const override { return peakHold.enabled; }
    void setBandAudition (bool active, float centre, float q, bool reject) override;
    void saveTargetCurve() override;
    void loadTargetCurve (std::function<void (bool loaded)> onResult) override;
    /** The load without the dialog: reads the file into the target curve (a rejected file
        leaves none) and redraws; returns whether a curve was loaded. */
    bool loadTargetCurveFrom (const juce::File& file);
    void clearTargetCurve() override;
    bool hasTargetCurve() const override { return targetCurve.loaded; }
    void setTargetVisible (bool shouldBeVisible) override;
    bool isTargetVisible() const override { return targetVisible; }

    // IRangeSettings / ISpectrumDisplaySettings
    void setDbRange (float minDb, float maxDb) override;
    void setFrequencyRange (float minHz, float maxHz) override;
    float getMinDb() const override { return axis.minDb; }
    float getMaxDb() const override { return axis.maxDb; }
    /** The lowest frequency the user asked for; the plot may start higher (getDrawnMinFrequency). */
    float getMinFrequency() const override { return userMinFrequency; }
    float getMaxFrequency() const override { return axis.maxFrequency; }
    /** The frequency at the plot's left edge: the asked minimum, or one bin width when that is higher. */
    float getDrawnMinFrequency() const noexcept { return axis.minFrequency; }
    void setFillMode (int mode) override;
    int getFillMode() const override { return fillMode; }
    void setHighDpi (bool on) override;
    bool isHighDpi() const override { return highDpi; }
    void setShowTooltip (bool on) override;
    bool isShowTooltip() const override { return showTooltip; }
    void setInterpolation (bool on) override { interpolation = on; }
    bool isInterpolation() const override { return interpolation; }
    void setCurveSimplify (bool on) override;
    bool isCurveSimplify() const override { return curveSimplify; }
    void setBrightness (float value) override;
    float getBrightness() const override { return brightness; }
    void setFrequencyScale (int scale) override;
    int getFrequencyScale() const override { return axis.scale; }
    void setSplitView (bool on) override;
    bool isSplitView() const override { return splitView; }

    // IColorSettings
    void setPrimaryColour (juce::Colour colour) override;
    void setSecondaryColour (juce::Colour colour) override;
    void setReferencePrimaryColour (juce::Colour colour) override;
    void setReferenceSecondaryColour (juce::Colour colour) override;
    juce::Colour getPrimaryColour() const override { return primaryColour; }
    juce::Colour getSecondaryColour() const override { return secondaryColour; }
    juce::Colour getReferencePrimaryColour() const override { return referencePrimaryColour; }
    juce::Colour getReferenceSecondaryColour() const override { return referenceSecondaryColour; }

    // IFftSettings
    /** Full reset of the analysis for FFT order 8..14 (256 to 16384 points; other values are clamped). */
    void setFftOrder (int order) override;
    int getFftOrder() const override { return fftOrder; }
    /** 2..16 frames per FFT length (values outside are clamped). */
    void setOverlapFactor (int overlap) override;
    int getOverlapFactor() const override { return overlapFactor; }
    void setSmoothingMode (int mode) override;
    int getSmoothingMode() const override { return smoothingMode; }
    void setCurveDecay (float decay) override;
    float getCurveDecay() const override { return curveDecay; }
    void setSlopeDb (float dbPerOctave) override;
    float getSlopeDb() const override { return slopeDb; }

    // IReferenceLineSettings
    int getReferenceLineCount() const override { return referenceLineCount; }
    void setReferenceLineCount (int count) override;
    int addReferenceLine() override;
    void removeReferenceLine (int index) override;
    void setReferenceLineSlope (int index, float slope) override;
    float getReferenceLineSlope (int index) const override;
    void setReferenceLineEnabled (int index, bool enabled) override;
    bool isReferenceLineEnabled (int index) const override;
    void setReferenceLineAnchorDb (int index, float anchorDb) override;
    float getReferenceLineAnchorDb (int index) const override;
    void setReferenceLineColour (int index, juce::Colour colour) override;
    juce::Colour getReferenceLineColour (int index) const override;
    void setReferenceLineLabel (int index, const juce::String& label) override;
    juce::String getReferenceLineLabel (int index) const override;

    // Curve draw order (message thread).
    const std::vector<int>& getCurveDrawOrder() const noexcept { return curveDrawOrder; }
    /** Replaces the order when it has six ids, stores it and calls onCurveDrawOrderChanged. */
    void setCurveDrawOrder (const std::vector<int>& order);
    void resetCurveDrawOrder();
    /** Reads the stored order; taken only when it holds exactly six ids 0..5. Neither stores nor notifies. */
    void restoreCurveDrawOrder();
    void saveCurveDrawOrder();

    // Strips, theme and layout (message thread).
    void setBandHints (bool on);
    bool isBandHints() const noexcept { return bandHints; }
    void setPianoKeyboard (bool on);
    bool isPianoKeyboard() const noexcept { return pianoKeyboard; }
    /** Copies the theme colours (and the trace colours stored for this theme) and redraws. */
    void applyThemeColours();
    void setFullscreenButtonState (bool on);
    /** Places the plot and renders the cached background (grid, labels, strips). */
    void rebuildBackground();

    /** Clears the curves, the ghost and the peak hold (after a channel-mode or hold change). */
    void resetCurves();

    /** Rebuilds the live and ghost paths from the displayed curves (after a size or range change). */
    void rebuildCurvePaths();

    // Geometry lookups (message thread).
    const FrequencyAxis& getAxis() const noexcept { return axis; }
    juce::Rectangle<float> getPlotBounds() const noexcept { return plotBounds; }
    /** The axis labels the last background shows (none overlaps another). */
    const std::vector<AxisLabel>& getAxisLabels() const noexcept { return axisLabels; }
    /** Index of the band strip's band holding the frequency, -1 when none does. */
    static int bandIndexAt (float frequencyHz) noexcept;
    /** The piano strip under the plot when it is shown, else empty. */
    juce::Rectangle<float> pianoStripBounds() const noexcept;
    /** The plot, extended by the piano strip when shown, on whole pixels. */
    juce::Rectangle<int> plotAreaBounds() const noexcept;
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

    /** Message thread. On (the default), a paint blits one composed opaque frame whenever the
        curve layer has the background's resolution; off always draws the background and the
        curve layer as two images, which is what a scaled display without high DPI gets. The
        two draw the same picture; tests and benchmarks compare them. */
    void setFrameComposition (bool on);
    bool isFrameComposition() const noexcept { return frameComposition; }

    //==============================================================================
    // Mouse audition, cursor readout and overlays (SpectrumAnalyzerMouse.cpp,
    // SpectrumAnalyzerOverlays.cpp).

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

    /** The save without the dialog (SpectrumAnalyzerTargetCurve.cpp): the text of the current
        held curves, and writing it to the chosen file (a failure is shown on the hint bar, as
        is a file that loadTargetCurveFrom refuses). */
    juce::String makeTargetCurveText() const;
    juce::Result saveTargetCurveText (const juce::File& chosen, const juce::String& text);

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
    /** The plot when only the curves or the glow moved; the whole view while a cursor
        readout (which shows the level under the cursor) is up; nothing when no curve moved
        (frozen, hidden, no new frame, or silence after the curves settled). */
    juce::Rectangle<int> audioRepaintArea (int numNewSamples) override;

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
    /** Each returns whether a drawn path (or the glow) changed. */
    bool updateLiveCurves (float width, float height, bool analysed);
    bool updateGhostCurves (float width, float height, bool analysed);
    bool updateGlow();
    /** buildCurvePath into a scratch path, taken only when it differs from the path;
        returns whether it did. */
    bool updateCurvePath (juce::Path& path, const std::vector<float>& levels, float width, float height,
                          bool fill, float yOffset);
    float blendFactor() const noexcept;
    void resetGhost();
    void resetPeakHold();
    void markCurvesChanged();
    bool validLine (int index) const noexcept { return index >= 0 && index < referenceLineCount; }

    // Rendering (SpectrumAnalyzerRendering.cpp) and background (SpectrumAnalyzerBackground.cpp).
    void renderCurveLayer();
    /** The curve layer's resolution: the display's with high DPI (at least 1.5), else at
        most the component's logical pixels. */
    float curveLayerScale() const;
    juce::Rectangle<int> curveLayerSize (float layerScale) const;
    /** The sub-20 Hz glow at the plot's left edge. */
    void drawGlow (juce::Graphics& g);
    /** True when the composed frame can stand in for the two layers: the curve layer would
        have exactly the background's pixels. */
    bool canComposeFrame (float layerScale) const;
    /** Background colour, background image, glow and curves in one opaque image. */
    void composeFrame (float layerScale);
    void drawLayer (juce::Graphics& g, int id);
    void drawLiveCurve (juce::Graphics& g, const juce::Path& path, juce::Colour colour);
    void drawGhostCurve (juce::Graphics& g, const juce::Path& path, juce::Colour colour);
    void drawPeakHold (juce::Graphics& g);
    void drawReferenceLines (juce::Graphics& g);
    /** Strokes the enabled lines again when their geometry changed since the last time. */
    void updateReferenceOutlines (float pixelScale);
    /** The composed frame's reference-line layer: drawn once into referenceLinesCache (again
        when their geometry, a line's colour, label or state, or the layout changed), blended
        on every frame. */
    void blendReferenceLines (float layerScale);
    /** The line's samples inside one curve area (top, height), in component coordinates. */
    juce::Path referenceLinePath (const ReferenceLine& line, float top, float areaHeight) const;
    void drawTargetCurve (juce::Graphics& g);
    const juce::Image& getFillGradientImage (juce::Colour colour, float brightnessValue);
    juce::Colour livePrimaryColour() const noexcept { return referenceOverlay ? referencePrimaryColour : primaryColour; }
    juce::Colour liveSecondaryColour() const noexcept { return referenceOverlay ? referenceSecondaryColour : secondaryColour; }
    juce::Colour ghostPrimaryColour() const noexcept { return referenceOverlay ? primaryColour : referencePrimaryColour; }
    juce::Colour ghostSecondaryColour() const noexcept { return referenceOverlay ? secondaryColour : referenceSecondaryColour; }
    float curveAreaHeight() const noexcept { return splitView ? plotBounds.getHeight() * 0.5f : plotBounds.getHeight(); }
    SpectrumBinLayout binLayout() const noexcept { return { fftSize, sampleRate, numBins }; }
    void updateTargetPaths();
    void drawBandStrip (juce::Graphics& g);
    void drawFrequencyGrid (juce::Graphics& g, float pianoHeight, std::vector<AxisLabel>& labelsOut);
    void drawLevelGridArea (juce::Graphics& g, float top, float areaHeight, std::vector<AxisLabel>& labelsOut);
    void drawPianoStrip (juce::Graphics& g);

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
    bool audioMoved = false; // the last tick's audio changed a curve or the glow
    juce::Path scratchPath;
    juce::Rectangle<float> plotBounds;
    std::vector<AxisLabel> axisLabels;
    FrequencyAxis axis;
    float userMinFrequency = 20.0f;
    std::vector<juce::Point<float>> curvePoints;
    std::vector<juce::uint8> keepFlags;
    std::vector<std::pair<int, int>> simplifyStack; // index pairs of the curve simplification
    std::vector<float> binPositions;
    float glowLevel = 0.0f;
    static constexpr float glowVisibleLevel = 0.001f; // a weaker glow is not drawn
    GhostAnalysis ghost;
    PeakHoldState peakHold;
    juce::Path holdPrimaryPath, holdSecondaryPath, ghostHoldPrimaryPath, ghostHoldSecondaryPath;

    // Controls and settings.
    std::vector<int> curveDrawOrder;
    ToggleButton fullscreenButton;
    juce::Colour primaryColour, secondaryColour, referencePrimaryColour, referenceSecondaryColour;
    bool referenceOverlay = false;
    bool sidechainAvailable = false;
    bool targetVisible = true;
    int fillMode = 0;
    bool highDpi = true;
    bool showTooltip = true;
    float brightness = 1.0f;
    std::array<ReferenceLine, ReferenceLine::maxLines> referenceLines;
    int referenceLineCount = 4;
    TargetCurve targetCurve;
    std::unique_ptr<juce::FileChooser> fileChooser;

    // Rendering.
    juce::Image backgroundImage;
    float renderScale = 0.0f;
    juce::Image curveLayer;
    // While the curve layer has the background's resolution (always, unless high DPI is off
    // on a scaled display), a paint blits one opaque image instead of filling the view,
    // blending the background and blending the curve layer: frameImage holds the background
    // colour, the background, the glow and the curves, composed once per change; the
    // backdrop (colour and background) is composed once per background.
    // Stroked outlines of the reference lines, first curve area then second, by line; kept
    // while referenceOutlineKey (their geometry) stays the same.
    std::array<juce::Path, 2 * ReferenceLine::maxLines> referenceOutlines;
    std::vector<float> referenceOutlineKey;
    juce::Image backdropImage;
    juce::Image frameImage;
    SparseOverlay referenceLinesCache;
    std::vector<float> referenceLinesCacheKey; // the outlines' geometry it was drawn with
    bool referenceLinesDirty = true;           // set by every settings change (colours, labels)
    bool frameComposition = true;
    float frameGlowLevel = -1.0f;
    juce::Image fillGradientImage;
    juce::Colour fillGradientColour;
    float fillGradientBrightness = -1.0f;
    int fillGradientHeight = 0;
    juce::Colour backgroundColour, gridColour, labelColour, auditionColour;
    bool bandHints = true;
    bool pianoKeyboard = false;
    int activeBand = -1; // the band being auditioned from the band strip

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
    // Mouse and overlays.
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

    float activeBandLow = 0.0f, activeBandHigh = 0.0f; // Hz; the band is activeBand
    bool activeBandKeep = false;
    bool activeBandReject = false;

    bool auditionActive = false;
    float auditionFrequency = 1000.0f; // Hz
    float auditionQ = 1.0f;
    juce::Path auditionMarker; // the filter response, plot coordinates
    juce::String auditionLabel;
    int auditionLabelWidth = 0; // px

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyzer)
};
