/*
 * Names the properties of the "Display" tree, maps stored or pill indices to analyser values, and
 * implements the binding's two directions. applyDisplayState reads each property the tree holds,
 * clamps or normalises it, selects the matching footer or hint bar pill and pushes the value to
 * the scope, waterfall or spectrum view, skipping any null pointer. captureDisplayState reads the
 * controls back into a fresh tree. It takes spectral colouring from the scope view and the
 * spectrum settings from the analyser itself, so it captures values that no pill step shows.
 */
#include "ui/editor/DisplayStateBinding.h"

#include "ui/look/FooterBar.h"
#include "ui/look/HintBar.h"
#include "ui/spectrum/ISpectrumSettings.h"
#include "ui/views/IOscilloscopeControls.h"
#include "ui/views/WaterfallView.h"

#include <array>
#include <cmath>

namespace DisplayIds
{
const juce::Identifier display ("Display");
const juce::Identifier channelMode ("channelMode");
const juce::Identifier viewMode ("viewMode");
const juce::Identifier vScale ("vScale");
const juce::Identifier timeDivision ("timeDivision");
const juce::Identifier spectralColoring ("spectralColoring");
const juce::Identifier primaryVisible ("primaryVisible");
const juce::Identifier secondaryVisible ("secondaryVisible");
const juce::Identifier ghostVisible ("ghostVisible");
const juce::Identifier wtfFftIndex ("wtfFftIndex");
const juce::Identifier wtfScrollSpeed ("wtfScrollSpeed");
const juce::Identifier wtfReassign ("wtfReassign");
const juce::Identifier wtfColorScheme ("wtfColorScheme");
const juce::Identifier fftOrder ("fftOrder");
const juce::Identifier overlapFactor ("overlapFactor");
const juce::Identifier curveDecay ("curveDecay");
const juce::Identifier slope ("slope");
const juce::Identifier smoothing ("smoothing");
const juce::Identifier presetName ("presetName");
} // namespace DisplayIds

namespace
{
// Each table is indexed by a pill's selected index, so a table's order must match its pill's
// entries.
constexpr std::array<float, 5> verticalScales { 0.5f, 0.75f, 1.0f, 2.0f, 5.0f };
constexpr std::array<int, 3> waterfallOrders { 11, 12, 13 };
constexpr std::array<int, 4> waterfallSpeeds { 30, 60, 120, 240 };
constexpr std::array<int, 4> overlaps { 2, 4, 8, 16 };
constexpr std::array<float, 4> decays { 0.0f, 0.85f, 0.95f, 0.99f };
constexpr std::array<float, 5> slopes { 0.0f, 1.5f, 3.0f, 4.5f, 6.0f };
// FFT orders run 8..14, and the FFT pill's index is the order minus 8: order 11 is index 3.
constexpr int minFftOrder = 8;
constexpr int maxFftOrder = 14;
constexpr int defaultOverlapIndex = 1; // 4x
constexpr int defaultDecayIndex = 2;   // "Med"
constexpr int maxChannelMode = 3;
constexpr int maxTimeDivision = 7;
constexpr int maxSmoothing = 3;

// An out-of-range index is clamped to the table's ends: index 7 into verticalScales gives 5.0f and
// -1 gives 0.5f.
template <typename T, size_t N>
T entry (const std::array<T, N>& table, int index)
{
    return table[(size_t) juce::jlimit (0, (int) N - 1, index)];
}

template <size_t N>
int nearStep (const std::array<float, N>& steps, float value, float tolerance, int noMatch)
{
    for (size_t i = 0; i < N; ++i)
        if (std::abs (value - steps[i]) < tolerance)
            return (int) i;
    return noMatch;
}

// Selects the entry and repaints the pill so that it shows the new entry.
void setPill (DropdownPill& pill, int index)
{
    pill.setSelectedIndex (index);
    pill.repaint();
}
} // namespace

int decayToPillIndex (float decay, float tolerance) { return nearStep (decays, decay, tolerance, defaultDecayIndex); }
int slopeToPillIndex (float slopeDb, float tolerance) { return nearStep (slopes, slopeDb, tolerance, 0); }

namespace DisplayTables
{
float verticalScale (int index) { return entry (verticalScales, index); }
int waterfallFftOrder (int index) { return entry (waterfallOrders, index); }
int waterfallRowsPerSecond (int index) { return entry (waterfallSpeeds, index); }
int overlapFactor (int index) { return entry (overlaps, index); }
float curveDecay (int index) { return entry (decays, index); }
float slope (int index) { return entry (slopes, index); }
// Unlike the table lookups, this one is not clamped: index 3 gives 11, and any index passes
// through unchecked.
int fftOrder (int index) { return minFftOrder + index; }

// Only an exact match counts: 8 gives 2, while 3 falls back to index 1 (4x).
int overlapIndex (int overlap)
{
    for (size_t i = 0; i < overlaps.size(); ++i)
        if (overlaps[i] == overlap)
            return (int) i;
    return defaultOverlapIndex;
}
} // namespace DisplayTables

void DisplayStateBinding::applyDisplayState (const juce::ValueTree& tree, const std::function<void (int)>& onViewMode) const
{
    using namespace DisplayIds;

    // Each property only when present; the stored texts convert through the tree's own var.
    const auto withInt = [&tree] (const juce::Identifier& id, auto&& fn)
    {
        if (tree.hasProperty (id))
            fn ((int) tree.getProperty (id));
    };
    const auto withBool = [&tree] (const juce::Identifier& id, auto&& fn)
    {
        if (tree.hasProperty (id))
            fn ((bool) tree.getProperty (id));
    };
    const auto withFloat = [&tree] (const juce::Identifier& id, auto&& fn)
    {
        // The property is read as a double first, then narrowed to float.
        if (tree.hasProperty (id))
            fn ((float) (double) tree.getProperty (id));
    };

    // With no footer, the visibility and channel settings are skipped entirely. The later
    // properties still reach their views.
    auto* footer = footerBar;

    // Visibility first: the channel pill's handler reads the secondary button's new state.
    if (footer != nullptr)
    {
        // The state is set without notification, and onToggle is then called directly. The
        // button's reaction therefore runs exactly once for each applied value.
        const auto setOutput = [] (ToggleButton& button, bool visible)
        {
            button.setToggleState (visible, juce::dontSendNotification);
            if (button.onToggle)
                button.onToggle();
        };
        withBool (primaryVisible, [&] (bool v) { setOutput (footer->primaryButton, v); });
        withBool (secondaryVisible, [&] (bool v) { setOutput (footer->secondaryButton, v); });
        // Ghost visibility goes through the footer's own setter rather than the button, so the
        // footer decides what ghost visibility changes.
        withBool (ghostVisible, [&] (bool v) { footer->setGhostVisible (v); });

        withInt (channelMode, [&] (int v)
        {
            // A stored mode of 9 becomes 3. The pill's onChange receives the same clamped mode, so
            // the pill and its reaction agree.
            const int mode = juce::jlimit (0, maxChannelMode, v);
            setPill (footer->channelPill, mode);
            if (footer->channelPill.onChange)
                footer->channelPill.onChange (mode);
        });
    }

    withInt (viewMode, [&] (int v)
    {
        // Only 1 and 2 are kept, and any other value (5, -1) becomes 0. This method sets no view
        // itself; the callback does.
        const int mode = (v == 1 || v == 2) ? v : 0;
        if (onViewMode)
            onViewMode (mode);
    });

    withInt (vScale, [&] (int v)
    {
        // The pill and the scope get the same clamped index, so what the pill shows is the scale
        // the scope uses.
        const int index = juce::jlimit (0, (int) verticalScales.size() - 1, v);
        if (footer != nullptr)
            setPill (footer->verticalScalePill, index);
        if (scopeView != nullptr)
            scopeView->setVerticalScale (DisplayTables::verticalScale (index));
    });
    withInt (timeDivision, [&] (int v)
    {
        const int index = juce::jlimit (0, maxTimeDivision, v);
        if (footer != nullptr)
            setPill (footer->timeDivisionPill, index);
        if (scopeView != nullptr)
            scopeView->setTimeDivision (index);
    });
    withBool (spectralColoring, [&] (bool v)
    {
        // Only the button's state is set here. The scope is told directly, so no click handler
        // runs.
        if (footer != nullptr)
            footer->spectralButton.setToggleState (v, juce::dontSendNotification);
        if (scopeView != nullptr)
            scopeView->setSpectralColouring (v);
    });

    withInt (wtfFftIndex, [&] (int v)
    {
        const int index = juce::jlimit (0, (int) waterfallOrders.size() - 1, v);
        if (footer != nullptr)
            setPill (footer->waterfallFftPill, index);
        if (waterfallView != nullptr)
            waterfallView->setFftOrder (DisplayTables::waterfallFftOrder (index));
    });
    withInt (wtfScrollSpeed, [&] (int v)
    {
        const int index = juce::jlimit (0, (int) waterfallSpeeds.size() - 1, v);
        if (footer != nullptr)
            setPill (footer->scrollSpeedPill, index);
        if (waterfallView != nullptr)
            waterfallView->setRowsPerSecond (DisplayTables::waterfallRowsPerSecond (index));
    });
    withBool (wtfReassign, [&] (bool v)
    {
        if (footer != nullptr)
            footer->sharpButton.setToggleState (v, juce::dontSendNotification);
        if (waterfallView != nullptr)
            waterfallView->setReassignEnabled (v); // the waterfall clears only on a real change
    });
    withInt (wtfColorScheme, [&] (int v)
    {
        // Limited to the four entries 0..3.
        const int index = juce::jlimit (0, 3, v);
        if (footer != nullptr)
            setPill (footer->colourSchemePill, index);
        if (waterfallView != nullptr)
            waterfallView->setColourScheme (index);
    });

    auto* fft = spectrumView;
    withInt (fftOrder, [&] (int v)
    {
        // The stored value is an order, not an index: 16 becomes 14, and the pill shows index 6.
        const int order = juce::jlimit (minFftOrder, maxFftOrder, v);
        if (fft != nullptr)
            fft->setFftOrder (order);
        if (hintBar != nullptr)
            setPill (hintBar->fftPill, order - minFftOrder);
    });
    withInt (overlapFactor, [&] (int v)
    {
        // The stored value is a factor. An unrecognised factor such as 3 selects index 1, so the
        // analyser gets 4 rather than 3.
        const int index = DisplayTables::overlapIndex (v);
        if (fft != nullptr)
            fft->setOverlapFactor (DisplayTables::overlapFactor (index));
        if (hintBar != nullptr)
            setPill (hintBar->overlapPill, index);
    });
    // The analyser gets the exact decay, while the pill shows the nearest step or the default. For
    // example, 0.9 sets the analyser to 0.9 and the pill to index 2.
    withFloat (curveDecay, [&] (float v)
    {
        if (fft != nullptr)
            fft->setCurveDecay (v);
        if (hintBar != nullptr)
            setPill (hintBar->decayPill, decayToPillIndex (v, decayPillTolerance));
    });
    // A slope of 2.0 matches no step within 0.01. The analyser keeps 2.0 and the pill shows index
    // 0.
    withFloat (slope, [&] (float v)
    {
        if (fft != nullptr)
            fft->setSlopeDb (v);
        if (hintBar != nullptr)
            setPill (hintBar->slopePill, slopeToPillIndex (v, slopePillTolerance));
    });
    withInt (smoothing, [&] (int v)
    {
        // Out-of-range smoothing values clamp to 0..3 for both the analyser and the pill.
        const int index = juce::jlimit (0, maxSmoothing, v);
        if (fft != nullptr)
            fft->setSmoothingMode (index);
        if (hintBar != nullptr)
            setPill (hintBar->smoothingPill, index);
    });
}

// Builds a new tree each call, so the caller owns it and later changes to the controls do not
// reach it.
juce::ValueTree DisplayStateBinding::captureDisplayState (int currentViewMode) const
{
    using namespace DisplayIds;
    juce::ValueTree tree (display);

    // No undo manager is passed, so setting properties here records nothing to undo.
    const auto set = [&tree] (const juce::Identifier& id, const juce::var& value) { tree.setProperty (id, value, nullptr); };

    // The view's state, not the button's.
    const bool spectral = scopeView != nullptr ? scopeView->isSpectralColouring()
                                               : (footerBar != nullptr && footerBar->spectralButton.getToggleState());

    // Without a footer, only viewMode and the spectrum settings are written.
    if (footerBar != nullptr)
    {
        set (channelMode, footerBar->channelPill.getSelectedIndex());
        set (viewMode, currentViewMode);
        set (vScale, footerBar->verticalScalePill.getSelectedIndex());
        set (timeDivision, footerBar->timeDivisionPill.getSelectedIndex());
        set (spectralColoring, spectral);
        set (primaryVisible, footerBar->primaryButton.getToggleState());
        set (secondaryVisible, footerBar->secondaryButton.getToggleState());
        // Ghost is read from the button's toggle state, while apply sets it through
        // setGhostVisible.
        set (ghostVisible, footerBar->ghostButton.getToggleState());
        set (wtfFftIndex, footerBar->waterfallFftPill.getSelectedIndex());
        set (wtfScrollSpeed, footerBar->scrollSpeedPill.getSelectedIndex());
        set (wtfReassign, footerBar->sharpButton.getToggleState());
        set (wtfColorScheme, footerBar->colourSchemePill.getSelectedIndex());
    }
    else
    {
        set (viewMode, currentViewMode);
    }

    if (spectrumView != nullptr)
    {
        // Read from the analyser, not the pills: a value off the pill steps is kept exactly.
        set (fftOrder, spectrumView->getFftOrder());
        set (overlapFactor, spectrumView->getOverlapFactor());
        // Stored as a double, which withFloat reads back before narrowing to float.
        set (curveDecay, (double) spectrumView->getCurveDecay());
        set (slope, (double) spectrumView->getSlopeDb());
        set (smoothing, spectrumView->getSmoothingMode());
    }
    return tree;
}
