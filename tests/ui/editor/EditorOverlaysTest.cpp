// The editor's overlays: which action closes which panel, the backdrop, the deferred
// deletion by serial number, the snapshot refusal, the Save Preset result.
#include "EditorTestSupport.h"

#include "support/TempHome.h"
#include "ui/editor/Snapshot.h"
#include "ui/prefs/CalibrationPanel.h"
#include "ui/prefs/PreferencePanel.h"

namespace
{
using editortest::EditorFixture;
using editortest::pumpUntil;

// Drives the editor's overlays (Preferences, Calibration, About and the game) through their
// toggles, the header pills, Escape, backdrop clicks and the Save Preset dialog, and checks what
// is shown and what remains. Closing an overlay hides it at once but posts its deletion. Tests
// therefore read visibility with shown() straight after an action, and check with noPanelLeft()
// only after settle() has run the posted messages. Several tests act between those two moments, to
// show that a stale deletion message neither reopens nor deletes a newer panel and does nothing
// once the editor is gone.
struct EditorOverlays : EditorFixture
{
    // What is shown: each panel that exists and is visible.
    std::string shown()
    {
        // Letters come in the fixed order P, C, A, one for each visible panel. A panel hidden by a
        // close but not yet deleted does not count, so an empty string can still mean a deletion
        // is pending.
        std::string s;
        if (editor->getPreferencePanel() != nullptr && editor->getPreferencePanel()->isVisible()) s += "P";
        if (editor->getCalibrationPanel() != nullptr && editor->getCalibrationPanel()->isVisible()) s += "C";
        if (editor->getAboutPanel() != nullptr && editor->getAboutPanel()->isVisible()) s += "A";
        return s;
    }

    // Runs the posted deletions.
    void settle() { ASSERT_TRUE (editortest::runPosted()); }

    // Stricter than an empty shown(): every panel and the backdrop must be deleted, which holds
    // only after the posted deletions have run.
    bool noPanelLeft()
    {
        return editor->getPreferencePanel() == nullptr && editor->getCalibrationPanel() == nullptr
            && editor->getAboutPanel() == nullptr && editor->getPanelBackdrop() == nullptr;
    }

    // Sends a synthetic mouse-down at (5, 5) straight to the backdrop component, not through real
    // input. A failed ASSERT here, as in settle(), returns only from this helper, as gtest fatal
    // failures do.
    void clickBackdrop()
    {
        auto* backdrop = editor->getPanelBackdrop();
        ASSERT_NE (backdrop, nullptr);
        backdrop->mouseDown (bartest::mouseAt (*backdrop, { 5.0f, 5.0f }));
    }
};

TEST_F (EditorOverlays, EachToggleClosesTheOtherPanels)
{
    auto& e = open();
    using Toggle = void (OvelinAudioProcessorEditor::*)();
    // Each toggle is paired with the letter shown() reports for its panel, so the nested loop runs
    // all nine ordered pairs, including each toggle followed by itself.
    const std::pair<Toggle, const char*> toggles[] = { { &OvelinAudioProcessorEditor::togglePreferences, "P" },
                                                       { &OvelinAudioProcessorEditor::toggleCalibration, "C" },
                                                       { &OvelinAudioProcessorEditor::toggleAbout, "A" } };
    for (const auto& [first, firstName] : toggles)
        for (const auto& [second, secondName] : toggles)
        {
            SCOPED_TRACE (std::string (firstName) + " then " + secondName);
            (e.*first)();
            EXPECT_EQ (shown(), firstName);
            ASSERT_NE (e.getPanelBackdrop(), nullptr);
            EXPECT_TRUE (e.getPanelBackdrop()->isVisible());
            // The backdrop spans the content root's full local bounds, not just the panel's area.
            EXPECT_EQ (e.getPanelBackdrop()->getBounds(), e.getContentRoot().getLocalBounds());

            (e.*second)();
            if (first == second)
                EXPECT_EQ (shown(), "") << "its own toggle closes it";
            else
                EXPECT_EQ (shown(), secondName) << "only the new panel is shown";
            settle();

            // With two different toggles the second panel is still open here, and its backdrop
            // survives the settle that deleted the first panel. Its toggle is called once more so
            // that every pair ends with nothing left.
            if (first != second)
            {
                ASSERT_NE (e.getPanelBackdrop(), nullptr) << "the new panel keeps its backdrop";
                EXPECT_TRUE (e.getPanelBackdrop()->isVisible());
                (e.*second)();
                settle();
            }
            EXPECT_TRUE (noPanelLeft());
        }
}

TEST_F (EditorOverlays, TwoSettingsClicksOpenThenCancel)
{
    auto& e = open();
    e.getHeaderBar()->settingsPill.triggerClick();
    // triggerClick delivers the click through the message loop, so the panel is awaited rather
    // than checked at once.
    ASSERT_TRUE (pumpUntil ([&] { return e.getPreferencePanel() != nullptr; }));
    auto* panel = e.getPreferencePanel();
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (1100 - 628, 36, 620, 550));

    e.getHeaderBar()->settingsPill.triggerClick();
    // The second click on the same pill closes the panel; because the deletion is posted, the wait
    // is for the pointer to become null.
    ASSERT_TRUE (pumpUntil ([&] { return e.getPreferencePanel() == nullptr; }));
    EXPECT_TRUE (noPanelLeft());
}

TEST_F (EditorOverlays, ABackdropClickClosesLikeCancelOrClose)
{
    auto& e = open();
    for (auto toggle : { &OvelinAudioProcessorEditor::togglePreferences, &OvelinAudioProcessorEditor::toggleCalibration,
                         &OvelinAudioProcessorEditor::toggleAbout })
    {
        (e.*toggle)();
        clickBackdrop();
        EXPECT_EQ (shown(), "");
        settle();
        EXPECT_TRUE (noPanelLeft());
    }
}

TEST_F (EditorOverlays, EscapeClosesPreferencesAndCalibrationButNotAbout)
{
    auto& e = open();
    const juce::KeyPress escape (juce::KeyPress::escapeKey);

    e.togglePreferences();
    // The editor reports Escape as handled when it closes Preferences or Calibration.
    EXPECT_TRUE (e.keyPressed (escape, &e));
    EXPECT_EQ (shown(), "");
    settle();

    e.toggleCalibration();
    EXPECT_TRUE (e.keyPressed (escape, &e));
    EXPECT_EQ (shown(), "");
    settle();

    e.toggleAbout();
    // For About the editor returns false and the panel stays shown; only the panel's own
    // keyPressed closes it.
    EXPECT_FALSE (e.keyPressed (escape, &e)) << "the About panel handles its own keys";
    EXPECT_EQ (shown(), "A");
    e.getAboutPanel()->keyPressed (escape);
    EXPECT_EQ (shown(), "");
    settle();
    EXPECT_TRUE (noPanelLeft());
}

TEST_F (EditorOverlays, ReopeningBeforeTheDeletionMessageClosesAgain)
{
    auto& e = open();
    e.toggleAbout();
    e.getAboutPanel()->onClose(); // its Close button
    EXPECT_EQ (shown(), "");
    e.toggleAbout(); // the panel still exists: the toggle closes it again, opens nothing
    EXPECT_EQ (shown(), "");
    settle();
    EXPECT_TRUE (noPanelLeft());

    e.toggleAbout();
    EXPECT_EQ (shown(), "A") << "after the message a toggle opens a new panel";
    e.toggleAbout();
    // Closes the new panel and runs its deletion, leaving no panel for the editor's teardown.
    settle();
}

TEST_F (EditorOverlays, APanelOpenedBeforeAnOldMessageArrivesSurvivesIt)
{
    auto& e = open();
    e.toggleAbout();
    e.getAboutPanel()->onClose();  // deletion message for the About panel and its backdrop
    e.toggleCalibration();         // a new panel with a new backdrop, before the message
    // Runs the About panel's message after the Calibration panel has taken its place. Only the
    // About panel and its own backdrop are removed; the newer backdrop stays.
    settle();

    EXPECT_EQ (e.getAboutPanel(), nullptr);
    ASSERT_NE (e.getCalibrationPanel(), nullptr);
    EXPECT_EQ (shown(), "C");
    ASSERT_NE (e.getPanelBackdrop(), nullptr) << "the old message leaves the new backdrop alone";
    EXPECT_TRUE (e.getPanelBackdrop()->isVisible());
    e.toggleCalibration();
    settle();
    EXPECT_TRUE (noPanelLeft());
}

TEST_F (EditorOverlays, MessagesAfterTheEditorIsGoneDoNothing)
{
    auto& e = open();
    e.toggleAbout();
    e.getAboutPanel()->onClose();
    // Opening and closing the game posts a second message, so two messages are pending when the
    // editor is destroyed.
    e.toggleGame();
    e.closeGame();
    // Destroys the editor while both messages are still queued; the test passes as long as running
    // them afterwards does not crash.
    close();
    settle(); // both messages find no editor
    SUCCEED();
}

TEST_F (EditorOverlays, TheKeysTabCaptureEndsWithThePanel)
{
    auto& e = open();
    e.togglePreferences();
    auto* panel = e.getPreferencePanel();
    ASSERT_NE (panel, nullptr);
    panel->keysTab.rows[4].keyButton.triggerClick(); // the Freeze row waits for a key
    // Waits until the clicked row has installed the controller's key capture hook, since the click
    // arrives through the message loop.
    ASSERT_TRUE (pumpUntil ([&] { return static_cast<bool> (e.getUIController().keyCaptureHook); }));

    clickBackdrop();
    settle();
    EXPECT_EQ (e.getPreferencePanel(), nullptr);
    EXPECT_FALSE (e.getUIController().keyCaptureHook) << "no hook into a deleted tab";
    // With the hook gone, 'V' reaches the editor's normal key handling and switches the view mode
    // to 1.
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('V'), &e));
    EXPECT_EQ (e.getViewMode(), 1);
}

TEST_F (EditorOverlays, SnapshotIsRefusedWhileAPanelIsShown)
{
    auto& e = open();
    // The Pictures folder gives the snapshot a place to save. Deleting the target folder first
    // means its absence proves that nothing was written.
    ASSERT_TRUE (juce::File (ovelin::test::tempHome()).getChildFile ("Pictures").createDirectory());
    const juce::File folder (getSnapshotFolder());
    folder.deleteRecursively();
    auto& hints = e.getHintManager();

    for (auto toggle : { &OvelinAudioProcessorEditor::togglePreferences, &OvelinAudioProcessorEditor::toggleCalibration,
                         &OvelinAudioProcessorEditor::toggleAbout, &OvelinAudioProcessorEditor::toggleGame })
    {
        (e.*toggle)();
        // Each overlay, the game included, makes takeSnapshot refuse with a hint instead of
        // writing.
        e.takeSnapshot();
        EXPECT_EQ (hints.getCurrentContent().caption, "KEY E");
        EXPECT_EQ (hints.getCurrentContent().text, "Close the panel first");
        EXPECT_FALSE (folder.exists()) << "nothing written";
        (e.*toggle)();
        // A closing panel (hidden, deletion pending) no longer blocks; the game blocks until gone.
        if (toggle == &OvelinAudioProcessorEditor::toggleGame)
            ASSERT_TRUE (pumpUntil ([&] { return e.getGameOverlay() == nullptr; }));
    }

    e.takeSnapshot();
    EXPECT_EQ (hints.getCurrentContent().text, "Saved to Pictures/Ovelin");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "Ovelin-*.png"), 1);
    // The caption changes only once the success hint expires; the 30 s wait is just an upper
    // bound.
    EXPECT_TRUE (pumpUntil ([&] { return hints.getCurrentContent().caption != "KEY E"; }, 30000))
        << "the success hint leaves after 2.5 s";
    settle();
    folder.deleteRecursively();
}

TEST_F (EditorOverlays, SavePresetDialogOffersTheCurrentNameReturnSavesEscapeCancels)
{
    auto& e = open();
    // The currently modal component if it is an AlertWindow, otherwise null.
    const auto modalDialog = [] { return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()); };

    e.showSavePresetDialog();
    auto* dialog = modalDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Save Preset");
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "") << "an empty field for Init";
    dialog->getTextEditor ("name")->setText ("  Drums ");
    // Return is sent through the juce::Component interface, as the keyboard would deliver it. The
    // name is saved trimmed of its spaces, and the result is awaited because it arrives through
    // the message loop.
    static_cast<juce::Component*> (dialog)->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([&] { return e.getPresetManager().getCurrentPresetName() == "Drums"; }));
    EXPECT_TRUE (pumpUntil ([&] { return modalDialog() == nullptr; })) << "the dialog is gone";

    e.showSavePresetDialog();
    dialog = modalDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "Drums");
    dialog->getTextEditor ("name")->setText ("Other");
    // Escape cancels: the current name stays and no file for the typed name appears.
    static_cast<juce::Component*> (dialog)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (pumpUntil ([&] { return modalDialog() == nullptr; }));
    EXPECT_EQ (e.getPresetManager().getCurrentPresetName(), "Drums");
    EXPECT_FALSE (e.getPresetManager().getPresetFolder().getChildFile ("Other.xml").exists());

    // The editor closing under an open dialog: Save then saves nothing, and nothing breaks.
    e.showSavePresetDialog();
    dialog = modalDialog();
    ASSERT_NE (dialog, nullptr);
    dialog->getTextEditor ("name")->setText ("Orphan");
    // Destroys the editor while the dialog is still modal; pressing Return afterwards must neither
    // save nor crash.
    close();
    static_cast<juce::Component*> (dialog)->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (pumpUntil ([&] { return modalDialog() == nullptr; }));
    // Checked in the global preset folder, since the destroyed editor can no longer be asked.
    EXPECT_FALSE (juce::File (Folders::getPresetFolder()).getChildFile ("Orphan.xml").exists());
}

TEST_F (EditorOverlays, SavePresetResultsAndRefusals)
{
    auto& e = open();
    auto& presets = e.getPresetManager();
    auto& hints = e.getHintManager();

    // The first argument is the dialog's result: 1 saves under the trimmed name.
    e.savePresetFromDialog (1, "  Vocals  ");
    EXPECT_EQ (presets.getCurrentPresetName(), "Vocals") << "saved without the spaces";
    EXPECT_TRUE (presets.getPresetFolder().getChildFile ("Vocals.xml").existsAsFile());

    e.savePresetFromDialog (0, "Cancelled");
    e.savePresetFromDialog (1, "   ");
    EXPECT_EQ (presets.getCurrentPresetName(), "Vocals");
    EXPECT_FALSE (presets.getPresetFolder().getChildFile ("Cancelled.xml").exists());

    // A name that would reach outside the preset folder is refused with a hint, and the current
    // preset stays as it was.
    e.savePresetFromDialog (1, "../escape");
    EXPECT_EQ (presets.getCurrentPresetName(), "Vocals") << "a refused name changes nothing";
    EXPECT_EQ (hints.getCurrentContent().caption, "SAVE PRESET");
    EXPECT_TRUE (hints.getCurrentContent().text.contains ("not a usable preset name"));
}
} // namespace
