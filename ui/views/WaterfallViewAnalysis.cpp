// The waterfall's analysis: FFT order and sample rate, the hop between rows, and the
// column spectrum of each row (plain or reassigned).
#include "ui/views/WaterfallView.h"

#include <algorithm>
#include <cmath>

void WaterfallView::setFftOrder (int order)
{
    order = std::clamp (order, minFftOrder, maxFftOrder);

    if (order == fftOrder)
        return;

    fftOrder = order;
    fftSize = 1 << order;
    binCount = fftSize / 2 + 1;
    applyHopRule();

    engine.setOrder (order, minDb);
    engine.setSampleRate (sampleRate);
    reassignment.prepare (order, sampleRate, minDb);

    // The history is the consumer's own; the FIFO is shared with the audio thread, so it
    // is emptied through the capacity hand-shake, which the producer adopts at its next
    // push, and never reset behind the producer's back.
    fifo.setHistoryLength (fftSize);
    fifo.setCapacity (StereoSampleFifo::capacityForFrameSize (fftSize));
    hopCounter = 0;
    samplesToWait = fftSize;

    primaryDb.assign ((size_t) binCount, minDb);
    secondaryDb.assign ((size_t) binCount, minDb);
    updateFrequencyAxis();
    clear();
}

void WaterfallView::setRowsPerSecond (int rows)
{
    rowsPerSecond = std::clamp (rows, minRowsPerSecond, maxRowsPerSecond);
    applyHopRule();
    hopCounter = 0;
}

void WaterfallView::applyHopRule() noexcept
{
    const double hop = std::round (sampleRate / std::max (rowsPerSecond, 1));
    hopSamples = hop > 0.0 ? (int) std::min ((double) fftSize, hop) : 1;
}

void WaterfallView::sampleRateChanged()
{
    engine.setSampleRate (sampleRate);
    reassignment.setSampleRate (sampleRate);
    applyHopRule();
    updateFrequencyAxis();
    clear();
}

void WaterfallView::updateFrequencyAxis()
{
    float binWidth = (float) (sampleRate / fftSize);

    if (! (binWidth > 0.0f))
        binWidth = lowestHz;

    // The lowest row is one bin wide at least: below that a row would only repeat bin 0.
    axis.minFrequency = std::max (lowestHz, binWidth);

    if (axis.maxFrequency > axis.minFrequency)
        axis.octaves = std::log2 (axis.maxFrequency / axis.minFrequency);

    // The plain path reads each column at its left edge's fractional bin.
    const int width = imageWidth;
    columnBinPosition.resize ((size_t) width);

    for (int j = 0; j < width; ++j)
    {
        // min after max, not clamp: at absurd rates the lowest row may lie above the highest
        const float f = std::min (std::max (axis.minFrequency * std::exp2 ((float) j / (float) width * axis.octaves),
                                            axis.minFrequency),
                                  axis.maxFrequency);
        columnBinPosition[(size_t) j] = f / binWidth;
    }
}

void WaterfallView::timerCallback()
{
    if (pendingSampleRate.load() <= 0.0)
    {
        const auto rowsBefore = rowsWritten;
        processNewAudio (fifo.drainToHistory());

        if (rowsWritten != rowsBefore)
            repaint (plotArea);
    }

    AudioVisualizerBase::timerCallback();
}

void WaterfallView::processNewAudio (int numNewSamples)
{
    // The scale can change without a resize (UI scale, another display): the scaled copy
    // follows at the next tick, redrawn from the values, so no history is lost.
    if (updateRenderScale (renderScale))
    {
        rebuildScaledImage();
        repaint (plotArea);
    }

    if (frozen || ! isVisible() || numNewSamples <= 0)
        return;

    if (samplesToWait > 0)
    {
        samplesToWait -= numNewSamples;

        if (samplesToWait > 0)
            return;
    }

    hopCounter += numNewSamples;

    if (hopCounter < hopSamples)
        return;

    const int hops = hopCounter / hopSamples;
    hopCounter %= hopSamples;
    const int rows = std::min (hops, maxRowsPerTick);

    // At most one spectrum per tick, however many hops passed: the rows of one tick lie
    // closer together in time than the frame is long.
    if (! image.isValid() || imageWidth <= 0)
        return;

    const auto& left = fifo.getHistoryLeft();
    const auto& right = fifo.getHistoryRight();
    const int start = fifo.getHistoryWritePosition();

    if (reassignEnabled && channelMode != SpectrumAnalysisEngine::tonalTransient)
        reassignment.analyseFrame (left, right, start, channelMode, imageWidth, axis, columnDb);
    else
    {
        engine.process (left, right, start, primaryDb, secondaryDb);
        computePlainColumns (imageWidth);
    }

    for (int row = 0; row < rows; ++row)
        writeRowFromColumns();
}

void WaterfallView::computePlainColumns (int width)
{
    columnDb.assign ((size_t) width, minDb);

    if (! (sampleRate / fftSize > 0.0) || (int) columnBinPosition.size() != width || (int) primaryDb.size() < binCount)
        return;

    const int lastBin = binCount - 1;

    for (int j = 0; j < width; ++j)
    {
        const float p = columnBinPosition[(size_t) j];
        const int i = std::clamp ((int) std::floor (p), 0, lastBin);
        const int k = std::min (i + 1, lastBin);
        const float t = std::clamp (p - (float) i, 0.0f, 1.0f);
        const float low = primaryDb[(size_t) i];
        columnDb[(size_t) j] = low + (primaryDb[(size_t) k] - low) * t;
    }
}
