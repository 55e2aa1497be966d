// Keyboard focus in the editor as a user meets it: real X key and mouse events (XTest) on an
// editor in a top-level window of the test's X display.
#include "support/XTestInput.h"
#include "ui/editor/EditorTestSupport.h"

#include <X11/keysym.h>

using ovelin::test::XTestInput;

namespace
{
/** A focusable window that records the keys it is given. */
struct KeyRecorder : juce::Component
{
    KeyRecorder()
    {
        setWantsKeyboardFocus (true);
        setSize (200, 120);
    }
    bool keyPressed (const juce::KeyPress& key) override
    {
        keys.add (key);
        return true;
    }
    juce::Array<juce::KeyPress> keys;
};
} // namespace

TEST (XTestInputSupport, KeysAndClicksReachAJuceWindow)
{
    XTestInput input;
    ASSERT_TRUE (input.isAvailable());

    KeyRecorder window;
    window.setTopLeftPosition (100, 100);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    ASSERT_TRUE (XTestInput::pumpUntil ([&] { return window.isShowing(); }));
    input.sync (100);

    input.clickOn (window);
    ASSERT_TRUE (XTestInput::pumpUntil ([&] { return window.hasKeyboardFocus (false); }));

    input.tapKey (XK_a, XTestInput::ctrl);
    input.typeText ("Xy");
    ASSERT_TRUE (XTestInput::pumpUntil ([&] { return window.keys.size() >= 3; }));
    EXPECT_TRUE (window.keys[0].getModifiers().isCtrlDown());
    EXPECT_EQ (window.keys[1].getTextCharacter(), 'X');
    EXPECT_EQ (window.keys[2].getTextCharacter(), 'y');
}
