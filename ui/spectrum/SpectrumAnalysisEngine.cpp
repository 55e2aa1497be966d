#include "ui/spectrum/SpectrumAnalysisEngine.h"

#include <algorithm>
#include <cmath>
#include <bit>
#include <cstdint>

namespace
{
constexpr float slopePivotHz = 1000.0f;      // the tilt turns around 1 kHz
constexpr float slopeOffThreshold = 0.001f;  // dB per octave below which the tilt is off
constexpr float tonalMemory = 0.85f;         // weight of the previous tonal estimate
constexpr float instantRiseDb = 0.5f;        // rises above this jump; smaller changes decay
constexpr float mutedGainDb = -100.0f;       // a tilt this deep silences the bin

// Half-widths of the smoothing bands as frequency ratios: 1/3, 1/6 and 1/12 octave wide.
constexpr float thirdOctaveRatio = 1.1224620f;   // 2^(1/6)
constexpr float sixthOctaveRatio = 1.0594631f;   // 2^(1/12)
constexpr float twelfthOctaveRatio = 1.0293022f; // 2^(1/24)

constexpr std::uint32_t exponentMask = 0x7f800000u;

// The per-bin loops run over every bin of every frame. Compiled twice, the program picks the
// AVX2 version at load time on processors that have it (twice the vector width of the
// baseline SSE2) and the baseline one elsewhere. Not under the sanitizers: the load-time
// chooser would run instrumented before the sanitizer's runtime is up.
#if defined(__GNUC__) && defined(__x86_64__) && ! defined(__clang__) \
    && ! defined(__SANITIZE_THREAD__) && ! defined(__SANITIZE_ADDRESS__)
 #define OVELIN_VECTOR_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
 #define OVELIN_VECTOR_CLONES
#endif

// The loops below choose between values with integer masks instead of conditional
// expressions: without fast-math the compiler will not turn float conditionals into vector
// selects, and these loops run over every bin of every frame.
inline float choose (bool condition, float whenTrue, float whenFalse) noexcept
{
    const std::uint32_t mask = 0u - (std::uint32_t) condition;
    return std::bit_cast<float> ((std::bit_cast<std::uint32_t> (whenTrue) & mask)
                                 | (std::bit_cast<std::uint32_t> (whenFalse) & ~mask));
}

inline bool isInfOrNaN (float x) noexcept
{
    return (std::bit_cast<std::uint32_t> (x) & exponentMask) == exponentMask;
}

/** A non-finite sample counts as silence. */
inline float sanitisedSample (float x) noexcept
{
    return choose (isInfOrNaN (x), 0.0f, x);
}

/** 10 log10 (power) + offsetDb, at least floorDb; floorDb for infinities and NaN.
    Branch-free, so that the compiler runs it on whole vectors: the log2 is taken from the
    float's exponent and a short series for its mantissa, accurate to about 2e-6 (a few
    millionths of a dB), several times faster than std::log10 on every bin. Zero and
    denormal powers come out far below any floor the engine accepts. */
inline float powerToDb (float power, float offsetDb, float floorDb) noexcept
{
    constexpr std::uint32_t sqrtTwoBits = 0x3fb504f3u; // 1.41421356f
    const auto bits = std::bit_cast<std::uint32_t> (power);
    std::uint32_t mantissaBits = (bits & 0x007fffffu) | 0x3f800000u; // mantissa in [1, 2)

    // Centre the mantissa on 1 (within [0.707, 1.414)) so that the series converges fast:
    // halve it (one step down in its exponent field) and count one more in the exponent.
    const std::uint32_t upperHalf = mantissaBits > sqrtTwoBits ? 1u : 0u;
    mantissaBits -= upperHalf << 23;
    const float m = std::bit_cast<float> (mantissaBits);
    const float exponent = (float) ((int) ((bits & exponentMask) >> 23) - 127 + (int) upperHalf);

    // ln m = 2 atanh t with t = (m - 1) / (m + 1), |t| < 0.172: the series up to t^5
    // leaves an error below 1.3e-6 (less than 6e-6 dB).
    constexpr float twoOverLn2 = 2.8853900818f;
    const float t = (m - 1.0f) / (m + 1.0f);
    const float t2 = t * t;
    const float series = twoOverLn2 + t2 * (twoOverLn2 / 3.0f + t2 * (twoOverLn2 / 5.0f));
    const float log2Power = exponent + t * series;

    constexpr float dbPerLog2OfPower = 3.0102999566f; // 10 log10 (2)
    const float level = dbPerLog2OfPower * log2Power + offsetDb;
    return choose (isInfOrNaN (power), floorDb, std::max (level, floorDb));
}
} // namespace

SpectrumAnalysisEngine::SpectrumAnalysisEngine()
    : smoothing (std::make_unique<NoSmoothingStrategy>())
{
    setOrder (defaultOrder, defaultFloorDb);
}

SpectrumAnalysisEngine::~SpectrumAnalysisEngine() = default;

void SpectrumAnalysisEngine::setOrder (int newOrder, float newFloorDb)
{
    order = std::clamp (newOrder, minOrder, maxOrder);
    fftSize = 1 << order;
    numBins = fftSize / 2 + 1;
    setFloorDb (newFloorDb);

    fftPrimary = std::make_unique<RealFft> (order);
    fftSecondary = std::make_unique<RealFft> (order);

    window.resize ((size_t) fftSize);

    for (int i = 0; i < fftSize; ++i)
    {
        const double phase = juce::MathConstants<double>::twoPi * i / fftSize; // periodic: denominator N
        window[(size_t) i] = (float) (0.35875 - 0.48829 * std::cos (phase) + 0.14128 * std::cos (2.0 * phase)
                                      - 0.01168 * std::cos (3.0 * phase));
    }

    binRanges.assign ((size_t) numBins, BinRange {});
    smoothScratch.assign ((size_t) numBins, 0.0f);
    prefixSums.assign ((size_t) numBins + 1, 0.0f);
    tonalState.assign ((size_t) numBins, 0.0f);
    powerPrimary.assign ((size_t) numBins, 0.0f);
    powerSecondary.assign ((size_t) numBins, 0.0f);

    updateSlopeGains();
    setSmoothing (smoothingMode);
}

void SpectrumAnalysisEngine::setSmoothing (int mode)
{
    smoothingMode = mode;

    switch (mode)
    {
        case 0: smoothing = std::make_unique<NoSmoothingStrategy>(); break;
        case 1: smoothing = std::make_unique<OctaveSmoothingStrategy> (thirdOctaveRatio); break;
        case 2: smoothing = std::make_unique<OctaveSmoothingStrategy> (sixthOctaveRatio); break;
        case 3: smoothing = std::make_unique<OctaveSmoothingStrategy> (twelfthOctaveRatio); break;
        default: break;
    }

    recomputeBinRanges();
}

void SpectrumAnalysisEngine::setSampleRate (double rate)
{
    if (std::isfinite (rate) && rate > 0.0)
        sampleRate = std::min (rate, maxSampleRate);

    recomputeBinRanges();
    updateSlopeGains();
}

void SpectrumAnalysisEngine::recomputeBinRanges()
{
    smoothing->computeBinRanges (numBins, sampleRate, fftSize, binRanges);
}

void SpectrumAnalysisEngine::updateSlopeGains()
{
    slopeGains.resize ((size_t) numBins);

    slopePowerGains.resize ((size_t) numBins);

    if (std::abs (slopeDb) < slopeOffThreshold)
    {
        std::fill (slopeGains.begin(), slopeGains.end(), 1.0f);
        std::fill (slopePowerGains.begin(), slopePowerGains.end(), 1.0f);
        return;
    }

    slopeGains[0] = 1.0f;

    for (int i = 1; i < numBins; ++i)
    {
        const float tiltDb = std::log2 ((float) i * (float) sampleRate / (float) fftSize / slopePivotHz) * slopeDb;
        slopeGains[(size_t) i] = tiltDb > mutedGainDb ? std::pow (10.0f, tiltDb / 20.0f) : 0.0f;
    }

    for (size_t i = 0; i < slopeGains.size(); ++i)
        slopePowerGains[i] = slopeGains[i] * slopeGains[i];
}

void SpectrumAnalysisEngine::setChannelMode (int mode) noexcept
{
    channelMode = (mode == leftRight || mode == tonalTransient || mode == monoSum) ? mode : midSide;
}

void SpectrumAnalysisEngine::setSlopeDb (float dbPerOctave)
{
    if (std::isnan (dbPerOctave))
        return;

    slopeDb = std::clamp (dbPerOctave, -maxSlopeDbPerOctave, maxSlopeDbPerOctave);
    updateSlopeGains();
}

void SpectrumAnalysisEngine::setDecay (float coefficient) noexcept
{
    if (! std::isnan (coefficient))
        decay = std::clamp (coefficient, 0.0f, 1.0f);
}

void SpectrumAnalysisEngine::setFloorDb (float db) noexcept
{
    if (! std::isnan (db))
        floorDb = std::clamp (db, lowestFloorDb, highestFloorDb);
}

OVELIN_VECTOR_CLONES
void SpectrumAnalysisEngine::process (const std::vector<float>& left, const std::vector<float>& right, int start,
                                      std::vector<float>& primaryDb, std::vector<float>& secondaryDb)
{
    const int ringLength = (int) std::min (left.size(), right.size());

    if (ringLength < fftSize)
        return;

    if ((int) primaryDb.size() < numBins)
        primaryDb.resize ((size_t) numBins, floorDb);

    if ((int) secondaryDb.size() < numBins)
        secondaryDb.resize ((size_t) numBins, floorDb);

    // 1. Frame and window, in at most two contiguous runs of the ring.
    start %= ringLength;

    if (start < 0)
        start += ringLength;

    const float* w = window.data();
    float* p = fftPrimary->input();
    float* s = fftSecondary->input();
    const int firstRun = std::min (fftSize, ringLength - start);

    auto frameRun = [&] (const float* l, const float* r, int offset, int count)
    {
        switch (channelMode)
        {
            case leftRight:
                for (int i = 0; i < count; ++i)
                {
                    p[offset + i] = sanitisedSample (l[i]) * w[offset + i];
                    s[offset + i] = sanitisedSample (r[i]) * w[offset + i];
                }
                break;

            case tonalTransient:
            case monoSum:
                for (int i = 0; i < count; ++i)
                {
                    const float mono = (sanitisedSample (l[i]) + sanitisedSample (r[i])) * 0.5f * w[offset + i];
                    p[offset + i] = mono;
                    s[offset + i] = mono;
                }
                break;

            default:
                for (int i = 0; i < count; ++i)
                {
                    const float lv = sanitisedSample (l[i]);
                    const float rv = sanitisedSample (r[i]);
                    p[offset + i] = (lv + rv) * 0.5f * w[offset + i];
                    s[offset + i] = (lv - rv) * 0.5f * w[offset + i];
                }
                break;
        }
    };

    frameRun (left.data() + start, right.data() + start, 0, firstRun);

    if (firstRun < fftSize)
        frameRun (left.data(), right.data(), firstRun, fftSize - firstRun);

    // 2-3. Transform. Only the N/2 + 1 non-negative frequencies are needed. Squared
    // magnitudes are formed here (rather than through a magnitude's hypot per bin), so the
    // level step below needs neither a square root nor a full-precision logarithm.
    float* powerP = powerPrimary.data();
    float* powerS = powerSecondary.data();

    auto powerSpectrum = [this] (RealFft& fft, float* __restrict power)
    {
        fft.perform();
        const float* __restrict bins = reinterpret_cast<const float*> (fft.output());

        for (int i = 0; i < numBins; ++i)
            power[i] = bins[2 * i] * bins[2 * i] + bins[2 * i + 1] * bins[2 * i + 1];
    };

    powerSpectrum (*fftPrimary, powerP);
    powerSpectrum (*fftSecondary, powerS);

    // 4. Tilt around 1 kHz (bin 0 is never tilted): the magnitude gain, squared for powers.
    if (std::abs (slopeDb) > slopeOffThreshold && numBins > 1)
    {
        const float* __restrict gains = slopePowerGains.data();

        for (int i = 1; i < numBins; ++i)
        {
            powerP[i] *= gains[i];
            powerS[i] *= gains[i];
        }
    }

    // 5. Tonal/transient split on magnitudes: the slow estimate is the tonal part, what
    // rises above it the transient part.
    if (channelMode == tonalTransient)
    {
        const float newWeight = 1.0f - tonalMemory;

        for (int i = 0; i < numBins; ++i)
        {
            const float magnitude = std::sqrt (powerP[i]);
            float tonal = tonalMemory * tonalState[(size_t) i] + newWeight * magnitude;

            if (! std::isfinite (tonal))
                tonal = 0.0f;

            tonalState[(size_t) i] = tonal;
            const float transient = std::max (magnitude - tonal, 0.0f);
            powerP[i] = transient * transient;
            powerS[i] = tonal * tonal;
        }
    }

    // 6-7. Levels with ballistics, then smoothing over frequency.
    levelsWithBallistics (powerP, primaryDb);
    levelsWithBallistics (powerS, secondaryDb);

    smoothing->apply (primaryDb, binRanges, prefixSums, smoothScratch);
    smoothing->apply (secondaryDb, binRanges, prefixSums, smoothScratch);
}

OVELIN_VECTOR_CLONES
void SpectrumAnalysisEngine::levelsWithBallistics (float* power, std::vector<float>& levelsDb) const noexcept
{
    // level = 20 log10 (5.5749 / N x magnitude) = 10 log10 (power) + 20 log10 (5.5749 / N)
    const float offsetDb = (float) (20.0 * std::log10 (levelScaleNumerator / fftSize));
    const float floor = floorDb;
    const float keep = decay;
    const float take = 1.0f - decay;
    float* __restrict levels = power;
    float* __restrict out = levelsDb.data();

    for (int i = 0; i < numBins; ++i)
    {
        const float level = powerToDb (levels[i], offsetDb, floor);
        const float old = choose (isInfOrNaN (out[i]), floor, out[i]); // a broken previous value counts as the floor
        const float mixed = take * level + keep * old;
        out[i] = choose (level - old > instantRiseDb, level, mixed);
    }
}
