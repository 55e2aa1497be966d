#pragma once

#include <juce_core/juce_core.h>

/** Numbers as every readout of the program shows them.

    Threads: any; pure functions. */
namespace ReadoutText
{
/** Loudness and peak readouts at or below this have no value (the engine's floor is -100). */
constexpr double noValueThreshold = -99.5;

/** The value with the given number of decimals (0: a whole number), "-12.3". A value that
    rounds to zero at that precision reads "0.0", never "-0.0": a minus sign on a zero looks
    like a fault (a difference of two equal levels, a correlation decaying from below). */
juce::String fixed (double value, int decimals);

/** "--" for a readout without a value (at or below noValueThreshold), else fixed. */
juce::String orMissing (double value, int decimals);
} // namespace ReadoutText
