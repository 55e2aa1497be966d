/*
 * Tests UIController's key routing and action dispatch against a Harness that wires every callback
 * to a recorder appending a name to one shared call list, plus a FakeSpectrum whose frozen flag
 * decides whether Z freezes or resumes. Each test builds a fresh Harness, sets its flags
 * (sidechain, game, shortcuts, panel, text entry, held keys, remaps), then drives routeKeyPress,
 * routeKeyState, handleKey or pollSidechain and compares the return value and the recorded calls.
 * Routing is rebuilt from the flags by routing(), and key codes come from the controller's
 * keyCodes array, edited directly or loaded from the settings store.
 */
#include "ui/editor/UIController.h"
#include "ui/spectrum/ISpectrumControls.h"

#include "KeyTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
using Calls = std::vector<std::string>;
using juce::KeyPress;
using juce::ModifierKeys;

// The spectrum view as the Freeze action sees it.
struct FakeSpectrum final : ISpectrumControls
{
    // Every override except the frozen pair is a no-op or returns false, so the only spectrum
    // state the controller can observe here is whether the view is frozen.
    void setPrimaryVisible (bool) override {}
    void setSecondaryVisible (bool) override {}
    void setGhostVisible (bool) override {}
    void setFrozen (bool f) override { frozen = f; }
    bool isFrozen() const override { return frozen; }
    void setChannelMode (int) override {}
    void setSidechainAvailable (bool) override {}
    void setReferenceOverlay (bool) override {}
    void setPeakHold (bool) override {}
    bool isPeakHold() const override { return false; }
    void setBandAudition (bool, float, float, bool) override {}
    void saveTargetCurve() override {}
    void loadTargetCurve (std::function<void (bool)>) override {}
    void clearTargetCurve() override {}
    bool hasTargetCurve() const override { return false; }
    void setTargetVisible (bool) override {}
    bool isTargetVisible() const override { return false; }

    // Tests set this directly before a key press: with it true, the Freeze key records
    // setFrozen(0) instead of setFrozen(1).
    bool frozen = false;
};

// A controller whose 25 callbacks record their calls by name.
struct Harness
{
    // Points the controller at the fake spectrum, then installs the callbacks; rec builds a
    // no-argument recorder and recBool one that appends "(1)" or "(0)" to the name.
    Harness()
    {
        controller.setSpectrumControls (&spectrum);
        UIController::Callbacks c;
        // The name is captured by copy, so each recorder keeps its own label after the temporary
        // string argument is gone.
        auto rec = [this] (std::string name) { return [this, name] { calls.push_back (name); }; };
        auto recBool = [this] (std::string name)
        { return [this, name] (bool v) { calls.push_back (name + (v ? "(1)" : "(0)")); }; };

        // Reads the field on every call, so a test can flip h.sidechain after construction and the
        // controller's next query sees the new value.
        c.sidechainPresent = [this] { return sidechain; };
        c.setReferenceQuiet = recBool ("setReferenceQuiet");
        c.onSidechainAvailabilityChanged = recBool ("availability");
        c.getPillState = [this] { UIController::PillState s; s.referenceOn = referenceOn; return s; };
        c.setFrozen = recBool ("setFrozen");
        c.clickPrimary = rec ("clickPrimary");
        c.clickSecondary = rec ("clickSecondary");
        c.togglePrimaryOutput = rec ("togglePrimaryOutput");
        c.toggleSecondaryOutput = rec ("toggleSecondaryOutput");
        // Records the request and stores it in referenceOn, which getPillState reports, so a later
        // toggle sees the reference already on (the Ctrl test's second press records
        // setReference(0)).
        c.setReference = [this] (bool v)
        {
            calls.push_back (v ? "setReference(1)" : "setReference(0)");
            referenceOn = v;
        };
        c.toggleGhost = rec ("toggleGhost");
        c.toggleHold = rec ("toggleHold");
        c.toggleFullscreen = rec ("toggleFullscreen");
        c.cycleChannelMode = rec ("cycleChannelMode");
        c.cycleSlope = rec ("cycleSlope");
        c.cycleDecay = rec ("cycleDecay");
        c.cycleOverlap = rec ("cycleOverlap");
        c.cycleFft = rec ("cycleFft");
        c.showStereoPanel = recBool ("showStereoPanel");
        c.toggleTarget = rec ("toggleTarget");
        c.togglePerformance = rec ("togglePerformance");
        c.cycleView = rec ("cycleView");
        c.toggleSpectralColour = rec ("toggleSpectralColour");
        c.toggleSplit = rec ("toggleSplit");
        c.snapshot = rec ("snapshot");
        // The moved-in lambdas hold this, so a Harness must stay where it was built and never be
        // copied or moved.
        controller.setCallbacks (std::move (c));
    }

    // gameOpen and textEntry are copied into the Routing when it is built, while shortcutsEnabled
    // and closePanelOnEscape read the fields when called; a Routing kept across steps therefore
    // keeps the game and text flags it was built with.
    UIController::Routing routing()
    {
        UIController::Routing r;
        r.gameOpen = gameOpen;
        r.textEntryFocused = textEntry;
        r.shortcutsEnabled = [this] { return shortcutsEnabled; };
        r.closeGame = [this] { calls.push_back ("closeGame"); };
        // Without an open panel this records nothing and returns false, so Escape falls through to
        // the shortcuts; with one it records closePanel and reports the key handled.
        r.closePanelOnEscape = [this]
        {
            if (! panelOpen)
                return false;
            calls.push_back ("closePanel");
            return true;
        };
        return r;
    }

    // Declared before controller because the controller is built with a reference to it and
    // members are initialised in declaration order; spectrum only has its address taken in the
    // constructor body.
    ovelin::test::FakeKeyboard keyboard;
    UIController controller { keyboard };
    FakeSpectrum spectrum;
    Calls calls;
    bool sidechain = true;
    bool referenceOn = false;
    bool gameOpen = false;
    bool shortcutsEnabled = true;
    bool panelOpen = false;
    bool textEntry = false;
};

// Modifier sets for building shifted and Ctrl key presses in the cases below.
const auto shift = ModifierKeys (ModifierKeys::shiftModifier);
const auto ctrl = ModifierKeys (ModifierKeys::ctrlModifier);

// Action indices 0 to 17 map to these default codes in order (9 is Tab for the channel mode); a
// default-constructed controller starts with the same table, and getActionName returns an empty
// string outside that range.
TEST (UIController, NamesAndDefaultKeysOfTheEighteenActions)
{
    const auto defaults = UIController::getDefaultKeyCodes();
    const UIController::KeyCodes expected = { '1', '2', 'R', 'G', 'Z', 'H', 9, 'S', 'D', 'O', 'F', 'W', 'T', 'P',
                                              'V', 'C', 'X', 'E' };
    EXPECT_EQ (defaults, expected);
    EXPECT_EQ (UIController().keyCodes, expected);
    EXPECT_EQ (UIController::getActionName (0), "Primary");
    EXPECT_EQ (UIController::getActionName (13), "Performance");
    EXPECT_EQ (UIController::getActionName (15), "Spectral Color");
    EXPECT_EQ (UIController::getActionName (17), "Snapshot");
    EXPECT_EQ (UIController::getActionName (18), "");
    EXPECT_EQ (UIController::getActionName (-1), "");
}

// One key press through the editor's routing: what runs and whether the key is consumed.
TEST (UIController, KeyPressTable)
{
    // Fields after consumed have defaults, so a row's positional initialisers fill sidechain,
    // remaps, held, captureAnswer, gameOpen, shortcutsEnabled, panelOpen and frozen in this order;
    // "Z resumes" sets gameOpen false, shortcutsEnabled true, panelOpen false, frozen true.
    struct Case
    {
        const char* name;
        KeyPress key;
        Calls expectedCalls;
        bool consumed;
        // Setup.
        bool sidechain = true;
        // Pairs of action index and key code written over keyCodes before the press, e.g. { 10,
        // 'G' } gives the FFT action Ghost's key.
        std::vector<std::pair<int, int>> remaps = {};
        // Keys the fake keyboard reports as down; the cases use them to tell which physical key
        // produced a shifted character such as '!' or '"'; with none held, '!' still resolves to
        // the 1 key.
        std::set<int> held = {};
        // When set, a capture hook is installed that records the key and returns this value, which
        // routeKeyPress passes back as its consumed result.
        std::optional<bool> captureAnswer = {};
        bool gameOpen = false;
        bool shortcutsEnabled = true;
        bool panelOpen = false;
        bool frozen = false;
    };

    const KeyPress escape (KeyPress::escapeKey);
    // Collision rows show the lower action index winning: with FFT (10) remapped to G, both 3 and
    // 10 hold 'G' and Ghost at index 3 runs.
    const Case cases[] = {
        { "r as X11 types it", KeyPress ('r'), { "setReference(1)" }, true },
        { "R", KeyPress ('R'), { "setReference(1)" }, true },
        { "R without sidechain is consumed, does nothing", KeyPress ('R'), {}, true, false },
        { "1 clicks the primary button", KeyPress ('1'), { "clickPrimary" }, true },
        { "Shift+1 arrives as '!', 1 held", KeyPress ('!', shift, '!'), { "togglePrimaryOutput" }, true, true, {}, { '1' } },
        { "Shift+1 as '!', key state unknown: US digit", KeyPress ('!', shift, '!'), { "togglePrimaryOutput" }, true },
        { "Shift+2 on a German layout arrives as '\"', 2 held", KeyPress ('"', shift, '"'), { "toggleSecondaryOutput" }, true, true, {}, { '2' } },
        { "'!' without Shift matches nothing", KeyPress ('!'), {}, false },
        { "Shift+5 with G held matches nothing", KeyPress ('%', shift, '%'), {}, false, true, {}, { 'G' } },
        { "Tab cycles the channel mode", KeyPress (9), { "cycleChannelMode" }, true },
        { "Ctrl+S arrives as 's': modifiers play no part", KeyPress ('s', ctrl, 0), { "cycleSlope" }, true },
        { "d", KeyPress ('d'), { "cycleDecay" }, true },
        { "O", KeyPress ('O'), { "cycleOverlap" }, true },
        { "F", KeyPress ('F'), { "cycleFft" }, true },
        { "G", KeyPress ('G'), { "toggleGhost" }, true },
        { "H", KeyPress ('H'), { "toggleHold" }, true },
        { "W", KeyPress ('W'), { "toggleFullscreen" }, true },
        { "T", KeyPress ('T'), { "toggleTarget" }, true },
        { "P", KeyPress ('P'), { "togglePerformance" }, true },
        { "V", KeyPress ('V'), { "cycleView" }, true },
        { "C", KeyPress ('C'), { "toggleSpectralColour" }, true },
        { "X", KeyPress ('X'), { "toggleSplit" }, true },
        { "E", KeyPress ('E'), { "snapshot" }, true },
        { "Z freezes", KeyPress ('z'), { "setFrozen(1)" }, true },
        { "Z resumes", KeyPress ('Z'), { "setFrozen(0)" }, true, true, {}, {}, {}, false, true, false, true },
        { "unmapped Q is not consumed", KeyPress ('Q'), {}, false },
        { "Left arrow is not consumed", KeyPress (KeyPress::leftKey), {}, false },
        { "collision: FFT remapped to G, Ghost (lower index) wins", KeyPress ('G'), { "toggleGhost" }, true, true, { { 10, 'G' } } },
        { "collision: Target remapped to R, Reference wins", KeyPress ('R'), { "setReference(1)" }, true, true, { { 12, 'R' } } },
        { "a lower-case stored remap matches the typed letter", KeyPress ('Q'), { "cycleSlope" }, true, true, { { 7, 'q' } } },
        { "the old key of a remapped action is free", KeyPress ('S'), {}, false, true, { { 7, 'q' } } },
        { "remap to an arrow key", KeyPress (KeyPress::downKey), { "cycleView" }, true, true, { { 14, KeyPress::downKey } } },
        { "capture takes the key, no action", KeyPress ('G'), { "capture G" }, true, true, {}, {}, true },
        { "capture answer is returned", KeyPress ('G'), { "capture G" }, false, true, {}, {}, false },
        { "capture stores letters upper-case", KeyPress ('g'), { "capture G" }, true, true, {}, {}, true },
        { "capture of Shift+1 stores 1", KeyPress ('!', shift, '!'), { "capture 1" }, true, true, {}, {}, true },
        { "capture while shortcuts are off", KeyPress ('k'), { "capture K" }, true, true, {}, {}, true, false, false },
        { "capture before the game", KeyPress ('k'), { "capture K" }, true, true, {}, {}, true, true },
        { "capture takes Escape before the panels", escape, { "capture escape" }, true, true, {}, {}, true, false, true, true },
        { "shortcuts off: R is not consumed", KeyPress ('R'), {}, false, true, {}, {}, {}, false, false },
        { "shortcuts off: Escape still closes a panel", escape, { "closePanel" }, true, true, {}, {}, {}, false, false, true },
        { "shortcuts off: Escape without a panel", escape, {}, false, true, {}, {}, {}, false, false },
        { "Escape without a panel reaches the shortcuts", escape, {}, false },
        { "Shift+Escape does not close a panel", KeyPress (KeyPress::escapeKey, shift, 0), {}, false, true, {}, {}, {}, false, true, true },
        { "game consumes R", KeyPress ('R'), {}, true, true, {}, {}, {}, true },
        { "game consumes unmapped Q", KeyPress ('Q'), {}, true, true, {}, {}, {}, true },
        { "game: Escape closes it, not the panel", escape, { "closeGame" }, true, true, {}, {}, {}, true, true, true },
        { "game: Shift+Escape does nothing", KeyPress (KeyPress::escapeKey, shift, 0), {}, true, true, {}, {}, {}, true },
        { "game with shortcuts off still consumes", KeyPress ('E'), {}, true, true, {}, {}, {}, true, false },
    };

    // Each case gets a fresh Harness, so recorded calls, reference state and hooks never carry
    // over between rows.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Harness h;
        h.sidechain = c.sidechain;
        h.keyboard.held = c.held;
        h.gameOpen = c.gameOpen;
        h.shortcutsEnabled = c.shortcutsEnabled;
        h.panelOpen = c.panelOpen;
        h.spectrum.frozen = c.frozen;
        // Remaps go straight into the controller's array; the int index is cast for the array
        // subscript.
        for (const auto& [index, code] : c.remaps)
            h.controller.keyCodes[(size_t) index] = code;
        // The hook names the key through KeyState::keyCodeToName, which is why 'g' and Shift+1 are
        // recorded as "capture G" and "capture 1".
        if (c.captureAnswer.has_value())
            h.controller.keyCaptureHook = [&h, answer = *c.captureAnswer] (const KeyPress& k)
            {
                h.calls.push_back ("capture " + KeyState::keyCodeToName (k.getKeyCode()).toStdString());
                return answer;
            };

        // Routing is built only after the case's flags are set, since it copies gameOpen and
        // textEntry at this point.
        EXPECT_EQ (h.controller.routeKeyPress (c.key, h.routing()), c.consumed);
        EXPECT_EQ (h.calls, c.expectedCalls);
        // Afterwards the hook must be empty in every row: cleared by the controller after its
        // single use, never installed otherwise.
        EXPECT_FALSE (h.controller.keyCaptureHook) << "a capture hook runs once";
    }
}

// The first H goes only to the capture hook; once the controller clears the hook, the second H
// reaches the Hold action, so the hook ran exactly once.
TEST (UIController, AfterACaptureTheNextKeyGoesToTheActions)
{
    Harness h;
    int captured = 0;
    h.controller.keyCaptureHook = [&] (const KeyPress&) { ++captured; return true; };

    EXPECT_TRUE (h.controller.handleKey (KeyPress ('H')));
    EXPECT_TRUE (h.calls.empty());
    EXPECT_TRUE (h.controller.handleKey (KeyPress ('H')));
    EXPECT_EQ (captured, 1);
    EXPECT_EQ (h.calls, Calls { "toggleHold" });
}

// With no callbacks installed, keys that match an action are still reported consumed while an
// unmapped key is not, and a Ctrl modifier change is not handled.
TEST (UIController, AMatchedActionWithoutCallbackIsConsumed)
{
    ovelin::test::FakeKeyboard keyboard;
    UIController controller (keyboard);
    for (const char key : { '1', 'R', 'Z', 'P', 'E' })
        EXPECT_TRUE (controller.handleKey (KeyPress (key))) << key;
    EXPECT_FALSE (controller.handleKey (KeyPress ('Q')));
    EXPECT_FALSE (controller.handleModifierChange (true)) << "no Ctrl handling without its callbacks";
}

// The Ctrl key as X11 reports it: the press and the release only as modifier changes
// (modifierKeysChanged), a key pressed with Ctrl held as a key-state change as well.
TEST (UIController, CtrlPressEdgeTogglesReferenceOnce)
{
    // One Routing is reused throughout; the fake keyboard's modifiers decide whether a
    // routeKeyState call sees Ctrl down, and the bool argument separates a key-state change (true)
    // from a bare modifier change (false).
    Harness h;
    auto routing = h.routing();

    h.keyboard.modifiers = ctrl;
    EXPECT_FALSE (h.controller.routeKeyState (false, routing)) << "modifier change on Ctrl press";
    EXPECT_EQ (h.calls, Calls { "setReference(1)" });

    EXPECT_TRUE (h.controller.routeKeyState (true, routing)) << "S pressed with Ctrl held: key-down consumed";
    EXPECT_TRUE (h.controller.routeKeyPress (KeyPress ('s', ctrl, 0), routing));
    EXPECT_EQ (h.calls, (Calls { "setReference(1)", "cycleSlope" })) << "holding Ctrl does not toggle again";

    h.keyboard.modifiers = {};
    EXPECT_FALSE (h.controller.routeKeyState (false, routing)) << "release";
    EXPECT_EQ (h.calls.size(), 2u) << "releasing Ctrl does nothing";

    // Ctrl was released above, so this press is a new edge; with referenceOn now true the toggle
    // records setReference(0).
    h.keyboard.modifiers = ctrl;
    h.controller.routeKeyState (false, routing);
    EXPECT_EQ (h.calls.back(), "setReference(0)") << "the next press toggles back";
}

TEST (UIController, CtrlWithoutSidechainOrWhileSuspendedDoesNothing)
{
    {
        // Without a sidechain the Ctrl key-down is still consumed but toggles nothing.
        Harness h;
        h.sidechain = false;
        h.keyboard.modifiers = ctrl;
        EXPECT_TRUE (h.controller.routeKeyState (true, h.routing()));
        EXPECT_TRUE (h.calls.empty());
        // The edge was taken without a sidechain: a sidechain appearing while Ctrl stays
        // held does not turn it into a press.
        h.sidechain = true;
        h.controller.routeKeyState (false, h.routing());
        EXPECT_TRUE (h.calls.empty());
    }
    // Runs once with the game open and shortcuts on, once with the game closed and shortcuts off;
    // in both the Ctrl key-down is not consumed and nothing is recorded.
    for (const bool game : { true, false })
    {
        Harness h;
        h.gameOpen = game;
        h.shortcutsEnabled = game; // the other case: shortcuts off
        h.keyboard.modifiers = ctrl;
        EXPECT_FALSE (h.controller.routeKeyState (true, h.routing()));
        EXPECT_TRUE (h.calls.empty());
    }
}

// A text field with the keyboard keeps its keys and its Ctrl (Ctrl+A selects its text); the
// capture and Escape for the panels still come first.
TEST (UIController, ATextFieldWithTheKeyboardTakesItsKeysAndCtrl)
{
    // With text entry focused, plain and Ctrl keys all return false and nothing runs, leaving them
    // to the field.
    Harness h;
    h.textEntry = true;
    EXPECT_FALSE (h.controller.routeKeyPress (KeyPress ('S'), h.routing()));
    h.keyboard.modifiers = ctrl;
    EXPECT_FALSE (h.controller.routeKeyState (false, h.routing())) << "Ctrl pressed in the field";
    EXPECT_FALSE (h.controller.routeKeyState (true, h.routing())) << "A pressed with Ctrl held";
    EXPECT_FALSE (h.controller.routeKeyPress (KeyPress ('a', ctrl, 'a'), h.routing()));
    EXPECT_TRUE (h.calls.empty());

    // The field loses the keyboard while Ctrl stays held: no press edge, nothing toggles.
    h.textEntry = false;
    // Ctrl is still held when the field loses the keyboard, so no new edge fires; only the release
    // followed by a fresh press toggles the reference.
    h.controller.routeKeyState (false, h.routing());
    EXPECT_TRUE (h.calls.empty());
    h.keyboard.modifiers = {};
    h.controller.routeKeyState (false, h.routing());
    h.keyboard.modifiers = ctrl;
    h.controller.routeKeyState (false, h.routing());
    EXPECT_EQ (h.calls, Calls { "setReference(1)" }) << "a new Ctrl press outside the field";

    // With the field focused again, Escape still closes the open panel and a capture hook still
    // takes the key.
    h.calls.clear();
    h.textEntry = true;
    h.panelOpen = true;
    EXPECT_TRUE (h.controller.routeKeyPress (KeyPress (KeyPress::escapeKey), h.routing()));
    EXPECT_EQ (h.calls, Calls { "closePanel" }) << "an Escape the field passes on still closes the panel";
    h.controller.keyCaptureHook = [] (const KeyPress&) { return true; };
    EXPECT_TRUE (h.controller.routeKeyPress (KeyPress ('G'), h.routing())) << "the Keys tab's capture";
}

// Polls with false, false, true, true, false report only the first answer and the two changes:
// three availability calls, the repeats stay silent.
TEST (UIController, SidechainPollReportsTheFirstAnswerAndEveryChange)
{
    Harness h;
    h.sidechain = false;
    h.controller.pollSidechain();
    h.controller.pollSidechain();
    h.sidechain = true;
    h.controller.pollSidechain();
    h.controller.pollSidechain();
    h.sidechain = false;
    h.controller.pollSidechain();
    EXPECT_EQ (h.calls, (Calls { "availability(0)", "availability(1)", "availability(0)" }));

    // A controller with no callbacks has no sidechain query to make, so polling it must simply do
    // nothing.
    UIController empty;
    empty.pollSidechain(); // no callbacks: nothing to ask, nothing happens
}

// Clears every action's remap entry first, so entries left by earlier runs cannot affect the
// expected table.
TEST (UIController, RemapsLoadFromTheSettingsStore)
{
    auto access = openSettings();
    ASSERT_TRUE (access.hasFile());
    for (int i = 0; i < UIController::numActions; ++i)
        access.remove (SettingsKeys::keyRemapKey (i));
    // Stored lower-case, loaded as 'S': the load upper-cases letters, as expected[7] shows.
    access.setInt (SettingsKeys::keyRemapKey (7), 115); // lower-case s
    access.setInt (SettingsKeys::keyRemapKey (3), 'K');
    access.setInt (SettingsKeys::keyRemapKey (14), KeyPress::upKey);
    access.save();
    closeSettings (access);

    Harness h;
    UIController::loadKeyRemaps (h.controller.keyCodes);
    auto expected = UIController::getDefaultKeyCodes();
    expected[7] = 'S';
    expected[3] = 'K';
    expected[14] = KeyPress::upKey;
    EXPECT_EQ (h.controller.keyCodes, expected);

    // 'k' reaches Ghost through its loaded K; 'G' is then unmapped and not consumed; up arrow
    // reaches View.
    EXPECT_TRUE (h.controller.handleKey (KeyPress ('k')));
    EXPECT_TRUE (h.controller.handleKey (KeyPress (KeyPress::upKey)));
    EXPECT_FALSE (h.controller.handleKey (KeyPress ('G')));
    EXPECT_EQ (h.calls, (Calls { "toggleGhost", "cycleView" }));

    // Saving the defaults puts the store back for later runs, and reloading into a zeroed array
    // checks the round trip.
    ASSERT_TRUE (saveKeyRemaps (UIController::getDefaultKeyCodes()));
    UIController::KeyCodes reloaded {};
    UIController::loadKeyRemaps (reloaded);
    EXPECT_EQ (reloaded, UIController::getDefaultKeyCodes());
}
} // namespace
