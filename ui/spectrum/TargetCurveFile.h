#pragma once

#include "ui/spectrum/TargetCurve.h"

#include <juce_core/juce_core.h>

#include <vector>

/** Reading and writing target-curve files: one JSON object with the held spectrum of the
    spectrum view and the bin grid it was measured on.

    A target-curve file comes from outside (the user may pick any file, or one made by
    another program). At most maxFileBytes are read; the bytes must be UTF-8 and are parsed
    by the checked JSON reader (engine/SafeJsonReader.h), never by the framework's parser,
    with nesting no deeper than the format's object of arrays. After parsing, every member
    must have the right type and range: no string, boolean or null becomes a level, and the
    bin grid must be one the program can map onto its own (every number is checked before it
    is converted to an integer).

    Threads: message thread (the view's save and load flows); the functions keep no state. */
namespace TargetCurveFile
{
/** Nothing legitimate comes near this: 2 x 65536 levels in the writer's layout are under 4 MB. */
constexpr juce::int64 maxFileBytes = 8 * 1024 * 1024;
/** The format is an object holding arrays of numbers. */
constexpr int maxNesting = 2;
constexpr int maxBins = 65536;
/** Beyond any level the analyser produces, and small enough that plot coordinates stay exact. */
constexpr float maxAbsLevelDb = 1000.0f;
/** The format has a dozen members; far more is not a target curve. */
constexpr int maxObjectMembers = 256;
/** The bin grids the program can make: FFT sizes of 2 to 65536 points at 1 Hz to 1.536 MHz.
    Outside them the mapping onto the view's bins would overflow its integer conversions. */
constexpr int minFftSize = 2, maxFftSize = 65536;
constexpr double minSampleRate = 1.0, maxSampleRate = 1536000.0;

/** What the view writes: its bin grid, its plot range and channel mode, and the held curves. */
struct Contents
{
    int fftSize = 0;
    int numBins = 0;
    double sampleRate = 44100.0; // written as 44100 when not positive
    float minDb = -90.0f, maxDb = 3.0f;
    float minFrequency = 20.0f, maxFrequency = 20000.0f;
    int channelMode = 0;
    const std::vector<float>* primaryDb = nullptr;   // numBins values are written from each
    const std::vector<float>* secondaryDb = nullptr;
};

/** The file text (LF line ends; saveText writes CRLF), members in the format's order. */
juce::String writeTargetCurveJson (const Contents& contents);

/** Resets the curve, then reads the file into it (only a regular file, opened without
    blocking, at most maxFileBytes). On success the curve is loaded; on any
    refusal it stays reset and the result's message says why, in a few words for the hint bar. */
juce::Result readTargetCurveJson (TargetCurve& curve, const juce::File& file);

/** The same checks on text already in memory (what readTargetCurveJson does after reading). */
juce::Result parseTargetCurveJson (TargetCurve& curve, const juce::MemoryBlock& bytes);

/** The chosen file with the extension ".json": kept when it already ends in .json (any case),
    otherwise replaced or appended. */
juce::File withJsonExtension (const juce::File& chosen);

/** Writes the text with CRLF line ends through SafeFile::writeAtomically (a hidden temporary
    file beside the target, every byte checked and synced, then renamed over it). Fails (with a
    message) when any step fails, a full disk included; the target is then untouched and no
    temporary file is left. */
juce::Result saveText (const juce::File& target, const juce::String& text);
} // namespace TargetCurveFile
