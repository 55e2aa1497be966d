/*
 * Fixed tables for the spectrum view: seven named frequency bands, and the values and texts of the
 * log-frequency, linear-frequency and dB grid labels. Axis labels are measured by the area their
 * text covers inside the label rectangle. `keepApart` then drops lower-ranked labels whose text
 * would overlap a label already kept, and `levelRank` supplies the ranks for dB labels. The
 * `PianoKeys` functions turn MIDI note numbers into frequencies and into the frequency edges of
 * white and black keys. All tables are function-local statics, built on first use and returned by
 * reference.
 */
#include "ui/spectrum/SpectrumAxes.h"

#include <algorithm>
#include <cmath>

const std::array<FrequencyBand, FrequencyBand::count>& FrequencyBand::table()
{
    // Each band's upper limit equals the next band's lower limit, so at most one band can match a
    // frequency.
    static const std::array<FrequencyBand, count> bands { {
        { "Sub", 20.0f, 80.0f },
        { "Low", 80.0f, 300.0f },
        { "Low-Mid", 300.0f, 600.0f },
        { "Mid", 600.0f, 2000.0f },
        { "Hi-Mid", 2000.0f, 6000.0f },
        { "High", 6000.0f, 12000.0f },
        { "Air", 12000.0f, 20000.0f },
    } };
    return bands;
}

int FrequencyBand::indexAt (float frequencyHz) noexcept
{
    const auto& bands = table();

    // Ranges are half-open. 80 Hz falls in "Low", not "Sub". Below 20 Hz, and at 20000 Hz or
    // above, the result is -1.
    for (int i = 0; i < count; ++i)
        if (frequencyHz >= bands[(size_t) i].lowHz && frequencyHz < bands[(size_t) i].highHz)
            return i;

    return -1;
}

namespace AxisLabels
{
const juce::StringArray& logFrequencyLabels()
{
    static const juce::StringArray labels { "20", "40", "80", "120", "200", "500", "1k", "2k", "5k", "10k", "20k" };
    return labels;
}

const std::array<float, 11>& logFrequencies()
{
    static const std::array<float, 11> values { 20, 40, 80, 120, 200, 500, 1000, 2000, 5000, 10000, 20000 };
    return values;
}

const juce::StringArray& linearFrequencyLabels()
{
    static const juce::StringArray labels { "2k", "4k", "6k", "8k", "10k", "12k", "14k", "16k", "18k", "20k" };
    return labels;
}

const std::array<float, 10>& linearFrequencies()
{
    static const std::array<float, 10> values { 2000, 4000, 6000, 8000, 10000, 12000, 14000, 16000, 18000, 20000 };
    return values;
}

const juce::StringArray& dbLabels()
{
    // The labels are denser near 0 dB (steps of -6, -3, +3, +6). `levelRank` gives those steps
    // lower priority.
    static const juce::StringArray labels { "-130", "-120", "-110", "-100", "-90", "-80", "-70", "-60", "-50", "-40",
                                            "-30", "-20", "-10", "-6", "-3", "0", "+3", "+6", "+10" };
    return labels;
}

const std::array<float, 19>& dbValues()
{
    static const std::array<float, 19> values { -130, -120, -110, -100, -90, -80, -70, -60, -50, -40,
                                                -30, -20, -10, -6, -3, 0, 3, 6, 10 };
    return values;
}
} // namespace AxisLabels

AxisLabel AxisLabel::make (const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                           juce::Justification justification, int rank)
{
    // The text box is the string's width and the font's height, each capped at the area's size. A
    // 30 px string in a 20 px wide area counts as 20 px wide.
    const float width = std::min (area.getWidth(), font.getStringWidthFloat (text));
    const float height = std::min (area.getHeight(), font.getHeight());
    // The justification places that box inside the area. `ink` is therefore where the glyphs land,
    // not the whole area.
    const auto ink = justification.appliedToRectangle (juce::Rectangle<float> (width, height), area);
    return { text, area, justification, ink, rank };
}

namespace AxisLabels
{
std::vector<AxisLabel> keepApart (const std::vector<AxisLabel>& candidates)
{
    std::vector<size_t> order (candidates.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The sort is stable, so labels of equal rank are tried in their given order.
    std::stable_sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return candidates[a].rank < candidates[b].rank; });

    std::vector<bool> kept (candidates.size(), false);
    for (const auto i : order)
    {
        bool free = true;
        // Only labels kept so far count. Labels not yet visited still have `kept` false and never
        // block.
        for (size_t j = 0; j < candidates.size() && free; ++j)
            free = ! (kept[j] && candidates[j].ink.intersects (candidates[i].ink));
        kept[i] = free;
    }

    std::vector<AxisLabel> result;
    // The kept labels are collected in the candidates' original order, not in rank order.
    for (size_t i = 0; i < candidates.size(); ++i)
        if (kept[i])
            result.push_back (candidates[i]);
    return result;
}

int levelRank (float levelDb) noexcept
{
    // The sign is ignored, so +3 and -3 get the same rank.
    const float magnitude = std::abs (levelDb);
    if (magnitude == 0.0f)
        return 0;
    // Multiples of 10 rank 1: -130 and +10 both give 1. Any other level of 6 dB or more gives 2,
    // and anything below 6 dB gives 3.
    if (std::fmod (magnitude, 10.0f) == 0.0f)
        return 1;
    return magnitude >= 6.0f ? 2 : 3;
}
} // namespace AxisLabels

namespace PianoKeys
{
namespace
{
// Half the black-key width, so a black key covers 0.68 semitone.
constexpr float blackKeyHalfWidth = 0.34f; // semitones
}

bool isBlackKey (int note) noexcept
{
    // The double modulo keeps negative notes in 0..11. Note -1 gives 11, a white key.
    const int pitchClass = ((note % 12) + 12) % 12;
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

float noteFrequency (float note) noexcept
{
    // Equal temperament around A4: note 69 gives 440 Hz, 81 gives 880 Hz, and 60 gives about 261.6
    // Hz.
    return 440.0f * std::exp2 ((note - 69.0f) / 12.0f);
}

float whiteKeyLowerEdge (int note) noexcept
{
    // D (62) has the black key 61 below it, so its lower edge is that key's centre. C (60) has the
    // white B below it, so its edge is note 59.5.
    return noteFrequency (isBlackKey (note - 1) ? (float) (note - 1) : (float) note - 0.5f);
}

float whiteKeyUpperEdge (int note) noexcept
{
    // E (64) has the white F above it, so its upper edge is note 64.5. C (60) reaches up to the
    // centre of the black key 61.
    return noteFrequency (isBlackKey (note + 1) ? (float) (note + 1) : (float) note + 0.5f);
}

float blackKeyLowerEdge (int note) noexcept
{
    // Note 61 spans notes 60.66 to 61.34, converted to Hz.
    return noteFrequency ((float) note - blackKeyHalfWidth);
}

float blackKeyUpperEdge (int note) noexcept
{
    return noteFrequency ((float) note + blackKeyHalfWidth);
}
} // namespace PianoKeys
