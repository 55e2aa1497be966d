#pragma once

#include "ui/prefs/ColourSwatch.h"
#include "ui/prefs/CurveOrderPanel.h"
#include "ui/prefs/PreferenceTab.h"
#include "ui/spectrum/ISpectrumSettings.h"

#include <array>
#include <functional>
#include <memory>

class SpectrumAnalyzer;
class OscilloscopeView;

/** The "Traces" tab: the spectrum view's four trace colours (primary, secondary, reference
    primary, reference secondary) and the stacking order of the three live traces.

    Colours reach the view at once and are written only by the panel's Save and Reset (within
    the spectrum settings block, under the current theme's keys); Cancel restores the colours
    found when the tab was built. A stacking change is written at once, at the end of its drag,
    and Cancel keeps it. Reset removes the stored colours of all three themes.

    Message thread only. The view, the callback and the oscilloscope (may be null) must
    outlive the tab. */
class TracesTab : public PreferenceTab
{
public:
    /** spectrum null: no stacking list, and Reset leaves the order alone. */
    TracesTab (IColorSettings& colours, std::function<void()>* coloursChanged,
               SpectrumAnalyzer* spectrum, OscilloscopeView* scope);
    ~TracesTab() override;

    void applyTheme() override;
    void revert() override;
    void resetToDefaults() override;
    void revertReset() override;
    void resized() override;

    /** Swatches := the view's four colours; repaints them. */
    void refreshSwatches();

    /** Primary, secondary, reference primary, reference secondary. */
    std::array<ColourSwatch, 4> swatches;
    /** The stacking list; null without a spectrum view. */
    CurveOrderPanel* getCurveOrderPanel() const noexcept { return curveOrderPanel.get(); }

private:
    void setColour (int index, juce::Colour colour);
    juce::Colour getColour (int index) const;
    void announce();

    IColorSettings& settings;
    std::function<void()>* coloursChanged;
    std::array<juce::Colour, 4> capturedColours;

    juce::Label coloursHeading;
    std::array<juce::Label, 4> captions;
    juce::Label stackingHeading;
    std::unique_ptr<CurveOrderPanel> curveOrderPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TracesTab)
};
