#pragma once

#include <array>

/** One named band of the spectrum view's band strip, covering [low, high) Hz. */
struct FrequencyBand
{
    const char* name;
    float low;
    float high;
};

/** The seven bands of the band strip, low to high; they tile 20 Hz .. 20 kHz. Used by the
    band strip, the band audition by mouse and the band highlight. */
inline constexpr std::array<FrequencyBand, 7> frequencyBands { {
    { "Sub", 20.0f, 80.0f },
    { "Low", 80.0f, 300.0f },
    { "Low-Mid", 300.0f, 600.0f },
    { "Mid", 600.0f, 2000.0f },
    { "Hi-Mid", 2000.0f, 6000.0f },
    { "High", 6000.0f, 12000.0f },
    { "Air", 12000.0f, 20000.0f },
} };

/** Index of the first band whose range [low, high) holds the frequency; -1 when none does
    (also for a frequency that is not a number). Any thread. */
constexpr int bandIndexAt (float frequency) noexcept
{
    for (int i = 0; i < (int) frequencyBands.size(); ++i)
        if (frequency >= frequencyBands[(size_t) i].low && frequency < frequencyBands[(size_t) i].high)
            return i;

    return -1;
}
