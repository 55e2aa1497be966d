// The waterfall: construction, controls, theme and layout. The analysis lives in
// WaterfallViewAnalysis.cpp, the picture in WaterfallViewRendering.cpp.
#include "ui/views/WaterfallView.h"

#include "ui/look/ThemeColours.h"

#include <algorithm>
#include <cmath>

namespace
{
// Indexed through fftOrderForIndex; each entry lies inside minFftOrder..maxFftOrder, the range
// setFftOrder clamps to.
constexpr std::array<int, 3> fftOrderTable { 11, 12, 13 };
constexpr std::array<int, 4> rowsPerSecondTable { 30, 60, 120, 240 };

// Layout: the plot leaves room for the labels below it and a margin around it.
constexpr int plotLeft = 40;
constexpr int plotTop = 24;
// Width taken by margins: 40 on the left plus 22 on the right, so an 800-pixel view gets a
// 738-pixel plot.
constexpr int horizontalMargins = 62;
constexpr int verticalMargins = 50;

constexpr juce::uint8 gridAlpha = 0x80;
} // namespace

int WaterfallView::fftOrderForIndex (int index) noexcept
{
    // Clamping before indexing maps any int to an entry: -5 gives order 11, 7 gives 13.
    return fftOrderTable[(size_t) std::clamp (index, 0, (int) fftOrderTable.size() - 1)];
}

int WaterfallView::rowsPerSecondForIndex (int index) noexcept
{
    return rowsPerSecondTable[(size_t) std::clamp (index, 0, (int) rowsPerSecondTable.size() - 1)];
}

WaterfallView::WaterfallView()
    : AudioVisualizerBase (fifoCapacity, initialHistoryLength)
{
    setOpaque (true);

    engine.setChannelMode (SpectrumAnalysisEngine::midSide);
    engine.setDecay (0.0f); // every row shows its own frame, no smoothing over time
    engine.setSlopeDb (0.0f);
    engine.setFloorDb (minDb);
    engine.setSmoothing (0);

    axis.minFrequency = lowestHz;
    axis.maxFrequency = highestHz;
    // About 9.97 octaves for 20 Hz to 20 kHz; updateFrequencyAxis recomputes it once the bin width
    // raises minFrequency.
    axis.octaves = std::log2 (highestHz / lowestHz);
    axis.minDb = minDb;
    axis.maxDb = maxDb;
    axis.scale = FrequencyAxis::logarithmic;

    buildColourLut();
    // fftOrder starts at 0, so this call never takes the early return and always prepares the
    // engine, the reassignment analysis and the FIFO.
    setFftOrder (defaultFftOrder);
    applyThemeColours();
}

WaterfallView::~WaterfallView()
{
    stopTimer();
}

void WaterfallView::pushBuffer (const juce::AudioBuffer<float>& buffer)
{
    AudioVisualizerBase::pushBuffer (buffer);
}

void WaterfallView::setSampleRate (double rate)
{
    AudioVisualizerBase::setSampleRate (rate);
}

void WaterfallView::setColourScheme (int scheme)
{
    // Clamped before the comparison: 9 while mono is shown clamps to 3 and changes nothing.
    scheme = std::clamp (scheme, 0, WaterfallColourScheme::count - 1);

    if (scheme == colourScheme)
        return;

    colourScheme = scheme;
    buildColourLut();
    // The table is rebuilt first because recolourImage reads it for every stored value, so the
    // whole history takes the new scheme without new analysis.
    recolourImage();
    repaint();
}

void WaterfallView::setReassignEnabled (bool on)
{
    if (on == reassignEnabled)
        return;

    reassignEnabled = on;
    clear();
}

void WaterfallView::setChannelMode (int mode)
{
    if (mode != SpectrumAnalysisEngine::leftRight && mode != SpectrumAnalysisEngine::tonalTransient
        && mode != SpectrumAnalysisEngine::monoSum)
        mode = SpectrumAnalysisEngine::midSide;

    if (mode == channelMode)
        return;

    channelMode = mode;
    engine.setChannelMode (mode);
    clear();
}

void WaterfallView::setBrightness (float value)
{
    // std::clamp would pass NaN through, so it is dropped here and the old brightness stays.
    if (std::isnan (value))
        return;

    brightness = std::clamp (value, 0.0f, maxBrightness);
    repaint();
}

void WaterfallView::applyThemeColours()
{
    background = juce::Colour (ThemeColours::background);
    labelColour = juce::Colour (ThemeColours::mutedText);
    gridColour = juce::Colour (ThemeColours::surface).withAlpha (gridAlpha);
    recolourImage();
    repaint();
}

void WaterfallView::clear()
{
    if (image.isValid())
        image.clear (image.getBounds(), background);

    if (scaledImage.isValid())
        scaledImage.clear (scaledImage.getBounds(), background);

    std::fill (values.begin(), values.end(), -1.0f);
    // With writeRow 0 the ring starts at the image's first row, so paint draws a single slice.
    writeRow = 0;
    repaint();
}

void WaterfallView::resized()
{
    // An 800 x 400 view gives the plot (40, 24, 738, 350); width and height are floored at 0.
    const juce::Rectangle<int> newPlot (plotLeft, plotTop, std::max (0, getWidth() - horizontalMargins),
                                        std::max (0, getHeight() - verticalMargins));
    plotArea = newPlot;

    if (newPlot.getWidth() != imageWidth || newPlot.getHeight() != imageHeight)
    {
        // The rows shown so far belong to the old size: start a fresh picture.
        if (newPlot.isEmpty())
        {
            image = {};
            values.clear();
            imageWidth = imageHeight = 0;
        }
        else
        {
            image = juce::Image (juce::Image::RGB, newPlot.getWidth(), newPlot.getHeight(), false,
                                 juce::SoftwareImageType());
            image.clear (image.getBounds(), background);
            imageWidth = newPlot.getWidth();
            imageHeight = newPlot.getHeight();
            values.assign ((size_t) imageWidth * (size_t) imageHeight, -1.0f);
        }

        writeRow = 0;
    }

    // Runs on every resize, also when only the position changed; the scaled copy and the columns'
    // bin positions follow imageWidth and imageHeight.
    updateRenderScale (renderScale);
    rebuildScaledImage();
    updateFrequencyAxis();
}
