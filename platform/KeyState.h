#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The keyboard as this platform delivers it, and the held-key state that the shortcuts
    and the game read.

    X11 reports characters as typed: 'r' arrives as 114, Shift+1 as '!', Ctrl+S as 's',
    and the arrow and Delete keys carry the X key symbol's low byte with JUCE's extended-key
    flag (never the numbers another platform uses). Code that compares key codes goes through
    normaliseKeyCode and compares arrows and Delete with the juce::KeyPress constants.

    Threads: the message thread (JUCE keeps the key state there). */
namespace KeyState
{
/** Which keys and modifiers are held at this moment. The program uses system(); tests
    hand in their own so that held keys are deterministic. */
class Source
{
public:
    virtual ~Source() = default;

    /** Whether the key with this JUCE key code is held now. */
    virtual bool isKeyDown (int keyCode) const = 0;

    /** The modifier keys held now. */
    virtual juce::ModifierKeys getModifiers() const = 0;
};

/** The real keyboard: juce::KeyPress::isKeyCurrentlyDown and
    juce::ModifierKeys::currentModifiers. Lives as long as the process. */
const Source& system();

/** A lower-case letter's code (97..122) becomes the upper-case letter's; every other code
    is returned unchanged. Applied at dispatch, at capture and to stored remaps alike. */
int normaliseKeyCode (int keyCode) noexcept;

/** The digit that a US keyboard types as this character with Shift ('!' gives '1', ')'
    gives '0'), or 0 when the character is not a shifted digit. */
int unshiftedDigit (int keyCode) noexcept;

/** The code a key capture stores for a press: the normalised code, and for a shifted digit
    with Shift held, the digit (so that Shift+1 records 1, as the modifier is not stored). */
int captureCode (const juce::KeyPress& key) noexcept;

/** The text a key button shows: "Bksp", "Tab", "Return", "Space", the character itself for
    33..126 (letters upper-cased), "Left", "Up", "Right", "Down", "Del", and for any other
    code JUCE's description of a press of that key without modifiers. */
juce::String keyCodeToName (int keyCode);
} // namespace KeyState
