// The editor's construction from stored settings and state, its close, the state generation
// protocol that keeps a restored display state from being overwritten, and what the host is told.
#include "EditorTestSupport.h"

#include "engine/PresetManager.h"
#include "support/HostNotices.h"
#include "ui/look/ThemeColours.h"

using namespace editortest;

namespace
{
using EditorLifecycle = EditorFixture;

} // namespace

// With no stored settings the editor opens at 1100×600 in the Balanced theme, with the hover hint,
// the spectrum (mode 0), no side panel, the readout hidden and preset Init.
TEST_F (EditorLifecycle, FirstOpenWithoutSettingsShowsTheDefaults)
{
    auto& e = open();

    EXPECT_EQ (e.getWidth(), 1100);
    EXPECT_EQ (e.getHeight(), 600);
    EXPECT_EQ (ThemeColours::theme, UiTheme::Balanced);
    EXPECT_EQ (e.getHintBar().getCurrentHint().caption, "HOVER");
    EXPECT_EQ (e.getHintBar().getCurrentHint().text, "To see tooltips");
    EXPECT_TRUE (e.getSpectrumView().isVisible());
    EXPECT_EQ (e.getViewMode(), 0);
    EXPECT_FALSE (e.isStereoVisible());
    EXPECT_FALSE (e.isLufsVisible());
    EXPECT_FALSE (e.getPanelDivider().isVisible());
    EXPECT_FALSE (e.getPerformanceDisplay().isVisible());
    EXPECT_EQ (e.getContentRoot().getComponentID(), "ovelin.contentRoot");
    ASSERT_NE (e.getHeaderBar(), nullptr);
    EXPECT_FALSE (e.getHeaderBar()->isUpdateAvailable());
    EXPECT_EQ (e.getHeaderBar()->presetPill.getButtonText(), "Init");
    // The plug-in offers no audio settings: that is the standalone program's.
    EXPECT_FALSE (static_cast<bool> (e.getHeaderBar()->onAudioSettings));
}

TEST_F (EditorLifecycle, BothSidePanelsStoredOpensOnlyTheStereoPanel)
{
    // With both stored as visible, the stereo panel wins and takes the stored 200-pixel width.
    saveMeteringPanelLayout (200, true);
    saveLufsVisible (true);
    auto& e = open();

    EXPECT_TRUE (e.isStereoVisible());
    EXPECT_FALSE (e.isLufsVisible());
    EXPECT_TRUE (e.getFooterBar().stereoButton.getToggleState());
    EXPECT_FALSE (e.getFooterBar().lufsButton.getToggleState());
    EXPECT_EQ (e.getMeteringPanelWidth(), 200);
    EXPECT_TRUE (e.getPanelDivider().isVisible());
}

TEST_F (EditorLifecycle, StoredSizeIsLimitedThenScaled)
{
    // The stored 5000×100 is first held to the logical limits, giving 2200×600, then scaled by 1.5
    // to 3300×900; the content root keeps the logical 2200×600.
    saveEditorSize (5000, 100);
    saveUiScale (1.5f);
    auto& e = open();

    EXPECT_EQ (e.getWidth(), 3300);
    EXPECT_EQ (e.getHeight(), 900);
    EXPECT_FLOAT_EQ (e.getUiScale(), 1.5f);
    EXPECT_EQ (e.getContentRoot().getWidth(), 2200);
    EXPECT_EQ (e.getContentRoot().getHeight(), 600);
}

TEST_F (EditorLifecycle, CloseStoresTheLogicalSizeAndTheSideColumn)
{
    saveUiScale (1.5f);
    auto& e = open();
    // 1650×900 at 1.5 is 1100×600 logical, which close must store.
    e.setSize (1650, 900);
    e.getFooterBar().lufsButton.setToggleState (true, juce::dontSendNotification);
    e.onLufsButton();
    e.onDividerDragged (30.0f); // 30 screen pixels at 1.5: 20 logical
    close();

    const auto stored = loadEditorSize();
    EXPECT_EQ (stored.width, 1100);
    EXPECT_EQ (stored.height, 600);
    int width = 0;
    bool stereo = true;
    // The loudness panel starts at the default 180, so the stored width is 180+20 = 200 with
    // stereo false; width and stereo start at 0 and true so a missing save fails both checks.
    loadMeteringPanelLayout (width, stereo, 0);
    EXPECT_EQ (width, 200);
    EXPECT_FALSE (stereo);
    EXPECT_TRUE (loadLufsVisible());
}

TEST_F (EditorLifecycle, StoredDarkThemeReachesControlsBuiltBeforeTheTheme)
{
    // ThemeColours is global; the check is that pills built before the stored Dark theme was
    // applied still end up with Dark's accent.
    saveUiTheme (UiTheme::Dark);
    auto& e = open();

    EXPECT_EQ (ThemeColours::theme, UiTheme::Dark);
    // The palette is switched only to read Dark's accent and then set back to Balanced; the
    // assertion rules out themes sharing an accent, which would let the check pass by accident.
    applyThemePalette (UiTheme::Dark);
    const auto darkAccent = ThemeColours::accent;
    applyThemePalette (UiTheme::Balanced);
    ASSERT_NE (darkAccent, ThemeColours::accent) << "the test needs themes with different accents";

    for (auto* pill : { &e.getHintBar().fftPill, &e.getHintBar().smoothingPill })
        EXPECT_EQ (pill->accentColour, darkAccent);
    EXPECT_EQ (e.getFooterBar().channelPill.accentColour, darkAccent);
}

TEST_F (EditorLifecycle, StoredThemeOutsideTheListOpensBalanced)
{
    // 7 is not one of the UiTheme values, so the editor falls back to Balanced.
    saveUiTheme (7);
    open();
    EXPECT_EQ (ThemeColours::theme, UiTheme::Balanced);
}

TEST_F (EditorLifecycle, RestoreWaitsForItsChangeMessageBeforeTheEditorCopiesAgain)
{
    auto& e = open();
    // The first copy writes the editor's default FFT order, 13, into the processor.
    e.syncDisplayStateToProcessor();
    EXPECT_EQ ((int) processor->getDisplayState().getProperty ("fftOrder"), 13);

    auto restored = createDefaultDisplayState();
    restored.setProperty ("fftOrder", 10, nullptr);
    restored.setProperty ("viewMode", 0, nullptr);
    restored.setProperty ("presetName", "Restored", nullptr);
    // The restore sets fftOrder 10 and raises the processor's state generation; until the editor
    // adopts that generation its copies must not put 13 back over 10.
    restore (stateWithDisplay (restored));

    // A tick before the change message: the restored state stays.
    e.syncDisplayStateToProcessor();
    EXPECT_EQ ((int) processor->getDisplayState().getProperty ("fftOrder"), 10);
    EXPECT_EQ (e.getSpectrumView().getFftOrder(), 13);

    // The change message: the views show it, and the editor copies again.
    ASSERT_TRUE (pumpUntil ([&] { return e.getAdoptedStateGeneration() == processor->getStateGeneration(); }));
    EXPECT_EQ (e.getSpectrumView().getFftOrder(), 10);
    EXPECT_EQ (e.getHintBar().fftPill.getSelectedIndex(), 2);
    EXPECT_EQ (e.getPresetManager().getCurrentPresetName(), "Restored");

    // After adoption copying resumes: the editor's 11 is written, and the restored preset name is
    // kept alongside it.
    e.getSpectrumView().setFftOrder (11);
    e.syncDisplayStateToProcessor();
    EXPECT_EQ ((int) processor->getDisplayState().getProperty ("fftOrder"), 11);
    EXPECT_EQ (processor->getDisplayState().getProperty ("presetName").toString(), "Restored");
}

TEST_F (EditorLifecycle, CloseKeepsARestoredStateThatHasNotArrivedYet)
{
    auto& e = open();
    e.getSpectrumView().setFftOrder (12);

    // A restore whose change message has not arrived when the editor closes must survive the
    // close: fftOrder stays 9, not the 12 the window showed.
    restore (stateWithDisplay (displayWith ({ { "fftOrder", 9 } })));
    close(); // before the change message
    EXPECT_EQ ((int) processor->getDisplayState().getProperty ("fftOrder"), 9);

    // Without a waiting restore the close copies what the window showed.
    auto& again = open();
    // The reopened editor builds from the restored 9; with no restore waiting, close copies the
    // window's 12 and keeps a presetName property.
    EXPECT_EQ (again.getSpectrumView().getFftOrder(), 9);
    again.getSpectrumView().setFftOrder (12);
    close();
    EXPECT_EQ ((int) processor->getDisplayState().getProperty ("fftOrder"), 12);
    EXPECT_TRUE (processor->getDisplayState().hasProperty ("presetName"));
}

TEST_F (EditorLifecycle, PresetNameOfTheStateIsShownWithoutTheModifiedMark)
{
    // The state is restored and its posted messages run before the editor exists, so the editor is
    // built from it.
    restore (stateWithDisplay (displayWith ({ { "presetName", "Mastering" }, { "fftOrder", 12 } })));
    ASSERT_TRUE (runPosted());
    auto& e = open();
    e.getHeaderBar()->refreshPresetLabel();
    // The label reads exactly Mastering, with no mark for modified settings.
    EXPECT_EQ (e.getHeaderBar()->presetPill.getButtonText(), "Mastering");
}

TEST_F (EditorLifecycle, NoModifiedMarkRightAfterLoadingAPresetWithoutAnalysisSettings)
{
    auto& e = open();
    e.getSpectrumView().setFftOrder (12);

    // A preset file written by hand, without "fftOrder" and the other analysis properties.
    auto folder = e.getPresetManager().getPresetFolder();
    // The preset holds the parameters and a display state with only viewMode and channelMode,
    // written into the manager's preset folder.
    auto file = folder.getChildFile ("Sparse.xml");
    juce::ValueTree preset ("Preset");
    preset.appendChild (processor->parameters.copyState(), nullptr);
    preset.appendChild (displayWith ({ { "viewMode", 0 }, { "channelMode", 1 } }), nullptr);
    ASSERT_TRUE (file.replaceWithText (preset.toXmlString()));

    // Loading takes the properties present (channel mode 1) and leaves the absent FFT order at 12,
    // and the label shows Sparse unmarked.
    ASSERT_TRUE (e.getPresetManager().loadPreset ({ "Sparse", file }));
    e.getHeaderBar()->refreshPresetLabel();
    EXPECT_EQ (e.getHeaderBar()->presetPill.getButtonText(), "Sparse");
    EXPECT_EQ (e.getSpectrumView().getFftOrder(), 12);
    EXPECT_EQ (e.getFooterBar().channelPill.getSelectedIndex(), 1);
}

TEST_F (EditorLifecycle, RestoredChannelModeReachesTheDspBeforeAudioRuns)
{
    restore (stateWithDisplay (displayWith ({ { "channelMode", 2 } })));
    ASSERT_TRUE (runPosted());
    auto& e = open();
    EXPECT_EQ (e.getFooterBar().channelPill.getSelectedIndex(), 2);
    // The restored channel mode is in the DSP as soon as the editor opens, before any block is
    // processed.
    EXPECT_EQ (processor->getDsp().getChannelMode(), 2);
    EXPECT_EQ (e.getWaterfallView().getChannelMode(), 2) << "every view takes the restored mode";
}

TEST_F (EditorLifecycle, GhostButtonAndTraceAgreeAndFollowTheSidechain)
{
    auto& e = open();
    auto& ghost = e.getFooterBar().ghostButton;
    // No sidechain yet: GHOST and REF are disabled but stay visible.
    EXPECT_FALSE (ghost.isEnabled());
    EXPECT_FALSE (e.getFooterBar().refButton.isEnabled());
    EXPECT_TRUE (ghost.isVisible());

    processor->sidechainPresent.store (true);
    // Availability follows sidechainPresent only after the message loop runs, hence pumpUntil;
    // GHOST and REF are enabled together.
    ASSERT_TRUE (pumpUntil ([&] { return ghost.isEnabled(); }));
    EXPECT_TRUE (e.getFooterBar().refButton.isEnabled());

    // Reference mode is switched off when the sidechain goes.
    e.getFooterBar().refButton.setToggleState (true, juce::dontSendNotification);
    // onReferenceButton takes the button's toggle state into referenceOverlay; losing the
    // sidechain then clears both.
    e.onReferenceButton();
    EXPECT_TRUE (processor->referenceOverlay.load());
    processor->sidechainPresent.store (false);
    ASSERT_TRUE (pumpUntil ([&] { return ! ghost.isEnabled(); }));
    EXPECT_FALSE (processor->referenceOverlay.load());
    EXPECT_FALSE (e.getFooterBar().refButton.getToggleState());
}

TEST_F (EditorLifecycle, CloseClearsReferenceModeAndUnregistersTheViews)
{
    auto& e = open();
    // Reference mode set while the editor is open is cleared by close.
    e.setReferenceMode (true);
    close();
    EXPECT_FALSE (processor->referenceOverlay.load());

    // Audio after the close reaches no view (a dangling sink would crash here).
    {
        // Buffer and MIDI live only in this block; processing a block after close must not reach
        // any view the editor registered.
        processor->setRateAndBufferSizeDetails (48000.0, 256);
        processor->prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }
}

TEST_F (EditorLifecycle, OpenAndCloseWithHintsHeldByTheViewsAndBars)
{
    // Five rounds check that each close leaves the hint service usable for the next open.
    for (int i = 0; i < 5; ++i)
    {
        auto& e = open();
        // Hover hints held while the window closes: released into a living hint service.
        e.getHeaderBar()->mouseEnter (bartest::mouseAt (e.getHeaderBar()->presetPill, { 5.0f, 5.0f }));
        // The hover on the header's preset pill reaches the hint bar before the close.
        EXPECT_EQ (e.getHintBar().getCurrentHint().text, "Preset menu");
        close();
    }
}

TEST_F (EditorLifecycle, FooterHooksDriveTheWaterfall)
{
    auto& e = open();
    auto& footer = e.getFooterBar();
    auto& waterfall = e.getWaterfallView();

    // The FFT hook holds its index in range: 7 is past the end and gives 13, the last order; 0
    // gives 11. The speed hook maps 9 to 240 rows per second and 0 to 30.
    footer.waterfallFftCallback (7); // clamped to the last entry
    EXPECT_EQ (waterfall.getFftOrder(), 13);
    footer.waterfallFftCallback (0);
    EXPECT_EQ (waterfall.getFftOrder(), 11);
    footer.waterfallSpeedCallback (9);
    EXPECT_EQ (waterfall.getRowsPerSecond(), 240);
    footer.waterfallSpeedCallback (0);
    EXPECT_EQ (waterfall.getRowsPerSecond(), 30);
    footer.waterfallColoursCallback (2);
    EXPECT_EQ (waterfall.getColourScheme(), 2);
    // sharpCallback(false) turns reassignment off; freezeCallback(true) freezes the waterfall.
    footer.sharpCallback (false);
    EXPECT_FALSE (waterfall.isReassignEnabled());
    footer.freezeCallback (true);
    EXPECT_TRUE (waterfall.isFrozen());

    // The channel pill's choice reaches the waterfall as well.
    footer.channelPill.onChange (3);
    EXPECT_EQ (waterfall.getChannelMode(), 3);
}

TEST_F (EditorLifecycle, LoudnessPanelTakesItsStoredSettingsAndStoresItsChanges)
{
    // Scale, target, relative mode and reset-on-play are stored before open; the panel reads the
    // first three and the processor's lufsResetOnPlay flag takes the last.
    saveLufsScale (-30.0f, 0.0f);
    saveLufsTarget (-16.0f);
    saveLufsRelative (true);
    saveLufsResetOnPlay (true);
    auto& e = open();
    auto& lufs = e.getLufsPanel();
    EXPECT_FLOAT_EQ (lufs.getScaleMin(), -30.0f);
    EXPECT_FLOAT_EQ (lufs.getScaleMax(), 0.0f);
    EXPECT_FLOAT_EQ (lufs.getTarget(), -16.0f);
    EXPECT_TRUE (lufs.isRelativeMode());
    EXPECT_TRUE (processor->lufsResetOnPlay.load());

    ASSERT_TRUE (lufs.onTargetChanged);
    // The panel's callbacks store their new values at once.
    lufs.onTargetChanged (-14.0f);
    float target = 0.0f;
    loadLufsTarget (target);
    EXPECT_FLOAT_EQ (target, -14.0f);
    ASSERT_TRUE (lufs.onRelativeModeChanged);
    lufs.onRelativeModeChanged (false);
    EXPECT_FALSE (loadLufsRelative());
}

TEST_F (EditorLifecycle, TheTimerPassesTheHostTempoToTheScope)
{
    auto& e = open();
    // The processor holds the host tempo; the editor's periodic work passes it to the scope, hence
    // pumpUntil.
    processor->hostBpm.store (93.0);
    ASSERT_TRUE (pumpUntil ([&] { return e.getScopeView().getHostBpm() == 93.0; }));
}

TEST_F (EditorLifecycle, EveryViewAndPanelIsRegisteredAndUnregistered)
{
    // The processor is prepared before open so one block runs while every view and panel is
    // registered and one after close.
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->prepareToPlay (48000.0, 256);
    auto& e = open();
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    juce::ignoreUnused (e);
    close();
    processor->processBlock (buffer, midi); // reaches no freed view
}

// The host marks its session as changed only when told. It is told once for each change of
// what the display state holds, made in the editor (a key, the footer's channel pill, which
// writes into the processor's display state itself, a change just before the close), and
// never for opening, closing, a restore or a tick with nothing changed.
TEST_F (EditorLifecycle, HostIsToldOnceOfEachDisplayChangeAndOfNothingElse)
{
    // HostNotices counts the processor's listener calls; it is added before open so any notice
    // from construction counts.
    ovelin::test::HostNotices notices;
    processor->addListener (&notices);
    auto& e = open();
    // Three copies per call, so a repeated copy with nothing new would show up as an extra notice.
    const auto ticks = [this]
    {
        for (int i = 0; i < 3; ++i)
            editor->syncDisplayStateToProcessor();
    };

    ticks(); // the first copy fills the processor's empty display state
    EXPECT_EQ (notices.count, 0) << "opening";

    // The restore changes the view, slope and preset name; neither the ticks before adoption nor
    // those after it may notify.
    restore (stateWithDisplay (displayWith ({ { "viewMode", 2 }, { "slope", 3.0 }, { "presetName", "Restored" } })));
    ticks();
    ASSERT_TRUE (pumpUntil ([&] { return e.getAdoptedStateGeneration() == processor->getStateGeneration(); }));
    ticks();
    EXPECT_EQ (e.getViewMode(), 2);
    EXPECT_EQ (notices.count, 0) << "a restore and its re-apply";

    // Each entry changes one display property: the view by V, the slope by S, the channel mode by
    // the pill's menuClosed.
    const std::pair<const char*, std::function<void()>> changes[] = {
        { "view switch (V)", [&e] { e.keyPressed (juce::KeyPress ('V'), &e); } },
        { "slope step (S)", [&e] { e.keyPressed (juce::KeyPress ('S'), &e); } },
        { "channel pill", [&e] { e.getFooterBar().channelPill.menuClosed (2); } },
    };
    int expected = 0;
    for (const auto& [name, change] : changes)
    {
        // The state is taken before each change so the display state is seen to differ afterward,
        // with exactly one notice each.
        const auto before = processor->getDisplayState();
        change();
        ticks();
        EXPECT_EQ (notices.count, ++expected) << name;
        EXPECT_FALSE (processor->getDisplayState().isEquivalentTo (before)) << name;
    }

    // V changes the view with no tick before close, so close's own copy must carry it and notify
    // once.
    e.keyPressed (juce::KeyPress ('V'), &e);
    close(); // before the next tick
    EXPECT_EQ (notices.count, ++expected) << "a change just before the close";

    // Opening, ticking and closing with nothing changed must leave the count where it was.
    open();
    ticks();
    close();
    EXPECT_EQ (notices.count, expected) << "opening and closing again";
    processor->removeListener (&notices);
}
