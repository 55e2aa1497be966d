#pragma once

/** The frequency and level range of a spectrum plot, and the mapping of a frequency to an
    x offset inside a plot of a given width and back. Plain value type; used on the message
    thread by the spectrum view (analysis, rendering, mouse) and by the waterfall.

    The fields may be assigned directly; setFrequencyRange and setLevelRange sanitise what
    comes from outside (NaN never counts as in range). */
struct FrequencyAxis
{
    static constexpr int logarithmic = 0;
    static constexpr int linear = 1;

    float minFrequency = 20.0f;    // Hz at the plot's left edge
    float maxFrequency = 20000.0f; // Hz at the right edge
    float octaves = 9.965784f;     // log2 (maxFrequency / minFrequency)
    float minDb = -90.0f;          // level at the bottom
    float maxDb = 3.0f;            // level at the top
    int scale = logarithmic;

    /** minHz is raised to at least 1 Hz, maxHz to at least minHz + 1; octaves follows.
        A NaN keeps the current bound. */
    void setFrequencyRange (float minHz, float maxHz) noexcept;

    /** Only the lowest frequency changes (kept below maxFrequency); octaves follows. */
    void setMinFrequency (float minHz) noexcept;

    /** maxDbValue is raised to at least minDbValue + 1. A NaN keeps the current bound. */
    void setLevelRange (float minDbValue, float maxDbValue) noexcept;

    /** x of frequency f relative to the plot's left edge, not clamped; 0 for f <= 0 or a
        frequency that is not finite, and when the range is degenerate. */
    float frequencyToX (float frequency, float width) const noexcept;

    /** Frequency at x, clamped to [minFrequency, maxFrequency]; minFrequency when width <= 0. */
    float xToFrequency (float x, float width) const noexcept;

    /** y of a level inside an area (top, height): maxDb at the top, minDb at the bottom;
        top when the level range is 0. */
    float levelToY (float levelDb, float top, float height) const noexcept;
};
