#include "ui/views/ReassignmentAnalysis.h"

#include "ui/spectrum/SpectrumAnalysisEngine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// The 4-term Blackman-Harris coefficients (the plain analysis uses the same window).
constexpr double a0 = 0.35875, a1 = 0.48829, a2 = 0.14128, a3 = 0.01168;

constexpr std::uint32_t exponentBits = 0x7f800000u;

inline bool isInfOrNaN (float x) noexcept
{
    return (std::bit_cast<std::uint32_t> (x) & exponentBits) == exponentBits;
}

/** log2 of a positive normal float, branch-free so that the per-bin loops run on whole
    vectors (std::log2 on every bin of an 8192-point frame would cost more than the two
    transforms). The mantissa is folded into [0.707, 1.414) and ln m = 2 atanh ((m-1)/(m+1))
    is summed to the 7th power: error below 1e-7, far under a thousandth of a pixel column
    or a millionth of a dB. Garbage in (zero, negative, NaN) gives a finite garbage value;
    callers mask those bins out. */
inline float fastLog2 (float x) noexcept
{
    const auto bits = std::bit_cast<std::uint32_t> (x);
    const std::uint32_t mantissa = (bits & 0x007fffffu) | 0x3f800000u;
    const std::uint32_t fold = mantissa > 0x3fb504f3u ? 1u : 0u; // above sqrt (2): halve it
    const float m = std::bit_cast<float> (mantissa - (fold << 23));
    const float exponent = (float) ((int) ((bits >> 23) & 0xffu) - 127 + (int) fold);

    constexpr float c1 = 2.8853900818f; // 2 / ln 2
    const float t = (m - 1.0f) / (m + 1.0f);
    const float t2 = t * t;
    return exponent + t * (c1 + t2 * (c1 / 3.0f + t2 * (c1 / 5.0f + t2 * (c1 / 7.0f))));
}
} // namespace

ReassignmentAnalyzer::ReassignmentAnalyzer() = default;
ReassignmentAnalyzer::~ReassignmentAnalyzer() = default;

void ReassignmentAnalyzer::prepare (int newOrder, double newSampleRate, float newFloorDb)
{
    order = std::clamp (newOrder, minOrder, maxOrder);
    size = 1 << order;
    binCount = size / 2 + 1;
    setSampleRate (newSampleRate);

    if (! std::isnan (newFloorDb))
        floorDb = std::clamp (newFloorDb, SpectrumAnalysisEngine::lowestFloorDb, SpectrumAnalysisEngine::highestFloorDb);

    fft = std::make_unique<juce::dsp::FFT> (order);
    buildWindows();

    frame.assign ((size_t) size, 0.0f);
    spectrum.assign ((size_t) (2 * size), 0.0f); // the real-only transform works in place on 2N floats
    derivativeSpectrum.assign ((size_t) (2 * size), 0.0f);
    binFrequency.assign ((size_t) binCount, 0.0f);
    binPower.assign ((size_t) binCount, 0.0f);
    binColumn.assign ((size_t) binCount, 0.0f);
}

void ReassignmentAnalyzer::setSampleRate (double rate) noexcept
{
    if (std::isfinite (rate) && rate > 0.0)
        sampleRate = std::min (rate, SpectrumAnalysisEngine::maxSampleRate);
}

void ReassignmentAnalyzer::buildWindows()
{
    window.resize ((size_t) size);
    derivativeWindow.resize ((size_t) size);
    const double phasePerSample = twoPi / size; // periodic: denominator N

    for (int n = 0; n < size; ++n)
    {
        const double a = phasePerSample * n;
        window[(size_t) n] = (float) (a0 - a1 * std::cos (a) + a2 * std::cos (2.0 * a) - a3 * std::cos (3.0 * a));
        derivativeWindow[(size_t) n] = (float) ((a1 * std::sin (a) - 2.0 * a2 * std::sin (2.0 * a) + 3.0 * a3 * std::sin (3.0 * a))
                                                * phasePerSample);
    }
}

void ReassignmentAnalyzer::analyseFrame (const std::vector<float>& left, const std::vector<float>& right, int start,
                                         int channelMode, int width, const FrequencyAxis& axis, std::vector<float>& columnDb)
{
    width = std::max (0, width);
    columnDb.assign ((size_t) width, floorDb);

    const int ringLength = (int) std::min (left.size(), right.size());

    if (size <= 0 || width == 0 || ringLength < size)
        return;

    // 1. The newest N samples, oldest first: the N slots before the write position.
    int slot = (int) (((long long) start - size) % ringLength);

    if (slot < 0)
        slot += ringLength;

    const bool leftOnly = channelMode == SpectrumAnalysisEngine::leftRight;

    for (int i = 0; i < size; ++i)
    {
        const float l = left[(size_t) slot];
        const float sample = leftOnly ? l : (l + right[(size_t) slot]) * 0.5f;
        frame[(size_t) i] = isInfOrNaN (sample) ? 0.0f : sample; // a broken sample counts as silence

        if (++slot == ringLength)
            slot = 0;
    }

    // 2. Transforms, powers and reassigned frequencies.
    computeSpectra();

    // 3. Each bin's pixel column, branch-free over all bins; the checks follow in step 4.
    const float minHz = axis.minFrequency;
    const float maxHz = axis.maxFrequency;
    const auto w = (float) width;
    const float* __restrict frequencies = binFrequency.data();
    float* __restrict columns = binColumn.data();

    if (axis.scale == FrequencyAxis::linear)
    {
        const float span = maxHz - minHz;
        const float perHz = span > 0.0f ? w / span : 0.0f;

        for (int k = 0; k < binCount; ++k)
            columns[k] = (frequencies[k] - minHz) * perHz;
    }
    else
    {
        const bool usable = axis.octaves != 0.0f && minHz > 0.0f && std::isfinite (axis.octaves);
        const float perOctave = usable ? w / axis.octaves : 0.0f;
        const float offset = usable ? std::log2 (minHz) * perOctave : 0.0f;

        for (int k = 0; k < binCount; ++k)
            columns[k] = fastLog2 (frequencies[k]) * perOctave - offset;
    }

    // 4. Threshold, range and the strongest bin per column. The DC bin never takes part.
    const float thresholdDb = floorDb + thresholdAboveFloorDb;
    const double threshold = thresholdDb > -100.0f
                                 ? size * std::pow (10.0, thresholdDb / 20.0) / SpectrumAnalysisEngine::levelScaleNumerator
                                 : 0.0;
    const auto thresholdPower = (float) (threshold * threshold);

    columnPeak.assign ((size_t) width, 0.0f);
    float* peaks = columnPeak.data();

    for (int k = 1; k < binCount; ++k)
    {
        const float power = binPower[(size_t) k];
        const float frequency = frequencies[k];

        if (power < thresholdPower || ! (frequency >= minHz && frequency <= maxHz))
            continue;

        const float column = std::floor (columns[k] + 0.5f); // nearest, halves up (columns are >= 0 here)

        if (! (column >= 0.0f && column < w))
            continue;

        peaks[(int) column] = std::max (peaks[(int) column], power);
    }

    // 5. Levels: 20 log10 (sqrt (power) x 5.5749 / N) = 10 log10 (power) + 20 log10 (5.5749 / N).
    const auto offsetDb = (float) (20.0 * std::log10 (SpectrumAnalysisEngine::levelScaleNumerator / size));
    constexpr float dbPerLog2OfPower = 3.0102999566f; // 10 log10 (2)
    float* out = columnDb.data();

    for (int x = 0; x < width; ++x)
        if (peaks[x] > 0.0f)
            out[x] = std::max (dbPerLog2OfPower * fastLog2 (peaks[x]) + offsetDb, floorDb);
}

void ReassignmentAnalyzer::computeSpectra()
{
    float* __restrict xh = spectrum.data();
    float* __restrict xdh = derivativeSpectrum.data();
    const float* __restrict h = window.data();
    const float* __restrict dh = derivativeWindow.data();
    const float* __restrict x = frame.data();

    for (int i = 0; i < size; ++i)
    {
        xh[i] = x[i] * h[i];
        xdh[i] = x[i] * dh[i];
    }

    // Both inputs are real: two real-only transforms give the non-negative frequencies
    // (interleaved real, imaginary) at the cost of one complex transform of N points.
    fft->performRealOnlyForwardTransform (xh, true);
    fft->performRealOnlyForwardTransform (xdh, true);

    const auto binWidth = (float) (sampleRate / size);
    const auto hzPerRadian = (float) (sampleRate / twoPi);
    float* __restrict power = binPower.data();
    float* __restrict frequency = binFrequency.data();

    for (int k = 0; k < binCount; ++k)
    {
        const float ar = xh[2 * k], ai = xh[2 * k + 1];
        const float br = xdh[2 * k], bi = xdh[2 * k + 1];
        const float p = ar * ar + ai * ai;
        const float cross = ar * bi - br * ai; // Im (Xdh conj (Xh))

        // A vanishing bin keeps its centre: its shift is multiplied by 0 (and the guarded
        // denominator keeps that shift finite), which runs on whole vectors unlike a branch.
        const float keep = p > vanishingPower ? 1.0f : 0.0f;
        const float shift = hzPerRadian * cross / std::max (p, vanishingPower);
        power[k] = p;
        frequency[k] = (float) k * binWidth - keep * shift;
    }
}
