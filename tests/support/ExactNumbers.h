#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <charconv>
#include <cstddef>
#include <cstring>
#include <utility>

namespace ovelin::test
{
/** Whether two numbers are the very same, the sign of zero included. */
inline bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; }
inline bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }

/** Curve decay and slope pairs that careless text conversion changes (tiny, signed zero,
    not representable as a short decimal). */
inline constexpr std::pair<double, double> extremeDecayAndSlope[] = { { 1.0e-300, -0.0 },
                                                                      { 0.1, 8.999999999999998 },
                                                                      { 1.1754943508222875e-38, -1.0e-300 },
                                                                      { 5.0e-324, 0.30000000000000004 } };

/** Sets "number0", "number1", ... of the tree to the numbers. */
template <std::size_t count>
void setNumberProperties (juce::ValueTree& tree, const double (&numbers)[count])
{
    for (std::size_t i = 0; i < count; ++i)
        tree.setProperty ("number" + juce::String ((int) i), numbers[i], nullptr);
}

/** Expects the text of each attribute "number<i>" of the element to read back to numbers[i]
    bit for bit. */
template <std::size_t count>
void expectExactNumberAttributes (const juce::XmlElement& element, const double (&numbers)[count])
{
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto text = element.getStringAttribute ("number" + juce::String ((int) i)).toStdString();
        double read = 1.0;
        std::from_chars (text.data(), text.data() + text.size(), read);
        EXPECT_TRUE (sameBits (read, numbers[i])) << text;
    }
}
} // namespace ovelin::test
