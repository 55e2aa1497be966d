/*
 * Finds, for each FFT bin, the inclusive range of bins whose frequencies lie within a ratio of its
 * own, then replaces each bin by the mean over its range using prefix sums. computeBinRanges must
 * run for the current geometry before apply, and apply reuses the caller's work vectors.
 */
#include "ui/spectrum/SmoothingStrategies.h"

#include <algorithm>
#include <cmath>

OctaveSmoothingStrategy::OctaveSmoothingStrategy (float ratioToUse)
    : ratio (std::isfinite (ratioToUse) && ratioToUse >= 1.0f ? ratioToUse : 1.0f)
{
}

int OctaveSmoothingStrategy::computeBinRanges (int numBins, double sampleRate, int fftSize, std::vector<BinRange>& ranges)
{
    numBins = std::max (0, numBins);
    ranges.resize ((size_t) numBins);

    if (numBins == 0)
        return 0;

    ranges[0] = { 0, 0 };

    if (numBins < 2)
        return 0;

    const int last = numBins - 1;
    const float binWidth = fftSize > 0 ? (float) (sampleRate / fftSize) : 0.0f;

    // Without a usable geometry every bin stands alone.
    if (! (std::isfinite (binWidth) && binWidth > 0.0f))
    {
        for (int j = 1; j <= last; ++j)
            ranges[(size_t) j] = { j, j };

        return last;
    }

    int hi = 0;

    for (int j = 1; j <= last; ++j)
    {
        const float centre = (float) j * binWidth;
        // With ratio 2 and bin width 10 Hz, bin 5 (50 Hz) spans 25..100 Hz: lo = 2 and hi = 10,
        // then clipped to last.
        const int lo = std::max (1, (int) ((centre / ratio) / binWidth));
        hi = std::min (last, (int) ((ratio * centre) / binWidth));
        // The min and max keep each bin inside its own range even if float rounding truncates hi
        // below j.
        ranges[(size_t) j] = { std::min (lo, j), std::max (hi, j) };
    }

    return hi;
}

void OctaveSmoothingStrategy::apply (std::vector<float>& values, const std::vector<BinRange>& ranges,
                                     std::vector<float>& prefixSums, std::vector<float>& scratch)
{
    const size_t count = std::min (values.size(), ranges.size());

    if (count == 0)
        return;

    prefixSums.resize (values.size() + 1);
    scratch.resize (values.size());

    prefixSums[0] = 0.0f;

    for (size_t i = 0; i < values.size(); ++i)
        prefixSums[i + 1] = prefixSums[i] + values[i];

    // Bin 0 is copied unchanged; with ranges from computeBinRanges, whose lo is at least 1, it
    // never enters another mean.
    scratch[0] = values[0];

    for (size_t j = 1; j < count; ++j)
    {
        const auto lo = (size_t) std::clamp (ranges[j].lo, 0, (int) count - 1);
        const auto hi = (size_t) std::clamp (ranges[j].hi, (int) lo, (int) count - 1);
        // Mean of bins lo..hi from two prefix sums: the range {2, 4} gives (S[5] - S[2]) / 3.
        scratch[j] = (prefixSums[hi + 1] - prefixSums[lo]) / (float) (hi - lo + 1);
    }

    // Bins without a range (values longer than ranges) keep their value.
    for (size_t j = count; j < values.size(); ++j)
        scratch[j] = values[j];

    values.swap (scratch);
}
