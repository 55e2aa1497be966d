#include "engine/PluginState.h"

#include "engine/NumberText.h"
#include "engine/SafeXmlReader.h"

#include <cmath>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace PluginState
{
namespace
{
// The framework's binary XML header: magic number, then the text length, both 32-bit little-endian.
constexpr juce::uint32 binaryXmlMagic = 0x21324356;
constexpr int headerBytes = 8;

// The attributes of a "PARAM" child of the parameter tree.
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");

bool isNumericValue (const juce::var& value)
{
    return value.isInt() || value.isInt64() || value.isDouble() || value.isBool();
}

/** The number a stored value holds, or nothing when it is not a finite number. */
std::optional<double> finiteNumber (const juce::var& value)
{
    if (isNumericValue (value))
    {
        const double number = value;
        return std::isfinite (number) ? std::optional<double> (number) : std::nullopt;
    }

    // Values read back from XML are text. The whole text must be one number: a value the
    // framework would read only in part ("5x", "1e5e3") is as unusable as one it cannot read.
    const auto text = value.toString().trim().toStdString();
    const auto* begin = text.data();
    const auto* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;

    double number = 0.0;
    const auto [stop, error] = std::from_chars (begin, end, number);
    if (begin == end || error != std::errc() || stop != end || ! std::isfinite (number))
        return std::nullopt;

    return number;
}

/** A number read from text as a value that converts back without loss: an int for a whole
    number in int's range (so it is written back as it was read), else the double itself.
    The framework's own text reading loses the sign of -0 and numbers below 1e-308, so the
    text is never left for it to read. */
juce::var exactValue (double number)
{
    const bool whole = number == std::trunc (number) && std::abs (number) <= (double) std::numeric_limits<int>::max()
                       && ! (number == 0.0 && std::signbit (number));
    return whole ? juce::var ((int) number) : juce::var (number);
}

struct DisplayRange
{
    const char* property;
    double minimum;
    double maximum;
};

// The ranges in which the editor uses each display property; booleans are 0..1.
constexpr DisplayRange displayRanges[] = {
    { "channelMode", 0, 3 },      { "viewMode", 0, 2 },        { "vScale", 0, 4 },
    { "timeDivision", 0, 7 },     { "spectralColoring", 0, 1 }, { "primaryVisible", 0, 1 },
    { "secondaryVisible", 0, 1 }, { "ghostVisible", 0, 1 },     { "wtfFftIndex", 0, 2 },
    { "wtfScrollSpeed", 0, 3 },   { "wtfReassign", 0, 1 },      { "wtfColorScheme", 0, 3 },
    { "fftOrder", 8, 14 },        { "overlapFactor", 2, 16 },   { "curveDecay", 0, 1 },
    { "slope", -9, 9 },           { "smoothing", 0, 3 },
};

/** Whether the elements below element and the attributes of all of them stay within
    maxDisplayEntries each. Walks without recursion and stops as soon as a count passes. */
bool isWithinDisplayLimits (const juce::XmlElement& element)
{
    int elements = 0;
    int attributes = element.getNumAttributes();
    std::vector<const juce::XmlElement*> pending { &element };

    while (! pending.empty())
    {
        const auto* next = pending.back();
        pending.pop_back();

        for (const auto* child : next->getChildIterator())
        {
            attributes += child->getNumAttributes();

            if (++elements > maxDisplayEntries || attributes > maxDisplayEntries)
                return false;

            pending.push_back (child);
        }
    }

    return attributes <= maxDisplayEntries;
}

void writeExactNumbers (const juce::ValueTree& tree, juce::XmlElement& xml)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);

        if (const auto& value = tree.getProperty (name); value.isDouble())
            xml.setAttribute (name, NumberText::withFraction ((double) value)); // replaced in place: the order stays
    }

    // createXml writes one element per child, in order; depth is bounded by the tree's own.
    int index = 0;
    for (auto* child : xml.getChildIterator())
        writeExactNumbers (tree.getChild (index++), *child);
}
} // namespace

std::unique_ptr<juce::XmlElement> parseBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerBytes || sizeInBytes > maxBlockBytes)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagic)
        return {};

    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (declaredLength <= 0)
        return {};

    std::string_view text (bytes + headerBytes, (size_t) juce::jmin (declaredLength, sizeInBytes - headerBytes));

    // The framework ends the text with a zero byte, and some hosts count it in the length.
    text = text.substr (0, text.find ('\0'));

    // The block comes from the host's session file: it is parsed under the rules for outside
    // input (checked UTF-8, no document type, bounded nesting, no repeated attribute).
    auto xml = SafeXmlReader::parseBytes (text);

    if (xml == nullptr)
        return {};

    for (const auto* child : xml->getChildIterator())
        if ((child->hasTagName (displayType) || child->hasTagName (legacyDisplayType)) && ! isWithinDisplayLimits (*child))
            return {};

    return xml;
}

std::unique_ptr<juce::XmlElement> toXml (const juce::ValueTree& tree)
{
    auto xml = tree.createXml();

    if (xml != nullptr)
        writeExactNumbers (tree, *xml);

    return xml;
}

void sanitiseParameters (juce::ValueTree& parametersTree, const juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : parametersTree)
    {
        auto* parameter = parameters.getParameter (child.getProperty (idProperty).toString());
        if (parameter == nullptr || ! child.hasProperty (valueProperty))
            continue;

        const auto number = finiteNumber (child.getProperty (valueProperty));
        if (! number)
        {
            child.removeProperty (valueProperty, nullptr);
            continue;
        }

        const auto range = parameter->getNormalisableRange();
        auto clamped = juce::jlimit ((double) range.start, (double) range.end, *number);
        if (range.interval > 0.0f)
        {
            // A stepped parameter (a switch, a choice) holds only its steps; a value between them
            // kept as it is would be saved as it came and read back as the step it stands for.
            clamped = (double) range.snapToLegalValue ((float) clamped);
        }
        else
        {
            // A continuous parameter holds the value its range maps its normalised position back
            // to; on a skewed range that may differ in its last bits from the number restored
            // (93 Hz held as 93.00001), and the saved number would then read back differently
            // again. The number is taken to the value the parameter settles at.
            auto held = (float) clamped;
            for (int step = 0; step < 8; ++step)
            {
                const auto settled = range.convertFrom0to1 (range.convertTo0to1 (held));
                if (settled == held)
                    break;
                held = settled;
            }
            clamped = (double) held;
        }
        if (clamped != *number || ! isNumericValue (child.getProperty (valueProperty)))
            child.setProperty (valueProperty, exactValue (clamped), nullptr);
    }
}

void widenParameterValues (juce::ValueTree& parametersTree)
{
    for (auto child : parametersTree)
    {
        if (! isNumericValue (child.getProperty (valueProperty)))
            continue;

        // The parameter state writes its float as a double; a restored number is narrowed the
        // same way, so the text depends only on the value the parameter holds.
        const auto held = (float) (double) child.getProperty (valueProperty);
        child.setProperty (valueProperty, (double) held, nullptr);
    }
}

void sanitiseDisplayState (juce::ValueTree& displayTree)
{
    for (const auto& range : displayRanges)
    {
        if (! displayTree.hasProperty (range.property))
            continue;

        const auto number = finiteNumber (displayTree.getProperty (range.property));
        if (! number)
        {
            displayTree.removeProperty (range.property, nullptr);
            continue;
        }

        const auto clamped = juce::jlimit (range.minimum, range.maximum, *number);
        if (clamped != *number || ! isNumericValue (displayTree.getProperty (range.property)))
            displayTree.setProperty (range.property, exactValue (clamped), nullptr);
    }
}
} // namespace PluginState
