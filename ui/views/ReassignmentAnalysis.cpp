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

// The per-sample and per-bin loops choose between floats with integer masks: without
// fast-math the compiler will not turn a float conditional into a vector select.
inline float choose (bool condition, float whenTrue, float whenFalse) noexcept
{
    const std::uint32_t mask = 0u - (std::uint32_t) condition;
    return std::bit_cast<float> ((std::bit_cast<std::uint32_t> (whenTrue) & mask)
                                 | (std::bit_cast<std::uint32_t> (whenFalse) & ~mask));
}

/** x, or 0 when x is an infinity or NaN. */
inline float sanitised (float x) noexcept
{
    return choose ((std::bit_cast<std::uint32_t> (x) & exponentBits) == exponentBits, 0.0f, x);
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

    transform.assign ((size_t) (2 * size), 0.0f); // the real-only transform works in place on 2N floats
    paddedReal.assign ((size_t) (binCount + 2 * padding), 0.0f);
    paddedImag.assign ((size_t) (binCount + 2 * padding), 0.0f);
    binFrequency.assign ((size_t) binCount, 0.0f);
    binPower.assign ((size_t) binCount, 0.0f);
    binColumn.assign ((size_t) binCount, 0);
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

    // 1-2. The newest N samples, oldest first (the N slots before the write position, in at
    // most two contiguous runs), transformed and windowed twice; each bin's power and
    // reassigned frequency.
    int first = (int) (((long long) start - size) % ringLength);

    if (first < 0)
        first += ringLength;

    const int firstRun = std::min (size, ringLength - first);
    const bool leftOnly = channelMode == SpectrumAnalysisEngine::leftRight;
    loadFrame (left.data() + first, right.data() + first, 0, firstRun, leftOnly);

    if (firstRun < size)
        loadFrame (left.data(), right.data(), firstRun, size - firstRun, leftOnly);

    computeSpectra();

    // 3. Each bin's pixel column, branch-free over all bins: a bin that takes no part (below
    // the threshold, outside the axis, off the plot, or the DC bin) goes to the spare slot
    // just right of the plot.
    const float thresholdDb = floorDb + thresholdAboveFloorDb;
    const double threshold = thresholdDb > -100.0f
                                 ? size * std::pow (10.0, thresholdDb / 20.0) / SpectrumAnalysisEngine::levelScaleNumerator
                                 : 0.0;
    const auto thresholdPower = (float) (threshold * threshold);
    const float minHz = axis.minFrequency;
    const float maxHz = axis.maxFrequency;
    const auto w = (float) width;
    float perUnit = 0.0f; // columns per Hz (linear) or per octave (logarithmic)
    float offset = 0.0f;
    const bool linear = axis.scale == FrequencyAxis::linear;

    if (linear)
    {
        const float span = maxHz - minHz;
        perUnit = span > 0.0f ? w / span : 0.0f;
        offset = minHz * perUnit;
    }
    else if (axis.octaves != 0.0f && minHz > 0.0f && std::isfinite (axis.octaves))
    {
        perUnit = w / axis.octaves;
        offset = std::log2 (minHz) * perUnit;
    }

    const float* __restrict frequencies = binFrequency.data();
    const float* __restrict powers = binPower.data();
    int* __restrict columns = binColumn.data();

    const int bins = binCount; // a local: the loop's stores cannot change it, so it can run on vectors

    auto mapColumns = [&] (auto toUnits)
    {
        for (int k = 0; k < bins; ++k)
        {
            const float f = frequencies[k];
            // Nearest column, halves up: truncating position + 0.5 is its floor wherever the
            // bin is kept (0 <= position + 0.5 < width), and only kept bins are converted.
            const float rounded = toUnits (f) * perUnit - offset + 0.5f;
            // Bitwise, not short-circuit: no branch, so the loop runs on whole vectors.
            const bool takesPart = (powers[k] >= thresholdPower) & (f >= minHz) & (f <= maxHz) & (rounded >= 0.0f) & (rounded < w);
            columns[k] = (int) choose (takesPart, rounded, 0.0f) + (takesPart ? 0 : width);
        }
    };

    if (linear)
        mapColumns ([] (float f) { return f; });
    else
        mapColumns ([] (float f) { return fastLog2 (f); });

    columns[0] = width;

    // 4. The strongest bin per column.
    columnPeak.assign ((size_t) width + 1, 0.0f);
    float* __restrict peaks = columnPeak.data();

    // Neighbouring bins mostly share a column (up high, dozens of bins fall on one), so
    // each run is reduced in a register and stored once: storing every bin would chain
    // each load of the column's peak to the store just before it.
    int runColumn = columns[1 % bins];
    float runPeak = 0.0f;

    for (int k = 1; k < bins; ++k)
    {
        if (columns[k] != runColumn)
        {
            peaks[runColumn] = std::max (peaks[runColumn], runPeak);
            runColumn = columns[k];
            runPeak = 0.0f;
        }

        runPeak = std::max (runPeak, powers[k]);
    }

    peaks[runColumn] = std::max (peaks[runColumn], runPeak);

    // 5. Levels: 20 log10 (sqrt (power) x 5.5749 / N) = 10 log10 (power) + 20 log10 (5.5749 / N).
    // Columns that no bin reached keep the floor.
    const auto offsetDb = (float) (20.0 * std::log10 (SpectrumAnalysisEngine::levelScaleNumerator / size));
    constexpr float dbPerLog2OfPower = 3.0102999566f; // 10 log10 (2)
    const float floor = floorDb;
    float* __restrict out = columnDb.data();

    for (int x = 0; x < width; ++x)
    {
        const float level = std::max (dbPerLog2OfPower * fastLog2 (peaks[x]) + offsetDb, floor);
        out[x] = choose (peaks[x] > 0.0f, level, floor);
    }
}

void ReassignmentAnalyzer::loadFrame (const float* left, const float* right, int offset, int count, bool leftOnly) noexcept
{
    const float* __restrict l = left;
    const float* __restrict r = right;
    float* __restrict out = transform.data() + offset;
    const float rightWeight = leftOnly ? 0.0f : 0.5f;
    const float leftWeight = leftOnly ? 1.0f : 0.5f;

    // A sample that is not a number counts as silence (also in the channel weighted 0: an
    // infinity times 0 would still be one).
    for (int i = 0; i < count; ++i)
        out[i] = sanitised (l[i]) * leftWeight + sanitised (r[i]) * rightWeight;
}

void ReassignmentAnalyzer::computeSpectra()
{
    // One transform of the plain frame; the two windows are applied afterwards, in the
    // frequency domain. Both are sums of three cosines or sines over N (periodic), and
    // multiplying by cos (2 pi m n / N) or sin (2 pi m n / N) moves the spectrum m bins
    // either way:  x cos  ->  (X[k-m] + X[k+m]) / 2,   x sin  ->  j (X[k+m] - X[k-m]) / 2.
    // So Xh and Xdh are seven-bin combinations of X, exactly the transforms of x h and x dh,
    // for the cost of one real transform instead of two.
    fft->performRealOnlyForwardTransform (transform.data(), true);

    // X for k = -3 .. N/2 + 3 (split into real and imaginary parts, so the loop below runs on
    // whole vectors); X of a real frame is conjugate-symmetric around 0 and N/2.
    const int half = size / 2;
    const float* x = transform.data();
    float* re = paddedReal.data() + padding;
    float* im = paddedImag.data() + padding;

    for (int k = 0; k <= half; ++k)
    {
        re[k] = x[2 * k];
        im[k] = x[2 * k + 1];
    }

    for (int m = 1; m <= padding; ++m)
    {
        re[-m] = re[m];
        im[-m] = -im[m];
        re[half + m] = re[half - m];
        im[half + m] = -im[half - m];
    }

    constexpr auto h0 = (float) a0, h1 = (float) (a1 / 2.0), h2 = (float) (a2 / 2.0), h3 = (float) (a3 / 2.0);
    const auto dScale = (float) (twoPi / size / 2.0); // dh's 2 pi / N, and the sine's 1/2
    const auto d1 = (float) a1 * dScale, d2 = (float) (-2.0 * a2) * dScale, d3 = (float) (3.0 * a3) * dScale;
    const auto binWidth = (float) (sampleRate / size);
    const auto hzPerRadian = (float) (sampleRate / twoPi);
    const float* __restrict r = re;
    const float* __restrict i = im;
    float* __restrict power = binPower.data();
    float* __restrict frequency = binFrequency.data();

    for (int k = 0; k <= half; ++k)
    {
        // Xh = a0 X[k] - a1/2 (X[k-1] + X[k+1]) + a2/2 (X[k-2] + X[k+2]) - a3/2 (X[k-3] + X[k+3])
        const float hr = h0 * r[k] - h1 * (r[k - 1] + r[k + 1]) + h2 * (r[k - 2] + r[k + 2]) - h3 * (r[k - 3] + r[k + 3]);
        const float hi = h0 * i[k] - h1 * (i[k - 1] + i[k + 1]) + h2 * (i[k - 2] + i[k + 2]) - h3 * (i[k - 3] + i[k + 3]);

        // Xdh = 2 pi / N (a1 S1 - 2 a2 S2 + 3 a3 S3), S_m = j (X[k+m] - X[k-m]) / 2
        const float dr = -(d1 * (i[k + 1] - i[k - 1]) + d2 * (i[k + 2] - i[k - 2]) + d3 * (i[k + 3] - i[k - 3]));
        const float di = d1 * (r[k + 1] - r[k - 1]) + d2 * (r[k + 2] - r[k - 2]) + d3 * (r[k + 3] - r[k - 3]);

        const float p = hr * hr + hi * hi;
        const float cross = hr * di - dr * hi; // Im (Xdh conj (Xh))

        // A vanishing bin keeps its centre: its shift is multiplied by 0 (and the guarded
        // denominator keeps that shift finite), which runs on whole vectors unlike a branch.
        const float keep = p > vanishingPower ? 1.0f : 0.0f;
        const float shift = hzPerRadian * cross / std::max (p, vanishingPower);
        power[k] = p;
        frequency[k] = (float) k * binWidth - keep * shift;
    }
}
