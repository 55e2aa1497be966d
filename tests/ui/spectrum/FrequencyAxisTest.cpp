/*
 * Tests the frequency axis: mapping hertz to x and back on the logarithmic and linear scales over
 * the default 20 Hz to 20 kHz, and its guards for values outside the range, NaN, zero width and
 * degenerate frequency or level ranges.
 */
#include "ui/spectrum/FrequencyAxis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (FrequencyAxis, MapsFrequenciesToXAndBack)
{
    constexpr float width = 1000.0f;
    // Expected x from the definitions: log2 (f / 20) / log2 (1000) of the width on the
    // logarithmic axis, (f - 20) / 19980 of it on the linear one.
    struct Row { int scale; float frequency; double expectedX; };
    // Worked rows: 200 Hz gives log2 (10) / log2 (1000) = 1/3 of the width; linear 10010 Hz gives
    // 9990 / 19980 = 1/2.
    const Row table[] = {
        { FrequencyAxis::logarithmic, 20.0f, 0.0 },
        { FrequencyAxis::logarithmic, 200.0f, width / 3.0 },
        { FrequencyAxis::logarithmic, 1000.0f, width * std::log2 (50.0) / std::log2 (1000.0) },
        { FrequencyAxis::logarithmic, 2000.0f, width * 2.0 / 3.0 },
        { FrequencyAxis::logarithmic, 20000.0f, width },
        { FrequencyAxis::linear, 20.0f, 0.0 },
        { FrequencyAxis::linear, 1000.0f, width * 980.0 / 19980.0 },
        { FrequencyAxis::linear, 10010.0f, width / 2.0 },
        { FrequencyAxis::linear, 20000.0f, width },
    };

    for (const auto& row : table)
    {
        FrequencyAxis axis;
        axis.scale = row.scale;
        const float x = axis.frequencyToX (row.frequency, width);
        EXPECT_NEAR (x, row.expectedX, 1e-3) << row.frequency << " Hz, scale " << row.scale;
        // Relative 1e-5: float rounding of log2 and exp2.
        EXPECT_NEAR (axis.xToFrequency (x, width), row.frequency, row.frequency * 1e-5) << row.frequency << " Hz";
    }
}

TEST (FrequencyAxis, OutsideValues)
{
    FrequencyAxis axis;
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // Zero, negative and NaN frequencies map to the left edge.
    EXPECT_EQ (axis.frequencyToX (0.0f, 500.0f), 0.0f);
    EXPECT_EQ (axis.frequencyToX (-5.0f, 500.0f), 0.0f);
    EXPECT_EQ (axis.frequencyToX (nan, 500.0f), 0.0f);
    // 40 kHz is one octave past 20 kHz, so x = 500 x (1 + 1 / 9.966), about 550.2, beyond the
    // width.
    EXPECT_NEAR (axis.frequencyToX (40000.0f, 500.0f), 500.0f * (1.0 + 1.0 / std::log2 (1000.0)), 1e-3) << "not clamped";

    // The reverse mapping clamps to 20 Hz to 20 kHz; zero width and NaN give the lower bound.
    EXPECT_EQ (axis.xToFrequency (-100.0f, 500.0f), 20.0f);
    EXPECT_EQ (axis.xToFrequency (900.0f, 500.0f), 20000.0f);
    EXPECT_EQ (axis.xToFrequency (100.0f, 0.0f), 20.0f);
    EXPECT_EQ (axis.xToFrequency (nan, 500.0f), 20.0f);

    // An empty range becomes 1 to 2 Hz, one octave, so the log ratio never divides by zero.
    axis.setFrequencyRange (0.0f, 0.0f);
    EXPECT_EQ (axis.minFrequency, 1.0f);
    EXPECT_EQ (axis.maxFrequency, 2.0f);
    EXPECT_FLOAT_EQ (axis.octaves, 1.0f);

    axis.setFrequencyRange (nan, 8000.0f);
    EXPECT_EQ (axis.minFrequency, 1.0f) << "NaN keeps the bound";
    EXPECT_EQ (axis.maxFrequency, 8000.0f);

    // A top below the bottom becomes the bottom plus 1 dB.
    axis.setLevelRange (-60.0f, -80.0f);
    EXPECT_EQ (axis.minDb, -60.0f);
    EXPECT_EQ (axis.maxDb, -59.0f);
    // minDb lands on the bottom edge, top 10 plus height 100, and maxDb on the top edge.
    EXPECT_EQ (axis.levelToY (-60.0f, 10.0f, 100.0f), 110.0f);
    EXPECT_EQ (axis.levelToY (-59.0f, 10.0f, 100.0f), 10.0f);
}
