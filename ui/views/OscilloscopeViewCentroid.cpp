// CentroidAnalyzer: the spectral-colour hue of a stretch of the oscilloscope's window.
#include "ui/views/OscilloscopeView.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double lowestHz = 20.0;    // red
constexpr double highestHz = 20000.0; // violet
// A magnitude sum below this counts as silence, and silence takes the lowest hue.
constexpr float silentDenominator = 1e-10f;
} // namespace

// The window is a Hann curve of size points, and work has room for 2 * size floats, the space
// JUCE's frequency-only transform works in.
CentroidAnalyzer::CentroidAnalyzer()
    : fft (order),
      window ((size_t) size),
      work ((size_t) (2 * size), 0.0f)
{
    double sum = 0.0;

    for (int j = 0; j < size; ++j)
    {
        window[(size_t) j] = 0.5f - 0.5f * (float) std::cos (juce::MathConstants<double>::twoPi * j / (size - 1));
        sum += window[(size_t) j];
    }

    // Scaled so that the window sums to its length: the magnitudes keep the signal's scale.
    for (auto& w : window)
        w = (float) (w * size / sum);
}

float CentroidAnalyzer::hueAt (const float* samples, int count, int centre, double sampleRate)
{
    // The window is centred on centre, and samples before 0, from count on, or with null samples
    // become zeros; with size 1024 and centre 100, first is -412, so the first 412 entries are
    // zero.
    const int first = centre - size / 2;

    for (int j = 0; j < size; ++j)
    {
        const int i = first + j;
        work[(size_t) j] = (samples != nullptr && i >= 0 && i < count) ? samples[i] * window[(size_t) j] : 0.0f;
    }

    return hueOfWork (sampleRate);
}

// Takes the size samples just before the absolute sample count end, reading the ring from the
// oldest and wrapping at length.
float CentroidAnalyzer::hueBefore (const float* ring, int length, long long end, double sampleRate)
{
    if (ring == nullptr || length <= 0)
        return hueAt (nullptr, 0, 0, sampleRate);

    if (length < size)
        return hueAt (ring, length, (int) (((end % length) + length) % length) - size / 2, sampleRate);

    // The double modulo keeps the index non-negative while end < size: with length 4096, size 1024
    // and end 100, -924 % 4096 is -924, and adding 4096 gives 3172.
    auto index = (int) ((((end - size) % length) + length) % length);

    for (int j = 0; j < size; ++j)
    {
        work[(size_t) j] = ring[index] * window[(size_t) j];

        if (++index == length)
            index = 0;
    }

    return hueOfWork (sampleRate);
}

float CentroidAnalyzer::hueOfWork (double sampleRate)
{
    // The callers fill only the first size entries, so the rest is zeroed before the transform.
    std::fill (work.begin() + size, work.end(), 0.0f);
    fft.performFrequencyOnlyForwardTransform (work.data(), true);

    double numerator = 0.0, denominator = 0.0;
    const double binHz = sampleRate / size;

    // Bin b lies at b * binHz, from the first bin above DC up to Nyquist at size / 2; bin 0 is
    // left out.
    for (int b = 1; b <= size / 2; ++b)
    {
        numerator += b * binHz * work[(size_t) b];
        denominator += work[(size_t) b];
    }

    // The centroid is the magnitude-weighted mean frequency of the bins.
    double centroid = denominator < silentDenominator ? lowestHz : numerator / denominator;

    if (! (centroid >= lowestHz)) // also a centroid that is not a number
        centroid = lowestHz;

    centroid = std::min (centroid, highestHz);
    // The centroid is mapped on a log scale, so 20 Hz gives 0 and 20 kHz gives maxHue; 632 Hz, the
    // geometric middle, gives about maxHue / 2.
    return (float) ((std::log2 (centroid) - std::log2 (lowestHz)) / (std::log2 (highestHz) - std::log2 (lowestHz))) * maxHue;
}
