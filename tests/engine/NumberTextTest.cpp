/*
 * Checks that NumberText::shortest writes every listed double, signed zero, subnormals and float
 * and double limits included, as text that strtod reads back to the identical bits, and pins three
 * exact spellings.
 */
#include "engine/NumberText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

TEST (NumberText, EveryFiniteDoubleReadsBackBitForBit)
{
    const double values[] = { 0.0, -0.0, 0.1, 1e-300, 1234567.8901234567, 48000.0, -3.5,
                              FLT_MAX, FLT_MIN, std::nextafter (double (FLT_MAX), 0.0), DBL_MAX,
                              DBL_MIN, 5e-324, 1e300, -1e39 };

    for (const double value : values)
    {
        const auto text = NumberText::shortest (value);
        const double back = std::strtod (text.toRawUTF8(), nullptr);
        // The bytes are compared rather than the values, so writing -0.0 as 0 would fail here.
        EXPECT_EQ (std::memcmp (&back, &value, sizeof value), 0) << text;
    }

    EXPECT_EQ (NumberText::shortest (0.1), "0.1");
    EXPECT_EQ (NumberText::shortest (1234567.8901234567), "1234567.8901234567");
    EXPECT_EQ (NumberText::shortest (48000.0), "48000");
}
