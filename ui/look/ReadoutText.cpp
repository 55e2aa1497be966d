#include "ui/look/ReadoutText.h"

namespace ReadoutText
{
juce::String fixed (double value, int decimals)
{
    // The text decides, not the value: whatever rounds to all zeros loses its sign.
    auto text = decimals > 0 ? juce::String (value, decimals) : juce::String::formatted ("%.0f", value);

    if (text.startsWithChar ('-') && text.substring (1).containsOnly ("0."))
        return text.substring (1);

    return text;
}

juce::String orMissing (double value, int decimals)
{
    return value <= noValueThreshold ? juce::String ("--") : fixed (value, decimals);
}
} // namespace ReadoutText
