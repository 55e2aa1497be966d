#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

class FooterBar;
class HintBar;
class IFftSettings;
class IOscilloscopeControls;
class WaterfallView;

/** The names of the "Display" tree: its type and its seventeen properties, made once. */
namespace DisplayIds
{
extern const juce::Identifier display;
extern const juce::Identifier channelMode;
extern const juce::Identifier viewMode;
extern const juce::Identifier vScale;
extern const juce::Identifier timeDivision;
extern const juce::Identifier spectralColoring;
extern const juce::Identifier primaryVisible;
extern const juce::Identifier secondaryVisible;
extern const juce::Identifier ghostVisible;
extern const juce::Identifier wtfFftIndex;
extern const juce::Identifier wtfScrollSpeed;
extern const juce::Identifier wtfReassign;
extern const juce::Identifier wtfColorScheme;
extern const juce::Identifier fftOrder;
extern const juce::Identifier overlapFactor;
extern const juce::Identifier curveDecay;
extern const juce::Identifier slope;
extern const juce::Identifier smoothing;
/** Only the processor's copy holds it; presets do not, and apply ignores it. */
extern const juce::Identifier presetName;
} // namespace DisplayIds

/** The pill index that shows a curve decay: the first of 0, 0.85, 0.95, 0.99 closer than
    tolerance, else 2 ("Med"), so a decay set elsewhere still shows the default entry. */
int decayToPillIndex (float decay, float tolerance);
/** The pill index that shows a slope: the first of 0, 1.5, 3, 4.5, 6 dB/oct closer than
    tolerance, else 0. */
int slopeToPillIndex (float slopeDb, float tolerance);

/** The tolerances the editor uses with the two maps above. */
inline constexpr float decayPillTolerance = 0.001f;
inline constexpr float slopePillTolerance = 0.01f;

/** Tables indexed by the pills and the stored indices. */
namespace DisplayTables
{
/** Oscilloscope vertical scale by "vScale" index (0..4). */
float verticalScale (int index);
/** Waterfall FFT order by "wtfFftIndex", the index limited to 0..2. */
int waterfallFftOrder (int index);
/** Waterfall rows per second by "wtfScrollSpeed", the index limited to 0..3. */
int waterfallRowsPerSecond (int index);
/** Overlap factor of the OVL pill's index (0..3). */
int overlapFactor (int index);
/** The OVL pill index of an overlap factor: 2, 4, 8, 16 give 0..3, anything else 1. */
int overlapIndex (int overlap);
/** Curve decay of the DCY pill's index (0..3). */
float curveDecay (int index);
/** Slope of the SLP pill's index (0..4), dB per octave. */
float slope (int index);
/** FFT order of the FFT pill's index: 8 + index. */
int fftOrder (int index);
} // namespace DisplayTables

/** The editor's translator between the "Display" tree (saved with the plug-in state and in
    presets) and the controls and views that show it: apply sets them from a tree, capture
    builds a complete tree from them. Holds five non-owning pointers, filled by the editor
    with its own members; a null view is skipped.

    Message thread only. */
struct DisplayStateBinding
{
    FooterBar* footerBar = nullptr;
    IFftSettings* spectrumView = nullptr;
    IOscilloscopeControls* scopeView = nullptr;
    WaterfallView* waterfallView = nullptr;
    HintBar* hintBar = nullptr;

    /** Applies each property the tree holds, in the one fixed order (visibility before the
        channel mode, the view after it); absent properties leave their controls alone.
        onViewMode (may be empty) receives the normalised view mode. */
    void applyDisplayState (const juce::ValueTree& tree, const std::function<void (int)>& onViewMode) const;

    /** A new "Display" tree with all seventeen properties, "viewMode" set to the given one. */
    juce::ValueTree captureDisplayState (int viewMode) const;
};
