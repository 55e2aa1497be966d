#pragma once

#include "ui/prefs/PreferenceTab.h"

#include <functional>

/** The "System" tab: consent to usage analytics ("analyticsConsent") and the high-resolution
    spectrum ("highDpiSpectrum"). Both are written the moment they change; the high-DPI choice
    also goes to the panel's callback, which the editor connects to the spectrum view. Cancel
    puts nothing back (after a Reset: both, as they were when the tab was built); Save writes
    nothing more.

    Message thread only. The callback member must outlive the tab. */
class SystemTab : public PreferenceTab
{
public:
    explicit SystemTab (std::function<void (bool)>* highDpiChanged);

    void resized() override;
    void applyTheme() override;
    void resetToDefaults() override;
    void revertReset() override;

    static constexpr int offItem = 1, onItem = 2;

    juce::ComboBox analyticsBox, highDpiBox;

private:
    void announceHighDpi (bool on);

    std::function<void (bool)>* highDpiChanged;
    const bool consentAtOpening, highDpiAtOpening;
    juce::Label analyticsLabel, highDpiLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemTab)
};
