/*
 * Converts doubles to text: shortest takes the shortest round-trip form from std::to_chars, and
 * withFraction appends ".0" to a finite result that has neither a point nor an exponent.
 */
#include "engine/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace NumberText
{
juce::String shortest (double value)
{
    std::array<char, 32> buffer {}; // the longest shortest form of a double has 24 characters
    const auto [end, error] = std::to_chars (buffer.data(), buffer.data() + buffer.size(), value);

    // A failed conversion gives an empty string.
    if (error != std::errc())
        return {};

    return juce::String (buffer.data(), static_cast<size_t> (end - buffer.data()));
}

juce::String withFraction (double value)
{
    const auto text = shortest (value);
    return (! std::isfinite (value) || text.containsAnyOf (".e")) ? text : text + ".0";
}
} // namespace NumberText
