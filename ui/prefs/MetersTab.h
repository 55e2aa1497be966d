#pragma once

#include "ui/prefs/PreferenceTab.h"

#include <functional>

/** The "Meters" tab: the loudness panel's scale range and LU target, and whether the loudness
    measurement restarts when the host starts playback.

    Each change reaches the loudness panel and the processor through the panel's callbacks at
    once and is written to the settings store ("lufsScaleMin" and "lufsScaleMax" together,
    "lufsTarget", "lufsResetOnPlay"); a slider writes once its drag ends, not at every step.
    The two scale sliders keep at least 6 LU apart when the user moves one of them. Cancel
    writes back and announces the values that were stored when the tab was built, exactly as
    stored (not as the sliders snap them); Reset writes and announces the defaults.

    Message thread only. The callback members must outlive the tab. */
class MetersTab : public PreferenceTab
{
public:
    MetersTab (std::function<void (float, float)>* rangeChanged, std::function<void (float)>* targetChanged,
               std::function<void (bool)>* resetOnPlayChanged);

    void resized() override;
    void applyTheme() override;
    void revert() override;
    void resetToDefaults() override;

    static constexpr float defaultMin = -15.0f, defaultMax = 2.0f, defaultTarget = -23.0f;
    /** The smallest distance the sliders keep between the scale's ends, in LU. */
    static constexpr double minimumSpan = 6.0;

    juce::Slider minSlider, maxSlider, targetSlider;
    juce::ToggleButton resetOnPlayToggle;

private:
    /** Writes both scale keys and announces them. */
    void saveRange (float min, float max);
    void saveTarget (float target);
    void saveResetOnPlay (bool on);
    void announceRange();
    void announceTarget();
    /** Sets every control and writes and announces exactly the given values. */
    void restore (float min, float max, float target, bool resetOnPlay);

    std::function<void (float, float)>* rangeChanged;
    std::function<void (float)>* targetChanged;
    std::function<void (bool)>* resetOnPlayChanged;

    float savedMin = defaultMin, savedMax = defaultMax;
    float savedTarget = defaultTarget;
    bool savedResetOnPlay = false;

    juce::Label scaleHeader, minLabel, maxLabel, readoutHeader, targetLabel, measurementHeader, resetOnPlayLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetersTab)
};
