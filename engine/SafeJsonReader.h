#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string_view>

/** Parses JSON that comes from outside the program (the version feed, target-curve files).

    JUCE 7's JSON parser recurses once per bracket and overflows signed integers on long
    numbers, and scanning the text first cannot agree with it everywhere. So outside text
    never reaches it: nlohmann/json's event parser (iterative, in linear time, and checking
    UTF-8 inside strings) reads the bytes, and the juce::var the program works with is built
    from its events under limits of our own: bounded nesting, a bounded number of members per
    object, no repeated member, no number that is not finite. Whole numbers that fit 64 bits
    become integers, all other numbers doubles. Any thread may call it; it keeps no state. */
namespace SafeJsonReader
{
struct Limits
{
    int maxDepth = 16;            // arrays and objects inside each other
    int maxObjectMembers = 1024;  // members of one object (each is searched for repeats)
};

/** The value of the text, or nothing when it is not UTF-8 (a leading byte-order mark is
    allowed), not one JSON value, or breaks a limit. */
std::optional<juce::var> parse (std::string_view bytes, const Limits& limits);
} // namespace SafeJsonReader
