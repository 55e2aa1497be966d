#pragma once

#include "engine/SettingsStore.h"
#include "platform/KeyState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class ISpectrumControls;

/** The editor's keyboard shortcuts: the key code of each of the 18 actions, dispatch of a
    key press to the action callbacks the editor installs, the Ctrl key as a reference-mode
    toggle, the sidechain poll of the editor's timer, and a one-shot capture hook through
    which the Keys tab takes the next key press.

    Key codes are compared after KeyState::normaliseKeyCode, so 'r' and 'R' are one key;
    modifiers play no part in the match. With Shift held, a key that matches nothing is
    matched by the action key that is physically down, else by the digit whose shifted
    character it is ('!' is 1), so Shift+1 reaches the Primary action's Shift variant.

    Threads: message thread only. The controller touches the processor only through its
    callbacks. It lives and dies with the editor. */
class UIController
{
public:
    static constexpr int numActions = numRemappableShortcuts;

    /** Action indices: the order of dispatch, of the Keys tab's rows and of "keyRemap_<i>". */
    enum Action
    {
        primary, secondary, reference, ghost, freeze, hold, cycleMode, cycleSlope, cycleDecay,
        cycleOverlap, cycleFft, fullscreen, target, performance, viewMode, spectralColour,
        splitView, snapshot
    };

    using KeyCodes = std::array<int, numActions>;

    /** What the controller reads of the footer bar's buttons and the spectrum view. */
    struct PillState
    {
        bool frozen = false;
        bool primaryOn = false;
        bool secondaryOn = false;
        bool referenceOn = false;
        bool stereoOn = false;
    };

    /** The actions the editor installs; an empty member is not called. */
    struct Callbacks
    {
        std::function<bool()> sidechainPresent;
        std::function<void (bool)> setReferenceQuiet;
        std::function<void (bool)> onSidechainAvailabilityChanged;
        std::function<PillState()> getPillState;
        std::function<void (bool)> setFrozen;
        std::function<void()> clickPrimary;
        std::function<void()> clickSecondary;
        std::function<void()> togglePrimaryOutput;
        std::function<void()> toggleSecondaryOutput;
        std::function<void (bool)> setReference;
        std::function<void()> toggleGhost;
        std::function<void()> toggleHold;
        std::function<void()> toggleFullscreen;
        std::function<void()> cycleChannelMode;
        std::function<void()> cycleSlope;
        std::function<void()> cycleDecay;
        std::function<void()> cycleOverlap;
        std::function<void()> cycleFft;
        std::function<void (bool)> showStereoPanel;
        std::function<void()> toggleTarget;
        std::function<void()> togglePerformance;
        std::function<void()> cycleView;
        std::function<void()> toggleSpectralColour;
        std::function<void()> toggleSplit;
        std::function<void()> snapshot;
    };

    /** What the editor's key listener knows at the moment of a key event; see routeKeyPress. */
    struct Routing
    {
        /** The game overlay exists: it takes every key. */
        bool gameOpen = false;
        /** Asked only when the answer matters (it reads the settings file); empty reads as true. */
        std::function<bool()> shortcutsEnabled;
        /** Closes the game (Escape while it is open). */
        std::function<void()> closeGame;
        /** Escape without modifiers: closes the preferences or calibration panel when one is
            open and returns true, else returns false. */
        std::function<bool()> closePanelOnEscape;
        /** A text field has the keyboard: its keys, Ctrl included, are the field's own
            (Ctrl+A selects its text), so no shortcut acts. */
        bool textEntryFocused = false;
    };

    /** Keys from the real keyboard state. */
    UIController();
    /** Keys and modifiers from the given source, which must outlive the controller. */
    explicit UIController (const KeyState::Source& keyState);

    /** "Primary" .. "Snapshot" for 0..17, an empty string otherwise. */
    static juce::String getActionName (int index);
    /** The 18 default codes in index order: 1, 2, R, G, Z, H, Tab, S, D, O, F, W, T, P, V, C, X, E. */
    static KeyCodes getDefaultKeyCodes();

    /** The spectrum view, read by the Freeze action (not owned; may be null). */
    void setSpectrumControls (ISpectrumControls* controls) noexcept { spectrumControls = controls; }
    /** Replaces all 25 callbacks. */
    void setCallbacks (Callbacks newCallbacks) { callbacks = std::move (newCallbacks); }

    /** A pending capture hook takes the key (once) and its answer is returned. Otherwise the
        first action (lowest index) whose code equals the key's runs; true when an action
        matched (also when its callback is empty or its condition failed), false when none did. */
    bool handleKey (const juce::KeyPress& key);

    /** The Ctrl handling of a key-state or modifier event: the press edge of Ctrl with a
        sidechain present toggles reference mode once; release does nothing. True when
        isKeyDown and Ctrl is held (such key-downs are consumed). */
    bool handleModifierChange (bool isKeyDown);

    /** The editor's keyPressed: capture first (whatever is open, whether or not shortcuts are
        on), then the game (consumes every key; Escape closes it), then Escape for the panels,
        then the shortcuts when enabled and no text field has the keyboard. */
    bool routeKeyPress (const juce::KeyPress& key, const Routing& routing);

    /** The editor's keyStateChanged and modifierKeysChanged: nothing while the game is open or
        the shortcuts are off, else handleModifierChange. While a text field has the keyboard
        the Ctrl key is only followed (a press there is no edge later), never acted on. */
    bool routeKeyState (bool isKeyDown, const Routing& routing);

    /** Asks sidechainPresent and reports the first answer and every change afterwards. */
    void pollSidechain();

    /** Replaces each entry of codes for which a remap is stored; a lower-case letter's code
        is taken as the upper-case letter. Without a settings file nothing changes. */
    static void loadKeyRemaps (KeyCodes& codes);

    /** The index of the action that a key press triggers, or -1. */
    int findAction (const juce::KeyPress& key) const;

    KeyCodes keyCodes;
    /** The Keys tab's one-shot capture: set by the tab, emptied before it is called. The tab
        clears it when the capture is cancelled or the tab goes away. */
    std::function<bool (const juce::KeyPress&)> keyCaptureHook;

    const Callbacks& getCallbacks() const noexcept { return callbacks; }

private:
    void runAction (int index, const juce::ModifierKeys& modifiers);
    void toggleReference();

    const KeyState::Source& keyState;
    ISpectrumControls* spectrumControls = nullptr;
    bool lastSidechainPresent = false;
    bool sidechainPolled = false;
    bool ctrlHeld = false;
    Callbacks callbacks;

    JUCE_DECLARE_NON_COPYABLE (UIController)
};
