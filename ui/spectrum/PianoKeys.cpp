/*
 * Maps MIDI note numbers to equal-tempered frequencies and derives each piano-strip key's
 * frequency edges from them; white keys ask isBlackKey about their neighbours to decide where they
 * stop.
 */
#include "ui/spectrum/PianoKeys.h"

#include <cmath>

namespace PianoKeys
{
namespace
{
constexpr float a4Frequency = 440.0f;
constexpr float a4Note = 69.0f;
constexpr float halfSemitone = 0.5f;
} // namespace

float noteFrequency (float note) noexcept
{
    // Every 12 notes double the frequency: note 81 gives 440 × 2^1 = 880 Hz, and note 57 gives 220
    // Hz.
    return a4Frequency * std::exp2 ((note - a4Note) / 12.0f);
}

bool isBlackKey (int note) noexcept
{
    // Adding 12 before the second modulo keeps negative notes in 0..11: note -1 gives -1, then 11.
    const int pitchClass = ((note % 12) + 12) % 12;
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

float whiteKeyLowerEdge (int note) noexcept
{
    return noteFrequency (isBlackKey (note - 1) ? (float) (note - 1) : (float) note - halfSemitone);
}

float whiteKeyUpperEdge (int note) noexcept
{
    return noteFrequency (isBlackKey (note + 1) ? (float) (note + 1) : (float) note + halfSemitone);
}

float blackKeyLowerEdge (int note) noexcept
{
    return noteFrequency ((float) note - blackKeyHalfWidth);
}

float blackKeyUpperEdge (int note) noexcept
{
    return noteFrequency ((float) note + blackKeyHalfWidth);
}
} // namespace PianoKeys
