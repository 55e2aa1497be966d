/*
 * Checks how KeyState turns key codes into the form it stores and shows. Lower-case letters become
 * upper-case, and shifted digits of the US layout map back to their digit. A capture stores the
 * key the user meant, and codes get short display names. The last test asks the system source
 * about held keys under the test's X server.
 */
#include "platform/KeyState.h"

#include <gtest/gtest.h>

namespace
{
using juce::KeyPress;

// Only a to z change; the codes on either side of that range, backquote and opening brace, stay as
// they are.
TEST (KeyState, LettersNormaliseToUpperCaseAndNothingElseChanges)
{
    EXPECT_EQ (KeyState::normaliseKeyCode ('r'), 'R'); // X11 delivers r as 114
    EXPECT_EQ (KeyState::normaliseKeyCode ('a'), 'A');
    EXPECT_EQ (KeyState::normaliseKeyCode ('z'), 'Z');
    for (const int unchanged : { (int) 'R', (int) '1', (int) '!', (int) '`', (int) '{', 9, 27, 32, KeyPress::leftKey })
        EXPECT_EQ (KeyState::normaliseKeyCode (unchanged), unchanged) << unchanged;
}

TEST (KeyState, ShiftedDigitsOfTheUsLayout)
{
    // The index is the digit: position 0 holds the shifted 0, so the loop expects '0' plus the
    // index.
    const char* const shifted = ")!@#$%^&*(";
    for (int digit = 0; digit < 10; ++digit)
        EXPECT_EQ (KeyState::unshiftedDigit (shifted[digit]), '0' + digit) << shifted[digit];

    // Unshifted digits, letters, other punctuation and 0 all give 0, which means no digit.
    for (const int other : { (int) '1', (int) 'A', (int) '"', (int) '-', 0 })
        EXPECT_EQ (KeyState::unshiftedDigit (other), 0) << other;
}

// With Shift held, a shifted digit is stored as its digit. Without Shift the code stays as it is
// given, and a key with no character keeps its own code.
TEST (KeyState, CaptureStoresWhatTheUserMeant)
{
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (KeyState::captureCode (KeyPress ('k')), 'K');
    EXPECT_EQ (KeyState::captureCode (KeyPress ('K', shift, 'K')), 'K');
    EXPECT_EQ (KeyState::captureCode (KeyPress ('!', shift, '!')), '1');
    EXPECT_EQ (KeyState::captureCode (KeyPress ('!')), '!') << "without Shift the character is the key";
    EXPECT_EQ (KeyState::captureCode (KeyPress (KeyPress::deleteKey, shift, 0)), KeyPress::deleteKey);
}

TEST (KeyState, KeyNames)
{
    struct Case
    {
        int code;
        const char* name;
    };
    const Case cases[] = {
        { 8, "Bksp" }, { 9, "Tab" }, { 13, "Return" }, { 32, "Space" }, { '!', "!" }, { '1', "1" },
        { 'r', "R" }, { 'R', "R" }, { '~', "~" }, { KeyPress::leftKey, "Left" }, { KeyPress::upKey, "Up" },
        { KeyPress::rightKey, "Right" }, { KeyPress::downKey, "Down" }, { KeyPress::deleteKey, "Del" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (KeyState::keyCodeToName (c.code), c.name) << c.code;

    // Other keys: JUCE's own description, whatever this platform's code for them is.
    EXPECT_EQ (KeyState::keyCodeToName (KeyPress::F5Key), KeyPress (KeyPress::F5Key).getTextDescription());
    // A non-empty name shows that the fallback always has something to display.
    EXPECT_FALSE (KeyState::keyCodeToName (KeyPress::F5Key).isEmpty());
}

TEST (KeyState, TheSystemSourceAnswersWithoutKeysHeld)
{
    // Under the test's X server nobody types: nothing is held.
    EXPECT_FALSE (KeyState::system().isKeyDown (KeyPress::spaceKey));
    EXPECT_FALSE (KeyState::system().isKeyDown (KeyPress::leftKey));
    EXPECT_FALSE (KeyState::system().getModifiers().isCtrlDown());
}
} // namespace
