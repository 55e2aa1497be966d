/*
 * Tests the footer control bar against a real processor and two recording receivers for the
 * spectrum and scope views. The tests read the receivers' fields back to see what the bar sent.
 * Each test gets a fresh bar, 1076 by 52, from the fixture. Input is imitated step by step: a pill
 * choice sets the index and calls onChange, a button click goes through triggerClick and arrives
 * only when runPosted delivers it, and changes the bar applies later are awaited with pumpUntil.
 * The checks cover each view's row and layout, item widths, what reaches the views, the processor,
 * parameters and callbacks, hover hints, parameter changes from other threads and theme colours.
 */
#include "ui/look/FooterBar.h"

#include "BarTestSupport.h"
#include "engine/OvelinAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "ui/look/Fonts.h"
#include "ui/look/ThemeColours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

using namespace bartest;

namespace
{
// The processor and both receivers are declared before the bar, so they are built before SetUp
// creates the bar that is given them, and they are destroyed after it.
struct FooterFixture : ::testing::Test
{
    OvelinAudioProcessor processor;
    RecordingSpectrumControls spectrum;
    RecordingScopeControls scope;
    std::unique_ptr<FooterBar> bar;
    HintManager hints;

    void SetUp() override
    {
        // The width of 1076 is what the layout checks measure against, such as the stereo button
        // ending at x 1076.
        bar = std::make_unique<FooterBar> (processor, processor.parameters, &spectrum, &scope);
        bar->setBounds (0, 0, 1076, 52);
    }

    // Dereferences the lookup at once, so the ID must exist in the processor's parameter tree.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }

    // Imitates a user's pick without opening the popup. The pill's shown index is set first, then
    // its onChange runs with the same index, so the bar reacts as it would to a real choice. This
    // also lets a test send indexes the popup would never offer.
    void choose (DropdownPill& pill, int index)
    {
        pill.setSelectedIndex (index);
        pill.onChange (index);
    }

    // A click as the mouse makes it: the press position, then the click itself.
    void clickAt (ToggleButton& button, int x, juce::ModifierKeys mods = {})
    {
        button.mouseDown (mouseAt (button, { (float) x, 14.0f }));
        // The modifiers are swapped in only around the click and restored afterwards, so later
        // clicks and tests see the old set. They must still be in place when runPosted delivers
        // the click, not only when triggerClick posts it.
        const auto before = juce::ModifierKeys::currentModifiers;
        juce::ModifierKeys::currentModifiers = mods;
        button.triggerClick();
        EXPECT_TRUE (runPosted()); // the click reads the modifiers when it arrives
        juce::ModifierKeys::currentModifiers = before;
    }

    // Collects the bar's visible children sorted left to right. Comparing the result with an
    // expected vector then checks both which items show and in what order.
    std::vector<juce::Component*> visibleRow()
    {
        std::vector<juce::Component*> row;
        for (auto* c : bar->getChildren())
            if (c->isVisible())
                row.push_back (c);
        std::sort (row.begin(), row.end(), [] (auto* a, auto* b) { return a->getX() < b->getX(); });
        return row;
    }
};

// The width of a text in the bold monospace font at 14, which is the measure the item widths are
// expected to follow.
float boldWidth (const juce::String& text) { return monospaceBoldFont (14.0f).getStringWidthFloat (text); }
} // namespace

TEST_F (FooterFixture, EachViewShowsItsRow)
{
    auto& b = *bar;
    // The spectrum view's items from left to right. The other views' lists below show what each of
    // them hides or adds.
    const std::vector<juce::Component*> spectrumRow {
        &b.viewPill, &b.viewDivider, &b.channelPill, &b.primaryButton, &b.secondaryButton, &b.outputDivider,
        &b.refButton, &b.ghostButton, &b.ghostDivider, &b.freezeButton, &b.holdDivider, &b.holdButton,
        &b.saveButton, &b.targetDivider, &b.loadButton, &b.targetButton, &b.lufsButton, &b.stereoButton
    };
    const std::vector<juce::Component*> scopeRow {
        &b.viewPill, &b.viewDivider, &b.channelPill, &b.primaryButton, &b.secondaryButton, &b.outputDivider,
        &b.refButton, &b.ghostButton, &b.ghostDivider, &b.freezeButton, &b.scopeDivider, &b.verticalScalePill,
        &b.timeDivisionPill, &b.spectralButton, &b.lufsButton, &b.stereoButton
    };
    const std::vector<juce::Component*> waterfallRow {
        &b.viewPill, &b.viewDivider, &b.freezeButton, &b.waterfallDivider, &b.waterfallFftPill,
        &b.scrollSpeedPill, &b.sharpButton, &b.colourSchemePill, &b.lufsButton, &b.stereoButton
    };

    // The spectrum case comes again at the end. It checks that leaving the waterfall view, which
    // hides the channel and output buttons, brings the full row back.
    const struct
    {
        ViewMode mode;
        const std::vector<juce::Component*>& row;
    } cases[] = { { ViewMode::Spectrum, spectrumRow }, { ViewMode::Oscilloscope, scopeRow },
                  { ViewMode::Waterfall, waterfallRow }, { ViewMode::Spectrum, spectrumRow } };

    for (const auto& c : cases)
    {
        // Names the mode as an integer in failure messages, so the failing case is known.
        SCOPED_TRACE (static_cast<int> (c.mode));
        b.setViewMode (c.mode);
        EXPECT_EQ (visibleRow(), c.row);
        dumpIfAsked (b.createComponentSnapshot (b.getLocalBounds(), true, 1.0f),
                     "FooterBar" + juce::String (static_cast<int> (c.mode)));

        // Items 28 high, centred in the 52 px bar, 4 px apart up to the flexible gap.
        const auto row = visibleRow();
        for (size_t i = 0; i < row.size(); ++i)
        {
            // (52 − 28) / 2 = 12, so every item starts at y 12.
            EXPECT_EQ (row[i]->getY(), 12);
            EXPECT_EQ (row[i]->getHeight(), 28);
            // The LUFS button follows the flexible gap, so its x depends on the space left over
            // and not on its neighbour. It is pinned instead by the last checks: 4 px left of the
            // stereo button, which ends at the bar's right edge.
            if (i > 0 && row[i] != &b.lufsButton)
                EXPECT_EQ (row[i]->getX(), row[i - 1]->getRight() + 4);
        }
        EXPECT_EQ (b.viewPill.getX(), 0);
        EXPECT_EQ (b.stereoButton.getRight(), 1076);
        EXPECT_EQ (b.lufsButton.getRight() + 4, b.stereoButton.getX());
    }
}

TEST_F (FooterFixture, ItemWidthsFollowTheirTexts)
{
    auto& b = *bar;
    // The pills' marker string is measured in the same font, because pill widths include it.
    const float marker = boldWidth (juce::String::fromUTF8 ("\xe2\x96\xbe"));

    EXPECT_EQ (b.viewDivider.getWidth(), 12);
    // Each expected width is the bold text width plus fixed pixel amounts, rounded up. If "REF"
    // measured 20.3 px, the button would be ceil(20.3 + 16) = 37 px. Trailing spaces, as in "SPEC
    // " and "MID  ", are measured too.
    EXPECT_EQ (b.viewPill.getWidth(), (int) std::ceil (boldWidth ("SPEC ") + 25 + marker + 8 + 18));
    EXPECT_EQ (b.refButton.getWidth(), (int) std::ceil (boldWidth ("REF") + 16));
    EXPECT_EQ (b.freezeButton.getWidth(), (int) std::ceil (boldWidth ("FREEZE") + 10 + 24));
    EXPECT_EQ (b.primaryButton.getWidth(), (int) std::ceil (boldWidth ("MID  ") + 10 + 24 + 9));
    EXPECT_EQ (b.lufsButton.getWidth(), (int) std::ceil (boldWidth ("LUFS") + 6 + 24));

    // The vertical scale pill is measured only after switching to the oscilloscope view, where it
    // shows.
    b.setViewMode (ViewMode::Oscilloscope);
    EXPECT_EQ (b.verticalScalePill.getWidth(), (int) std::ceil (boldWidth ("0.75x") + 25 + marker + 8));
}

TEST_F (FooterFixture, ViewPillChoosesTheViewAndAlwaysReports)
{
    std::vector<ViewMode> reported;
    // Records every report, so a repeated choice shows up as its own entry.
    bar->viewModeCallback = [&reported] (ViewMode m) { reported.push_back (m); };

    choose (bar->viewPill, 1);
    EXPECT_EQ (bar->getViewMode(), ViewMode::Oscilloscope);
    EXPECT_EQ (scope.verticalScale, 0.75f); // sent again on entering the oscilloscope view
    // Remembered to prove that choosing the same view again sends the scale no second time.
    const int scaleCalls = scope.verticalScaleCalls;

    choose (bar->viewPill, 1); // the same view again: nothing changes, yet it is reported
    EXPECT_EQ (scope.verticalScaleCalls, scaleCalls);

    // Index 2 selects the waterfall. Index 7 is out of range and falls back to the spectrum view,
    // which is still reported.
    choose (bar->viewPill, 2);
    choose (bar->viewPill, 7); // out of range: the spectrum view
    EXPECT_EQ (bar->getViewMode(), ViewMode::Spectrum);
    // Four entries for four choices, because the repeated index 1 is reported too.
    EXPECT_EQ (reported, (std::vector<ViewMode> { ViewMode::Oscilloscope, ViewMode::Oscilloscope,
                                                  ViewMode::Waterfall, ViewMode::Spectrum }));
}

TEST_F (FooterFixture, ChannelPillReachesViewsAndProcessor)
{
    int reported = -1;
    bar->channelModeCallback = [&reported] (int m) { reported = m; };

    // Each channel mode with the texts the two output buttons should carry, each padded to five
    // characters. Mode 0 comes last so the loop ends back on it.
    const struct
    {
        int mode;
        const char* primary;
        const char* secondary;
    } cases[] = { { 1, "LEFT ", "RIGHT" }, { 2, "TRANS", "TONAL" }, { 0, "MID  ", "SIDE " } };

    for (const auto& c : cases)
    {
        choose (bar->channelPill, c.mode);
        EXPECT_EQ (bar->primaryButton.getButtonText(), c.primary);
        EXPECT_EQ (bar->secondaryButton.getButtonText(), c.secondary);
        EXPECT_EQ (spectrum.channelMode, c.mode);
        EXPECT_EQ (scope.channelMode, c.mode);
        // The processor keeps the mode in its display state under "channelMode".
        EXPECT_EQ ((int) processor.getDisplayState()["channelMode"], c.mode);
        EXPECT_EQ (reported, c.mode);
    }

    // Mono sum: the secondary trace goes from the views, the processor keeps its flag.
    choose (bar->channelPill, 3);
    EXPECT_EQ (bar->primaryButton.getButtonText(), "L+R  ");
    // The hidden secondary button keeps the "SIDE " text.
    EXPECT_EQ (bar->secondaryButton.getButtonText(), "SIDE ");
    EXPECT_FALSE (bar->secondaryButton.isVisible());
    EXPECT_FALSE (spectrum.secondaryVisible);
    EXPECT_FALSE (scope.secondaryVisible);
    EXPECT_TRUE (processor.isSecondaryVisible());
    EXPECT_EQ ((int) processor.getDisplayState()["channelMode"], 3);

    // The waterfall and back: the secondary slot stays empty in the row.
    bar->setViewMode (ViewMode::Waterfall);
    bar->setViewMode (ViewMode::Spectrum);
    EXPECT_TRUE (bar->channelPill.isVisible());
    EXPECT_TRUE (bar->primaryButton.isVisible());
    EXPECT_FALSE (bar->secondaryButton.isVisible());
    // The hidden secondary button still takes its slot, so the output divider sits more than a 4
    // px gap plus 20 px right of the primary button.
    EXPECT_GT (bar->outputDivider.getX(), bar->primaryButton.getRight() + 4 + 20);

    // Back on mode 0, the secondary button and its trace in the views show again.
    choose (bar->channelPill, 0);
    EXPECT_EQ (bar->secondaryButton.getButtonText(), "SIDE ");
    EXPECT_TRUE (bar->secondaryButton.isVisible());
    EXPECT_TRUE (spectrum.secondaryVisible);

    // The same mode again re-runs every step, the callback included.
    reported = -1;
    spectrum.log.clear();
    choose (bar->channelPill, 0);
    EXPECT_EQ (reported, 0);
    // The receiver's log records calls in order: the channel mode first, then secondary
    // visibility.
    EXPECT_EQ (spectrum.log, (std::vector<std::string> { "channelMode", "secondary" }));

    // A value from outside is stored as 0 in the processor.
    choose (bar->channelPill, 7);
    EXPECT_EQ ((int) processor.getDisplayState()["channelMode"], 0);
}

TEST_F (FooterFixture, BodyClickShowsOrHidesTheTraceOnly)
{
    // The primary trace starts shown, which the click below depends on to hide it.
    ASSERT_TRUE (bar->primaryButton.getToggleState());
    // Recorded to prove that a body click leaves the output parameter alone.
    const float outputBefore = parameter (FooterBar::primaryParameterId).getValue();

    clickAt (bar->primaryButton, 40); // right of the 26 px icon zone
    EXPECT_FALSE (bar->primaryButton.getToggleState());
    EXPECT_FALSE (spectrum.primaryVisible);
    EXPECT_FALSE (scope.primaryVisible);
    EXPECT_FALSE (processor.isPrimaryVisible());
    EXPECT_EQ (parameter (FooterBar::primaryParameterId).getValue(), outputBefore);

    // A body click on the secondary button at x 60 likewise hides the secondary trace in the
    // processor and the view.
    clickAt (bar->secondaryButton, 60);
    EXPECT_FALSE (processor.isSecondaryVisible());
    EXPECT_FALSE (spectrum.secondaryVisible);
}

TEST_F (FooterFixture, IconZoneAndModifiedClicksSwitchTheOutput)
{
    auto& primary = parameter (FooterBar::primaryParameterId);
    auto& secondary = parameter (FooterBar::secondaryParameterId);
    // The primary output starts at 1, so the icon-zone click must take it to 0.
    ASSERT_EQ (primary.getValue(), 1.0f);
    EXPECT_TRUE (bar->primaryButton.iconOn);

    clickAt (bar->primaryButton, 25); // inside the icon zone
    EXPECT_EQ (primary.getValue(), 0.0f);
    EXPECT_TRUE (bar->primaryButton.getToggleState()); // the trace stays
    EXPECT_TRUE (processor.isPrimaryVisible());
    // The icon follows the parameter only after pumping, not at the moment of the click.
    EXPECT_TRUE (pumpUntil ([this] { return ! bar->primaryButton.iconOn; }));

    // Shift on the primary and alt on the secondary switch the output wherever the click lands,
    // here at x 60, outside the icon zone.
    clickAt (bar->primaryButton, 60, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (primary.getValue(), 1.0f);
    clickAt (bar->secondaryButton, 60, juce::ModifierKeys::altModifier);
    EXPECT_EQ (secondary.getValue(), 0.0f);
    EXPECT_TRUE (pumpUntil ([this] { return bar->primaryButton.iconOn && ! bar->secondaryButton.iconOn; }));

    // toggleOutputEnabled flips one output. Here true takes the secondary from 0 to 1, and false
    // takes the primary from 1 to 0.
    bar->toggleOutputEnabled (true);
    EXPECT_EQ (secondary.getValue(), 1.0f);
    bar->toggleOutputEnabled (false);
    EXPECT_EQ (primary.getValue(), 0.0f);
}

TEST_F (FooterFixture, OutputStateFromAnotherThreadArrivesWithoutAllocating)
{
    using ovelin::test::AllocationCounter;
    auto& secondary = parameter (FooterBar::secondaryParameterId);
    ASSERT_TRUE (bar->secondaryButton.iconOn);

    // Host automation on a thread of its own, counted as an audio thread.
    auto automate = [&secondary] (float value)
    {
        std::int64_t allocations = -1;
        std::thread host ([&]
                          {
                              AllocationCounter::ScopedAudioThread audio;
                              AllocationCounter::reset();
                              secondary.setValueNotifyingHost (value);
                              allocations = AllocationCounter::allocations();
                          });
        // Joined before allocations is read, so the thread has written its count.
        host.join();
        return allocations;
    };

    // The counter sees allocations on such a thread.
    std::int64_t control = 0;
    std::thread ([&control]
                 {
                     AllocationCounter::ScopedAudioThread audio;
                     AllocationCounter::reset();
                     auto p = std::make_unique<juce::String> ("counted");
                     control = AllocationCounter::allocations();
                 }).join();
    // Without a positive count here, the zero results below could come from a counter that sees
    // nothing.
    ASSERT_GT (control, 0);

    EXPECT_EQ (automate (0.0f), 0);
    EXPECT_TRUE (bar->secondaryButton.iconOn); // nothing touched the button on that thread
    // The icon turns off only once the message thread has handled the change.
    EXPECT_TRUE (pumpUntil ([this] { return ! bar->secondaryButton.iconOn; }));

    EXPECT_EQ (automate (0.5f), 0); // exactly 0.5 counts as on
    EXPECT_TRUE (pumpUntil ([this] { return bar->secondaryButton.iconOn; }));

    // A burst ending where it started leaves the button as it is.
    for (int i = 0; i < 20; ++i)
        automate (i % 2 == 0 ? 0.0f : 1.0f);
    // Twenty alternating values, i from 0 to 19, end on 1.0 at i = 19. That matches the on state
    // the burst began from, so the button must end on.
    EXPECT_TRUE (pumpUntil ([this] { return bar->secondaryButton.iconOn; }));
}

TEST_F (FooterFixture, RefreshTakesTheParametersAndLaterChangesStillArrive)
{
    auto& primary = parameter (FooterBar::primaryParameterId);
    auto& secondary = parameter (FooterBar::secondaryParameterId);
    // The secondary output, still heard, shows when the bar's timer has taken the stored
    // states: one tick takes both outputs.
    const auto afterATick = [&] (bool secondaryOn)
    {
        secondary.setValueNotifyingHost (secondaryOn ? 1.0f : 0.0f);
        return pumpUntil ([&] { return bar->secondaryButton.iconOn == secondaryOn; });
    };

    // With the bar no longer listening to the primary parameter, the change below should stay
    // unseen.
    processor.parameters.removeParameterListener (FooterBar::primaryParameterId, bar.get());
    primary.setValueNotifyingHost (0.0f);
    ASSERT_TRUE (afterATick (false));
    EXPECT_TRUE (bar->primaryButton.iconOn); // the bar did not hear it

    // refreshOutputButtons reads the parameters directly, so the primary icon turns off without
    // the listener.
    bar->refreshOutputButtons();
    EXPECT_FALSE (bar->primaryButton.iconOn);
    ASSERT_TRUE (afterATick (true)); // and no older stored state brings it back
    EXPECT_FALSE (bar->primaryButton.iconOn);

    // Listening again, later changes reach the bar through the listener.
    processor.parameters.addParameterListener (FooterBar::primaryParameterId, bar.get());
    primary.setValueNotifyingHost (1.0f);
    EXPECT_TRUE (pumpUntil ([this] { return bar->primaryButton.iconOn; }));
}

TEST_F (FooterFixture, DestroyedBarIgnoresLateParameterChanges)
{
    // The bar is built in memory the test keeps after the bar's destructor ran, so the bytes
    // it leaves behind can be watched: a parameter listener call that still reached it (the
    // parameter state calls its listeners at once, on the calling thread) would store the
    // new output state into them.
    bar.reset();
    // The storage is owned by the test. aligned_storage has a trivial destructor, so freeing it at
    // the end does not run ~FooterBar a second time.
    auto storage = std::make_unique<std::aligned_storage_t<sizeof (FooterBar), alignof (FooterBar)>>();
    // Placement new builds the bar in that storage with the same arguments the fixture uses.
    auto* probe = new (storage.get()) FooterBar (processor, processor.parameters, &spectrum, &scope);

    auto& primary = parameter (FooterBar::primaryParameterId);
    auto& secondary = parameter (FooterBar::secondaryParameterId);

    // While it lives, a change reaches it (the check below watches a path that works).
    primary.setValueNotifyingHost (0.0f);
    ASSERT_TRUE (pumpUntil ([probe] { return ! probe->primaryButton.iconOn; }));

    // The explicit destructor ends the bar's life but leaves the storage. The bytes copied right
    // after are the reference that later changes must not alter.
    probe->~FooterBar();
    const auto* bytes = reinterpret_cast<const unsigned char*> (storage.get());
    const std::vector<unsigned char> left (bytes, bytes + sizeof (FooterBar));

    // Changes come from the message thread and from another thread, and each reaches its listeners
    // right there. pump then runs anything that was posted.
    primary.setValueNotifyingHost (1.0f);
    secondary.setValueNotifyingHost (0.0f);
    std::thread audioThread ([&primary] { primary.setValueNotifyingHost (0.0f); });
    audioThread.join();
    pump();

    EXPECT_TRUE (std::equal (left.begin(), left.end(), bytes)) << "a parameter change reached the destroyed bar";
}

TEST_F (FooterFixture, GhostFollowsButtonAndSidechain)
{
    // The ghost trace starts on.
    EXPECT_TRUE (bar->ghostButton.getToggleState());

    bar->setSidechainAvailable (false);
    EXPECT_FALSE (bar->refButton.isEnabled());
    EXPECT_FALSE (bar->ghostButton.isEnabled());
    EXPECT_TRUE (bar->ghostButton.isVisible());
    EXPECT_FALSE (spectrum.ghostVisible);
    EXPECT_TRUE (bar->ghostButton.getToggleState()); // keeps its state

    bar->setGhostVisible (true); // shown as on, trace stays hidden without a sidechain
    EXPECT_TRUE (bar->ghostButton.getToggleState());
    EXPECT_FALSE (spectrum.ghostVisible);
    EXPECT_FALSE (scope.ghostVisible);

    bar->setSidechainAvailable (true);
    EXPECT_TRUE (spectrum.ghostVisible);
    EXPECT_TRUE (scope.ghostVisible);

    // A click turns the ghost off, and with it the trace in the view.
    bar->ghostButton.triggerClick();
    ASSERT_TRUE (runPosted());
    EXPECT_FALSE (bar->ghostButton.getToggleState());
    EXPECT_FALSE (spectrum.ghostVisible);

    // setReferenceOverlay sets the REF button's toggle.
    bar->setReferenceOverlay (true);
    EXPECT_TRUE (bar->refButton.getToggleState());
}

TEST_F (FooterFixture, HoldDrivesSaveHoweverItChanges)
{
    // SAVE starts disabled because HOLD is off.
    EXPECT_FALSE (bar->saveButton.isEnabled());

    bar->holdButton.triggerClick();
    ASSERT_TRUE (runPosted());
    EXPECT_TRUE (spectrum.peakHold);
    // Turning HOLD on through a click enables SAVE.
    EXPECT_TRUE (bar->saveButton.isEnabled());

    bar->saveButton.triggerClick();
    ASSERT_TRUE (runPosted());
    EXPECT_EQ (spectrum.saves, 1);
    EXPECT_FALSE (bar->saveButton.getToggleState()); // momentary

    // The keyboard path.
    bar->setPeakHold (false);
    EXPECT_FALSE (spectrum.peakHold);
    EXPECT_FALSE (bar->saveButton.isEnabled());

    // A direct change of HOLD's state (a stored state applied without notification).
    bar->holdButton.setToggleState (true, juce::dontSendNotification);
    // A change made without notification reaches SAVE only later, so the test pumps until it is
    // enabled rather than checking at once.
    EXPECT_TRUE (pumpUntil ([this] { return bar->saveButton.isEnabled(); }));
}

TEST_F (FooterFixture, TargetCurveLoadEnablesTarget)
{
    EXPECT_FALSE (bar->targetButton.isEnabled());

    bar->loadButton.triggerClick();
    ASSERT_TRUE (runPosted());
    // The load click leaves an answer callback in the receiver's pendingLoad. The test calls it to
    // play out a failed load and then a successful one.
    ASSERT_TRUE (spectrum.pendingLoad != nullptr);
    spectrum.pendingLoad (false);
    EXPECT_FALSE (bar->targetButton.isEnabled());

    bar->loadButton.triggerClick();
    ASSERT_TRUE (runPosted());
    // targetVisible is cleared first, so the successful answer below must be what turns it on.
    spectrum.targetVisible = false;
    spectrum.pendingLoad (true);
    EXPECT_TRUE (bar->targetButton.isEnabled());
    EXPECT_TRUE (bar->targetButton.getToggleState());
    EXPECT_TRUE (spectrum.targetVisible);

    bar->targetButton.triggerClick();
    ASSERT_TRUE (runPosted());
    EXPECT_FALSE (spectrum.targetVisible);

    // An answer after the bar is gone finds nothing to act on.
    bar->loadButton.triggerClick();
    ASSERT_TRUE (runPosted());
    auto late = spectrum.pendingLoad;
    bar.reset();
    // The test passes if calling the late answer after bar.reset() touches nothing of the freed
    // bar.
    late (true);
}

TEST_F (FooterFixture, ViewSpecificControlsReachTheirReceivers)
{
    int fft = -1, colours = -1, speed = -1;
    // The flags start opposite to what the clicks should produce: sharp starts true and should end
    // false, frozen starts false.
    bool sharp = true, frozen = false;
    bar->waterfallFftCallback = [&fft] (int i) { fft = i; };
    bar->waterfallColoursCallback = [&colours] (int i) { colours = i; };
    bar->waterfallSpeedCallback = [&speed] (int i) { speed = i; };
    bar->sharpCallback = [&sharp] (bool on) { sharp = on; };
    bar->freezeCallback = [&frozen] (bool on) { frozen = on; };

    choose (bar->verticalScalePill, 4);
    // Index 4 of the vertical scale pill sends 5.0.
    EXPECT_EQ (scope.verticalScale, 5.0f);
    choose (bar->verticalScalePill, 9); // ignored
    EXPECT_EQ (scope.verticalScale, 5.0f);
    choose (bar->timeDivisionPill, 7);
    EXPECT_EQ (scope.timeDivision, 7);
    choose (bar->timeDivisionPill, 8); // ignored
    EXPECT_EQ (scope.timeDivision, 7);

    // The three clicks are posted together and delivered by one runPosted.
    bar->spectralButton.triggerClick();
    bar->sharpButton.triggerClick();
    bar->freezeButton.triggerClick();
    ASSERT_TRUE (runPosted());
    EXPECT_TRUE (scope.spectral);
    EXPECT_FALSE (sharp);
    EXPECT_TRUE (frozen);
    // FREEZE reaches the callback and both views.
    EXPECT_TRUE (spectrum.frozen);
    EXPECT_TRUE (scope.frozen);

    choose (bar->waterfallFftPill, 2);
    choose (bar->colourSchemePill, 3);
    choose (bar->scrollSpeedPill, 0);
    EXPECT_EQ (fft, 2);
    EXPECT_EQ (colours, 3);
    EXPECT_EQ (speed, 0);
}

TEST_F (FooterFixture, HoverHints)
{
    bar->setHintManager (&hints);
    bar->setHintManager (&hints); // registering twice must not double the events

    auto enter = [this] (juce::Component& c, float x = 5.0f) { bar->mouseEnter (mouseAt (c, { x, 10.0f })); };
    auto move = [this] (juce::Component& c, float x) { bar->mouseMove (mouseAt (c, { x, 10.0f })); };
    auto exit = [this] (juce::Component& c) { bar->mouseExit (mouseAt (c, { 0.0f, 0.0f })); };
    // The caption and text of the current hint. " / " means there is none.
    auto current = [this] { return hints.getCurrentContent().caption + " / " + hints.getCurrentContent().text; };

    enter (bar->viewPill);
    EXPECT_EQ (current(), "CLICK | KEY V / Spectrum  |  Oscilloscope  |  Waterfall");
    exit (bar->viewPill);
    EXPECT_EQ (current(), " / ");

    enter (bar->saveButton);
    EXPECT_EQ (current(), "HOLD / Enable HOLD to capture peaks");
    exit (bar->saveButton);
    // With peak hold on, the save button's hint changes from the HOLD reminder to its click
    // action.
    bar->setPeakHold (true);
    enter (bar->saveButton);
    EXPECT_EQ (current(), "CLICK / Save peak hold as target curve");

    // Moving straight on to another control replaces the hint: one hint at a time.
    enter (bar->ghostButton);
    EXPECT_EQ (current(), "CLICK | KEY G / Show / hide the sidechain (ghost) trace");
    exit (bar->ghostButton);
    EXPECT_EQ (current(), " / ");

    // Output buttons: the hint changes at 40 % of the width, and only on crossing.
    const float w = (float) bar->secondaryButton.getWidth();
    // The 40 % edge rounded up. With an 83 px button, 0.4 × 83 = 33.2, so the edge is 34, where
    // the display hint already applies.
    const float edge = std::ceil (0.4f * w);
    // At x 2 the pointer is in the left part, which carries the mute hint.
    enter (bar->secondaryButton, 2.0f);
    EXPECT_EQ (current(), "CLICK | KEY Shift+2 / Mute / unmute audio");
    move (bar->secondaryButton, edge);
    EXPECT_EQ (current(), "CLICK | KEY 2 / Show / hide display");
    // A hint of the same priority pushed from outside. With equal priority, the hint pushed first
    // stays current, as the next checks show.
    auto other = hints.push ("OTHER", "equal priority, pushed later", 20);
    move (bar->secondaryButton, edge + 3.0f); // same part: nothing new is pushed
    EXPECT_EQ (current(), "CLICK | KEY 2 / Show / hide display");
    // Crossing back below the edge releases the bar's hint and pushes the mute hint, which is now
    // later than OTHER.
    move (bar->secondaryButton, edge - 1.0f);
    EXPECT_EQ (current(), "OTHER / equal priority, pushed later"); // the bar's new hint queues behind
    // Releasing OTHER leaves the bar's mute hint current.
    other.release();
    EXPECT_EQ (current(), "CLICK | KEY Shift+2 / Mute / unmute audio");
    exit (bar->secondaryButton);

    // Entered at x w, well past 40 %, the primary button shows its display hint with key 1.
    enter (bar->primaryButton, w);
    EXPECT_EQ (current(), "CLICK | KEY 1 / Show / hide display");
    exit (bar->primaryButton);
    EXPECT_EQ (current(), " / ");

    // Events of the bar itself and dividers push nothing.
    bar->mouseEnter (mouseAt (*bar, { 500.0f, 10.0f }));
    enter (bar->viewDivider);
    EXPECT_EQ (current(), " / ");
}

TEST_F (FooterFixture, ThemeChangeRecolours)
{
    applyThemePalette (UiTheme::Light);
    // applyThemeColours makes the bar take the palette that was just applied.
    bar->applyThemeColours();
    EXPECT_EQ (bar->spectralButton.accentColour, ThemeColours::primaryTrace);
    EXPECT_EQ (bar->stereoButton.accentColour, ThemeColours::primaryTrace);
    EXPECT_EQ (bar->ghostButton.accentColour, ThemeColours::referencePrimary);
    EXPECT_EQ (bar->secondaryButton.accentColour, ThemeColours::secondaryTrace);
    EXPECT_EQ (bar->viewPill.accentColour, ThemeColours::accent);

    // Background and the two border lines, rendered.
    const auto image = bar->createComponentSnapshot (bar->getLocalBounds(), true, 1.0f);
    const auto background = juce::Colour (ThemeColours::background);
    EXPECT_EQ (image.getPixelAt (700, 5), background);
    // The border lines are the border colour at alpha 0x4c over the background. nearlyEqual allows
    // for rounding in the blend.
    const auto line = background.overlaidWith (juce::Colour (ThemeColours::border).withAlpha ((juce::uint8) 0x4c));
    EXPECT_TRUE (nearlyEqual (image.getPixelAt (700, 0), line));
    EXPECT_TRUE (nearlyEqual (image.getPixelAt (700, 51), line));
    // Puts the Balanced palette back for the tests that follow.
    applyThemePalette (UiTheme::Balanced);
}
