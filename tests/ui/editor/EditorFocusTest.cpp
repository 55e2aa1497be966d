// Keyboard focus in the editor as a user meets it: real X key and mouse events (XTest) on an
// editor in a top-level window of the test's X display, JUCE's message loop pumped between.
#include "support/XTestInput.h"
#include "ui/editor/EditorTestSupport.h"

#include <X11/keysym.h>

using ovelin::test::XTestInput;

namespace
{
using editortest::EditorFixture;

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

int modalCount()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

/** The editor in a window of its own, the pointer and the keyboard at it. */
struct EditorFocus : EditorFixture
{
    XTestInput input;

    OvelinAudioProcessorEditor& show()
    {
        auto& e = open();
        e.setTopLeftPosition (40, 40);
        e.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        e.setVisible (true);
        EXPECT_TRUE (XTestInput::pumpUntil ([&] { return e.isShowing() && e.getPeer() != nullptr; }));
        EXPECT_TRUE (input.waitUntilViewable ((unsigned long) (juce::pointer_sized_int) e.getPeer()->getNativeHandle()));
        // The user clicks into the plot: the keyboard is the editor's.
        input.clickOn (e.getSpectrumView(), { 300, 200 });
        input.focusWindow ((unsigned long) (juce::pointer_sized_int) e.getPeer()->getNativeHandle());
        EXPECT_TRUE (XTestInput::pumpUntil ([&] { return e.hasKeyboardFocus (false); }));
        return e;
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        EXPECT_TRUE (editortest::runPosted()); // the menus' and dialogs' ends, which they post
        EditorFixture::TearDown();
    }

    /** The pop-up menu window on screen (the last one opened), or null. */
    static juce::Component* openMenuWindow()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* c = desktop.getComponent (i); c->isShowing() && c->isCurrentlyModal (false) && c->getNumChildComponents() > 0
                                                     && dynamic_cast<juce::AlertWindow*> (c) == nullptr)
                return c;
        return nullptr;
    }

    /** Clicks the menu entry at this index (entries are the menu window's children, separators included). */
    void clickMenuEntry (int index)
    {
        juce::Component* menu = nullptr;
        ASSERT_TRUE (XTestInput::pumpUntil ([&] { return (menu = openMenuWindow()) != nullptr; })) << "no menu";
        ASSERT_LT (index, menu->getNumChildComponents());
        // As a hand does: onto the entry, which lights up, then the click.
        const auto at = XTestInput::screenPixelOf (*menu->getChildComponent (index), menu->getChildComponent (index)->getLocalBounds().getCentre());
        input.moveMouse (at.x, at.y);
        input.sync (300);
        input.mouseDown();
        input.mouseUp();
        input.sync (100);
    }

    /** The slope pill's index, which the S shortcut cycles. */
    int slope() { return editor->getHintBar().slopePill.getSelectedIndex(); }

    /** Presses S and tells whether the slope shortcut acted. */
    bool shortcutActs()
    {
        const int before = slope();
        input.tapKey (XK_s);
        return XTestInput::pumpUntil ([&] { return slope() != before; });
    }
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
    ASSERT_TRUE (XTestInput::pumpUntil ([&] { return window.isShowing() && window.getPeer() != nullptr; }));
    ASSERT_TRUE (input.waitUntilViewable ((unsigned long) (juce::pointer_sized_int) window.getPeer()->getNativeHandle()));

    input.clickOn (window);
    ASSERT_TRUE (XTestInput::pumpUntil ([&] { return window.hasKeyboardFocus (false); }));

    input.tapKey (XK_a, XTestInput::ctrl);
    input.typeText ("Xy");
    ASSERT_TRUE (XTestInput::pumpUntil ([&] { return window.keys.size() >= 3; }));
    EXPECT_TRUE (window.keys[0].getModifiers().isCtrlDown());
    EXPECT_EQ (window.keys[1].getTextCharacter(), 'X');
    EXPECT_EQ (window.keys[2].getTextCharacter(), 'y');
}

// A click on a toggle, a dropdown pill or a header pill leaves the keyboard with the editor:
// the shortcuts act afterwards, and Return does not press the control again.
TEST_F (EditorFocus, AfterAClickOnAnyControlTheShortcutsActAndReturnDoesNotRepeatIt)
{
    auto& e = show();
    auto& hold = e.getFooterBar().holdButton;

    // A toggle of the footer bar. Once S has acted, the keys before it have been handled, and
    // once what was posted then has run, any click they set off.
    input.clickOn (hold);
    ASSERT_TRUE (XTestInput::pumpUntil ([&] { return hold.getToggleState(); }));
    input.tapKey (XK_Return);
    input.tapKey (XK_space);
    EXPECT_TRUE (shortcutActs()) << "S after a toggle click";
    ASSERT_TRUE (editortest::runPosted());
    EXPECT_TRUE (hold.getToggleState()) << "Return or Space pressed the toggle again";

    // Pills that open a menu, closed with Escape: a dropdown of the hint bar, the header's help.
    for (juce::Component* pill : { static_cast<juce::Component*> (&e.getHintBar().fftPill),
                                   static_cast<juce::Component*> (&e.getHeaderBar()->helpPill) })
    {
        SCOPED_TRACE (pill->getName() + " " + typeid (*pill).name());
        input.clickOn (*pill);
        ASSERT_TRUE (XTestInput::pumpUntil ([] { return modalCount() > 0; })) << "no menu";
        input.tapKey (XK_Escape);
        ASSERT_TRUE (XTestInput::pumpUntil ([] { return modalCount() == 0; }));
        input.tapKey (XK_Return);
        EXPECT_TRUE (shortcutActs()) << "S after the click";
        ASSERT_TRUE (editortest::runPosted());
        EXPECT_EQ (modalCount(), 0) << "Return opened the menu again";
    }
}

// About chosen from the help menu with the mouse has the keyboard once the menu is gone:
// Escape closes it, and Return afterwards opens no menu.
TEST_F (EditorFocus, AboutFromTheHelpMenuClosesWithEscape)
{
    auto& e = show();
    input.clickOn (e.getHeaderBar()->helpPill);
    clickMenuEntry (0); // "About Ovelin"
    ASSERT_TRUE (XTestInput::pumpUntil ([&] { return e.getAboutPanel() != nullptr && e.getAboutPanel()->isVisible(); }));
    EXPECT_TRUE (XTestInput::pumpUntil ([&] { return e.getAboutPanel()->hasKeyboardFocus (true); })) << "About has no keyboard focus";

    input.tapKey (XK_Escape);
    EXPECT_TRUE (XTestInput::pumpUntil ([&] { return e.getAboutPanel() == nullptr || ! e.getAboutPanel()->isVisible(); }))
        << "Escape did not close About";
    input.tapKey (XK_Return);
    EXPECT_TRUE (shortcutActs()) << "S after About closed";
    ASSERT_TRUE (editortest::runPosted());
    EXPECT_EQ (modalCount(), 0) << "Return opened the help menu";
    EXPECT_TRUE (e.getAboutPanel() == nullptr || ! e.getAboutPanel()->isVisible());
}

// Save Preset from the preset menu: the name field has the keyboard, a typed name and Return
// save the preset.
TEST_F (EditorFocus, SavePresetTakesATypedNameAndReturn)
{
    auto& e = show();
    const auto file = Folders::getPresetFolder().getChildFile ("Typed Name.xml");
    file.deleteFile();

    input.clickOn (e.getHeaderBar()->presetPill);
    // The keys go to the menu once it is on the screen.
    juce::Component* menu = nullptr;
    ASSERT_TRUE (XTestInput::pumpUntil ([&] { return (menu = openMenuWindow()) != nullptr; })) << "no preset menu";
    ASSERT_TRUE (input.waitUntilViewable ((unsigned long) (juce::pointer_sized_int) menu->getPeer()->getNativeHandle()));
    // Up from no selection: the last entry that can be chosen ("Delete" is off for Init).
    input.tapKey (XK_Up);
    input.tapKey (XK_Return);
    juce::AlertWindow* dialog = nullptr;
    ASSERT_TRUE (XTestInput::pumpUntil ([&]
                                        {
                                            dialog = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
                                            return dialog != nullptr && dialog->isShowing();
                                        }))
        << "no Save Preset dialog";
    EXPECT_TRUE (XTestInput::pumpUntil ([&] { return dialog->getTextEditor ("name")->hasKeyboardFocus (false); }))
        << "the name field has no keyboard focus";

    input.typeText ("Typed Name");
    input.tapKey (XK_Return);
    EXPECT_TRUE (XTestInput::pumpUntil ([&] { return file.existsAsFile(); })) << "no preset file";
    EXPECT_EQ (modalCount(), 0);
    EXPECT_EQ (e.getPresetManager().getCurrentPresetName(), "Typed Name");
}

// Ctrl+A selects the text of a text field; with a sidechain present, the Ctrl key elsewhere
// toggles reference mode, but not while a text field has the keyboard.
TEST_F (EditorFocus, CtrlAInATextFieldLeavesReferenceModeAlone)
{
    processor->sidechainPresent.store (true);
    auto& e = show();
    auto& ref = e.getFooterBar().refButton;
    ASSERT_TRUE (XTestInput::pumpUntil ([&] { return ref.isEnabled(); }));

    // In the editor, Ctrl toggles reference mode.
    input.tapKey (XK_a, XTestInput::ctrl);
    ASSERT_TRUE (XTestInput::pumpUntil ([&] { return ref.getToggleState(); })) << "Ctrl in the editor";
    input.tapKey (XK_a, XTestInput::ctrl);
    ASSERT_TRUE (XTestInput::pumpUntil ([&] { return ! ref.getToggleState(); }));

    // In the Save Preset dialog's field.
    e.showSavePresetDialog();
    auto* dialog = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr);
    auto* field = dialog->getTextEditor ("name");
    ASSERT_TRUE (XTestInput::pumpUntil ([&] { return field->hasKeyboardFocus (false); }));
    input.typeText ("abc");
    input.tapKey (XK_a, XTestInput::ctrl);
    // Reference mode would toggle on the press of Ctrl, handled before the A that selects.
    EXPECT_TRUE (XTestInput::pumpUntil ([&] { return field->getHighlightedText() == "abc"; })) << field->getHighlightedText();
    EXPECT_FALSE (ref.getToggleState()) << "Ctrl+A in the Save Preset field";
    input.tapKey (XK_Escape);
    ASSERT_TRUE (XTestInput::pumpUntil ([] { return modalCount() == 0; }));

    // In a slider's text box of the preferences panel.
    e.togglePreferences();
    ASSERT_NE (e.getPreferencePanel(), nullptr);
    juce::Slider* slider = nullptr;
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* s = dynamic_cast<juce::Slider*> (child); s != nullptr && slider == nullptr && s->isShowing()
                                                                && s->getTextBoxPosition() != juce::Slider::NoTextBox && s->isTextBoxEditable())
                slider = s;
            find (*child);
        }
    };
    find (*e.getPreferencePanel());
    ASSERT_NE (slider, nullptr) << "no slider with a text box in the preferences panel";
    juce::Label* box = nullptr;
    for (auto* child : slider->getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            box = l;
    ASSERT_NE (box, nullptr);
    input.clickOn (*box);
    ASSERT_TRUE (XTestInput::pumpUntil ([&] { return box->getCurrentTextEditor() != nullptr
                                                     && box->getCurrentTextEditor()->hasKeyboardFocus (false); }))
        << "the slider's text box did not open for editing";
    input.tapKey (XK_a, XTestInput::ctrl);
    // Escape ends the editing once the keys before it have been handled.
    input.tapKey (XK_Escape);
    ASSERT_TRUE (XTestInput::pumpUntil ([&] { return box->getCurrentTextEditor() == nullptr; }));
    EXPECT_FALSE (ref.getToggleState()) << "Ctrl+A in a slider's text box";

    // Back in the editor, Ctrl works again.
    e.togglePreferences();
    ASSERT_TRUE (XTestInput::pumpUntil ([&] { return e.getPreferencePanel() == nullptr; }));
    e.grabKeyboardFocus();
    input.tapKey (XK_Control_L);
    EXPECT_TRUE (XTestInput::pumpUntil ([&] { return ref.getToggleState(); })) << "Ctrl after the text fields";
}
