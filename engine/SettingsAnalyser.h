#pragma once

#include "engine/SettingsAccess.h"
#include "engine/SettingsKeys.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

/*  Settings of the analyser views: drawing options of the spectrum and the scope, the curve
    draw order, the trace colours per theme and the spectrum view's settings block. Any
    thread but the audio thread; each call is one access, writers save at once and return
    whether the file was saved (callers may ignore it). */

/** True by default. */
bool loadScopeDbCursor();
bool saveScopeDbCursor (bool show);
/** True by default. */
bool loadBandHints();
bool saveBandHints (bool show);
bool loadPianoKeyboard();
bool savePianoKeyboard (bool show);
/** True by default. */
bool loadHighDpiSpectrum();
bool saveHighDpiSpectrum (bool enabled);

/** "curveDrawOrder" as stored (the owners parse it), empty by default. */
juce::String loadCurveDrawOrder();
bool saveCurveDrawOrderText (const juce::String& text);

// --- Trace colours, stored per theme -----------------------------------------------------

/** name + "_" + the theme index in decimal (midColour_2 for Balanced). */
juce::String themedColourKey (const juce::String& name, int themeIndex);

/** The theme's own colour for one of the four trace keys (Dark for an index other than
    1 or 2); transparent black for an unknown name. */
juce::Colour defaultTraceColour (const juce::String& name, int themeIndex);

/** Removes the themed key when colour equals themeDefault, else writes it as an int. */
void saveThemedColour (SettingsAccess& access, int themeIndex, const juce::String& name,
                       juce::Colour colour, juce::Colour themeDefault);

/** For the four trace keys of themeIndex (the current theme): each stored colour goes to
    the matching setter of the view's colour settings (setPrimaryColour, setSecondaryColour,
    setReferencePrimaryColour, setReferenceSecondaryColour); missing keys change nothing. */
template <typename ColourSettings>
void loadTraceColours (SettingsAccess& access, ColourSettings& colours, int themeIndex);

/** Removes the four trace keys of all three themes, in one access. */
bool removeAllTraceColours();

// --- The spectrum block ------------------------------------------------------------------
// Templates over the spectrum view's settings interfaces (display, colour, FFT and
// reference-line settings), so that the engine does not depend on the view: pass the
// view itself, or one object per interface.

/** Writes the spectrum view's settings block (ranges, trace colours of themeIndex, analysis,
    display flags, reference lines) in one access and saves. */
template <typename Display, typename Colours, typename Fft, typename Lines>
void saveSpectrumSettings (const Display& display, const Colours& colours, const Fft& fft,
                           const Lines& lines, int themeIndex);

/** Applies the stored block through the view's setters, each value only when present and
    usable (a number beyond the float range is not), limited to its range; writes nothing. */
template <typename Display, typename Colours, typename Fft, typename Lines>
void loadSpectrumSettings (Display& display, Colours& colours, Fft& fft, Lines& lines, int themeIndex);

/** The same for a view that implements all four interfaces. */
template <typename Analyser>
void saveSpectrumSettings (const Analyser& analyser, int themeIndex)
{
    saveSpectrumSettings (analyser, analyser, analyser, analyser, themeIndex);
}

template <typename Analyser>
void loadSpectrumSettings (Analyser& analyser, int themeIndex)
{
    loadSpectrumSettings (analyser, analyser, analyser, analyser, themeIndex);
}

/** The ranges that stored spectrum settings are limited to when read: those of the
    preference controls and of the Ctrl+wheel zoom. */
namespace SpectrumSettingsLimits
{
inline constexpr double minDbLow = -120.0, minDbHigh = -12.0, minDbDefault = -90.0;
inline constexpr double maxDbLow = -24.0, maxDbHigh = 12.0, maxDbDefault = 3.0;
// The saved minimum is the effective one: one bin width when that lies above the chosen
// minimum (375 Hz with 256 points at 96 kHz), so it may exceed the preference slider's
// 200 Hz; it is only kept below the lowest maximum frequency.
inline constexpr double minFreqLow = 10.0, minFreqHigh = 5000.0, minFreqDefault = 20.0;
inline constexpr double maxFreqLow = 5000.0, maxFreqHigh = 24000.0, maxFreqDefault = 20000.0;
inline constexpr int minFftOrder = 8, maxFftOrder = 14;   // 256 to 16384 points
inline constexpr int minOverlap = 2, maxOverlap = 16;
inline constexpr int maxSmoothingMode = 3;                // none and three octave fractions
inline constexpr double maxCurveDecay = 1.0;
inline constexpr double maxSlopeDb = 9.0;                 // dB per octave, either sign
inline constexpr int solidFillMode = 2;                   // 0 none, 1 gradient, 2 solid
inline constexpr int maxReferenceLines = 6;
inline constexpr double maxReferenceLineSlope = 12.0;     // dB per octave, either sign
/** Files written before "refLineCount" existed held the four preset lines with these slopes. */
inline constexpr int presetLineCount = 4;
inline constexpr float presetLineSlopes[presetLineCount] = { 0.0f, -3.0f, -4.5f, -6.0f };
} // namespace SpectrumSettingsLimits

// --- Template bodies ---------------------------------------------------------------------

/** The stored colour of one trace key of a theme, when present and usable. */
std::optional<juce::Colour> findThemedColour (const SettingsAccess& access, const juce::String& name, int themeIndex);

template <typename ColourSettings>
void loadTraceColours (SettingsAccess& access, ColourSettings& colours, int themeIndex)
{
    if (const auto c = findThemedColour (access, SettingsKeys::midColour, themeIndex))
        colours.setPrimaryColour (*c);
    if (const auto c = findThemedColour (access, SettingsKeys::sideColour, themeIndex))
        colours.setSecondaryColour (*c);
    if (const auto c = findThemedColour (access, SettingsKeys::refMidColour, themeIndex))
        colours.setReferencePrimaryColour (*c);
    if (const auto c = findThemedColour (access, SettingsKeys::refSideColour, themeIndex))
        colours.setReferenceSecondaryColour (*c);
}

template <typename Display, typename Colours, typename Fft, typename Lines>
void saveSpectrumSettings (const Display& display, const Colours& colours, const Fft& fft,
                           const Lines& lines, int themeIndex)
{
    using namespace SettingsKeys;
    auto access = openSettings();

    access.setDouble (minDb, display.getMinDb());
    access.setDouble (maxDb, display.getMaxDb());
    access.setDouble (minFreq, display.getMinFrequency());
    access.setDouble (maxFreq, display.getMaxFrequency());

    const auto saveColour = [&] (const char* name, juce::Colour colour)
    {
        saveThemedColour (access, themeIndex, name, colour, defaultTraceColour (name, themeIndex));
    };
    saveColour (midColour, colours.getPrimaryColour());
    saveColour (sideColour, colours.getSecondaryColour());
    saveColour (refMidColour, colours.getReferencePrimaryColour());
    saveColour (refSideColour, colours.getReferenceSecondaryColour());

    access.setInt (smoothingMode, fft.getSmoothingMode());
    access.setInt (fftOrder, fft.getFftOrder());
    access.setInt (overlapFactor, fft.getOverlapFactor());
    access.setDouble (curveDecay, fft.getCurveDecay());
    access.setDouble (slopeDb, fft.getSlopeDb());
    access.setInt (fillMode, display.getFillMode());
    access.setBool (showTooltip, display.isShowTooltip());
    access.setBool (interpolation, display.isInterpolation());
    access.setBool (curveSimplify, display.isCurveSimplify());
    access.setInt (frequencyScale, display.getFrequencyScale());

    const int count = lines.getReferenceLineCount();
    access.setInt (refLineCount, count);

    for (int i = 0; i < SpectrumSettingsLimits::maxReferenceLines; ++i)
    {
        if (i < count)
        {
            access.setBool (refLineKey (i, "Enabled"), lines.isReferenceLineEnabled (i));
            access.setDouble (refLineKey (i, "Slope"), lines.getReferenceLineSlope (i));
            access.setDouble (refLineKey (i, "AnchorDb"), lines.getReferenceLineAnchorDb (i));
            access.setInt (refLineKey (i, "Colour"), (int) lines.getReferenceLineColour (i).getARGB());
            access.setText (refLineKey (i, "Label"), lines.getReferenceLineLabel (i));
        }
        else
        {
            for (const auto* suffix : { "Enabled", "Slope", "AnchorDb", "Colour", "Label" })
                access.remove (refLineKey (i, suffix));
        }
    }

    access.save();
}

template <typename Display, typename Colours, typename Fft, typename Lines>
void loadSpectrumSettings (Display& display, Colours& colours, Fft& fft, Lines& lines, int themeIndex)
{
    using namespace SettingsKeys;
    namespace L = SpectrumSettingsLimits;
    auto access = openSettings();

    const auto limited = [&access] (const char* key, double low, double high, double fallback)
    {
        return juce::jlimit ((float) low, (float) high, access.getFloat (key, (float) fallback));
    };

    if (access.contains (minDb))
        display.setDbRange (limited (minDb, L::minDbLow, L::minDbHigh, L::minDbDefault),
                            limited (maxDb, L::maxDbLow, L::maxDbHigh, L::maxDbDefault));

    if (access.contains (minFreq))
        display.setFrequencyRange (limited (minFreq, L::minFreqLow, L::minFreqHigh, L::minFreqDefault),
                                   limited (maxFreq, L::maxFreqLow, L::maxFreqHigh, L::maxFreqDefault));

    loadTraceColours (access, colours, themeIndex);

    if (const auto v = access.findInt (smoothingMode))
        fft.setSmoothingMode (juce::jlimit (0, L::maxSmoothingMode, *v));
    if (const auto v = access.findInt (fftOrder))
        fft.setFftOrder (juce::jlimit (L::minFftOrder, L::maxFftOrder, *v));
    if (const auto v = access.findInt (overlapFactor))
        fft.setOverlapFactor (juce::jlimit (L::minOverlap, L::maxOverlap, *v));
    if (const auto v = access.findFloat (curveDecay))
        fft.setCurveDecay (juce::jlimit (0.0f, (float) L::maxCurveDecay, *v));
    if (const auto v = access.findFloat (slopeDb))
        fft.setSlopeDb (juce::jlimit ((float) -L::maxSlopeDb, (float) L::maxSlopeDb, *v));

    if (const auto v = access.findInt (fillMode))
        display.setFillMode (juce::jlimit (0, L::solidFillMode, *v));
    else if (const auto solid = access.findBool (solidFill))
        display.setFillMode (*solid ? L::solidFillMode : 0);

    if (const auto v = access.findBool (showTooltip))
        display.setShowTooltip (*v);
    if (const auto v = access.findBool (interpolation))
        display.setInterpolation (*v);
    if (const auto v = access.findBool (curveSimplify))
        display.setCurveSimplify (*v);
    if (const auto v = access.findInt (frequencyScale))
        display.setFrequencyScale (*v == 1 ? 1 : 0);

    const auto storedCount = access.findInt (refLineCount);
    int count = L::presetLineCount;

    if (storedCount.has_value())
    {
        count = juce::jlimit (0, L::maxReferenceLines, *storedCount);
        lines.setReferenceLineCount (count);
    }
    else if (access.contains (refLineKey (0, "Enabled")))
    {
        lines.setReferenceLineCount (count);
    }

    for (int i = 0; i < count; ++i)
    {
        if (const auto slope = access.findFloat (refLineKey (i, "Slope")))
            lines.setReferenceLineSlope (i, juce::jlimit ((float) -L::maxReferenceLineSlope, (float) L::maxReferenceLineSlope, *slope));
        else if (! storedCount.has_value())
            lines.setReferenceLineSlope (i, L::presetLineSlopes[i]);

        if (const auto enabled = access.findBool (refLineKey (i, "Enabled")))
            lines.setReferenceLineEnabled (i, *enabled);
        if (const auto anchor = access.findFloat (refLineKey (i, "AnchorDb")))
            lines.setReferenceLineAnchorDb (i, *anchor);
        if (const auto argb = access.findInt (refLineKey (i, "Colour")))
            lines.setReferenceLineColour (i, juce::Colour ((juce::uint32) *argb));
        if (const auto label = access.findText (refLineKey (i, "Label")))
            lines.setReferenceLineLabel (i, *label);
    }
}
