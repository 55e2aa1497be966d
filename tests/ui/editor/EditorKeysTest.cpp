// Key routing end to end on the real editor: key events through the editor's key listener
// (and through its window's peer), the 25 shortcut bindings, the Ctrl reference toggle.
#include "EditorTestSupport.h"

#include "ui/editor/UIController.h"

namespace
{
using editortest::EditorFixture;
using editortest::runPosted;
using editortest::pumpUntil;
using juce::KeyPress;

struct EditorKeys : EditorFixture
{
    // Calls keyPressed with the editor as the originating component, so routing is checked without
    // a window or focus; false means the key is left to the host.
    bool press (const KeyPress& key) { return editor->keyPressed (key, editor.get()); }
    bool press (int code) { return press (KeyPress (code)); }

    // juce::ModifierKeys::currentModifiers is a static shared by every component, so a Ctrl left
    // set by one test would reach the next test's modifier handling; it is cleared before the base
    // teardown closes the editor.
    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        EditorFixture::TearDown();
    }
};

TEST_F (EditorKeys, TabCyclesTheChannelModeThroughAllFourAndBack)
{
    auto& e = open();
    auto& pill = e.getFooterBar().channelPill;
    // A fresh editor starts the channel pill at index 0, so four Tabs step 0→1→2→3 and the fourth
    // wraps back to 0.
    ASSERT_EQ (pill.getSelectedIndex(), 0);

    std::vector<int> modes;
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE (press (KeyPress::tabKey));
        modes.push_back (pill.getSelectedIndex());
    }
    EXPECT_EQ (modes, (std::vector<int> { 1, 2, 3, 0 })); // L/R, T/T, L+R, M/S
    // The same path as the pill's menu: the processor's display state follows.
    press (KeyPress::tabKey);
    // A fifth Tab leaves the pill at index 1, and the processor's display state must then hold
    // channelMode 1, the value a menu choice writes.
    EXPECT_EQ ((int) processor->getDisplayState().getProperty ("channelMode"), 1);
}

TEST_F (EditorKeys, TabReachesTheEditorThroughItsWindow)
{
    auto& e = open();
    // addToDesktop gives the editor a peer, so handleKeyPress travels the path a real window uses;
    // index 1 after one Tab shows the key arrived. The editor leaves the desktop before the
    // fixture tears it down.
    e.addToDesktop (0);
    auto* peer = e.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyPress (KeyPress (KeyPress::tabKey));
    EXPECT_EQ (e.getFooterBar().channelPill.getSelectedIndex(), 1);
    e.removeFromDesktop();
}

TEST_F (EditorKeys, AnalysisCyclesWrapAndSaveTheSpectrumSettings)
{
    auto& e = open();
    auto& hints = e.getHintBar();
    auto& spectrum = e.getSpectrumView();

    // D from Slow wraps to Off.
    const auto choose = [] (DropdownPill& pill, int index) // as a choice from the pill's menu
    {
        pill.setSelectedIndex (index);
        pill.onChange (index);
    };
    // Index 3 is the last decay entry (curve decay 0.99), so one D must wrap to index 0 and a
    // decay of 0.0.
    choose (hints.decayPill, 3);
    ASSERT_FLOAT_EQ (spectrum.getCurveDecay(), 0.99f);
    // Lowercase d here and uppercase F below: both cases of a letter reach the same shortcut.
    EXPECT_TRUE (press ('d'));
    EXPECT_EQ (hints.decayPill.getSelectedIndex(), 0);
    EXPECT_FLOAT_EQ (spectrum.getCurveDecay(), 0.0f);
    // The setting is read back straight after the key, with -1.0 as the fallback, so a value saved
    // only on close would fail.
    EXPECT_DOUBLE_EQ (loadSettingDouble (SettingsKeys::curveDecay, -1.0), 0.0) << "saved at once";

    // F from 16384 points wraps to 256.
    choose (hints.fftPill, 6);
    // Index 6 is FFT order 14 (16384 points); wrapping to index 0 gives order 8 (256 points), and
    // the stored fftOrder must read 8 too.
    ASSERT_EQ (spectrum.getFftOrder(), 14);
    EXPECT_TRUE (press ('F'));
    EXPECT_EQ (hints.fftPill.getSelectedIndex(), 0);
    EXPECT_EQ (spectrum.getFftOrder(), 8);
    EXPECT_EQ (loadSettingInt (SettingsKeys::fftOrder, -1), 8);

    // S and O step once.
    EXPECT_TRUE (press ('S'));
    // From the default slope one S gives 1.5; the overlap pill has four entries, so its step is
    // checked modulo 4 from whatever index it started on.
    EXPECT_FLOAT_EQ (spectrum.getSlopeDb(), 1.5f);
    const int overlapIndex = hints.overlapPill.getSelectedIndex();
    EXPECT_TRUE (press ('o'));
    EXPECT_EQ (hints.overlapPill.getSelectedIndex(), (overlapIndex + 1) % 4);
}

TEST_F (EditorKeys, ViewKeysAndViewDependentActions)
{
    auto& e = open();
    // The editor and its footer are both put on the waterfall (mode 2) so they agree before V; V
    // then cycles 2→0→1→2→0.
    e.setViewMode (2);
    e.getFooterBar().setViewMode (ViewMode::Waterfall);

    EXPECT_TRUE (press ('V'));
    EXPECT_EQ (e.getViewMode(), 0) << "V from the waterfall goes to the spectrum";
    EXPECT_TRUE (e.getSpectrumView().isVisible());

    // C only acts in the oscilloscope; consumed anyway.
    const bool spectral = e.getFooterBar().spectralButton.getToggleState();
    // The spectral toggle was recorded first so both cases are covered: C in the spectrum is
    // consumed but leaves it, C in the scope flips it and the scope's colouring follows.
    EXPECT_TRUE (press ('C'));
    EXPECT_EQ (e.getFooterBar().spectralButton.getToggleState(), spectral);

    EXPECT_TRUE (press ('V'));
    EXPECT_EQ (e.getViewMode(), 1);
    EXPECT_TRUE (press ('C'));
    EXPECT_NE (e.getFooterBar().spectralButton.getToggleState(), spectral);
    EXPECT_EQ (e.getScopeView().isSpectralColouring(), ! spectral);
    // In the scope, X splits the scope view and stores the split at once.
    EXPECT_TRUE (press ('X'));
    EXPECT_TRUE (e.getScopeView().isSplitView());
    EXPECT_TRUE (loadSplitView()) << "saved at once";

    // X: the current view's split layout, saved; nothing splits in the waterfall.
    EXPECT_TRUE (press ('V'));
    EXPECT_EQ (e.getViewMode(), 2);
    // In the waterfall X is still consumed but changes neither the spectrum's split nor its stored
    // setting; one more V returns to the spectrum, where X splits the spectrum view and stores
    // that.
    EXPECT_TRUE (press ('X'));
    EXPECT_FALSE (loadSplitSpectrum());
    EXPECT_FALSE (e.getSpectrumView().isSplitView());
    EXPECT_TRUE (press ('V'));
    EXPECT_TRUE (press ('X'));
    EXPECT_TRUE (e.getSpectrumView().isSplitView());
    EXPECT_TRUE (loadSplitSpectrum());
}

TEST_F (EditorKeys, PerformanceKeyShowsAndHidesTheReadout)
{
    auto& e = open();
    EXPECT_FALSE (e.getPerformanceDisplay().isVisible());
    // P and p both toggle the performance readout, which starts hidden.
    EXPECT_TRUE (press ('P'));
    EXPECT_TRUE (e.getPerformanceDisplay().isVisible());
    EXPECT_TRUE (press ('p'));
    EXPECT_FALSE (e.getPerformanceDisplay().isVisible());
}

TEST_F (EditorKeys, PrimaryKeyShowsOrHidesTheCurveAndShiftMutesTheOutput)
{
    auto& e = open();
    auto* output = processor->parameters.getParameter ("outputPrimaryEnable");
    ASSERT_NE (output, nullptr);
    // The primary output parameter starts enabled (normalised value at least 0.5), so a drop below
    // 0.5 shows the mute.
    ASSERT_GE (output->getValue(), 0.5f);
    const bool curveShown = e.getFooterBar().primaryButton.getToggleState();

    // Shift+1 as X11 delivers it.
    EXPECT_TRUE (press (KeyPress ('!', juce::ModifierKeys::shiftModifier, '!')));
    // The event carries '!' with Shift rather than key code '1', so the shortcut has to be
    // recognised from the shifted character.
    EXPECT_LT (output->getValue(), 0.5f);
    // Posted messages are drained so that a deferred click, had one been posted, would already
    // have toggled the curve.
    ASSERT_TRUE (runPosted());
    EXPECT_EQ (e.getFooterBar().primaryButton.getToggleState(), curveShown) << "the curve is left alone";

    EXPECT_TRUE (press ('1'));
    // Plain 1 posts a click on the primary button instead of toggling it at once, hence pumpUntil;
    // the output stays muted because only Shift+1 touches the parameter.
    EXPECT_TRUE (pumpUntil ([&] { return e.getFooterBar().primaryButton.getToggleState() != curveShown; }))
        << "the posted click shows or hides the curve";
    EXPECT_LT (output->getValue(), 0.5f);
}

TEST_F (EditorKeys, ReferenceNeedsASidechainAndCtrlTogglesItOnce)
{
    auto& e = open();
    auto& ref = e.getFooterBar().refButton;

    // Without a sidechain R is still consumed, so the host never sees it, but neither the button
    // nor referenceOverlay changes.
    EXPECT_TRUE (press ('R')) << "consumed without a sidechain";
    EXPECT_FALSE (ref.getToggleState());
    EXPECT_FALSE (processor->referenceOverlay.load());

    processor->sidechainPresent.store (true);
    // pollSidechain is called directly so the controller sees sidechainPresent without waiting for
    // the message loop.
    e.getUIController().pollSidechain();
    EXPECT_TRUE (press ('r'));
    EXPECT_TRUE (ref.getToggleState());
    EXPECT_TRUE (processor->referenceOverlay.load());

    // Ctrl alone reaches the editor as a modifier change.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    // Reference is on here; the Ctrl press alone, seen through modifierKeysChanged, toggles it
    // off.
    e.modifierKeysChanged (juce::ModifierKeys::currentModifiers);
    EXPECT_FALSE (ref.getToggleState());
    // keyStateChanged arrives while Ctrl is still held, as when another key joins it; it is
    // consumed and reference stays off, so one Ctrl hold toggles only once.
    EXPECT_TRUE (e.keyStateChanged (true, &e)) << "S pressed with Ctrl held: consumed, no second toggle";
    EXPECT_FALSE (ref.getToggleState());
    juce::ModifierKeys::currentModifiers = {};
    e.modifierKeysChanged (juce::ModifierKeys::currentModifiers);
    EXPECT_FALSE (ref.getToggleState()) << "releasing Ctrl does nothing";
    EXPECT_FALSE (processor->referenceOverlay.load());

    // A change of availability switches reference mode off.
    press ('R');
    // R has turned reference back on, so the loss of the sidechain below has something to switch
    // off; pollSidechain then clears both the button and referenceOverlay.
    ASSERT_TRUE (processor->referenceOverlay.load());
    processor->sidechainPresent.store (false);
    e.getUIController().pollSidechain();
    EXPECT_FALSE (ref.getToggleState());
    EXPECT_FALSE (processor->referenceOverlay.load());
}

TEST_F (EditorKeys, ShortcutsOffLeaveKeysToTheHost)
{
    auto& e = open();
    // Only the stored setting changes, so the editor must read it when each key arrives; with it
    // off V and Tab return false and the view stays at 0.
    saveKeyboardShortcutsEnabled (false);
    EXPECT_FALSE (press ('V'));
    EXPECT_EQ (e.getViewMode(), 0);
    EXPECT_FALSE (press (KeyPress::tabKey));

    // A capture still takes the key.
    int captured = 0;
    // The capture hook is reached even with shortcuts off; it receives 'k' as key code 'K', and
    // its true return makes the press count as consumed.
    e.getUIController().keyCaptureHook = [&] (const KeyPress& k) { captured = k.getKeyCode(); return true; };
    EXPECT_TRUE (press ('k'));
    EXPECT_EQ (captured, 'K');

    saveKeyboardShortcutsEnabled (true);
    EXPECT_TRUE (press ('V')) << "read at every key: on again from the next key";
    EXPECT_EQ (e.getViewMode(), 1);
}

TEST_F (EditorKeys, TheGameTakesEveryKeyAndEscapeClosesIt)
{
    auto& e = open();
    // The game overlay covers the whole content root; while it exists every key returns true and
    // none reaches the shortcuts, so V leaves the view at 0.
    e.toggleGame();
    ASSERT_NE (e.getGameOverlay(), nullptr);
    EXPECT_EQ (e.getGameOverlay()->getBounds(), e.getContentRoot().getLocalBounds());

    EXPECT_TRUE (press ('V'));
    EXPECT_TRUE (press ('Q'));
    EXPECT_EQ (e.getViewMode(), 0);
    // Only a bare Escape closes the game: with Shift the overlay survives even after posted
    // messages run.
    EXPECT_TRUE (press (KeyPress (KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    ASSERT_TRUE (runPosted());
    EXPECT_NE (e.getGameOverlay(), nullptr) << "Shift+Escape does nothing";

    processor->sidechainPresent.store (true);
    e.getUIController().pollSidechain();
    // With a sidechain available, the Ctrl press that would otherwise toggle reference is ignored
    // while the game is open.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    e.modifierKeysChanged (juce::ModifierKeys::currentModifiers);
    EXPECT_FALSE (e.getFooterBar().refButton.getToggleState()) << "no Ctrl toggle during the game";
    juce::ModifierKeys::currentModifiers = {};

    // Escape is consumed at once, but the overlay is deleted only by a posted message, so it stays
    // until pumpUntil sees getGameOverlay return null.
    EXPECT_TRUE (press (KeyPress::escapeKey));
    EXPECT_NE (e.getGameOverlay(), nullptr) << "deleted later, by a posted message";
    EXPECT_TRUE (pumpUntil ([&] { return e.getGameOverlay() == nullptr; }));
    EXPECT_TRUE (press ('V')) << "shortcuts are back";
}
} // namespace
