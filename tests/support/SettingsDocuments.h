#pragma once

// Settings files for the tests and benchmarks of the settings file: documents typed out in
// the form the program writes, and keys chosen to defeat a hash index.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace ovelin::test
{
/** A settings file in the program's own form (XML header, one line per key, two spaces of
    indentation, CRLF). Keys and values must be text the writer keeps as it is: no escapes. */
inline std::string settingsDocument (const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n";

    for (const auto& [key, value] : entries)
        text += "  <VALUE name=\"" + key + "\" val=\"" + value + "\"/>\r\n";

    return text + "</PROPERTIES>\r\n";
}

namespace detail
{
// The string hash of the GNU C++ library on 64-bit systems (_Hash_bytes, a MurmurHash64A
// with a fixed seed): per 8-byte block the state h becomes (h ^ mix (block)) * multiplier,
// where mix is invertible. So for any state and any wanted next state there is exactly one
// block between them, which can be computed.
using Word = std::uint64_t;
constexpr Word multiplier = (Word (0xc6a4a793) << 32) + 0x5bd1e995;
constexpr Word seed = 0xc70f6907;

constexpr Word inverseOf (Word odd)
{
    Word x = odd; // Newton's iteration doubles the correct low bits each step: 3, 6, ..., 96
    for (int i = 0; i < 5; ++i)
        x *= 2 - odd * x;
    return x;
}

constexpr Word inverseMultiplier = inverseOf (multiplier);
static_assert (multiplier * inverseMultiplier == 1);

constexpr Word shiftMix (Word v) { return v ^ (v >> 47); } // its own inverse: 47 > 64 / 2
constexpr Word mix (Word block) { return shiftMix (block * multiplier) * multiplier; }
constexpr Word unmix (Word mixed) { return shiftMix (mixed * inverseMultiplier) * inverseMultiplier; }
constexpr Word step (Word state, Word block) { return (state ^ mix (block)) * multiplier; }

/** Characters the settings writer keeps as they are; 89 of 256 byte values. */
inline bool isPlain (unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || (c != 0 && std::strchr (" .,;:-()_+=?!$#@[]/|*%~{}'\\", c) != nullptr);
}

/** count pieces of 16 plain characters, each taking the hash state from `from` to `to`:
    the first 8 characters are counted up, the last 8 computed, and kept when plain (about
    one try in 4,800). */
inline std::vector<std::string> piecesBetween (Word from, Word to, std::size_t count)
{
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    constexpr int base = sizeof (digits) - 1;
    bool plain[256];
    for (int c = 0; c < 256; ++c)
        plain[c] = isPlain ((unsigned char) c);

    std::vector<std::string> pieces;
    int counter[8] {};
    char piece[16];

    while (pieces.size() < count)
    {
        for (int i = 0; i < 8 && ++counter[i] == base; ++i)
            counter[i] = 0;
        for (int i = 0; i < 8; ++i)
            piece[i] = digits[counter[i]];

        Word first;
        std::memcpy (&first, piece, 8);
        const Word second = unmix (step (from, first) ^ (to * inverseMultiplier));

        bool allPlain = true;
        for (int i = 0; i < 8 && allPlain; ++i)
            allPlain = plain[(second >> (8 * i)) & 0xff];

        if (allPlain)
        {
            std::memcpy (piece + 8, &second, 8);
            pieces.emplace_back (piece, sizeof piece);
        }
    }

    return pieces;
}
} // namespace detail

/** Length of the keys below. */
constexpr std::size_t collidingKeyLength = 32;

/** count different keys of 32 plain characters (see settingsDocument) that all have one
    value of std::hash<std::string_view> in the GNU C++ library: the keys an attacker would
    put in a file to turn a hash index into a list. Each key joins a piece that takes the
    hash state from its start to a fixed middle state and a piece that takes it from there
    to a fixed end state, so n pieces of each kind give n * n keys. */
inline std::vector<std::string> keysSharingOneHash (std::size_t count)
{
    using namespace detail;
    constexpr Word middle = 0x0123456789abcdef, end = 0xfedcba9876543210;
    const Word start = seed ^ (collidingKeyLength * multiplier);

    std::size_t side = 1;
    while (side * side < count)
        ++side;

    const auto heads = piecesBetween (start, middle, side);
    const auto tails = piecesBetween (middle, end, side);

    std::vector<std::string> keys;
    for (std::size_t i = 0; keys.size() < count; ++i)
        keys.push_back (heads[i / side] + tails[i % side]);

    return keys;
}

/** count keys of the same length as those above that a hash spreads as usual. */
inline std::vector<std::string> ordinaryKeys (std::size_t count)
{
    std::vector<std::string> keys;

    for (std::size_t i = 0; i < count; ++i)
    {
        auto number = std::to_string (i);
        keys.push_back ("key" + std::string (collidingKeyLength - 3 - number.size(), '0') + number);
    }

    return keys;
}
} // namespace ovelin::test
