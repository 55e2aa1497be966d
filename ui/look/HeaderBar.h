#pragma once

#include "engine/PresetManager.h"
#include "ui/look/VerticalDivider.h"
#include "ui/look/HintManager.h"
#include "ui/look/Logo.h"
#include "ui/look/PillButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The strip across the top of the window: the logo on the left and, packed against
    the right edge, the preset pill, a divider and the snapshot, settings and help pills.
    It drives the preset manager from its preset menu; everything else goes out through
    the callbacks the editor sets. It also shows whether a newer version is known.

    Message thread only: construction, painting, mouse, menus and their results, and
    every call from the editor. Menus and the delete confirmation hold a safe pointer
    to the bar and do nothing once it is gone. */
class HeaderBar : public juce::Component
{
public:
    /** onSettings becomes the settings pill's click action, onCalibration the "CAL" pill's
        (beside the settings pill; the calibration panel has no other opener). */
    explicit HeaderBar (std::function<void()> onSettings, std::function<void()> onCalibration = {});
    ~HeaderBar() override;

    // Callbacks set by the editor; each is called only when set.
    std::function<void()> onLogoLetterClick;
    std::function<void (bool)> onLogoAnimationToggled;
    std::function<void()> onAbout;
    std::function<void()> onCheckForUpdates;
    std::function<void()> onManual;
    std::function<void()> onAudioSettings; // the help menu offers "Audio Settings..." only while set
    std::function<void()> onSavePreset;
    std::function<void (const juce::String&)> onPresetLoaded;
    std::function<void()> onSnapshot;

    /** Not owned; without it the preset pill does nothing. Refreshes the preset label. */
    void setPresetManager (PresetManager* manager);
    /** Not owned; without it the bar pushes no hints. */
    void setHintManager (HintManager* manager);
    /** Shows the current preset's name, with "*" while modified. */
    void refreshPresetLabel();
    /** Stores the update state; repaints only when it changed. */
    void setUpdateInfo (bool updateAvailable, juce::String latestVersion);

    bool isUpdateAvailable() const { return updateAvailable; }
    const juce::String& getLatestVersion() const { return latestVersion; }

    // Menus. show* open them asynchronously; build*/handle* are the two halves, kept
    // apart so that the owner's tests can check the items and drive the results.
    void showPresetMenu();
    juce::PopupMenu buildPresetMenu (const juce::Array<PresetInfo>& presets) const;
    void handlePresetMenuResult (int result, const juce::Array<PresetInfo>& presets);
    void showHelpMenu();
    juce::PopupMenu buildHelpMenu() const;
    void handleHelpMenuResult (int result);

    /** The question the delete confirmation asks about a preset. */
    static juce::String deleteConfirmationMessage (const juce::String& presetName);

    // Preset menu item ids.
    static constexpr int initItemId = 1;
    static constexpr int savePresetItemId = 50;
    static constexpr int deletePresetItemId = 51;
    static constexpr int firstPresetItemId = 100;
    // Help menu item ids.
    static constexpr int aboutItemId = 1;
    static constexpr int updatesItemId = 2;
    static constexpr int manualItemId = 3;
    static constexpr int audioSettingsItemId = 4;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    static constexpr int preferredHeight = 40;

    Logo logo;
    PillButton presetPill;
    VerticalDivider divider;
    PillButton snapshotPill;
    PillButton calibrationPill;
    PillButton settingsPill;
    PillButton helpPill;

private:
    void confirmDelete (const PresetInfo& entry);

    HintManager* hintManager = nullptr;
    HintManager::Handle hoverHint;
    PresetManager* presetManager = nullptr;

    bool updateAvailable = false;
    juce::String latestVersion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};
