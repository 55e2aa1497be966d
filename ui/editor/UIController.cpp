/*
 * Turns key events into actions. findAction maps a key press to an action index, first by the
 * action's own key code and then by Shift fallbacks. runAction then calls the matching callback.
 * The route functions decide, before that, whether the game, an open panel or text entry takes the
 * key. Ctrl on its own is a separate path that toggles the reference on its press edge, which is
 * tracked in ctrlHeld. A one-shot capture hook takes the next key press ahead of everything else.
 */
#include "ui/editor/UIController.h"

#include "ui/spectrum/ISpectrumControls.h"

namespace
{
// Indexed by action number, so the order must match both the action enumeration and
// defaultKeyCodes.
const char* const actionNames[UIController::numActions] = {
    "Primary", "Secondary", "Reference", "Ghost", "Freeze", "Hold", "Cycle Mode", "Cycle Slope",
    "Cycle Decay", "Cycle Overlap", "Cycle FFT", "Fullscreen", "Target", "Performance", "View Mode",
    "Spectral Color", "Split View", "Snapshot"
};

constexpr UIController::KeyCodes defaultKeyCodes = { '1', '2', 'R', 'G', 'Z', 'H', 9, 'S', 'D', 'O',
                                                     'F', 'W', 'T', 'P', 'V', 'C', 'X', 'E' };

// A printable key that is neither a letter nor a space: the keys whose character Shift
// changes (digits and punctuation), so a shifted press may arrive as another character.
bool isShiftableSymbol (int code) noexcept
{
    // Codes 33 to 126 that are not letters: '1' and '!' qualify, while 'A' and the space (32) do
    // not.
    return code > 32 && code <= 126 && ! juce::CharacterFunctions::isLetter ((juce::juce_wchar) code);
}

void call (const std::function<void()>& f)
{
    if (f)
        f();
}

bool isPlainEscape (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return key.getKeyCode() == juce::KeyPress::escapeKey
        && ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());
}
} // namespace

UIController::UIController() : UIController (KeyState::system()) {}

UIController::UIController (const KeyState::Source& keyStateToUse)
    : keyCodes (defaultKeyCodes), keyState (keyStateToUse)
{
}

juce::String UIController::getActionName (int index)
{
    return juce::isPositiveAndBelow (index, numActions) ? juce::String (actionNames[index]) : juce::String();
}

UIController::KeyCodes UIController::getDefaultKeyCodes() { return defaultKeyCodes; }

int UIController::findAction (const juce::KeyPress& key) const
{
    const int code = KeyState::normaliseKeyCode (key.getKeyCode());

    // The first match by index wins when two actions share a key.
    for (int i = 0; i < numActions; ++i)
        if (KeyState::normaliseKeyCode (keyCodes[(size_t) i]) == code)
            return i;

    if (! key.getModifiers().isShiftDown())
        return -1;

    // X11 delivers Shift+1 as '!': the action whose own key is held is the one meant (any
    // layout); failing that, the US layout's digit under the character.
    for (int i = 0; i < numActions; ++i)
        if (isShiftableSymbol (keyCodes[(size_t) i]) && keyState.isKeyDown (keyCodes[(size_t) i]))
            return i;

    // Example: Shift+1 arrives as '!'. No action's key is '!', so if '1' is not reported held, the
    // US digit under '!' is '1', which selects Primary. runAction then sees Shift and calls
    // togglePrimaryOutput.
    if (const int digit = KeyState::unshiftedDigit (code); digit != 0)
        for (int i = 0; i < numActions; ++i)
            if (keyCodes[(size_t) i] == digit)
                return i;

    return -1;
}

bool UIController::handleKey (const juce::KeyPress& key)
{
    if (keyCaptureHook)
    {
        // Moved out first: the hook runs once, even if it throws or installs a new hook.
        auto hook = std::move (keyCaptureHook);
        keyCaptureHook = nullptr;
        // The hook receives the captureCode form of the key, with the original modifiers and text
        // character.
        const juce::KeyPress captured (KeyState::captureCode (key), key.getModifiers(), key.getTextCharacter());
        return hook (captured);
    }

    const int index = findAction (key);
    if (index < 0)
        return false;

    runAction (index, key.getModifiers());
    return true;
}

void UIController::runAction (int index, const juce::ModifierKeys& modifiers)
{
    const auto& c = callbacks;
    switch (index)
    {
        // Shift picks the output toggle; a plain press picks the click.
        case primary:   call (modifiers.isShiftDown() ? c.togglePrimaryOutput : c.clickPrimary); break;
        case secondary: call (modifiers.isShiftDown() ? c.toggleSecondaryOutput : c.clickSecondary); break;
        case reference:
            if (c.sidechainPresent && c.sidechainPresent())
                toggleReference();
            break;
        case ghost:     call (c.toggleGhost); break;
        case freeze:
            // Freeze reads the current frozen state from the spectrum controls and sets its
            // opposite, so it does nothing until those controls are attached.
            if (c.setFrozen && spectrumControls != nullptr)
                c.setFrozen (! spectrumControls->isFrozen());
            break;
        case hold:           call (c.toggleHold); break;
        case cycleMode:      call (c.cycleChannelMode); break;
        case cycleSlope:     call (c.cycleSlope); break;
        case cycleDecay:     call (c.cycleDecay); break;
        case cycleOverlap:   call (c.cycleOverlap); break;
        case cycleFft:       call (c.cycleFft); break;
        case fullscreen:     call (c.toggleFullscreen); break;
        case target:         call (c.toggleTarget); break;
        case performance:    call (c.togglePerformance); break;
        case viewMode:       call (c.cycleView); break;
        case spectralColour: call (c.toggleSpectralColour); break;
        case splitView:      call (c.toggleSplit); break;
        case snapshot:       call (c.snapshot); break;
        default: break;
    }
}

void UIController::toggleReference()
{
    // Reads the current reference state from the pill and sets the opposite. It needs both
    // callbacks.
    if (callbacks.getPillState && callbacks.setReference)
        callbacks.setReference (! callbacks.getPillState().referenceOn);
}

bool UIController::handleModifierChange (bool isKeyDown)
{
    const auto& c = callbacks;
    if (! c.sidechainPresent || ! c.getPillState || ! c.setReference)
        return false;

    const bool ctrl = keyState.getModifiers().isCtrlDown();
    const bool present = c.sidechainPresent();

    // Only the press edge acts: the same Ctrl press may be reported both as a key-state
    // and as a modifier change, and must toggle once.
    if (ctrl && ! ctrlHeld && present)
        toggleReference();

    // Updated even without a sidechain, so Ctrl held while one appears doesn't toggle later.
    ctrlHeld = ctrl;
    // Only a key-down with Ctrl held is reported as consumed.
    return isKeyDown && ctrl;
}

bool UIController::routeKeyPress (const juce::KeyPress& key, const Routing& routing)
{
    // The capture hook comes before the game and text entry, so a remap can take any key.
    if (keyCaptureHook)
        return handleKey (key);

    if (routing.gameOpen)
    {
        if (isPlainEscape (key))
            call (routing.closeGame);
        // While the game is open, every key is swallowed here and never runs an action.
        return true;
    }

    // Escape is consumed only when the callback reports that it closed a panel; otherwise it falls
    // through.
    if (isPlainEscape (key) && routing.closePanelOnEscape && routing.closePanelOnEscape())
        return true;

    if (routing.textEntryFocused || (routing.shortcutsEnabled && ! routing.shortcutsEnabled()))
        return false;

    return handleKey (key);
}

bool UIController::routeKeyState (bool isKeyDown, const Routing& routing)
{
    if (routing.textEntryFocused)
    {
        // Tracks Ctrl while typing, so a Ctrl already held when focus leaves the text field
        // doesn't count as a new press.
        ctrlHeld = keyState.getModifiers().isCtrlDown();
        return false;
    }

    if (routing.gameOpen || (routing.shortcutsEnabled && ! routing.shortcutsEnabled()))
        return false;

    return handleModifierChange (isKeyDown);
}

void UIController::pollSidechain()
{
    if (! callbacks.sidechainPresent)
        return;

    const bool present = callbacks.sidechainPresent();
    // The first poll always reports. After that, only a change is reported.
    if (sidechainPolled && present == lastSidechainPresent)
        return;

    sidechainPolled = true;
    lastSidechainPresent = present;
    if (callbacks.onSidechainAvailabilityChanged)
        callbacks.onSidechainAvailabilityChanged (present);
}

// The global-namespace prefix calls the free function of the same name rather than this member.
void UIController::loadKeyRemaps (KeyCodes& codes)
{
    ::loadKeyRemaps (codes);
}
