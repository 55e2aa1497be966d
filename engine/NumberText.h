#pragma once

#include <juce_core/juce_core.h>

/** Numbers written into files (settings, presets, target curves, the state block).

    JUCE's own conversion keeps too few significant digits for large values, so a number
    saved and read back could change. These write the shortest text that reads back to the
    very same double. Any thread. */
namespace NumberText
{
/** The shortest decimal form that parses back to exactly value ("0.1", "-0", "1e-300",
    "1234567.8901234567"); "nan", "inf" or "-inf" for values that are not finite. */
juce::String shortest (double value);

/** shortest, with ".0" after a whole number ("44100.0", "-0.0"), as JUCE writes doubles: the
    text then still reads as a double, not as an integer (which would lose the sign of -0). */
juce::String withFraction (double value);
} // namespace NumberText
