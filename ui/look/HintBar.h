#pragma once

#include "ui/look/VerticalDivider.h"
#include "ui/look/DropdownPill.h"
#include "ui/look/HintManager.h"
#include "ui/spectrum/ISpectrumSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The thin line along the bottom of the window: the current hint on the left, and
    on the right five small pills for the spectrum analyser's analysis settings
    (FFT size, overlap, decay, slope, smoothing).

    The bar only shows and offers: the owner connects the hint service to setHint and
    each pill's onChange to the analyser, and sets the pills from a stored state with
    DropdownPill::setSelectedIndex. Message thread only. */
class HintBar : public juce::Component
{
public:
    HintBar();
    ~HintBar() override;

    /** Shows a hint; repaints only when caption or text changed. */
    void setHint (const HintManager::HintContent& content);

    /** Shows or hides the five pills and their dividers. */
    void setAnalysisControlsVisible (bool visible);

    void paint (juce::Graphics&) override;
    void resized() override;

    const HintManager::HintContent& getCurrentHint() const { return currentHint; }

    /** Item lists of the pills, index 0 first. */
    static const juce::StringArray& fftItems();
    static const juce::StringArray& overlapItems();
    static const juce::StringArray& decayItems();
    static const juce::StringArray& slopeItems();
    static const juce::StringArray& smoothingItems();

    /** The analyser settings a pill's index stands for (indices outside the list are limited to it). */
    static int fftOrderForIndex (int index);
    static int overlapForIndex (int index);
    static float decayForIndex (int index);
    static float slopeForIndex (int index);
    static int smoothingForIndex (int index);

    /** The pill index that shows an analyser setting (the nearest entry for values between entries). */
    static int indexForFftOrder (int order);
    static int indexForOverlap (int overlap);
    static int indexForDecay (float decay);
    static int indexForSlope (float slopeDb);
    static int indexForSmoothing (int mode);

    /** Makes each pill's choice set its analyser setting, then calls afterChange (the
        owner saves the settings there). The analyser must outlive the bar's pills. */
    void connectTo (IFftSettings& analyser, std::function<void()> afterChange);

    /** Sets the five pills from the analyser's current settings, without onChange. */
    void showSettingsOf (const IFftSettings& analyser);

    static constexpr int preferredHeight = 24;

    DropdownPill fftPill, overlapPill, decayPill, slopePill, smoothingPill;

    /** Label areas of the pills, in the order FFT, OVL, DCY, SLP, SMT; empty before the first layout. */
    const std::array<juce::Rectangle<int>, 5>& getLabelBounds() const { return labelBounds; }
    const std::array<VerticalDivider, 4>& getDividers() const { return dividers; }

private:
    std::array<DropdownPill*, 5> pills();
    juce::String labelOf (int group) const;

    HintManager::HintContent currentHint;
    std::array<juce::Rectangle<int>, 5> labelBounds;
    std::array<VerticalDivider, 4> dividers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HintBar)
};
