#pragma once

#include "engine/SinkRegistry.h"
#include "ui/spectrum/AudioVisualizerBase.h"
#include "ui/spectrum/FrequencyAxis.h"
#include "ui/spectrum/SpectrumAnalysisEngine.h"
#include "ui/views/ReassignmentAnalysis.h"

#include <array>
#include <vector>

/** The waterfall's colour schemes, stored as a plain int (the display state's "wtfColorScheme"). */
struct WaterfallColourScheme
{
    static constexpr int jet = 0;
    static constexpr int fire = 1;
    static constexpr int viridis = 2;
    static constexpr int mono = 3;
    static constexpr int count = 4;
};

/** The scrolling spectrogram (the third main view): frequency across on a logarithmic
    axis, time running down with the newest row at the top of the plot, level as colour.

    Each analysed frame becomes one row of level values, through the plain analysis
    (SpectrumAnalysisEngine, read off at each pixel column) or, while SHARP is on and the
    channel mode is not tonal/transient, through the reassignment analysis
    (ReassignmentAnalyzer), which draws each bin at its reassigned frequency.

    Drawing costs little: the picture is an image used as a ring of rows. A new row
    overwrites the oldest one and moves the ring's start; nothing is ever scrolled by
    copying pixels, and paint draws the ring in two slices (under a scale transform, from a
    copy kept at device resolution, so that paint never resamples). The normalised value of every
    pixel is kept beside the image, so a colour-scheme or theme change recolours the whole
    history without analysing anything again.

    Threads: pushBuffer on the audio thread (it only writes the view's FIFO); setSampleRate
    on the thread that prepares the processor (it only stores the pending rate); every other
    method on the message thread. The analysis runs in the base's 16 ms timer
    (processNewAudio). An FFT-size change while the audio thread pushes goes through the
    FIFO's capacity hand-shake (StereoSampleFifo::setCapacity): the producer adopts the
    change at its next push, so the two threads never race on the FIFO's indices. */
class WaterfallView : public AudioVisualizerBase,
                      public IAudioDataSink
{
public:
    static constexpr int fifoCapacity = 16384;  // 2 x the largest frame
    static constexpr int initialHistoryLength = 4096;
    static constexpr int minFftOrder = 11;      // 2048 points
    static constexpr int maxFftOrder = 13;      // 8192 points
    static constexpr int defaultFftOrder = 12;  // 4096 points
    static constexpr int minRowsPerSecond = 1;
    static constexpr int maxRowsPerSecond = 1000;
    static constexpr int defaultRowsPerSecond = 120;
    static constexpr int maxRowsPerTick = 4;    // hops beyond these in one tick are dropped
    static constexpr float minDb = -100.0f;     // the fixed colour range
    static constexpr float maxDb = 0.0f;
    static constexpr float maxBrightness = 2.0f;
    static constexpr float lowestHz = 20.0f;
    static constexpr float highestHz = 20000.0f;

    /** The footer's and the display state's tables: index 0..2 gives order 11..13, index
        0..3 gives 30, 60, 120, 240 rows per second; an index outside is clamped. */
    static int fftOrderForIndex (int index) noexcept;
    static int rowsPerSecondForIndex (int index) noexcept;

    WaterfallView();
    ~WaterfallView() override;

    // IAudioDataSink (audio thread, except setSampleRate: any thread).
    void pushBuffer (const juce::AudioBuffer<float>& buffer) override;
    void setSampleRate (double rate) override;
    void setTransport (double, bool, double) override {}

    // Controls (message thread). Each setter clamps what it gets.

    /** Order 11..13. A new order restarts the analysis: the history and the FIFO are
        emptied, the picture is cleared and no row is drawn until a full frame arrived. */
    void setFftOrder (int order);
    int getFftOrder() const noexcept { return fftOrder; }
    int getFftSize() const noexcept { return fftSize; }

    /** 1..1000 rows per second; the hop between rows follows the sample rate. */
    void setRowsPerSecond (int rows);
    int getRowsPerSecond() const noexcept { return rowsPerSecond; }
    int getHopSamples() const noexcept { return hopSamples; }

    /** WaterfallColourScheme 0..3; recolours every row already shown. */
    void setColourScheme (int scheme);
    int getColourScheme() const noexcept { return colourScheme; }

    /** SHARP: the reassignment analysis. A change clears the picture. */
    void setReassignEnabled (bool on);
    bool isReassignEnabled() const noexcept { return reassignEnabled; }

    /** While frozen no row is made; the FIFO keeps draining, so rows resume with current audio. */
    void setFrozen (bool on) { frozen = on; }
    bool isFrozen() const noexcept { return frozen; }

    /** Channel mode 1, 2, 3 kept, anything else 0; a change clears the picture. */
    void setChannelMode (int mode);
    int getChannelMode() const noexcept { return channelMode; }

    /** Gain on the normalised level, 0..2 (NaN ignored). Rows from now on use it; rows
        already drawn keep their colours. The editor calls it when it is built and the
        Display tab whenever the setting changes. */
    void setBrightness (float value);
    float getBrightness() const noexcept { return brightness; }

    /** Takes the background, label and grid colours from ThemeColours again and recolours
        the picture (its empty parts take the new background). Call after every theme change. */
    void applyThemeColours();

    /** Blanks the picture; the hop and wait counters keep running. */
    void clear();

    // CRT effect: AudioVisualizerBase::setPhosphorEffectEnabled.

    // Geometry and picture lookups (message thread; also for tests).
    juce::Rectangle<int> getPlotArea() const noexcept { return plotArea; }
    const FrequencyAxis& getAxis() const noexcept { return axis; }
    /** Image row of the newest row. */
    int getWriteRow() const noexcept { return writeRow; }
    /** The colour of value index 0..255 in the current scheme. */
    const std::array<juce::PixelARGB, 256>& getColourTable() const noexcept { return colourLut; }
    /** Colour at position x (0..1) of a scheme (0..3, clamped), from its colour stops. */
    static juce::Colour schemeColourAt (int scheme, float x) noexcept;

    void resized() override;

    /** Message thread, every 16 ms (tests call it to step the view). Takes the new samples
        before the base's tick, which would repaint the whole view after draining any, and
        repaints the plot only when rows were written; a frozen or hidden view, or a tick
        between two rows, repaints nothing. A pending sample rate is left to the base's tick,
        which takes it before the samples. */
    void timerCallback() override;

protected:
    void render (juce::Graphics& g) override;
    void processNewAudio (int numNewSamples) override;
    void sampleRateChanged() override;

private:
    // Analysis (WaterfallViewAnalysis.cpp)
    void applyHopRule() noexcept;
    void updateFrequencyAxis();
    void computePlainColumns (int width);

    // Picture (WaterfallViewRendering.cpp)
    void buildColourLut();
    void writeRowFromColumns();
    /** Repaints every pixel of the image (and of its scaled copy) from its stored value. */
    void recolourImage();
    /** Remakes the scaled copy for the current render scale (none at scale 1), from the values. */
    void rebuildScaledImage();
    /** Paints the device rows of one ring slot of the scaled copy from the values. */
    void paintScaledSlot (int row);
    void drawGridAndLabels (juce::Graphics& g) const;

    int fftOrder = 0;
    int fftSize = 1 << defaultFftOrder;
    int binCount = (1 << defaultFftOrder) / 2 + 1;
    int rowsPerSecond = defaultRowsPerSecond;
    int hopSamples = 1;
    int hopCounter = 0;
    int samplesToWait = 0;

    SpectrumAnalysisEngine engine;
    ReassignmentAnalyzer reassignment;
    int channelMode = SpectrumAnalysisEngine::midSide;
    bool reassignEnabled = true;

    std::vector<float> primaryDb;
    std::vector<float> secondaryDb;
    std::vector<float> columnDb;
    std::vector<float> columnBinPosition; // plain path: fractional bin at each column's left edge

    FrequencyAxis axis;

    juce::Image image;                    // RGB, one pixel per plot pixel, a ring of rows
    juce::Rectangle<int> plotArea;
    int writeRow = 0;
    unsigned int rowsWritten = 0;         // counts every row written, to tell a tick that wrote one
    int imageWidth = 0;
    int imageHeight = 0;
    std::vector<float> values;            // 0..1 per pixel (brightness included), -1 for no data

    // Under a scale transform (UI scale, display scale) the picture is drawn from a copy at
    // device resolution, so paint stays a plain copy instead of resampling every pixel.
    // Each ring slot r owns the device rows scaledSlotTop[r] .. scaledSlotTop[r + 1] - 1 and
    // each device column shows the nearest plot column.
    float renderScale = 1.0f;
    juce::Image scaledImage;              // RGB, round (width x scale) x round (height x scale); none at scale 1
    std::vector<int> scaledSlotTop;       // imageHeight + 1 entries
    std::vector<int> scaledColumnSource;  // plot column of each device column

    int colourScheme = WaterfallColourScheme::jet;
    std::array<juce::PixelARGB, 256> colourLut {};
    float brightness = 1.0f;
    bool frozen = false;

    juce::Colour background;
    juce::Colour labelColour;
    juce::Colour gridColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaterfallView)
};
