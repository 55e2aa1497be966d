/*
 * Wraps JUCE's live key state behind Source and turns key codes as X11 delivers them into the
 * forms the shortcuts store and show. captureCode builds on normaliseKeyCode and unshiftedDigit,
 * and keyCodeToName reuses normaliseKeyCode, so a stored code and its label agree.
 */
#include "platform/KeyState.h"

namespace KeyState
{
namespace
{
class SystemSource final : public Source
{
public:
    bool isKeyDown (int keyCode) const override { return juce::KeyPress::isKeyCurrentlyDown (keyCode); }
    juce::ModifierKeys getModifiers() const override { return juce::ModifierKeys::currentModifiers; }
};

// The characters of Shift+0 .. Shift+9 on a US keyboard, in digit order.
constexpr char shiftedDigits[] = ")!@#$%^&*(";
} // namespace

const Source& system()
{
    // A function-local static: built on the first call and kept for the process's life, so the
    // returned reference never dangles.
    static const SystemSource source;
    return source;
}

int normaliseKeyCode (int keyCode) noexcept
{
    // 'r' (114) becomes 114 - 32 = 82, 'R'.
    return (keyCode >= 'a' && keyCode <= 'z') ? keyCode - ('a' - 'A') : keyCode;
}

int unshiftedDigit (int keyCode) noexcept
{
    // '#' sits at index 3, so it gives '0' + 3, the digit '3'.
    for (int digit = 0; digit < 10; ++digit)
        if (keyCode == shiftedDigits[digit])
            return '0' + digit;

    return 0;
}

int captureCode (const juce::KeyPress& key) noexcept
{
    const int code = normaliseKeyCode (key.getKeyCode());

    // Only with Shift held: a '!' typed without Shift keeps its own code.
    if (key.getModifiers().isShiftDown())
        if (const int digit = unshiftedDigit (code); digit != 0)
            return digit;

    return code;
}

juce::String keyCodeToName (int keyCode)
{
    // The extended keys are compared with JUCE's constants: their values are the platform's own.
    if (keyCode == juce::KeyPress::leftKey)    return "Left";
    if (keyCode == juce::KeyPress::upKey)      return "Up";
    if (keyCode == juce::KeyPress::rightKey)   return "Right";
    if (keyCode == juce::KeyPress::downKey)    return "Down";
    if (keyCode == juce::KeyPress::deleteKey)  return "Del";

    switch (keyCode)
    {
        case 8:  return "Bksp";
        case 9:  return "Tab";
        case 13: return "Return";
        case 32: return "Space";
        default: break;
    }

    // Letters are upper-cased first, so 'q' shows as "Q".
    if (keyCode >= 33 && keyCode <= 126)
        return juce::String::charToString ((juce::juce_wchar) normaliseKeyCode (keyCode));

    return juce::KeyPress (keyCode).getTextDescription();
}
} // namespace KeyState
