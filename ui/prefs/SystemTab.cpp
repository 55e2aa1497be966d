/*
 * Builds two Off/On combo boxes: analytics consent and high-DPI spectrum. Each change is saved
 * through the settings-store functions the moment it happens, and the high-DPI choice also goes to
 * the callback. The values at opening are read once, in the initialiser list; revertReset shows
 * them again and announces the opening high-DPI value, but saves neither.
 */
#include "ui/prefs/SystemTab.h"

#include "engine/SettingsStore.h"
#include "ui/look/ThemeColours.h"

namespace
{
// Two rows with one gap between them.
constexpr int contentHeight = 2 * PrefsStyle::rowHeight + PrefsStyle::rowGap;

void addOffOn (juce::ComboBox& box, bool on)
{
    box.addItem ("Off", SystemTab::offItem);
    box.addItem ("On", SystemTab::onItem);
    // Selected without notification, and before onChange is wired, so building the tab saves
    // nothing.
    box.setSelectedId (on ? SystemTab::onItem : SystemTab::offItem, juce::dontSendNotification);
}
} // namespace

// highDpi may be null; announceHighDpi then calls nothing.
SystemTab::SystemTab (std::function<void (bool)>* highDpi)
    : highDpiChanged (highDpi),
      consentAtOpening (loadAnalyticsConsent()),
      highDpiAtOpening (loadHighDpiSpectrum())
{
    const auto right = juce::Justification::centredRight;

    addOffOn (analyticsBox, consentAtOpening);
    analyticsBox.onChange = [this] { saveAnalyticsConsent (analyticsBox.getSelectedId() == onItem); };
    addAndMakeVisible (analyticsBox);
    PrefsStyle::addLabel (*this, analyticsLabel, "Analytics", right);

    addOffOn (highDpiBox, highDpiAtOpening);
    highDpiBox.onChange = [this]
    {
        const auto on = highDpiBox.getSelectedId() == onItem;
        saveHighDpiSpectrum (on);
        announceHighDpi (on);
    };
    addAndMakeVisible (highDpiBox);
    PrefsStyle::addLabel (*this, highDpiLabel, "High-DPI Spectrum", right);
}

void SystemTab::announceHighDpi (bool on)
{
    // Checks both the pointer and that the function it points to is set, so a callback that is
    // empty or not yet connected is skipped.
    if (highDpiChanged != nullptr && *highDpiChanged)
        (*highDpiChanged) (on);
}

// Reset's defaults: consent off and high-DPI on; the view hears of the high-DPI change at once.
void SystemTab::resetToDefaults()
{
    saveAnalyticsConsent (false);
    analyticsBox.setSelectedId (offItem, juce::dontSendNotification);
    saveHighDpiSpectrum (true);
    highDpiBox.setSelectedId (onItem, juce::dontSendNotification);
    announceHighDpi (true);
}

void SystemTab::revertReset()
{
    // The consent lives in the settings file only, which the panel puts back.
    analyticsBox.setSelectedId (consentAtOpening ? onItem : offItem, juce::dontSendNotification);
    // The high-DPI value is not saved here either: only the callback hears the opening value, so
    // the view follows the boxes.
    highDpiBox.setSelectedId (highDpiAtOpening ? onItem : offItem, juce::dontSendNotification);
    announceHighDpi (highDpiAtOpening);
}

void SystemTab::applyTheme()
{
    PrefsStyle::styleRowLabel (analyticsLabel);
    PrefsStyle::styleRowLabel (highDpiLabel);

    for (auto* box : { &analyticsBox, &highDpiBox })
        PrefsStyle::styleThemedComboBox (*box);
}

void SystemTab::resized()
{
    auto area = beginLayout();
    auto content = addSection (area, contentHeight);
    PrefsStyle::layoutRow (content, analyticsLabel, analyticsBox, 0);
    PrefsStyle::layoutRow (content, highDpiLabel, highDpiBox);
}
