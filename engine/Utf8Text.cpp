#include "engine/Utf8Text.h"

#include <limits>

namespace Utf8Text
{
bool isValid (std::string_view bytes) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*> (bytes.data());
    const auto* end = p + bytes.size();

    while (p < end)
    {
        const unsigned c = *p;

        if (c < 0x80)
        {
            ++p;
            continue;
        }

        // Length of the sequence and the range its second byte must lie in, which rules out
        // overlong forms, surrogates and code points above U+10FFFF (the well-formed table of
        // the Unicode standard).
        int length = 0;
        unsigned low = 0x80, high = 0xbf;

        if (c >= 0xc2 && c <= 0xdf)      length = 2;
        else if (c == 0xe0)              { length = 3; low = 0xa0; }
        else if (c >= 0xe1 && c <= 0xec) length = 3;
        else if (c == 0xed)              { length = 3; high = 0x9f; }
        else if (c >= 0xee && c <= 0xef) length = 3;
        else if (c == 0xf0)              { length = 4; low = 0x90; }
        else if (c >= 0xf1 && c <= 0xf3) length = 4;
        else if (c == 0xf4)              { length = 4; high = 0x8f; }
        else                             return false;

        if (end - p < length || p[1] < low || p[1] > high)
            return false;

        for (int i = 2; i < length; ++i)
            if (p[i] < 0x80 || p[i] > 0xbf)
                return false;

        p += length;
    }

    return true;
}

std::string_view withoutByteOrderMark (std::string_view bytes) noexcept
{
    constexpr std::string_view byteOrderMark ("\xef\xbb\xbf");
    return bytes.substr (0, byteOrderMark.size()) == byteOrderMark ? bytes.substr (byteOrderMark.size()) : bytes;
}

std::optional<juce::String> toString (std::string_view bytes)
{
    if (bytes.size() > (size_t) std::numeric_limits<int>::max() || bytes.find ('\0') != std::string_view::npos
        || ! isValid (bytes))
        return std::nullopt;

    // An empty view may have no address at all; juce::String needs none either.
    if (bytes.empty())
        return juce::String();

    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}
} // namespace Utf8Text
