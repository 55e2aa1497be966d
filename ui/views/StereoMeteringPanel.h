#pragma once

#include "engine/SinkRegistry.h"
#include "ui/look/HintManager.h"
#include "ui/spectrum/AudioVisualizerBase.h"
#include "ui/spectrum/SparseOverlay.h"
#include "ui/views/CachedLayer.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

/** The stereo side panel: a goniometer (mid up, side across, a fading phosphor-like picture),
    the overall correlation of left and right as a bar from -1 to +1, and the correlation per
    octave band (ten bands from 31.5 Hz to 16 kHz) as bars around a centre line.

    The processor pushes audio into the base's FIFO on the audio thread; the base's 16 ms
    timer drains it into the history rings and calls processNewAudio on the message thread,
    where all the analysis runs: the goniometer plot of the newest 1024 samples, the overall
    correlation over the whole 8192-sample history and two 8192-point transforms for the
    bands. All buffers and the transform are made in the constructor.

    Drawing cost: a tick repaints only the sections whose picture changed (the goniometer
    while its picture still fades or moves, the correlation bar while its value moves, the
    octave bars while one of them is drawn and moves), so settled silence repaints nothing.
    The background, titles, labels and separators are drawn once into a layer at the target's
    pixel scale and made again when the size, the scale or the theme changes.

    Threads: pushBuffer on the audio thread (the base's FIFO only); setSampleRate on the
    thread that prepares the processor; everything else on the message thread. */
class StereoMeteringPanel : public AudioVisualizerBase,
                            public IAudioDataSink
{
public:
    static constexpr int fifoCapacity = 8192;
    static constexpr int historyLength = 8192;
    static constexpr int fftOrder = 13;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBands = 10;
    static constexpr int titleHeight = 20;
    static constexpr int correlationHeight = 62;
    static constexpr float correlationDeadZone = 0.01f; // a bar this close to 0 shows only the centre line
    static constexpr float minBarLength = 0.5f;         // an octave bar this short (px) or shorter is not drawn

    static constexpr std::array<float, numBands> bandCentres { 31.5f, 63.0f, 125.0f, 250.0f, 500.0f,
                                                               1000.0f, 2000.0f, 4000.0f, 8000.0f, 16000.0f };

    StereoMeteringPanel();
    ~StereoMeteringPanel() override;

    // IAudioDataSink (pushBuffer: audio thread).
    void pushBuffer (const juce::AudioBuffer<float>& buffer) override;
    void setSampleRate (double rate) override;
    void setTransport (double, bool, double) override {}

    /** Message thread. Analyses the new samples before the base's tick (unless a new rate must
        be taken first), so that the base, which repaints the whole component after a tick that
        drained samples, leaves the repainting to the analysis. */
    void timerCallback() override;

    /** On (the default): the static parts come from the cached layer. Off: every part is drawn
        directly on each paint; the picture is the same (the tests compare the two). */
    void setLayerCaching (bool on);

    /** On (the default): where the picture is copied pixel for pixel (100 %), the guides (axes
        and circle) are blended into a copy of it from their kept pixels, and one copy paints the
        square. Off: the guides are drawn over the picture on each paint. The pictures agree
        within a few levels (the tests compare the two). */
    void setGuideCaching (bool on);

    /** The hint service for the hover hint; null (the default) shows none. */
    void setHintManager (HintManager* manager);

    /** The panel reads the theme at paint time; this refills the goniometer picture with the
        new background at once (not only at the next tick with audio) and repaints. */
    void applyThemeColours();

    /** Smoothed overall correlation, -1..1. */
    float getCorrelation() const noexcept { return correlation; }
    /** The value under the correlation bar: two decimals ("0.00", never "-0.00"). */
    static juce::String correlationText (float correlation);
    /** Smoothed correlation of one band, -1..1. */
    float getOctaveCorrelation (int band) const noexcept { return octaveCorrelation[(size_t) band]; }
    /** The FFT bins first..last (inclusive) that a band sums at the current sample rate;
        none when last < first. */
    struct BinSpan
    {
        int first, last;
    };
    BinSpan getBandBins (int band) const noexcept;

    juce::Rectangle<int> getGoniometerSection() const noexcept { return goniometerSection; }
    juce::Rectangle<int> getCorrelationSection() const noexcept { return correlationSection; }
    juce::Rectangle<int> getOctaveSection() const noexcept { return octaveSection; }
    juce::Rectangle<int> getGoniometerArea() const noexcept { return goniometerArea; }
    /** The goniometer's fading picture (opaque RGB) at the target's pixel scale. */
    const juce::Image& getGoniometerPicture() const noexcept { return goniometerImage; }

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void resized() override;

protected:
    void render (juce::Graphics& g) override;
    void processNewAudio (int numNewSamples) override;

private:
    void analyse (int numNewSamples);
    void rebuildGoniometerImage (bool scaleChanged);
    /** Fades and plots the picture; true when any pixel changed. */
    bool plotGoniometer();
    void updateCorrelation();
    void updateOctaveCorrelation (int numNewSamples);

    /** What the correlation bar and the octave bars draw for the current values: a change of
        it means the section must repaint. */
    struct BarsShown
    {
        float correlation = 0.0f;
        juce::String correlationText;
        std::array<float, numBands> bands {};
        bool operator== (const BarsShown& other) const noexcept;
    };
    BarsShown barsShown() const;
    juce::Rectangle<int> goniometerRepaintArea() const noexcept;

    // Rendering (StereoMeteringPanelRendering.cpp)
    void drawStaticLayer (juce::Graphics& g) const;
    /** True when this paint copies the goniometer picture pixel for pixel over the whole
        square, so nothing drawn under it there can show. */
    bool pictureCoversSquare (const juce::Graphics& g) const;
    void drawGoniometer (juce::Graphics& g);
    /** The picture with the guides blended in from their kept pixels, for a paint at 100 %. */
    const juce::Image& pictureWithGuides();
    void drawCorrelation (juce::Graphics& g) const;
    void drawOctaveBars (juce::Graphics& g) const;

    /** Where the correlation section puts its parts. */
    struct CorrelationLayout
    {
        juce::Rectangle<int> title, barBox;
        int top, bottom, labelY, labelHeight;
    };
    CorrelationLayout correlationLayout() const noexcept;

    /** Where the octave section puts its parts. */
    struct OctaveLayout
    {
        juce::Rectangle<int> title;
        float barsX, barsTop, slotWidth, centreY;
        int barsWidth, barsHeight, labelY;
    };
    OctaveLayout octaveLayout() const noexcept;

    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> window;
    std::vector<float> leftSpectrum;
    std::vector<float> rightSpectrum;
    double windowEnergy = 0.0;
    juce::Image goniometerImage;              // opaque RGB
    std::vector<juce::uint8> pictureBefore;   // the picture's bytes before a tick's plot
    std::vector<juce::uint8> fadeAdd;         // the fade's added amount for each byte of a picture row
    juce::Rectangle<int> goniometerArea;
    juce::uint32 imageBackground = 0;
    float imageScale = 0.0f;
    int imageSize = 0;
    float correlation = 0.0f;
    std::array<float, numBands> octaveCorrelation {};
    juce::Rectangle<int> goniometerSection, correlationSection, octaveSection;
    HintManager* hintManager = nullptr;
    HintManager::Handle hoverHint;

    bool layerCaching = true;
    bool guideCaching = true;
    SparseOverlay guides;                     // the guides' visible pixels over a square of guidesSize
    int guidesSize = 0;
    juce::uint32 guidesColour = 0;
    juce::Image shownPicture;                 // the picture with the guides (opaque RGB)
    using LayerKey = std::array<juce::uint32, 3>; // the theme colours the layer uses
    CachedLayer<LayerKey> staticLayer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoMeteringPanel)
};
