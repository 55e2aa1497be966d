#pragma once

/** The keys of the piano strip under the spectrum plot, by MIDI note number (60 is C4,
    69 is A4 = 440 Hz). Pure functions; any thread. */
namespace PianoKeys
{
/** Half the width of a black key, in semitones either side of its note (0.68 semitone wide). */
constexpr float blackKeyHalfWidth = 0.34f;

/** Frequency of a (fractional) note number in equal temperament. */
float noteFrequency (float note) noexcept;

/** True for C#, D#, F#, G# and A# (also for negative notes). */
bool isBlackKey (int note) noexcept;

/** A white key reaches down to the middle of a black neighbour, or halfway to a white one (E-F, B-C). */
float whiteKeyLowerEdge (int note) noexcept;

/** A white key reaches up to the middle of a black neighbour, or halfway to a white one. */
float whiteKeyUpperEdge (int note) noexcept;

/** A black key's edges: its note +- blackKeyHalfWidth. */
float blackKeyLowerEdge (int note) noexcept;
float blackKeyUpperEdge (int note) noexcept;
} // namespace PianoKeys
