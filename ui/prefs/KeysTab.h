#pragma once

#include "engine/SettingsStore.h"
#include "ui/prefs/PreferenceTab.h"

#include <array>
#include <functional>

class UIController;

/** The "Keys" tab: switches the keyboard shortcuts off and on ("keyboardShortcutsEnabled",
    written at once) and remaps the eighteen shortcut actions. Each row shows an action and a
    button with its key; a click on the button waits for the next key press (through the
    controller's one-shot capture hook), Escape keeps the old key. Keys that two actions share
    are marked. Edits stay in the tab's own copy of the key table until the panel's Save commits
    them to the settings store and the live controller; Cancel drops them. Reset writes and
    applies the default keys at once; Cancel after a Reset gives the controller back the keys
    it had when the tab took it over, and the shortcuts switch its value of that moment.

    Message thread only. The tab clears the controller's capture hook when it goes away, however
    the panel closes, so that the controller never calls into a destroyed tab. The controller
    must outlive the tab. */
class KeysTab : public PreferenceTab
{
public:
    using KeyTable = std::array<int, numRemappableShortcuts>; // the controller's KeyCodes

    /** Button colour of a key that another action shares. */
    static constexpr juce::uint32 conflictColour = 0xffcc5500;
    /** Button and text colour of the button that waits for a key. */
    static constexpr juce::uint32 waitingColour = 0xffe8a020, waitingTextColour = 0xff000000;
    static constexpr int offItem = 1, onItem = 2;

    KeysTab();
    ~KeysTab() override;

    /** A key button. It keeps the keyboard focus after its click, and a focused button takes
        Return as a click (the viewport around the rows takes the arrow keys): while it waits,
        every key goes straight to the capture instead, so that each key can be assigned. */
    class KeyButton : public juce::TextButton
    {
    public:
        KeyButton();
        bool keyPressed (const juce::KeyPress& key) override;

        /** Takes the key while the button waits (is on); true when it was taken. */
        std::function<bool (const juce::KeyPress&)> onKeyWhileWaiting;
    };

    /** One action's row: its name and the button with its key. */
    struct KeyRow
    {
        juce::Label nameLabel;
        KeyButton keyButton;
    };

    /** The controller whose key table the tab loads and commits (null: the defaults, no capture). */
    void setController (UIController* newController);
    /** Takes the controller's keys (the defaults without one), shows them, ends no capture. */
    void loadKeys();
    /** Writes the 18 remaps, then hands the table to the controller. */
    void commitKeys();
    /** Ends a capture in progress: the button shows its stored key again; the hook is cleared. */
    void cancelCapture();
    /** Marks every key button whose key another row shares. */
    void highlightConflicts();

    void applyTheme() override;
    void resetToDefaults() override;
    void revertReset() override;
    void resized() override;

    const KeyTable& getKeyCodes() const noexcept { return keyCodes; }
    int getCaptureIndex() const noexcept { return captureIndex; }

    std::array<KeyRow, numRemappableShortcuts> rows;
    juce::ComboBox shortcutsCombo;

private:
    void beginCapture (int index);
    bool onCapturedKey (int index, const juce::KeyPress& key);
    void showKey (int index);
    juce::Colour idleButtonColour() const;

    juce::Label shortcutsLabel;
    juce::Component rowsContent;
    juce::Viewport viewport;

    UIController* controller = nullptr;
    KeyTable keyCodes;
    KeyTable controllerKeysAtOpening;
    const bool shortcutsEnabledAtOpening;
    int captureIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeysTab)
};
