/*
 * Tests the preferences panel on its own: the PanelTest fixture builds a PreferencePanel over a
 * SpectrumAnalyzer it owns, the fixture processor's parameter tree and a UIController, and counts
 * the panel's onClose and theme callbacks. Each test drives the panel through real clicks, combo
 * choices and key presses sent through the controller. It then checks the result in the settings
 * file through the stored helpers, in the view's getters and in the controller's key codes. The
 * panel refers to the view, so it is destroyed before the view is replaced and before the fixture
 * goes.
 */
#include "engine/ParameterLayout.h"
#include "ui/editor/UIController.h"
#include "ui/look/LookTestSupport.h"
#include "ui/look/OvelinLookAndFeel.h"
#include "ui/prefs/PreferencePanel.h"
#include "ui/prefs/PrefsTestSupport.h"
#include "ui/views/OscilloscopeView.h"

using namespace ovelin::test;

namespace
{
/** One opening of the panel on a fresh view, a fresh settings file and the processor's tree. */
class PanelTest : public PrefsFixture
{
protected:
    // Every test starts with one panel already open on the default state.
    PanelTest() { open(); }

    // The panel is destroyed in the body, before the view, the controller and the fixture's
    // processor that it refers to are torn down.
    ~PanelTest() override { panel.reset(); }

    /** A new panel on the current view (the owner builds one for each opening). */
    void open()
    {
        // The old panel goes first, so any key-capture hook it left in the controller is gone
        // before the new panel sets its own.
        panel.reset();
        // The same view is passed in both view places and no oscilloscope is given; the last
        // callback counts theme changes.
        panel = std::make_unique<PreferencePanel> (sv(), processor.parameters, sv(), nullptr, [this] { ++themeCallbacks; });
        panel->onClose = [this] { ++closes; };
        // The controller is attached before loadKeys runs; a panel without one starts no capture
        // when a key button is clicked.
        panel->setKeyController (&controller);
        panel->loadKeys();
        // 620 by 550 is the size the layout tests take their numbers from.
        panel->setSize (620, 550);
    }

    /** Delivers a key press to the controller as the editor does. */
    bool press (int code, juce::ModifierKeys mods = {}) { return controller.handleKey (juce::KeyPress (code, mods, 0)); }

    /** Starts again from a new spectrum view (after the panel on the old one is gone). */
    void renewView()
    {
        // The panel holds the old view, so it must be gone before that view is freed.
        panel.reset();
        spectrum = std::make_unique<SpectrumAnalyzer>();
        // A stopped timer means the view changes only through the calls the test makes.
        spectrum->stopTimer();
        spectrum->setSize (800, 400);
    }

    SpectrumAnalyzer& sv() { return *spectrum; }

    // Held by pointer so renewView can swap in a fresh view between table rows.
    std::unique_ptr<SpectrumAnalyzer> spectrum = std::make_unique<SpectrumAnalyzer>();
    // Key presses from press reach the panel only through this controller, and Save writes the
    // Keys tab's codes into it.
    UIController controller;
    std::unique_ptr<PreferencePanel> panel;
    // Raised by onClose; each Save or Cancel click is expected to add exactly one.
    int closes = 0;
    int themeCallbacks = 0;
};

// Rows of the Freeze and Ghost actions, whose default keys are Z and G, so capturing G for Freeze
// makes the two rows share a key.
constexpr int freezeRow = 4, ghostRow = 3;
} // namespace

// --- What each tab writes at once, what Cancel restores, what Save writes ----------------------

TEST_F (PanelTest, PersistenceTablePerTabThroughTheRealButtons)
{
    // One table row per tab: the edit, then the checks right after it, after Cancel and after
    // Save.
    struct Row
    {
        // The tab's name, used only in the trace.
        const char* tab;
        std::function<void (PreferencePanel&)> edit;
        std::function<void()> writtenAtOnce;
        std::function<void()> afterCancel;
        std::function<void()> afterSave;
    };

    using juce::String;
    // A key counts as absent when the settings file holds no text for it.
    const auto absent = [] (juce::StringRef key) { return ! storedText (key).has_value(); };
    // The Traces colour is stored under a key tied to the Balanced theme, the palette each row
    // starts from.
    const auto midColourKey = themedColourKey (SettingsKeys::midColour, UiTheme::Balanced);

    const Row table[] = {
        { "Analyzer",
          [this] (PreferencePanel& p) { type (p.spectrumTab.minDbSlider, -60.0); type (p.spectrumTab.transientSlider, 4.0); },
          [&] { EXPECT_TRUE (absent (SettingsKeys::minDb)); EXPECT_NEAR (plain (processor, ParameterIds::transientLength), 4.0f, 1e-4f); },
          [&] { EXPECT_EQ (sv().getMinDb(), -90.0f); EXPECT_NEAR (plain (processor, ParameterIds::transientLength), 1.0f, 1e-4f);
                // The transient slider moves a processor parameter at once and Cancel puts back
                // its default of 1, while minDb is only ever written by Save.
                EXPECT_TRUE (absent (SettingsKeys::minDb)); },
          [&] { EXPECT_EQ (storedDouble (SettingsKeys::minDb), -60.0); EXPECT_NEAR (plain (processor, ParameterIds::transientLength), 4.0f, 1e-4f); } },

        { "Traces",
          [] (PreferencePanel& p)
          {
              p.tracesTab.swatches[0].onChange (juce::Colours::red);
              auto& list = *p.tracesTab.getCurveOrderPanel();
              list.setBounds (0, 0, 300, 200);
              // The new stacking order is written as soon as the drag ends, and Cancel keeps it,
              // unlike the swatch colour, which waits for Save.
              dragThrough (list, { { 40.0f, 96.0f }, { 40.0f, 24.0f } }); // Primary straight to the top
          },
          [&] { EXPECT_EQ (storedText (SettingsKeys::curveDrawOrder), String ("0,2,1,3,4,5")); EXPECT_TRUE (absent (midColourKey)); },
          [&] { EXPECT_EQ (sv().getPrimaryColour(), juce::Colour (ThemeColours::primaryTrace));
                // The drawing order is the one value of this tab that survives a Cancel.
                EXPECT_EQ (storedText (SettingsKeys::curveDrawOrder), String ("0,2,1,3,4,5")) << "the stacking stays";
                EXPECT_TRUE (absent (midColourKey)); },
          [&] { EXPECT_EQ (storedInt (midColourKey), (int) juce::Colours::red.getARGB()); } },

        { "Guidelines",
          [this] (PreferencePanel& p) { click (p.refLinesTab.addButton); },
          [&] { EXPECT_EQ (sv().getReferenceLineCount(), 5); EXPECT_TRUE (absent (SettingsKeys::refLineCount)); },
          [&] { EXPECT_EQ (sv().getReferenceLineCount(), 4); EXPECT_TRUE (absent (SettingsKeys::refLineCount)); },
          [&] { EXPECT_EQ (storedInt (SettingsKeys::refLineCount), 5); } },

        { "Display",
          [this] (PreferencePanel& p)
          {
              // Combo ids run one above the stored values: fillBox id 3 stores fillMode 2, and
              // themeBox id 2 stores Dark.
              choose (p.lookTab.uiScaleBox, 5);
              click (p.lookTab.splitSpectrumToggle);
              choose (p.lookTab.fillBox, 3);
              choose (p.lookTab.themeBox, 2);
          },
          [&] { EXPECT_EQ (storedDouble (SettingsKeys::uiScale), 1.5); EXPECT_EQ (storedBool (SettingsKeys::splitSpectrum), true);
                // UI scale and split view are written at once; theme and fill mode only on Save.
                EXPECT_TRUE (absent (SettingsKeys::uiTheme)); EXPECT_TRUE (absent (SettingsKeys::fillMode)); },
          [&] { EXPECT_EQ (sv().getFillMode(), 0); EXPECT_FALSE (sv().isSplitView()); EXPECT_EQ (ThemeColours::theme, UiTheme::Balanced);
                // Cancel writes split view back as false rather than removing it, while the UI
                // scale keeps its new value.
                EXPECT_EQ (storedBool (SettingsKeys::splitSpectrum), false); EXPECT_EQ (storedDouble (SettingsKeys::uiScale), 1.5);
                EXPECT_TRUE (absent (SettingsKeys::uiTheme)); },
          [&] { EXPECT_EQ (storedInt (SettingsKeys::uiTheme), UiTheme::Dark); EXPECT_EQ (storedInt (SettingsKeys::fillMode), 2); } },

        { "Meters",
          [this] (PreferencePanel& p) { type (p.metersTab.targetSlider, -20.0); },
          [&] { EXPECT_EQ (storedDouble (SettingsKeys::lufsTarget), -20.0); },
          [&] { EXPECT_EQ (storedDouble (SettingsKeys::lufsTarget), -23.0); EXPECT_EQ (storedDouble (SettingsKeys::lufsScaleMin), -15.0);
                // Cancel writes the meters' opening values back, so these keys are present
                // afterwards, not absent.
                EXPECT_EQ (storedBool (SettingsKeys::lufsResetOnPlay), false); },
          [&] { EXPECT_EQ (storedDouble (SettingsKeys::lufsTarget), -20.0); } },

        { "System",
          [this] (PreferencePanel& p) { choose (p.systemTab.analyticsBox, SystemTab::onItem); },
          [&] { EXPECT_EQ (storedBool (SettingsKeys::analyticsConsent), true); },
          [&] { EXPECT_EQ (storedBool (SettingsKeys::analyticsConsent), true); },
          [&] { EXPECT_EQ (storedBool (SettingsKeys::analyticsConsent), true); } },

        { "Keys",
          [this] (PreferencePanel& p)
          {
              // Turning shortcuts off is written at once, while the captured key stays in the tab
              // until Save.
              choose (p.keysTab.shortcutsCombo, KeysTab::offItem);
              click (p.keysTab.rows[freezeRow].keyButton);
              press ('G');
          },
          [&] { EXPECT_EQ (storedBool (SettingsKeys::keyboardShortcutsEnabled), false);
                // The captured G is not in the file yet.
                EXPECT_TRUE (absent (SettingsKeys::keyRemapKey (freezeRow))); },
          [&] { EXPECT_TRUE (absent (SettingsKeys::keyRemapKey (freezeRow)));
                EXPECT_EQ (controller.keyCodes[freezeRow], 'Z');
                // The on/off choice stays after Cancel, while the key is back to Z.
                EXPECT_EQ (storedBool (SettingsKeys::keyboardShortcutsEnabled), false) << "written at once, kept"; },
          [&] { EXPECT_EQ (storedInt (SettingsKeys::keyRemapKey (freezeRow)), 'G'); EXPECT_EQ (controller.keyCodes[freezeRow], 'G'); } },
    };

    // Each row runs twice, once ending in Cancel and once in Save, so one edit's two outcomes can
    // differ.
    for (const auto& row : table)
    {
        for (const auto viaSave : { false, true })
        {
            // The trace names the tab and the closing button.
            SCOPED_TRACE (juce::String (row.tab) + (viaSave ? " / Save" : " / Cancel"));
            // A fresh opening on fresh state.
            resetSettingsFile();
            // Palette, view, transient length, key codes, panel and close count are all reset, so
            // no earlier row's edit leaks into this one.
            applyThemePalette (UiTheme::Balanced);
            renewView();
            // getDefaultValue gives the normalised default, which setValueNotifyingHost takes as
            // is.
            processor.parameters.getParameter (ParameterIds::transientLength)->setValueNotifyingHost (
                processor.parameters.getParameter (ParameterIds::transientLength)->getDefaultValue());
            controller.keyCodes = UIController::getDefaultKeyCodes();
            open();
            closes = 0;

            row.edit (*panel);
            row.writtenAtOnce();

            // The real buttons run the same path a user click does.
            click (viaSave ? panel->saveButton : panel->cancelButton);
            EXPECT_EQ (closes, 1);

            if (viaSave)
                row.afterSave();
            else
                row.afterCancel();
        }
    }
}

// Starts on the Light palette so that Reset's move to Balanced can be seen.
TEST_F (PanelTest, ResetKeepsThePanelOpenAndWritesTheSpectrumBlockAndTheTheme)
{
    applyThemePalette (UiTheme::Light);
    open();
    choose (panel->lookTab.fillBox, 3);

    // Reset stores its defaults straight into the file, as the checks below show.
    click (panel->resetButton);

    // Reset leaves the panel open.
    EXPECT_EQ (closes, 0);
    EXPECT_EQ (ThemeColours::theme, UiTheme::Balanced);
    EXPECT_EQ (storedInt (SettingsKeys::uiTheme), UiTheme::Balanced);
    EXPECT_EQ (storedInt (SettingsKeys::fillMode), 0);
    EXPECT_EQ (storedBool (SettingsKeys::showTooltip), true);
    EXPECT_EQ (storedInt (SettingsKeys::refLineCount), 4);
    EXPECT_EQ (storedDouble (SettingsKeys::lufsTarget), -23.0);
    // Row 0's default key is '1'.
    EXPECT_EQ (storedInt (SettingsKeys::keyRemapKey (0)), '1');

    // Cancel afterwards takes the Reset back: the window and the file as they were at opening.
    click (panel->cancelButton);
    // Cancel restores both the palette and the file: the keys Reset added are gone again, as the
    // fresh file had none.
    EXPECT_EQ (ThemeColours::theme, UiTheme::Light);
    EXPECT_EQ (storedInt (SettingsKeys::uiTheme), std::nullopt);
    EXPECT_EQ (storedInt (SettingsKeys::keyRemapKey (0)), std::nullopt);
    EXPECT_EQ (closes, 1);
}

// Save must close the panel even when no onSaved handler is set.
TEST_F (PanelTest, SaveWithoutOnSavedStillCloses)
{
    int saved = 0;
    click (panel->saveButton);
    EXPECT_EQ (closes, 1);
    // Once a handler is set, the next Save calls it once and still closes.
    panel->onSaved = [&] { ++saved; };
    click (panel->saveButton);
    EXPECT_EQ (saved, 1);
    EXPECT_EQ (closes, 2);
}

// --- Opening, tabs, theme -----------------------------------------------------------------------

TEST_F (PanelTest, OpensOnTheAnalyzerTabWithEveryTabThemed)
{
    // The panel opens on tab 0 with only that tab visible.
    EXPECT_EQ (panel->getCurrentTab(), 0);
    EXPECT_TRUE (panel->tabButtons[0]->getToggleState());
    for (int i = 0; i < PreferencePanel::numTabs; ++i)
    {
        EXPECT_EQ (panel->tabs[(size_t) i]->isVisible(), i == 0) << i;
        // All tab buttons share one radio group, so choosing one untoggles the rest.
        EXPECT_EQ (panel->tabButtons[(size_t) i]->getRadioGroupId(), PreferencePanel::tabRadioGroup);
    }

    // A hidden tab was themed too: its combo box carries the theme's colours.
    EXPECT_EQ (panel->systemTab.analyticsBox.findColour (juce::ComboBox::backgroundColourId),
               juce::Colour (ThemeColours::panelBackground));

    // Clicking tab 4 shows the meters tab, hides the analyser tab and moves the toggle.
    click (*panel->tabButtons[4]);
    EXPECT_EQ (panel->getCurrentTab(), 4);
    EXPECT_TRUE (panel->metersTab.isVisible());
    EXPECT_FALSE (panel->spectrumTab.isVisible());
    EXPECT_TRUE (panel->tabButtons[4]->getToggleState());
    EXPECT_FALSE (panel->tabButtons[0]->getToggleState());
}

TEST_F (PanelTest, AThemeChangeFromTheDisplayTabRestylesEveryTab)
{
    // Light is id 3 in the theme box; choosing it fires the theme callback once.
    choose (panel->lookTab.themeBox, 3); // Light
    EXPECT_EQ (themeCallbacks, 1);
    // Both checks use hidden tabs, so the restyle reaches tabs that are not shown.
    EXPECT_EQ (panel->keysTab.shortcutsCombo.findColour (juce::ComboBox::textColourId), juce::Colour (ThemeColours::strongText));
    EXPECT_EQ (panel->systemTab.highDpiBox.findColour (juce::ComboBox::backgroundColourId),
               juce::Colour (ThemeColours::panelBackground));
    EXPECT_EQ (ThemeColours::panelBackground, 0xffffffffu) << "the Light palette";
}

// --- Layout and texts at 620 x 550 --------------------------------------------------------------

TEST_F (PanelTest, LayoutAndTextsAt620By550)
{
    // The seven tab names in order, as the buttons show them.
    const char* names[] = { "Analyzer", "Traces", "Guidelines", "Display", "Meters", "System", "Keys" };
    // The tab strip has 596 pixels, 12 kept free on each side.
    const int w = 620 - 24;
    int sum = 0;
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (panel->tabButtons[(size_t) i]->getButtonText(), names[i]);
        sum += panel->tabButtons[(size_t) i]->getIdealWidth();
    }
    // The ideal widths plus 24 must fit, which leaves room for the smallest gap of 4 in each of
    // the six gaps.
    ASSERT_LE (sum + 24, w) << "the ideal widths fit at 620";

    // Ideal widths, centred, 4 to 8 apart.
    const auto gap = juce::jlimit (4, 8, (w - sum) / 6);
    // Leftover width, less the gaps, is split evenly on both sides; for a sum of 500 the gap is
    // jlimit (4, 8, 16) = 8 and x starts at 8 + (596 - 48 - 500) / 2 = 32.
    auto x = 8 + (w - 6 * gap - sum) / 2;
    for (auto& button : panel->tabButtons)
    {
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (x, 42, button->getIdealWidth(), 28)) << button->getButtonText();
        x += button->getIdealWidth() + gap;
    }

    // Every tab fills the same area from y 78 down to 542, 8 pixels above the panel's bottom edge.
    for (auto* tab : panel->tabs)
        EXPECT_EQ (tab->getBounds(), juce::Rectangle<int> (8, 78, 596, 464));

    EXPECT_EQ (panel->saveButton.getButtonText(), "Save");
    EXPECT_EQ (panel->cancelButton.getButtonText(), "Cancel");
    EXPECT_EQ (panel->resetButton.getButtonText(), "Reset");
    // Save, then Cancel, then Reset, 4 pixels apart at y 512; Reset stretches to x 604, the right
    // edge of the tab area.
    EXPECT_EQ (panel->saveButton.getBounds(), juce::Rectangle<int> (128, 512, 74, 30));
    EXPECT_EQ (panel->cancelButton.getBounds(), juce::Rectangle<int> (206, 512, 74, 30));
    EXPECT_EQ (panel->resetButton.getBounds(), juce::Rectangle<int> (284, 512, 320, 30));

    // The title at the very top in strongTextDim over the panel background.
    const auto image = panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f);
    const auto background = juce::Colour (ThemeColours::panelBackground);
    EXPECT_EQ (image.getPixelAt (3, 3), background);
    // Ink is searched for in a 220 by 30 band at the top middle of the panel.
    const auto ink = inkBounds (image, background, { 200, 0, 220, 30 });
    EXPECT_FALSE (ink.isEmpty());
    // 310 is half of 620, so the title is centred.
    EXPECT_NEAR (ink.getCentreX(), 310, 3);
    // A tolerance of 40 allows for anti-aliased text edges.
    EXPECT_TRUE (inkIsColour (image, { 200, 0, 220, 30 }, background, juce::Colour (ThemeColours::strongTextDim).withAlpha (1.0f), 40));
}

TEST_F (PanelTest, NarrowPanelsGiveTheTabButtonsEqualWidths)
{
    panel->setSize (400, 550);
    // Below the ideal widths each button gets an equal share: (400 - 48) / 7 = 50, placed 54 apart
    // from x 8.
    const auto each = (400 - 24 - 24) / 7;
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (panel->tabButtons[(size_t) i]->getBounds(), juce::Rectangle<int> (8 + i * (each + 4), 42, each, 28));
}

// --- Keys -----------------------------------------------------------------------------------------

TEST_F (PanelTest, KeysRowsDefaultsAndTheNamesOfCapturedKeys)
{
    // Each key captured through the controller, as the editor delivers it, shows its name.
    const std::pair<int, juce::String> names[] = {
        { juce::KeyPress::backspaceKey, "Bksp" }, { juce::KeyPress::tabKey, "Tab" }, { juce::KeyPress::returnKey, "Return" },
        { juce::KeyPress::spaceKey, "Space" }, { 'a', "A" }, { 'G', "G" }, { '1', "1" },
        { juce::KeyPress::leftKey, "Left" }, { juce::KeyPress::upKey, "Up" }, { juce::KeyPress::rightKey, "Right" },
        { juce::KeyPress::downKey, "Down" }, { juce::KeyPress::deleteKey, "Del" },
        { juce::KeyPress::F5Key, juce::KeyPress (juce::KeyPress::F5Key).getTextDescription() },
    };
    // The 18 actions in the order of the Keys tab's rows, followed by their default keys.
    const char* actions[] = { "Primary", "Secondary", "Reference", "Ghost", "Freeze", "Hold", "Cycle Mode", "Cycle Slope",
                              "Cycle Decay", "Cycle Overlap", "Cycle FFT", "Fullscreen", "Target", "Performance",
                              "View Mode", "Spectral Color", "Split View", "Snapshot" };
    const char* defaults[] = { "1", "2", "R", "G", "Z", "H", "Tab", "S", "D", "O", "F", "W", "T", "P", "V", "C", "X", "E" };
    for (int i = 0; i < 18; ++i)
    {
        EXPECT_EQ (panel->keysTab.rows[(size_t) i].nameLabel.getText(), actions[i]);
        EXPECT_EQ (panel->keysTab.rows[(size_t) i].keyButton.getButtonText(), defaults[i]);
    }
    // Shortcuts start switched on.
    EXPECT_EQ (panel->keysTab.shortcutsCombo.getText(), "On");

    // One button is reused for every capture; each press replaces the key it took before.
    auto& button = panel->keysTab.rows[freezeRow].keyButton;

    for (const auto& [code, name] : names)
    {
        click (button);
        // A clicked key button shows "?" while it waits for a key.
        EXPECT_EQ (button.getButtonText(), "?");
        // The controller hands the press to the waiting capture and reports it as handled.
        EXPECT_TRUE (press (code));
        EXPECT_EQ (button.getButtonText(), name) << code;
    }
}

TEST_F (PanelTest, SharedKeysAndTheWaitingRowAreDrawnInTheirColours)
{
    // Holds the shared look and feel so that rendering uses the look an editor shows.
    const auto lookAndFeel = OvelinLnfHolder::getShared(); // the look every editor shows
    panel->showTab (6);
    auto& keys = panel->keysTab;

    // G for Freeze now clashes with Ghost's default G.
    click (keys.rows[freezeRow].keyButton);
    EXPECT_TRUE (press ('G'));
    // Row 0 is left waiting when the image is taken.
    click (keys.rows[0].keyButton); // waits for a key

    const auto image = render (*panel);
    // The body of a button, left of its centred text.
    const auto body = [&] (int row)
    {
        const auto& button = keys.rows[(size_t) row].keyButton;
        const auto area = panel->getLocalArea (&button, button.getLocalBounds());
        // Sampled 6 pixels in from the left at mid height, left of the centred text.
        return argbAt (image, area.getX() + 6, area.getCentreY());
    };
    const auto text = [&] (int row)
    {
        const auto& button = keys.rows[(size_t) row].keyButton;
        // The text's ink is found inside the button shrunk by 3 pixels, against the sampled body
        // colour.
        return inkBounds (image, juce::Colour (body (row)), panel->getLocalArea (&button, button.getLocalBounds().reduced (3)));
    };

    // A clicked button may still show itself highlighted (its colour brightened by 0.1).
    const auto drawnIn = [&] (int row, juce::Colour colour)
    {
        // The clicked button may still be highlighted, so its colour brightened by 0.1 also
        // counts.
        return body (row) == colour.getARGB() || body (row) == colour.brighter (0.1f).getARGB();
    };
    const auto idle = juce::Colour (ThemeColours::panelBackground).brighter (0.15f);
    const int idleRow = 1;
    EXPECT_EQ (body (idleRow), idle.getARGB());
    EXPECT_TRUE (drawnIn (freezeRow, juce::Colour (KeysTab::conflictColour)));
    // The Ghost row was never clicked, so it shows the plain conflict colour.
    EXPECT_EQ (body (ghostRow), KeysTab::conflictColour);
    EXPECT_TRUE (drawnIn (0, juce::Colour (KeysTab::waitingColour)));

    // The texts too: black on the waiting row, the theme's strong text on the others.
    const auto waitingText = text (0);
    ASSERT_FALSE (waitingText.isEmpty());
    EXPECT_TRUE (areaContains (image, waitingText, juce::Colour (KeysTab::waitingTextColour), 40));
    // A tolerance of 40 allows for anti-aliased text.
    EXPECT_TRUE (areaContains (image, text (idleRow), juce::Colour (ThemeColours::strongText), 40));
}

TEST_F (PanelTest, CapturingGForFreezeMarksFreezeAndGhostAndSaveGivesGToGhost)
{
    auto& keys = panel->keysTab;
    const auto idle = juce::Colour (ThemeColours::panelBackground).brighter (0.15f);
    EXPECT_EQ (keys.rows[freezeRow].keyButton.findColour (juce::TextButton::buttonColourId), idle);

    // Clicking toggles the button on and shows it waiting.
    click (keys.rows[freezeRow].keyButton);
    EXPECT_EQ (keys.rows[freezeRow].keyButton.getButtonText(), "?");
    EXPECT_TRUE (keys.rows[freezeRow].keyButton.getToggleState());

    // Shift is dropped: Shift+G is captured as plain G and the press runs no action.
    EXPECT_TRUE (press ('G', juce::ModifierKeys::shiftModifier)) << "consumed, no action";
    EXPECT_EQ (keys.rows[freezeRow].keyButton.getButtonText(), "G");
    EXPECT_FALSE (keys.rows[freezeRow].keyButton.getToggleState());
    // -1 means no row is waiting any more.
    EXPECT_EQ (keys.getCaptureIndex(), -1);
    for (auto row : { freezeRow, ghostRow })
        EXPECT_EQ (keys.rows[(size_t) row].keyButton.findColour (juce::TextButton::buttonColourId),
                   juce::Colour (KeysTab::conflictColour));
    // The capture stays in the tab's own copy until Save.
    EXPECT_EQ (controller.keyCodes[freezeRow], 'Z') << "not committed yet";

    int ghostToggles = 0;
    UIController::Callbacks callbacks;
    callbacks.toggleGhost = [&] { ++ghostToggles; };
    // Only Ghost gets a callback, so a press of G can be traced to it.
    controller.setCallbacks (std::move (callbacks));

    click (panel->saveButton);
    EXPECT_EQ (controller.keyCodes[freezeRow], 'G');
    EXPECT_EQ (storedInt (SettingsKeys::keyRemapKey (freezeRow)), 'G');
    EXPECT_TRUE (press ('G'));
    // With both rows on G, the lower row, Ghost (3), wins over Freeze (4).
    EXPECT_EQ (ghostToggles, 1) << "the lower index takes the shared key";
}

TEST_F (PanelTest, EscapeKeepsTheOldKeyAndASecondButtonEndsTheFirstCapture)
{
    auto& keys = panel->keysTab;
    click (keys.rows[freezeRow].keyButton);
    // Escape ends the capture and leaves the old key in both the button and the tab's codes.
    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    EXPECT_EQ (keys.rows[freezeRow].keyButton.getButtonText(), "Z");
    EXPECT_EQ (keys.getKeyCodes()[freezeRow], 'Z');

    click (keys.rows[freezeRow].keyButton);
    // A second key button ends the first capture, restores its label and takes over the wait.
    click (keys.rows[ghostRow].keyButton);
    EXPECT_EQ (keys.rows[freezeRow].keyButton.getButtonText(), "Z");
    EXPECT_EQ (keys.rows[ghostRow].keyButton.getButtonText(), "?");
    EXPECT_EQ (keys.getCaptureIndex(), ghostRow);
}

TEST_F (PanelTest, SaveAndCancelEndAWaitingCaptureAndClosingClearsTheHook)
{
    for (const auto viaSave : { false, true })
    {
        // open replaces the panel, so its buttons may only be taken after this call.
        open(); // a new panel: take its button only now
        click (panel->keysTab.rows[2].keyButton);
        // The hook is set in the controller while a row waits.
        ASSERT_TRUE (controller.keyCaptureHook != nullptr);
        click (viaSave ? panel->saveButton : panel->cancelButton);
        EXPECT_EQ (panel->keysTab.getCaptureIndex(), -1);
        EXPECT_EQ (panel->keysTab.rows[2].keyButton.getButtonText(), "R");
        // Both closing buttons clear the hook and restore the waiting row's old key.
        EXPECT_TRUE (controller.keyCaptureHook == nullptr);
    }

    // Closed any other way (the panel simply destroyed while waiting): the hook goes too.
    open();
    click (panel->keysTab.rows[2].keyButton);
    // Destroying the panel alone also removes the hook.
    panel.reset();
    EXPECT_TRUE (controller.keyCaptureHook == nullptr);
    // With no hook, Q falls through to the shortcuts, where it is not bound.
    EXPECT_FALSE (press ('Q')) << "no capture left: Q is no shortcut";
}

TEST_F (PanelTest, ResetWhileWaitingSavesTheDefaultsButKeepsTheCapture)
{
    auto& keys = panel->keysTab;
    click (keys.rows[freezeRow].keyButton);
    click (panel->resetButton);
    // Reset stores the default Z at once, shows Z and untoggles the button, but a row still waits.
    EXPECT_EQ (storedInt (SettingsKeys::keyRemapKey (freezeRow)), 'Z');
    EXPECT_EQ (keys.rows[freezeRow].keyButton.getButtonText(), "Z");
    EXPECT_FALSE (keys.rows[freezeRow].keyButton.getToggleState());

    EXPECT_TRUE (press ('K'));
    // The next key lands in the tab's copy, while the controller keeps Z until a Save.
    EXPECT_EQ (keys.getKeyCodes()[freezeRow], 'K') << "the next key still lands in the tab's copy";
    EXPECT_EQ (controller.keyCodes[freezeRow], 'Z');
}

TEST_F (PanelTest, WithoutAControllerAKeyButtonStartsNoCapture)
{
    panel->setKeyController (nullptr);
    // Without a controller the click starts no capture and the label stays "1".
    click (panel->keysTab.rows[0].keyButton);
    EXPECT_EQ (panel->keysTab.getCaptureIndex(), -1);
    EXPECT_EQ (panel->keysTab.rows[0].keyButton.getButtonText(), "1");
}

TEST_F (PanelTest, TheOscilloscopeReachesTheTracesAndDisplayTabsThroughItsControls)
{
    OscilloscopeView scope;
    scope.stopTimer();
    // The scope is given in the oscilloscope place; this panel replaces the fixture's one.
    panel = std::make_unique<PreferencePanel> (sv(), processor.parameters, sv(), &scope, std::function<void()> {});

    auto& list = *panel->tracesTab.getCurveOrderPanel();
    list.setBounds (0, 0, 300, 200);
    // The drag reorders the scope's curves at once, to 2, 0, 1.
    dragThrough (list, { { 40.0f, 96.0f }, { 40.0f, 60.0f }, { 40.0f, 24.0f } });
    EXPECT_EQ (scope.getCurveDrawOrder(), (std::vector<int> { 2, 0, 1 }));

    // The split toggle applies to the scope at once, and Cancel takes it back.
    click (panel->lookTab.splitScopeToggle);
    EXPECT_TRUE (scope.isSplitView());
    click (panel->cancelButton);
    EXPECT_FALSE (scope.isSplitView());
    // The panel refers to the local scope, so it must go before the scope leaves scope at the end
    // of the test.
    panel.reset();
}
