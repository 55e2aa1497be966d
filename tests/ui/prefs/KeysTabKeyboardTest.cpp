// The Keys tab's key capture as a user meets it: the editor in a window of the test's X
// display, the key buttons clicked and the keys pressed through the X server (XTest).
#include "support/HangGuard.h"
#include "support/XTestInput.h"
#include "ui/editor/EditorTestSupport.h"
#include "ui/prefs/PreferencePanel.h"

#include <X11/keysym.h>

#include <chrono>
#include <functional>

using ovelin::test::XTestInput;

namespace
{
using KeysTabKeyboard = editortest::EditorFixture;

/** How long a round trip through the X server may take before it counts as hung: far beyond
    what a loaded machine takes. */
const int giveUpMs = (int) std::chrono::milliseconds (ovelin::test::hangGuard).count();

/** Runs the message loop until the condition holds (true) or it surely will not (false). */
bool waitFor (const std::function<bool()>& condition)
{
    return XTestInput::pumpUntil (condition, giveUpMs);
}
} // namespace

TEST_F (KeysTabKeyboard, CapturesEveryKeyFromTheKeyboardAndEscapeCancels)
{
    XTestInput input;
    ASSERT_TRUE (input.isAvailable());

    auto& e = open();
    e.setTopLeftPosition (0, 0);
    e.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    e.setVisible (true);
    // Clicks reach the window only once the X server shows it, which comes after JUCE calls it showing.
    ASSERT_NE (e.getPeer(), nullptr);
    ASSERT_TRUE (input.waitUntilViewable ((unsigned long) (juce::pointer_sized_int) e.getPeer()->getNativeHandle(), giveUpMs));
    input.sync (100);

    e.togglePreferences();
    auto& panel = *e.getPreferencePanel();
    input.clickOn (*panel.tabButtons[6]);
    ASSERT_TRUE (waitFor ([&] { return panel.keysTab.isShowing(); }));
    auto& keys = panel.keysTab;

    // Return is a focused button's own click and the arrows scroll the rows' viewport: while a
    // button waits, they are captured like any other key.
    struct Case
    {
        int row;
        unsigned long keysym;
        int code;
        const char* name;
    };
    const Case cases[] = { { 0, XK_Return, 13, "Return" }, { 1, XK_Tab, 9, "Tab" }, { 2, XK_space, 32, "Space" },
                           { 3, XK_k, 'K', "K" }, { 4, XK_Up, juce::KeyPress::upKey, "Up" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& button = keys.rows[(size_t) c.row].keyButton;
        input.clickOn (button);
        ASSERT_TRUE (waitFor ([&] { return keys.getCaptureIndex() == c.row; }));
        EXPECT_EQ (button.getButtonText(), "?");

        input.tapKey (c.keysym);
        ASSERT_TRUE (waitFor ([&] { return keys.getCaptureIndex() == -1; }));
        EXPECT_EQ (button.getButtonText(), c.name);
        EXPECT_EQ (keys.getKeyCodes()[(size_t) c.row], c.code);
    }

    // Escape ends a capture and keeps the key; the panel stays open.
    auto& freeze = keys.rows[4].keyButton;
    input.clickOn (freeze);
    ASSERT_TRUE (waitFor ([&] { return keys.getCaptureIndex() == 4; }));
    input.tapKey (XK_Escape);
    ASSERT_TRUE (waitFor ([&] { return keys.getCaptureIndex() == -1; }));
    EXPECT_EQ (freeze.getButtonText(), "Up");
    EXPECT_EQ (e.getPreferencePanel(), &panel);
    EXPECT_TRUE (panel.isVisible());

    // Without a capture Escape reaches the editor, which cancels the panel.
    input.tapKey (XK_Escape);
    EXPECT_TRUE (waitFor ([&] { return e.getPreferencePanel() == nullptr; }));
}
