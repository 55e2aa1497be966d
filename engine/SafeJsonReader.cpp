/*
 * Turns JSON bytes into a juce::var through nlohmann's event interface. parse strips a byte-order
 * mark, refuses empty or non-UTF-8 input, then drives VarBuilder. Its callbacks keep a stack of
 * open arrays and objects and return false to stop at any broken rule. Each finished value goes
 * into the container on top of the stack, or becomes the result when the stack is empty.
 * Exceptions from the parser become an empty optional.
 */
#include "engine/SafeJsonReader.h"

#include "engine/Utf8Text.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <vector>

namespace SafeJsonReader
{
namespace
{
/** Builds a juce::var from the parser's events. Returning false stops the parser at once. */
class VarBuilder final : public nlohmann::json_sax<nlohmann::json>
{
public:
    explicit VarBuilder (const Limits& limitsToUse) : limits (limitsToUse) {}

    std::optional<juce::var> result;

    bool null() override { return add (juce::var()); }
    bool boolean (bool value) override { return add (value); }
    bool number_integer (number_integer_t value) override { return add ((juce::int64) value); }

    bool number_unsigned (number_unsigned_t value) override
    {
        // Values up to the int64 maximum stay integers; larger ones, such as 2^64-1, become
        // doubles and lose precision.
        if (value <= (number_unsigned_t) std::numeric_limits<juce::int64>::max())
            return add ((juce::int64) value);

        return add ((double) value);
    }

    bool number_float (number_float_t value, const string_t&) override
    {
        // A literal too large for a double ("1e999") arrives as infinity.
        return std::isfinite (value) && add (value);
    }

    bool string (string_t& value) override
    {
        const auto text = Utf8Text::toString (value);
        return text.has_value() && add (*text);
    }

    bool binary (binary_t&) override { return false; }

    bool start_object (std::size_t) override
    {
        return open (juce::var (new juce::DynamicObject()));
    }

    bool key (string_t& value) override
    {
        const auto text = Utf8Text::toString (value);

        // An empty name cannot form a juce::Identifier, so it is refused.
        if (! text || text->isEmpty())
            return false;

        // key is only called inside an object, so the top entry holds a DynamicObject.
        auto* object = stack.back().value.getDynamicObject();
        const juce::Identifier name (*text);

        // A repeated member would be read once and could be written back as the other copy.
        if (object->hasProperty (name) || object->getProperties().size() >= limits.maxObjectMembers)
            return false;

        // The key waits here until add receives its value, then add clears it.
        stack.back().pendingKey = name;
        return true;
    }

    bool end_object() override { return close(); }

    bool start_array (std::size_t) override { return open (juce::var (juce::Array<juce::var>())); }

    bool end_array() override { return close(); }

    bool parse_error (std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        return false;
    }

private:
    struct Open
    {
        juce::var value;
        juce::Identifier pendingKey;
    };

    bool open (juce::var container)
    {
        // With maxDepth 16, the sixteenth nested bracket still fits (size 15 before the push) and
        // the seventeenth is refused.
        if ((int) stack.size() >= limits.maxDepth)
            return false;

        stack.push_back ({ std::move (container), {} });
        return true;
    }

    bool close()
    {
        // The container leaves the stack before it is added, so add files it into its parent, or
        // makes it the result when it was the outermost.
        auto finished = std::move (stack.back().value);
        stack.pop_back();
        return add (std::move (finished));
    }

    bool add (juce::var value)
    {
        if (stack.empty())
        {
            result = std::move (value);
            return true;
        }

        auto& top = stack.back();

        if (auto* array = top.value.getArray())
        {
            array->add (std::move (value));
            return true;
        }

        if (auto* object = top.value.getDynamicObject(); object != nullptr && top.pendingKey.isValid())
        {
            object->setProperty (top.pendingKey, std::move (value));
            top.pendingKey = {};
            return true;
        }

        return false;
    }

    const Limits limits;
    std::vector<Open> stack;
};
} // namespace

std::optional<juce::var> parse (std::string_view bytes, const Limits& limits)
{
    bytes = Utf8Text::withoutByteOrderMark (bytes);

    if (bytes.empty() || ! Utf8Text::isValid (bytes))
        return std::nullopt;

    VarBuilder builder (limits);

    try
    {
        // A false return from any callback, parse_error included, ends the parse here.
        if (! nlohmann::json::sax_parse (bytes.begin(), bytes.end(), &builder))
            return std::nullopt;
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }

    // Set only when an outermost value has been added.
    return builder.result;
}
} // namespace SafeJsonReader
