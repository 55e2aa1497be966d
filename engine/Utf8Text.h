#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>
#include <string_view>

/** Checks on bytes that come from outside the program before any text is built from them.

    juce::String walks UTF-8 by its lead bytes and trusts them: a truncated or invalid
    sequence makes it read past the end of its buffer. Every reader of outside input
    therefore checks its bytes here first and builds strings only from what passed. Any
    thread may call these; they keep no state. */
namespace Utf8Text
{
/** Whether the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing above
    U+10FFFF, no truncated sequence. A zero byte is well-formed (callers refuse it where text
    must not hold one). */
bool isValid (std::string_view bytes) noexcept;

/** The bytes without a leading UTF-8 byte-order mark (editors on some systems write one). */
std::string_view withoutByteOrderMark (std::string_view bytes) noexcept;

/** A string of the bytes, or nothing when they are not valid UTF-8 or hold a zero byte. */
std::optional<juce::String> toString (std::string_view bytes);
} // namespace Utf8Text
