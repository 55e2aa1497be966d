// The oscilloscope's control interface: limits, tempo and division, the restart on a division
// change, and the curve draw order taken from the stored setting.
#include "OscilloscopeTestSupport.h"

#include "engine/SettingsStore.h"

#include <limits>

using namespace scopetest;

// Adds nothing to ScopeFixture; the tests below use its view and its helpers run, ppqAt and
// samplesPerTick.
class OscilloscopeControls : public ScopeFixture
{
};

TEST_F (OscilloscopeControls, StartsWithTheDefaultsAndLimitsEveryValue)
{
    EXPECT_FLOAT_EQ (view.getVerticalScale(), 0.75f);
    EXPECT_FLOAT_EQ (view.getTimeWindowMs(), 500.0f);
    EXPECT_FLOAT_EQ (view.getBrightness(), 1.0f);
    EXPECT_TRUE (view.isDbCursorEnabled());
    EXPECT_FALSE (view.isSpectralColouring());
    EXPECT_FALSE (view.isSplitView());
    EXPECT_FALSE (view.isFrozen());

    struct Case { float value, expected; };

    // The vertical scale is held in 0.1 to 5: 0 rises to 0.1, 7 falls to 5 and 2.5 passes, so 2.5
    // is left set for the NaN check that follows.
    for (const auto c : { Case { 0.0f, 0.1f }, Case { 7.0f, 5.0f }, Case { 2.5f, 2.5f } })
    {
        view.setVerticalScale (c.value);
        EXPECT_FLOAT_EQ (view.getVerticalScale(), c.expected) << c.value;
    }

    view.setVerticalScale (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (view.getVerticalScale(), 2.5f) << "not a number keeps the scale";

    // Brightness is held in 0 to 2, so 3 becomes 2 and -1 becomes 0.
    for (const auto c : { Case { 3.0f, 2.0f }, Case { -1.0f, 0.0f }, Case { 0.5f, 0.5f } })
    {
        view.setBrightness (c.value);
        EXPECT_FLOAT_EQ (view.getBrightness(), c.expected) << c.value;
    }

    struct IntCase { int value, expected; };

    for (const auto c : { IntCase { -1, 0 }, IntCase { 9, 7 }, IntCase { 3, 3 } })
    {
        view.setTimeDivision (c.value);
        EXPECT_EQ (view.getTimeDivision(), c.expected) << c.value;
    }

    // Unlike the division, an out-of-range channel mode is not clamped to the nearest end: both 7
    // and -2 fall back to 0.
    for (const auto c : { IntCase { 7, 0 }, IntCase { -2, 0 }, IntCase { 2, 2 }, IntCase { 3, 3 } })
    {
        view.setChannelMode (c.value);
        EXPECT_EQ (view.getChannelMode(), c.expected) << c.value;
    }
}

TEST_F (OscilloscopeControls, WindowLengthFollowsTempoAndDivisionAndIgnoresTempoJitter)
{
    // 120 bpm: a beat is 500 ms; "1/16" is a quarter beat, "8bar" 32 beats.
    const float expectedMs[] = { 125.0f, 250.0f, 500.0f, 1000.0f, 2000.0f, 4000.0f, 8000.0f, 16000.0f };

    // Each division step doubles the window, from a quarter beat (125 ms) to 32 beats (16 s).
    for (int division = 0; division < 8; ++division)
    {
        view.setTimeDivision (division);
        EXPECT_FLOAT_EQ (view.getTimeWindowMs(), expectedMs[division]) << division;
    }

    view.setTimeDivision (2);
    // Division 2 is one beat, so at the 20 bpm floor the window is 60,000 / 20 = 3000 ms.
    view.setHostBpm (10.0); // at least 20 bpm
    EXPECT_DOUBLE_EQ (view.getHostBpm(), 20.0);
    EXPECT_FLOAT_EQ (view.getTimeWindowMs(), 3000.0f);

    view.setHostBpm (120.0);
    view.setHostBpm (120.005); // below the 0.01 bpm that counts as a change
    EXPECT_DOUBLE_EQ (view.getHostBpm(), 120.0);

    // At 60 bpm one beat is 1000 ms; the millisecond value changes at once, but the sample length
    // only after a tick (1 s at 48 kHz is 48,000).
    view.setHostBpm (60.0);
    EXPECT_FLOAT_EQ (view.getTimeWindowMs(), 1000.0f);
    run (1);
    EXPECT_EQ (view.getWindowLength(), 48000) << "the window length follows on the next tick";
}

TEST_F (OscilloscopeControls, DivisionChangeRestartsThePictureAndTheSweepWaitsForNewSamples)
{
    // Twenty ticks put samples into the picture, so the restart below has something to clear.
    run (20, true);
    ASSERT_GT (view.getWritePosition(), 0);

    // At 120 bpm "1/2" is 1000 ms, and the change zeroes the write position, the written extent
    // and the loop count.
    view.setTimeDivision (3); // "1/2": 48,000 samples
    EXPECT_EQ (view.getWritePosition(), 0);
    EXPECT_EQ (view.getWrittenExtent(), 0);
    EXPECT_EQ (view.getLoopSamples(), 0);

    // Every value in both windows and in the hue buffer must be back to zero.
    for (const auto* buffer : { &view.getPrimaryWindow(), &view.getSecondaryWindow(), &view.getPrimaryHues() })
        EXPECT_EQ (std::count (buffer->begin(), buffer->end(), 0.0f), (long) buffer->size());

    // The song position is 0.9 of the new window (43,200 samples), but only one tick of samples
    // arrived since the change: the sweep may not run ahead of them.
    ppqAt = [] (long long) { return 1.8; };
    // A song position of 1.8 beats in a 2-beat window asks for 43,200, but the write position is
    // held to the one tick of samples that arrived.
    run (1, true);
    EXPECT_EQ (view.getWindowLength(), 48000);
    EXPECT_EQ (view.getWritePosition(), samplesPerTick);
}

TEST (OscilloscopeCurveOrder, TakesTheRelativeOrderOfTheScopeTracesFromTheStoredSetting)
{
    struct Case { const char* text; std::vector<int> expected; };

    // As asserted: extra entries are dropped, too few or out of range gives 0, 1, 2, repeats are
    // kept, spaces are skipped, and an empty or unreadable field reads as 0.
    for (const auto& c : { Case { "", { 0, 1, 2 } }, Case { "1,2,0,3,4,5", { 1, 2, 0 } }, Case { "2,1", { 0, 1, 2 } },
                           Case { "1,1,1", { 1, 1, 1 } }, Case { "1,,2", { 1, 0, 2 } }, Case { " 2, 1,0", { 2, 1, 0 } },
                           Case { "5,4,3", { 0, 1, 2 } }, Case { "2,x1,1", { 2, 0, 1 } } })
    {
        ASSERT_TRUE (saveCurveDrawOrderText (c.text));
        OscilloscopeView view; // reads the setting when built
        EXPECT_EQ (view.getCurveDrawOrder(), c.expected) << '"' << c.text << '"';

        // A set order is taken as given, even with an index of 7, until loadCurveDrawOrder reads
        // the stored text again.
        view.setCurveDrawOrder ({ 2, 7 }); // later changes are taken as given
        EXPECT_EQ (view.getCurveDrawOrder(), (std::vector<int> { 2, 7 }));
        view.loadCurveDrawOrder();
        EXPECT_EQ (view.getCurveDrawOrder(), c.expected) << '"' << c.text << '"';
    }

    // Clears the stored text so later tests do not build views from the last case.
    saveCurveDrawOrderText ({});
}

TEST_F (OscilloscopeControls, ControlsPointerLeadsBackToTheViewOnlyWhenItIsOne)
{
    bartest::RecordingScopeControls other;
    IOscilloscopeControls* controls = &view;

    // fromControls gives the view back only when the pointer is an OscilloscopeView; another
    // implementation and null both give nullptr.
    EXPECT_EQ (OscilloscopeView::fromControls (controls), &view);
    EXPECT_EQ (OscilloscopeView::fromControls (&other), nullptr);
    EXPECT_EQ (OscilloscopeView::fromControls (nullptr), nullptr);
}
