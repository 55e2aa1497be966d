#pragma once

#include "ui/spectrum/FrequencyAxis.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

/** The waterfall's sharpened ("SHARP") analysis: time-frequency reassignment of one frame.

    The newest N samples are analysed twice, once through the periodic 4-term
    Blackman-Harris window h and once through its derivative dh (both applied in the
    frequency domain, to one transform of the frame). For a stationary tone the
    ratio of the two spectra tells, in every bin of the tone's main lobe, how far the tone
    lies from that bin's centre:

        f(k) = k fs / N  -  fs / (2 pi) * Im (Xdh(k) conj (Xh(k))) / |Xh(k)|^2

    so each bin's energy can be drawn at the tone's own frequency rather than at the bin
    centre. Every bin above the threshold (floor + 12 dB) is placed at the pixel column of
    its reassigned frequency, and a column keeps the strongest bin that lands on it: a
    steady tone shows as a line one or two columns wide instead of a band as wide as the
    window's main lobe.

    Levels use the plain analysis's scale (5.5749 / N), so a full-scale sine on a bin centre
    reads 0 dB on both paths.

    Threads: message thread only (the waterfall's timer tick). prepare allocates; every other
    call works in the buffers prepare made and allocates only when the plot width grows. */
class ReassignmentAnalyzer
{
public:
    static constexpr int minOrder = 8;
    static constexpr int maxOrder = 14;
    /** A bin this far above the floor takes part; weaker bins would scatter noise as dots. */
    static constexpr float thresholdAboveFloorDb = 12.0f;
    /** Bins whose squared magnitude is at or below this keep their centre frequency. */
    static constexpr float vanishingPower = 1.0e-20f;

    ReassignmentAnalyzer();
    ~ReassignmentAnalyzer();

    /** Sets the order (limited to minOrder..maxOrder), rate and floor; makes the transform,
        both windows and every buffer. Allocates. */
    void prepare (int order, double sampleRate, float floorDb);

    /** Only the rate changes (a rate that is not finite and positive is ignored). */
    void setSampleRate (double rate) noexcept;

    /** Analyses the newest frame of two history rings and fills columnDb with width levels
        in dB, one per pixel column of a plot of that width on the axis. The frame is the
        getSize() samples just before ring slot start, circularly, oldest first: with start
        the rings' write position, the newest frame (for rings of exactly getSize() slots,
        the frame from slot start on). Channel mode 1 analyses the left ring,
        every other mode (L + R) / 2. Rings shorter than getSize() leave every column at the
        floor. Non-finite samples count as silence. */
    void analyseFrame (const std::vector<float>& left, const std::vector<float>& right, int start,
                       int channelMode, int width, const FrequencyAxis& axis, std::vector<float>& columnDb);

    int getOrder() const noexcept { return order; }
    int getSize() const noexcept { return size; }
    int getBinCount() const noexcept { return binCount; }
    double getSampleRate() const noexcept { return sampleRate; }
    float getFloorDb() const noexcept { return floorDb; }

    // The last frame's results, for inspection.
    const std::vector<float>& getWindow() const noexcept { return window; }
    /** dh: the derivative of the window with respect to the sample index. */
    const std::vector<float>& getDerivativeWindow() const noexcept { return derivativeWindow; }
    /** Reassigned frequency of each bin (Hz). */
    const std::vector<float>& getBinFrequencies() const noexcept { return binFrequency; }
    /** |Xh|^2 of each bin (the transform is unscaled). */
    const std::vector<float>& getBinPowers() const noexcept { return binPower; }

private:
    void buildWindows();
    /** Writes count samples (L, or (L + R) / 2) into the transform buffer from offset on. */
    void loadFrame (const float* left, const float* right, int offset, int count, bool leftOnly) noexcept;
    /** The transform, Xh and Xdh, then each bin's power and reassigned frequency. */
    void computeSpectra();

    static constexpr int padding = 3; // the windows reach three bins either side

    int order = 0;
    int size = 0;
    int binCount = 0;
    double sampleRate = 48000.0;
    float floorDb = -100.0f;

    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> window;
    std::vector<float> derivativeWindow;
    std::vector<float> transform;          // the frame, then its spectrum X (real-only transform, 2N floats)
    std::vector<float> paddedReal;         // X for k = -3 .. N/2 + 3, real parts
    std::vector<float> paddedImag;         //   and imaginary parts
    std::vector<float> binFrequency;
    std::vector<float> binPower;
    std::vector<int> binColumn;            // pixel column of each bin; the width for bins that take no part
    std::vector<float> columnPeak;         // strongest bin power per pixel column, then a spare slot

    JUCE_DECLARE_NON_COPYABLE (ReassignmentAnalyzer)
};
