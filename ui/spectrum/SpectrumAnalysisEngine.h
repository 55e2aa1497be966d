#pragma once

#include "ui/spectrum/RealFft.h"
#include "ui/spectrum/SmoothingStrategies.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

/** Turns one frame of a stereo history ring into two level spectra in dB, the primary and
    the secondary curve of the channel mode: window (periodic 4-term Blackman-Harris), FFT,
    optional tilt around 1 kHz, optional tonal/transient split, dB with a floor, rise-and-decay
    ballistics against the previous frame, smoothing over frequency.

    Each view owns its own engine and calls it on its message thread; no member is shared
    with another thread and nothing is locked. process allocates nothing (beyond, once per
    process, queueing a size for the FFT's plan measuring: see RealFft).

    Every value from outside is sanitised: the order, rate, decay, slope and floor are
    clamped to their ranges (NaN never counts as in range), non-finite samples count as
    silence and a non-finite level, also one handed in as the previous frame, becomes the
    floor, so nothing that is not a number ever stays in the curves, the ballistics or the
    smoothing. */
class SpectrumAnalysisEngine
{
public:
    static constexpr int minOrder = 8;   // 256 points
    static constexpr int maxOrder = 14;  // 16384 points
    static constexpr int defaultOrder = 13;
    static constexpr float maxSlopeDbPerOctave = 9.0f;
    static constexpr float defaultFloorDb = -90.0f;
    static constexpr float lowestFloorDb = -300.0f; // far below any level a float frame can reach
    static constexpr float highestFloorDb = 0.0f;
    static constexpr double maxSampleRate = 1536000.0; // 8 x 192 kHz

    /** Channel modes (shared numbering). */
    enum ChannelMode { midSide = 0, leftRight = 1, tonalTransient = 2, monoSum = 3 };

    SpectrumAnalysisEngine();
    ~SpectrumAnalysisEngine();

    /** Rebuilds everything that depends on the FFT size; order is limited to minOrder..maxOrder. Allocates. */
    void setOrder (int order, float floorDb);

    /** 0 off, 1 one-third, 2 one-sixth, 3 one-twelfth octave; any other value keeps the
        current strategy (the mode is still stored). Recomputes the bin ranges. */
    void setSmoothing (int mode);

    /** Stores the rate (ignored unless finite and positive, at most maxSampleRate) and
        recomputes the bin ranges and slope gains. */
    void setSampleRate (double rate);

    /** Recomputes the slope gains from the slope, rate and size. */
    void updateSlopeGains();

    /** Analyses one frame. left and right are history rings of at least getFftSize() slots;
        the frame is the getFftSize() samples from ring slot start on, circularly. primaryDb
        and secondaryDb carry the previous frame in and the new one out; they are resized to
        getNumBins() when shorter (the only case in which process allocates). */
    void process (const std::vector<float>& left, const std::vector<float>& right, int start,
                  std::vector<float>& primaryDb, std::vector<float>& secondaryDb);

    // Settings the owning view mirrors into the engine. Each clamps; NaN is ignored.
    void setChannelMode (int mode) noexcept;        // 1, 2, 3 kept, anything else 0
    void setSlopeDb (float dbPerOctave);            // -9..+9, then updateSlopeGains
    void setDecay (float coefficient) noexcept;     // 0..1
    void setFloorDb (float db) noexcept;            // lowestFloorDb..highestFloorDb

    int getOrder() const noexcept { return order; }
    int getFftSize() const noexcept { return fftSize; }
    int getNumBins() const noexcept { return numBins; }
    int getChannelMode() const noexcept { return channelMode; }
    int getSmoothingMode() const noexcept { return smoothingMode; }
    float getSlopeDb() const noexcept { return slopeDb; }
    float getDecay() const noexcept { return decay; }
    float getFloorDb() const noexcept { return floorDb; }
    double getSampleRate() const noexcept { return sampleRate; }
    const std::vector<float>& getWindow() const noexcept { return window; }
    const std::vector<BinRange>& getBinRanges() const noexcept { return binRanges; }
    const std::vector<float>& getSlopeGains() const noexcept { return slopeGains; }

    /** Level in dB of a magnitude of the frequency-only transform: 5.5749 / N undoes the
        window's coherent gain (0.35875) and folds in the negative frequencies, so a sine of
        peak amplitude A centred on a bin reads 20 log10(A). */
    static constexpr double levelScaleNumerator = 5.5749;

private:
    void recomputeBinRanges();
    /** Turns the powers into levels in place, then applies the ballistics into levelsDb. */
    void levelsWithBallistics (float* power, std::vector<float>& levelsDb) const noexcept;

    int order = defaultOrder;
    int fftSize = 1 << defaultOrder;
    int numBins = (1 << defaultOrder) / 2 + 1;
    // FFTW directly, on aligned arrays and with measured plans (RealFft): the frame and the
    // transform of each curve.
    std::unique_ptr<RealFft> fftPrimary;
    std::unique_ptr<RealFft> fftSecondary;
    std::vector<float> window;
    std::vector<BinRange> binRanges;
    std::vector<float> smoothScratch;
    std::vector<float> prefixSums;
    std::unique_ptr<ISmoothingStrategy> smoothing;
    std::vector<float> slopeGains;
    std::vector<float> slopePowerGains; // slopeGains squared: the tilt applied to powers
    std::vector<float> powerPrimary;    // squared magnitudes, then levels, of the current frame
    std::vector<float> powerSecondary;
    std::vector<float> tonalState;
    int channelMode = midSide;
    int smoothingMode = 0;
    float slopeDb = 0.0f;
    float decay = 0.95f;
    float floorDb = defaultFloorDb;
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE (SpectrumAnalysisEngine)
};
