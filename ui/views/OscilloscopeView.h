#pragma once

#include "engine/SinkRegistry.h"
#include "ui/look/HintManager.h"
#include "ui/spectrum/AudioVisualizerBase.h"
#include "ui/spectrum/StereoSampleFifo.h"
#include "ui/views/IOscilloscopeControls.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <limits>
#include <vector>

/** The hue of a stretch of signal from its spectral centroid: 20 Hz is red (0),
    20 kHz violet (0.83), on a logarithmic frequency scale. Owns its FFT and buffers,
    so hueAt neither allocates nor locks.

    Threads: one owner thread (the oscilloscope's message-thread timer). */
class CentroidAnalyzer
{
public:
    static constexpr int order = 11;
    static constexpr int size = 1 << order; // 2048 points
    static constexpr float maxHue = 0.83f;

    CentroidAnalyzer();

    /** The hue (0..0.83) of the 2048 samples around centre; samples outside 0..count-1
        count as silence. A silent stretch gives 0 (red, the 20 Hz end). */
    float hueAt (const float* samples, int count, int centre, double sampleRate);

    /** The hue of the 2048 samples of a ring of `length` samples that end just before position
        `end` (taken modulo length, so the stretch may wrap round). A ring shorter than the FFT
        is read once, with silence around it. */
    float hueBefore (const float* ring, int length, long long end, double sampleRate);

private:
    /** The hue of the windowed samples in the first half of work. */
    float hueOfWork (double sampleRate);

    juce::dsp::FFT fft;
    std::vector<float> window; // Hann, normalised to sum to the FFT size
    std::vector<float> work;   // 2 x size, as the frequency-only transform needs
};

/** The oscilloscope: one window of the signal, from a sixteenth of a beat to eight bars,
    as a primary and a secondary trace (the channel mode's split of left and right) and,
    with a sidechain, two ghost traces.

    While the host transport plays, the window is locked to the song position: the write
    position inside the window follows the position within the current division, so the
    same musical moment always lands at the same place. A view that has never seen the
    transport play (always in the standalone program) runs free, writing the newest
    samples at a position that wraps around the window. When the transport stops after
    having played, the picture holds.

    Drawing is cached: the grid and its labels live in a background image, the traces in
    a waveform image of the plot in which a tick redraws only the pixel columns its new
    samples touch and the few beside them that those columns reach into; the picture so
    built is the one a redraw of the whole image from the same samples gives. On top of
    the two images render draws the sweep marker, a scrollbar when zoomed in and the
    level readout under the mouse.

    Threads: pushBuffer, pushGhostBuffer and setTransport on the audio thread (they write
    the two lock-free FIFOs and three atomics and return); setSampleRate on the thread that
    prepares the processor (it stores the pending rate); everything else on the message
    thread, where the base's 16 ms timer drains the FIFOs and runs processNewAudio. The
    three transport values are read once per tick and may come from different blocks.

    A tick repaints only what it changed: the columns it wrote or cleared and the sweep
    marker's old and new places. A frozen, hidden or holding view repaints nothing. */
class OscilloscopeView : public AudioVisualizerBase,
                         public IAudioDataSink,
                         public IGhostDataSink,
                         public IOscilloscopeControls
{
public:
    static constexpr int fifoCapacity = 8192;
    static constexpr int historyLength = 1 << 20; // 2^20 samples: 8 bars down to about 40 bpm at 48 kHz
    static constexpr int numDivisions = 8;

    /** Beats per window of each time division ("1/16" .. "8bar"); a bar is four beats. */
    static double beatsOfDivision (int division) noexcept;

    /** Message thread. Builds the FIFOs and buffers, takes the theme colours and the
        stored curve draw order; the base starts the 16 ms timer. */
    OscilloscopeView();
    /** Message thread. The editor unregisters the view from the processor first. */
    ~OscilloscopeView() override;

    // IAudioDataSink / IGhostDataSink (audio thread, except setSampleRate).
    void pushBuffer (const juce::AudioBuffer<float>& buffer) override;
    void setSampleRate (double rate) override;
    /** Audio thread: stores the three values in atomics; never waits. */
    void setTransport (double ppqAtBlockEnd, bool playing, double loopLengthBeats) override;
    void pushGhostBuffer (const juce::AudioBuffer<float>& buffer) override;

    // IVisualizerControls (message thread).
    void setPrimaryVisible (bool visible) override;
    void setSecondaryVisible (bool visible) override;
    void setGhostVisible (bool visible) override;
    void setFrozen (bool shouldBeFrozen) override { frozen = shouldBeFrozen; }
    bool isFrozen() const override { return frozen; }
    void setChannelMode (int mode) override;
    void setSidechainAvailable (bool available) override;
    void setReferenceOverlay (bool on) override;

    // IOscilloscopeControls (message thread).
    void setVerticalScale (float scale) override;
    float getVerticalScale() const override { return verticalScale; }
    void setTimeDivision (int division) override;
    float getTimeWindowMs() const override { return windowMs; }
    void setHostBpm (double bpm) override;
    void setSpectralColouring (bool on) override;
    bool isSpectralColouring() const override { return spectralColouring; }
    void setSplitView (bool on) override;
    bool isSplitView() const override { return splitView; }
    void setDbCursorEnabled (bool on) override;
    bool isDbCursorEnabled() const override { return dbCursorEnabled; }
    void setBrightness (float value) override;
    float getBrightness() const override { return brightness; }

    /** The view behind a controls pointer: null for a null pointer and for any other
        implementation of the interface. Callers that hold only the interface use this
        instead of a static cast. */
    static OscilloscopeView* fromControls (IOscilloscopeControls* controls) noexcept
    {
        return dynamic_cast<OscilloscopeView*> (controls);
    }

    // Editor, preferences and display state (message thread).
    int getTimeDivision() const noexcept { return timeDivision; }
    double getHostBpm() const noexcept { return hostBpm; }
    int getChannelMode() const noexcept { return channelMode; }
    /** Ids 0 ghost, 1 primary, 2 secondary in drawing order, bottom first; taken unchecked
        (other ids draw nothing). */
    void setCurveDrawOrder (const std::vector<int>& ids);
    const std::vector<int>& getCurveDrawOrder() const noexcept { return curveDrawOrder; }
    /** Reads the stored "curveDrawOrder" and keeps the relative order of ids 0..2 from it;
        anything but exactly three such ids gives 0, 1, 2. */
    void loadCurveDrawOrder();
    /** Copies the grid, label and background colours of the current theme; trace colours stay. */
    void applyThemeColours();
    /** The four trace colours, as the spectrum view draws them. */
    void setTraceColours (juce::Colour primary, juce::Colour secondary,
                          juce::Colour referencePrimary, juce::Colour referenceSecondary);
    /** The editor's hint service for the hover hint; null for none. */
    void setHintManager (HintManager* manager) { hints = manager; }

    // Layout and drawing (message thread; OscilloscopeViewBackground.cpp, OscilloscopeViewRendering.cpp).
    void resized() override;
    /** Redraws the cached grid and labels. */
    void rebuildBackground();
    juce::Rectangle<float> getPlotArea() const noexcept { return plotArea; }

    /** Where the level readout stands and what it says; visible is false when none is drawn. */
    struct CursorReadout
    {
        bool visible = false;
        float y = 0.0f;         // the cursor line, component pixels
        float amplitude = 0.0f; // the sample value a trace needs to reach the line
        juce::String levelText, amplitudeText;
        juce::Rectangle<float> box;
    };
    CursorReadout getCursorReadout() const;
    /** "-inf dB" below 1e-5, else the level with one decimal, "+" above 0 dB ("+2.5 dB", "-6.0 dB"). */
    static juce::String levelTextFor (float amplitude);
    /** A time-axis label: "125ms" (whole ms) below one second, "1.5s" (one decimal) from it on. */
    static juce::String timeLabelText (double ms);
    /** An amplitude-axis label: the sample value a trace reaches at a grid line of the given
        relative height (1 the top), "0" for the centre, else two decimals ("1.33" at scale 0.75). */
    static juce::String amplitudeLabelText (float relativeHeight, float verticalScale);

    // Mouse (OscilloscopeViewMouse.cpp).
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    // Read-only state (message thread; for the editor's tests and the view's own).
    int getWindowLength() const noexcept { return windowLength; }
    int getWritePosition() const noexcept { return writePosition; }
    int getWrittenExtent() const noexcept { return writtenExtent; }
    int getLoopSamples() const noexcept { return loopSamples; }
    bool hasPlayedTransport() const noexcept { return hasPlayed; }
    const std::vector<float>& getPrimaryWindow() const noexcept { return primaryWindow; }
    const std::vector<float>& getSecondaryWindow() const noexcept { return secondaryWindow; }
    const std::vector<float>& getGhostPrimaryWindow() const noexcept { return ghostPrimaryWindow; }
    const std::vector<float>& getGhostSecondaryWindow() const noexcept { return ghostSecondaryWindow; }
    const std::vector<float>& getPrimaryHues() const noexcept { return primaryHues; }
    const std::vector<float>& getSecondaryHues() const noexcept { return secondaryHues; }
    float getZoom() const noexcept { return zoom; }
    float getScroll() const noexcept { return scroll; }
    bool isCursorActive() const noexcept { return cursorActive; }
    /** The scrollbar's track and thumb; both empty when there is no scrollbar. */
    juce::Rectangle<float> getScrollbarTrack() const noexcept;
    juce::Rectangle<float> getScrollbarThumb() const noexcept;

    /** Message thread, every 16 ms (tests call it to step the view). Takes the new samples
        before the base's tick, which would repaint the whole view after draining any, and
        repaints the parts the samples changed; a pending sample rate is left to the base's
        tick, which takes it before the samples. */
    void timerCallback() override;

protected:
    void render (juce::Graphics& g) override;
    /** Reached from the base's tick: the samples it drained (0 when this view's tick took them). */
    void processNewAudio (int numNewSamples) override;
    void sampleRateChanged() override;

private:
    /** The visible window samples [s0, s1) and time span [t0, t1) ms at the current zoom and scroll. */
    struct VisibleRange
    {
        int s0 = 0, s1 = 0;
        double t0 = 0.0, t1 = 0.0;
        double fraction = 0.0; // the clamped scroll
    };

    /** A trace's centre and half-height, in whatever pixel unit the caller works in. */
    struct TraceArea
    {
        float centre = 0.0f, halfHeight = 0.0f;
        float yOf (float sample, float scale) const noexcept;
    };

    // Signal path (OscilloscopeViewSignal.cpp).
    void updateTimeWindow();
    void mapSample (float left, float right, float& primary, float& secondary, float& fast, float& slow) const noexcept;
    void writeFromHistory (int windowStart, int count, int historyStart);
    void copyGhostSamples (int windowStart, int count, int ghostStart);
    void processTempoSynced (int newSamples, int historyLengthInUse);
    void processFreeRunning (int newSamples);
    /** Sets the hues of count window samples from start on (wrapping round the window's end);
        true when any of them changed. */
    bool fillHues (int start, int count, float primaryHue, float secondaryHue);
    void resetWindowCounters() noexcept;
    /** The signal path for the samples just moved into the history (processNewAudio's work). */
    void advance (int numNewSamples);

    // Drawing (OscilloscopeViewRendering.cpp).
    VisibleRange visibleRange() const noexcept;
    /** Redraws the waveform image where window samples [from, to) show, and around them as far
        as they reach, from the window buffers as they are now: the result is what a redraw of
        the whole image would put there. Call it after writtenExtent and writePosition are set. */
    void renderWaveformColumns (int from, int to);
    void clearWaveformFrom (int sample);
    /** Clears the whole waveform image (nothing when there is none). */
    void clearWaveform();
    /** Which pixel columns a pass redraws: [clipFirst, clipLast) are cleared and drawn anew from
        the outline columns [outlineFirst, outlineLast) and the spectral span columns [spanFirst,
        spanLast), which reach far enough around them that the redrawn ones meet their neighbours. */
    struct ColumnSpan
    {
        int clipFirst = 0, clipLast = 0;
        int outlineFirst = 0, outlineLast = 0;
        int spanFirst = 0, spanLast = 0;
    };
    /** Whether a pass draws any trace as an outline (all but spectrally coloured live traces). */
    bool drawsOutlines() const noexcept;
    /** The traces over the columns, in curveDrawOrder, into the graphics of the waveform image. */
    void drawTraces (juce::Graphics& g, const ColumnSpan& columns, const VisibleRange& range, double perColumn);
    /** Copies two waveform image columns aside, or with putBack back in (-1 for none). */
    void copySpareColumns (int left, int right, bool putBack);
    /** The number of columns that start before the given window sample, 0..pixelW. */
    static int columnsBefore (int sample, const VisibleRange& range, double perColumn, int pixelW) noexcept;
    void drawTraceSpans (juce::Graphics& g, const std::vector<float>& buffer, TraceArea area, juce::Colour colour,
                         float alphaFactor, const ColumnSpan& columns, const VisibleRange& range, double perColumn);
    void drawSpectralSpans (juce::Graphics& g, const std::vector<float>& buffer, const std::vector<float>& hues,
                            TraceArea area, float factor, const ColumnSpan& columns, const VisibleRange& range,
                            double perColumn);
    void drawSweepMarker (juce::Graphics& g, const VisibleRange& range);
    /** The part of the component (logical pixels) that shows waveform columns [first, last). */
    juce::Rectangle<int> columnsArea (int first, int last) const noexcept;
    void markFrameDirty (juce::Rectangle<int> area);
    /** Where the sweep marker and its fade are drawn (component pixels); empty when not shown. */
    juce::Rectangle<int> sweepMarkerArea() const noexcept;
    /** Brings the dirty parts of the frame up to date from the background and the waveform image. */
    void composeFrame();
    void drawScrollbar (juce::Graphics& g);
    void drawCursorReadout (juce::Graphics& g);
    juce::Colour traceColour (juce::Colour base, float alphaFactor) const noexcept;
    void markFullRedraw();
    void setScrollAndRedraw (float newScroll);

    // Mouse (OscilloscopeViewMouse.cpp).
    void updateCursor (juce::Point<float> position);

    // Settings.
    double hostBpm = 120.0;
    int timeDivision = 2;
    float windowMs = 500.0f;
    float verticalScale = 0.75f;
    bool spectralColouring = false;
    bool splitView = false;
    bool dbCursorEnabled = true;
    bool cursorActive = false;
    juce::Point<float> cursorPosition;
    float brightness = 1.0f;
    int channelMode = 0;
    bool frozen = false;
    bool primaryVisible = true;
    bool secondaryVisible = true;
    bool ghostVisible = false;
    bool referenceOverlay = false;
    bool sidechainAvailable = false;
    juce::Colour primaryColour, secondaryColour, referencePrimaryColour, referenceSecondaryColour;
    juce::Colour ghostBaseColour, backgroundColour, gridColour, labelColour;

    // Window buffers: always windowLength floats each.
    std::vector<float> primaryWindow, secondaryWindow;
    int windowLength = 0;
    StereoSampleFifo ghostFifo;
    std::vector<float> ghostPrimaryWindow, ghostSecondaryWindow;
    float ghostFastEnvelope = 0.0f, ghostSlowEnvelope = 0.0f;

    // Drawing caches. The frame is the background with the waveform image laid over it, kept
    // up to date only where either changed (frameDirty), so a paint copies one opaque image
    // instead of blending two.
    juce::Image backgroundImage, waveformImage, frameImage;
    juce::RectangleList<int> frameDirty;
    bool fullRedrawPending = true;
    juce::Rectangle<float> plotArea;

    // Host transport: written by the audio thread, read once per tick.
    std::atomic<double> transportPpq { 0.0 };
    std::atomic<bool> transportPlaying { false };
    std::atomic<double> transportLoopBeats { 0.0 };
    bool hasPlayed = false; // set by the first tick that sees the transport play; never cleared

    CentroidAnalyzer centroidAnalyzer;
    std::vector<float> primaryHues, secondaryHues;
    int hueProgress = 0;
    int writePosition = 0;
    int writtenExtent = 0;
    int loopSamples = 0;
    int samplesSinceReset = std::numeric_limits<int>::max();
    float fastEnvelope = 0.0f, slowEnvelope = 0.0f;
    std::vector<int> curveDrawOrder { 0, 1, 2 };

    // Zoom, scroll and drags.
    float zoom = 1.0f;
    float scroll = 0.0f;
    bool plotDragging = false;
    float plotDragStartScroll = 0.0f;
    int plotDragStartX = 0;
    bool thumbDragging = false;
    float thumbDragStartScroll = 0.0f;
    int thumbDragStartX = 0;

    float renderScale = 0.0f;
    bool tickTookSamples = false;         // inside timerCallback, after this view drained the FIFO
    juce::RectangleList<int> tickChanges; // what the tick changed on screen, repainted at its end
    std::vector<juce::Point<float>> columnBottoms; // scratch of drawTraceSpans, kept to spare allocations
    std::vector<juce::uint8> spareColumns;         // the columns renderWaveformColumns puts back
    HintManager* hints = nullptr;
    HintManager::Handle hintHandle;

    static_assert (std::atomic<double>::is_always_lock_free, "the transport hand-over must not lock");

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscilloscopeView)
};
