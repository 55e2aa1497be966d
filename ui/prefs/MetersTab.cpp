/*
 * Builds the Meters tab: two scale sliders, a target slider and a reset-on-play toggle, filled
 * from the settings store at construction, with those loaded values kept as the ones revert
 * restores. Slider edits go through PrefsStyle::onSliderCommit. Its apply step keeps the scale
 * ends minimumSpan apart and announces through the panel's callback pointers. Its persist step
 * writes the store once a drag ends. The toggle writes and announces on each click. restore sets
 * every control silently and then writes and announces exactly the values it is given; revert and
 * resetToDefaults both go through it. resized stacks three section boxes.
 */
#include "ui/prefs/MetersTab.h"

#include "engine/SettingsStore.h"
#include "ui/look/ThemeColours.h"

namespace
{
constexpr int textBoxWidth = 90, textBoxHeight = 24;
// A heading plus two rows, each row preceded by a gap: 30 + 4 + 30 + 4 + 30 = 98 px. The
// single-row sections below come to 30 + 4 + 30 = 64 px.
constexpr int scaleContentHeight = 3 * PrefsStyle::rowHeight + 2 * PrefsStyle::rowGap;
constexpr int singleContentHeight = 2 * PrefsStyle::rowHeight + PrefsStyle::rowGap;
// Range of the target slider. The loaded target is also clamped to it.
constexpr float targetLow = -40.0f, targetHigh = 0.0f;
} // namespace

MetersTab::MetersTab (std::function<void (float, float)>* range, std::function<void (float)>* target,
                      std::function<void (bool)>* resetOnPlay)
    : rangeChanged (range), targetChanged (target), resetOnPlayChanged (resetOnPlay)
{
    using namespace PrefsStyle;
    const auto left = juce::Justification::centredLeft;
    const auto right = juce::Justification::centredRight;

    loadLufsScale (savedMin, savedMax);
    loadLufsTarget (savedTarget);
    // Keeps the value that revert restores inside the slider's range, so a stored -50 becomes -40.
    savedTarget = juce::jlimit (targetLow, targetHigh, savedTarget);
    savedResetOnPlay = loadLufsResetOnPlay();

    addLabel (*this, scaleHeader, "Loudness scale", left);

    for (auto* slider : { &minSlider, &maxSlider, &targetSlider })
    {
        makeHorizontalSlider (*slider, textBoxWidth, textBoxHeight);
        slider->setTextValueSuffix (" LUFS");
        addAndMakeVisible (*slider);
    }

    // Each end's range is the other's shifted by minimumSpan (6), so every min has a max partner
    // in range. A min of 6 needs a max of 12, and a max of -54 needs a min of -60.
    minSlider.setRange (-60.0, 6.0, 1.0);
    maxSlider.setRange (-54.0, 12.0, 1.0);
    // Silent, so loading writes nothing and announces nothing.
    minSlider.setValue (savedMin, juce::dontSendNotification);
    maxSlider.setValue (savedMax, juce::dontSendNotification);

    // The partner moves without notification, so the pair is written (and announced) once.
    onSliderCommit (minSlider,
                    [this]
                    {
                        // Example: max is -10 and min is moved to -12. Since -12 + 6 = -6 > -10,
                        // max is pushed to -6. The push is silent, so max's own handlers do not
                        // run; this slider's persist step writes both ends.
                        if (maxSlider.getValue() < minSlider.getValue() + minimumSpan)
                            maxSlider.setValue (minSlider.getValue() + minimumSpan, juce::dontSendNotification);
                        announceRange();
                    },
                    [this] { saveLufsScale ((float) minSlider.getValue(), (float) maxSlider.getValue()); });
    // The mirror of the min handler: lowering max below min + 6 pulls min down with it.
    onSliderCommit (maxSlider,
                    [this]
                    {
                        if (minSlider.getValue() > maxSlider.getValue() - minimumSpan)
                            minSlider.setValue (maxSlider.getValue() - minimumSpan, juce::dontSendNotification);
                        announceRange();
                    },
                    [this] { saveLufsScale ((float) minSlider.getValue(), (float) maxSlider.getValue()); });

    addLabel (*this, minLabel, "LUFS Min", right);
    addLabel (*this, maxLabel, "LUFS Max", right);
    addLabel (*this, readoutHeader, "Relative readout", left);

    targetSlider.setRange (targetLow, targetHigh, 0.5);
    targetSlider.setValue (savedTarget, juce::dontSendNotification);
    // The target has no partner: apply only announces, and persist writes the target key.
    onSliderCommit (targetSlider, [this] { announceTarget(); },
                    [this] { saveLufsTarget ((float) targetSlider.getValue()); });

    addLabel (*this, targetLabel, "LU Target", right);
    addLabel (*this, measurementHeader, "Measurement", left);

    resetOnPlayToggle.setToggleState (savedResetOnPlay, juce::dontSendNotification);
    // A click has no drag to wait for, so each click writes the key and announces at once.
    resetOnPlayToggle.onClick = [this] { saveResetOnPlay (resetOnPlayToggle.getToggleState()); };
    addAndMakeVisible (resetOnPlayToggle);
    addLabel (*this, resetOnPlayLabel, "Reset On Play", right);
}

void MetersTab::announceRange()
{
    // The pointers refer to the panel's hook members, which may be assigned after construction. So
    // both the pointer and the std::function are checked at call time, and an empty hook is
    // skipped.
    if (rangeChanged != nullptr && *rangeChanged)
        (*rangeChanged) ((float) minSlider.getValue(), (float) maxSlider.getValue());
}

void MetersTab::announceTarget()
{
    if (targetChanged != nullptr && *targetChanged)
        (*targetChanged) ((float) targetSlider.getValue());
}

// Writes and announces the given values rather than the sliders'. This lets restore pass on exact
// stored values: a saved -15.4 is displayed as -15 at step 1, yet -15.4 is written.
void MetersTab::saveRange (float min, float max)
{
    saveLufsScale (min, max);
    if (rangeChanged != nullptr && *rangeChanged)
        (*rangeChanged) (min, max);
}

void MetersTab::saveTarget (float target)
{
    saveLufsTarget (target);
    if (targetChanged != nullptr && *targetChanged)
        (*targetChanged) (target);
}

void MetersTab::saveResetOnPlay (bool on)
{
    saveLufsResetOnPlay (on);
    if (resetOnPlayChanged != nullptr && *resetOnPlayChanged)
        (*resetOnPlayChanged) (on);
}

// Controls are set without notification, so the onSliderCommit handlers stay idle: no span push
// and no second write. The values are written and announced as given.
void MetersTab::restore (float min, float max, float target, bool resetOnPlay)
{
    minSlider.setValue (min, juce::dontSendNotification);
    maxSlider.setValue (max, juce::dontSendNotification);
    saveRange (min, max);

    targetSlider.setValue (target, juce::dontSendNotification);
    saveTarget (target);

    resetOnPlayToggle.setToggleState (resetOnPlay, juce::dontSendNotification);
    saveResetOnPlay (resetOnPlay);
}

// Cancel: the values loaded by the constructor, including the already clamped target.
void MetersTab::revert()
{
    // The stored values themselves: the sliders show them snapped to their steps.
    restore (savedMin, savedMax, savedTarget, savedResetOnPlay);
}

void MetersTab::resetToDefaults()
{
    // Reset: scale -15 to 2, target -23, reset-on-play off.
    restore (defaultMin, defaultMax, defaultTarget, false);
}

void MetersTab::applyTheme()
{
    // Row labels and headings reread the theme fonts and colours.
    for (auto* label : { &minLabel, &maxLabel, &targetLabel, &resetOnPlayLabel })
        PrefsStyle::styleRowLabel (*label);

    for (auto* header : { &scaleHeader, &readoutHeader, &measurementHeader })
        PrefsStyle::styleHeading (*header);

    resetOnPlayToggle.setColour (juce::ToggleButton::tickColourId, juce::Colour (ThemeColours::strongText));
    resetOnPlayToggle.setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (ThemeColours::border));

    // The text boxes of all three sliders follow the theme.
    for (auto* slider : { &minSlider, &maxSlider, &targetSlider })
        PrefsStyle::styleSliderTextBox (*slider);
}

void MetersTab::resized()
{
    using namespace PrefsStyle;
    // Clears the recorded boxes, so each layout records its three sections anew.
    auto area = beginLayout();

    auto scale = addSection (area, scaleContentHeight);
    layoutHeading (scale, scaleHeader);
    layoutRow (scale, minLabel, minSlider);
    layoutRow (scale, maxLabel, maxSlider);

    auto readout = addSection (area, singleContentHeight);
    layoutHeading (readout, readoutHeader);
    layoutRow (readout, targetLabel, targetSlider);

    auto measurement = addSection (area, singleContentHeight);
    layoutHeading (measurement, measurementHeader);
    layoutRow (measurement, resetOnPlayLabel, resetOnPlayToggle);
}
