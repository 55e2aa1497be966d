#pragma once

#include "ui/look/PillButton.h"
#include "ui/prefs/ColourSwatch.h"
#include "ui/prefs/PreferenceTab.h"
#include "ui/spectrum/ISpectrumSettings.h"
#include "ui/spectrum/ReferenceLine.h"

#include <array>

/** The "Guidelines" tab: one editor row per reference line of the spectrum view (at most six)
    and "+ Add". Row i always edits line i; every edit reaches the view at once. The lines are
    written only by the panel's Save and Reset (within the spectrum settings block); Cancel
    restores the lines found when the tab was built.

    Message thread only. The view's settings must outlive the tab. */
class RefLinesTab : public PreferenceTab
{
public:
    /** One line's editor: on/off, colour, slope, anchor level, label, remove. The tab wires it. */
    class Row : public juce::Component
    {
    public:
        Row();
        void resized() override;

        juce::ToggleButton enableToggle;
        ColourSwatch swatch;
        juce::Slider slopeSlider, anchorSlider;
        juce::TextEditor labelEditor;
        PillButton removeButton;
    };

    explicit RefLinesTab (IReferenceLineSettings& lines);

    void applyTheme() override;
    void revert() override;
    void resetToDefaults() override;
    void resized() override;

    /** Shows one row per line of the view, with the line's values (without notifications). */
    void refreshRows();

    std::array<Row, ReferenceLine::maxLines> rows;
    PillButton addButton;

private:
    void wireRow (int index);
    /** Writes a line into the view in the order enabled, slope, anchor, colour, label. */
    void applyLine (int index, const ReferenceLine& line);

    IReferenceLineSettings& settings;
    std::array<ReferenceLine, ReferenceLine::maxLines> capturedLines;
    int capturedCount = 0;

    juce::Label slopeHeader, anchorHeader, labelHeader;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RefLinesTab)
};
