/*
 * A spectrum plot's frequency and level ranges and their mapping to pixels. The setters keep the
 * bounds ordered and finite and recompute octaves; the mapping functions then use minFrequency,
 * maxFrequency, octaves and scale for x, and minDb and maxDb for y.
 */
#include "ui/spectrum/FrequencyAxis.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float lowestFrequencyHz = 1.0f;
constexpr float largestFiniteFrequencyHz = 1.0e9f; // keeps log2 and the range finite
} // namespace

void FrequencyAxis::setFrequencyRange (float minHz, float maxHz) noexcept
{
    if (std::isnan (minHz))
        minHz = minFrequency;

    if (std::isnan (maxHz))
        maxHz = maxFrequency;

    // The minimum is clamped first so that the maximum can be kept at least 1 Hz above it: (0, 0)
    // gives 1 and 2 Hz, one octave.
    minFrequency = std::clamp (minHz, lowestFrequencyHz, largestFiniteFrequencyHz);
    maxFrequency = std::clamp (maxHz, minFrequency + 1.0f, 2.0f * largestFiniteFrequencyHz);
    octaves = std::log2 (maxFrequency / minFrequency);
}

void FrequencyAxis::setMinFrequency (float minHz) noexcept
{
    if (std::isnan (minHz))
        return;

    // The minimum stays below the current maximum by at least 1 Hz, but not below 1 Hz: with a
    // maximum of 20000, asking for 30000 gives 19999.
    minFrequency = std::clamp (minHz, lowestFrequencyHz, std::max (lowestFrequencyHz, maxFrequency - 1.0f));
    octaves = std::log2 (maxFrequency / minFrequency);
}

void FrequencyAxis::setLevelRange (float minDbValue, float maxDbValue) noexcept
{
    constexpr float levelLimitDb = 1000.0f; // far outside anything a float spectrum reads

    if (std::isnan (minDbValue))
        minDbValue = minDb;

    if (std::isnan (maxDbValue))
        maxDbValue = maxDb;

    minDb = std::clamp (minDbValue, -levelLimitDb, levelLimitDb);
    // A maximum below the minimum is raised: (-60, -70) gives -60 to -59 dB.
    maxDb = std::clamp (maxDbValue, minDb + 1.0f, levelLimitDb + 1.0f);
}

float FrequencyAxis::frequencyToX (float frequency, float width) const noexcept
{
    if (! (frequency > 0.0f) || ! std::isfinite (frequency))
        return 0.0f;

    if (scale == linear)
    {
        const float span = maxFrequency - minFrequency;
        // Linear: the offset is proportional to the distance from minFrequency, so frequencies
        // below it give a negative x.
        return span > 0.0f ? (frequency - minFrequency) / span * width : 0.0f;
    }

    if (octaves == 0.0f || ! (minFrequency > 0.0f))
        return 0.0f;

    // Logarithmic: over 20 Hz to 20 kHz and 1000 px, 632 Hz lies about 4.98 of 9.97 octaves in, so
    // near x = 500.
    return std::log2 (frequency / minFrequency) / octaves * width;
}

float FrequencyAxis::xToFrequency (float x, float width) const noexcept
{
    if (! (width > 0.0f) || std::isnan (x))
        return minFrequency;

    float frequency;

    if (scale == linear)
        frequency = x / width * (maxFrequency - minFrequency) + minFrequency;
    else
        frequency = minFrequency * std::exp2 (x / width * octaves);

    // The std::max keeps the clamp range valid even when the fields were assigned directly with
    // the maximum below the minimum.
    return std::clamp (frequency, minFrequency, std::max (minFrequency, maxFrequency));
}

float FrequencyAxis::levelToY (float levelDb, float top, float height) const noexcept
{
    const float range = maxDb - minDb;

    if (range == 0.0f)
        return top;

    // Over -90 to 3 dB with top 0 and height 93, a level of 0 dB lands at y = 3; levels outside
    // the range fall outside the area.
    return top + (1.0f - (levelDb - minDb) / range) * height;
}
