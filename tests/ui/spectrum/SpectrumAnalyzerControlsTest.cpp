/*
 * Checks the view's controls without audio: setters, their clamps and NaN handling, and which of
 * them mark the curve layer for redraw. Further tests cover the stored and drawn lowest frequency,
 * ghost showing, band-audition forwarding, and the reference-line list with its add, remove and
 * count limits. The curve draw order is checked through the text that saveCurveDrawOrderText
 * stores, which a new view reads when it is constructed. setCurveDrawOrder and resetCurveDrawOrder
 * write that text back and call onCurveDrawOrderChanged. Tests that store text clear it at the
 * end, so later views start from the default order.
 */
#include "engine/SettingsStore.h"
#include "ui/spectrum/CurveLayer.h"
#include "ui/spectrum/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
class SpectrumAnalyzerControls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.stopTimer();
        view.setVisible (true);
        view.setSize (1000, 600);
    }

    // Renders once, which leaves the curve layer clean.
    void renderOnce() { view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f); }

    SpectrumAnalyzer view;
};

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST_F (SpectrumAnalyzerControls, SettersChangeTheStateAndMarkTheCurveLayerOnlyWhenTheDrawingChanges)
{
    // One setter case: what to call, a predicate on the resulting state, and whether the curve
    // layer must be dirty afterwards.
    struct Row
    {
        const char* name;
        std::function<void (SpectrumAnalyzer&)> set;
        std::function<bool (const SpectrumAnalyzer&)> holds;
        bool redraws;
    };

    // Several rows record clamps: brightness to 2 and slope to ±9. A dB range whose max is not
    // above its min gets max = min + 1 (-60 → -59). A 0..0 frequency range becomes 1..2, and a
    // reference line slope is limited to 12. NaN brightness and decay keep their defaults of 1 and
    // 0.95. A setter that leaves the value unchanged, such as scale 5 falling back to the default
    // logarithmic scale, must not mark a redraw.
    const Row table[] = {
        { "primary hidden", [] (auto& v) { v.setPrimaryVisible (false); }, [] (auto&) { return true; }, true },
        { "secondary hidden", [] (auto& v) { v.setSecondaryVisible (false); }, [] (auto&) { return true; }, true },
        { "ghost shown", [] (auto& v) { v.setGhostVisible (true); }, [] (auto&) { return true; }, true },
        { "frozen", [] (auto& v) { v.setFrozen (true); }, [] (auto& v) { return v.isFrozen(); }, false },
        { "channel mode 7 is mid/side", [] (auto& v) { v.setChannelMode (7); },
          [] (auto& v) { return v.getEngine().getChannelMode() == 0; }, true },
        { "channel mode 2", [] (auto& v) { v.setChannelMode (2); }, [] (auto& v) { return v.getEngine().getChannelMode() == 2; }, true },
        { "sidechain available", [] (auto& v) { v.setSidechainAvailable (true); }, [] (auto&) { return true; }, false },
        { "reference overlay", [] (auto& v) { v.setReferenceOverlay (true); }, [] (auto&) { return true; }, true },
        { "peak hold", [] (auto& v) { v.setPeakHold (true); }, [] (auto& v) { return v.isPeakHold(); }, true },
        { "target hidden", [] (auto& v) { v.setTargetVisible (false); }, [] (auto& v) { return ! v.isTargetVisible(); }, true },
        { "fill mode", [] (auto& v) { v.setFillMode (2); }, [] (auto& v) { return v.getFillMode() == 2; }, true },
        { "high dpi off", [] (auto& v) { v.setHighDpi (false); }, [] (auto& v) { return ! v.isHighDpi(); }, true },
        { "tooltip off", [] (auto& v) { v.setShowTooltip (false); }, [] (auto& v) { return ! v.isShowTooltip(); }, false },
        { "interpolation", [] (auto& v) { v.setInterpolation (true); }, [] (auto& v) { return v.isInterpolation(); }, false },
        { "simplify", [] (auto& v) { v.setCurveSimplify (true); }, [] (auto& v) { return v.isCurveSimplify(); }, true },
        { "brightness 5 is 2", [] (auto& v) { v.setBrightness (5.0f); }, [] (auto& v) { return v.getBrightness() == 2.0f; }, true },
        { "brightness NaN ignored", [] (auto& v) { v.setBrightness (notANumber); }, [] (auto& v) { return v.getBrightness() == 1.0f; }, false },
        { "linear scale", [] (auto& v) { v.setFrequencyScale (1); }, [] (auto& v) { return v.getFrequencyScale() == 1; }, true },
        { "scale 5 is logarithmic", [] (auto& v) { v.setFrequencyScale (5); }, [] (auto& v) { return v.getFrequencyScale() == 0; }, false },
        { "split view", [] (auto& v) { v.setSplitView (true); }, [] (auto& v) { return v.isSplitView(); }, true },
        { "db range -60, -80", [] (auto& v) { v.setDbRange (-60.0f, -80.0f); },
          [] (auto& v) { return v.getMinDb() == -60.0f && v.getMaxDb() == -59.0f && v.getEngine().getFloorDb() == -60.0f; }, true },
        { "db range NaN keeps", [] (auto& v) { v.setDbRange (notANumber, notANumber); },
          [] (auto& v) { return v.getMinDb() == -90.0f && v.getMaxDb() == 3.0f; }, true },
        { "frequency range 0, 0", [] (auto& v) { v.setFrequencyRange (0.0f, 0.0f); },
          [] (auto& v) { return v.getMinFrequency() == 1.0f && v.getMaxFrequency() == 2.0f; }, true },
        { "overlap 0 is 2", [] (auto& v) { v.setOverlapFactor (0); }, [] (auto& v) { return v.getOverlapFactor() == 2; }, false },
        { "overlap 32 is 16", [] (auto& v) { v.setOverlapFactor (32); }, [] (auto& v) { return v.getOverlapFactor() == 16; }, false },
        { "smoothing", [] (auto& v) { v.setSmoothingMode (1); }, [] (auto& v) { return v.getSmoothingMode() == 1; }, true },
        { "decay 1.5 is 1", [] (auto& v) { v.setCurveDecay (1.5f); },
          [] (auto& v) { return v.getCurveDecay() == 1.0f && v.getEngine().getDecay() == 1.0f; }, false },
        { "decay NaN ignored", [] (auto& v) { v.setCurveDecay (notANumber); }, [] (auto& v) { return v.getCurveDecay() == 0.95f; }, false },
        { "slope 12 is 9", [] (auto& v) { v.setSlopeDb (12.0f); },
          [] (auto& v) { return v.getSlopeDb() == 9.0f && v.getEngine().getSlopeDb() == 9.0f; }, true },
        { "slope -inf is -9", [] (auto& v) { v.setSlopeDb (-std::numeric_limits<float>::infinity()); },
          [] (auto& v) { return v.getSlopeDb() == -9.0f; }, true },
        { "fft order", [] (auto& v) { v.setFftOrder (10); }, [] (auto& v) { return v.getFftSize() == 1024; }, true },
        { "primary colour", [] (auto& v) { v.setPrimaryColour (juce::Colours::red); },
          [] (auto& v) { return v.getPrimaryColour() == juce::Colours::red; }, true },
        { "reference secondary colour", [] (auto& v) { v.setReferenceSecondaryColour (juce::Colours::blue); },
          [] (auto& v) { return v.getReferenceSecondaryColour() == juce::Colours::blue; }, true },
        { "reference line slope", [] (auto& v) { v.setReferenceLineSlope (1, 20.0f); },
          [] (auto& v) { return v.getReferenceLineSlope (1) == 12.0f; }, true },
        { "reference line of an invalid index", [] (auto& v) { v.setReferenceLineSlope (4, 1.0f); },
          [] (auto& v) { return v.getReferenceLineSlope (4) == 0.0f; }, false },
    };

    for (const auto& row : table)
    {
        // Each row gets a fresh view, so every setter starts from the defaults and the rows cannot
        // affect each other.
        SpectrumAnalyzer fresh;
        fresh.stopTimer();
        fresh.setSize (1000, 600);
        // Rendering once clears the dirty flag, so the check after the setter sees only what the
        // setter did.
        fresh.createComponentSnapshot (fresh.getLocalBounds(), true, 1.0f);
        ASSERT_FALSE (fresh.isCurveLayerDirty());

        row.set (fresh);
        EXPECT_TRUE (row.holds (fresh)) << row.name;
        EXPECT_EQ (fresh.isCurveLayerDirty(), row.redraws) << row.name;
    }
}

TEST_F (SpectrumAnalyzerControls, UsersLowestFrequencySurvivesASmallFftSize)
{
    view.setSampleRate (48000.0);
    view.timerCallback();
    view.setFrequencyRange (20.0f, 20000.0f);
    view.setFftOrder (8);

    // The drawn axis cannot go below one bin width (48000 / 256 = 187.5 Hz), while the stored
    // setting stays at 20 Hz and comes back at order 13.
    EXPECT_FLOAT_EQ (view.getDrawnMinFrequency(), 187.5f) << "drawn from one bin width";
    EXPECT_EQ (view.getMinFrequency(), 20.0f) << "the setting (what is saved) is kept";

    view.setFftOrder (13);
    EXPECT_EQ (view.getDrawnMinFrequency(), 20.0f);
}

TEST_F (SpectrumAnalyzerControls, ShowingTheGhostTwiceCopiesOnlyOnce)
{
    view.setGhostVisible (true);
    const auto shown = view.getGhostDisplayPrimaryDb();
    // A second show while the ghost is already visible leaves the displayed ghost curve unchanged.
    view.setGhostVisible (true);
    EXPECT_EQ (view.getGhostDisplayPrimaryDb(), shown);
}

TEST_F (SpectrumAnalyzerControls, BandAuditionIsForwardedOnlyWhenSomeoneListens)
{
    // With onBandAudition unset the call returns without effect; the later expectation of exactly
    // one call confirms nothing was queued.
    view.setBandAudition (true, 1000.0f, 2.0f, true); // no callback: nothing happens

    std::vector<std::tuple<bool, float, float, bool>> calls;
    view.onBandAudition = [&] (bool a, float c, float q, bool r) { calls.emplace_back (a, c, q, r); };
    view.setBandAudition (true, 1000.0f, 2.0f, true);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0], std::make_tuple (true, 1000.0f, 2.0f, true));
}

TEST_F (SpectrumAnalyzerControls, ReferenceLinesAddRemoveAndCount)
{
    EXPECT_EQ (view.getReferenceLineCount(), 4);
    EXPECT_EQ (view.getReferenceLineLabel (1), "Pink");
    EXPECT_FALSE (view.isReferenceLineEnabled (1));

    view.setReferenceLineCount (3);
    // addReferenceLine returns the new index. A new line is enabled, labelled "Line" plus its
    // index + 1, and gets slope 0, anchor -30 dB and the 0xffaa4488 colour.
    EXPECT_EQ (view.addReferenceLine(), 3);
    EXPECT_EQ (view.getReferenceLineLabel (3), "Line 4");
    EXPECT_EQ (view.getReferenceLineColour (3), juce::Colour (0xffaa4488));
    EXPECT_TRUE (view.isReferenceLineEnabled (3));
    EXPECT_EQ (view.getReferenceLineSlope (3), 0.0f);
    EXPECT_EQ (view.getReferenceLineAnchorDb (3), -30.0f);

    view.setReferenceLineCount (6);
    // At the maximum of six lines, adding returns -1 and the count stays the same.
    EXPECT_EQ (view.addReferenceLine(), -1);
    EXPECT_EQ (view.getReferenceLineCount(), 6);

    // Removing line 0 moves the others down; the freed slot gets a fresh line.
    view.setReferenceLineCount (4);
    view.removeReferenceLine (0);
    EXPECT_EQ (view.getReferenceLineCount(), 3);
    EXPECT_EQ (view.getReferenceLineLabel (0), "Pink");
    EXPECT_EQ (view.getReferenceLineLabel (2), "Line 4");
    view.setReferenceLineCount (4);
    EXPECT_EQ (view.getReferenceLineLabel (3), "Line 4");
    EXPECT_EQ (view.getReferenceLineColour (3), juce::Colour (0xffaa4488));

    // The count is clamped to 0..6.
    view.setReferenceLineCount (-5);
    EXPECT_EQ (view.getReferenceLineCount(), 0);
    view.setReferenceLineCount (10);
    EXPECT_EQ (view.getReferenceLineCount(), 6);

    // The anchor takes any finite value unclamped, and NaN leaves the previous value in place.
    view.setReferenceLineAnchorDb (0, -200.0f);
    EXPECT_EQ (view.getReferenceLineAnchorDb (0), -200.0f) << "no clamp";
    view.setReferenceLineAnchorDb (0, notANumber);
    EXPECT_EQ (view.getReferenceLineAnchorDb (0), -200.0f);
    view.setReferenceLineSlope (0, -20.0f);
    EXPECT_EQ (view.getReferenceLineSlope (0), -12.0f);

    // Out-of-range indices read as a disabled line with slope 0, anchor 0, grey 0xff808080 and an
    // empty label.
    for (int invalid : { -1, 6 })
    {
        EXPECT_EQ (view.getReferenceLineSlope (invalid), 0.0f);
        EXPECT_FALSE (view.isReferenceLineEnabled (invalid));
        EXPECT_EQ (view.getReferenceLineAnchorDb (invalid), 0.0f);
        EXPECT_EQ (view.getReferenceLineColour (invalid), juce::Colour (0xff808080));
        EXPECT_TRUE (view.getReferenceLineLabel (invalid).isEmpty());
    }
}

TEST_F (SpectrumAnalyzerControls, ShrinkingAndGrowingTheCountShowsFreshLines)
{
    // Growing the count again fills slots 2 and 3 with fresh "Line N" entries rather than the
    // earlier lines.
    view.setReferenceLineCount (2);
    view.setReferenceLineCount (4);
    EXPECT_EQ (view.getReferenceLineLabel (2), "Line 3");
    EXPECT_EQ (view.getReferenceLineLabel (3), "Line 4");
    EXPECT_EQ (view.getReferenceLineLabel (1), "Pink") << "lines that stay in use are untouched";
}

TEST (CurveDrawOrder, StoredTextIsReadAtConstruction)
{
    struct Row { const char* text; std::vector<int> expected; };
    // Stored text is split on commas. Ids above 5 are dropped, and any result other than six ids
    // falls back to the default 1,2,0,3,4,5. Empty or non-numeric tokens read as 0, duplicates are
    // kept, and a leading space is accepted.
    const Row table[] = {
        { "", { 1, 2, 0, 3, 4, 5 } },
        { "0,1,2,3,4,5", { 0, 1, 2, 3, 4, 5 } },
        { "1,2,0,3,4", { 1, 2, 0, 3, 4, 5 } },        // five ids: ignored
        { "1,2,0,3,4,5,0", { 1, 2, 0, 3, 4, 5 } },    // seven: ignored
        { "1,2,9,0,3,4,5", { 1, 2, 0, 3, 4, 5 } },    // the 9 is dropped
        { "1,2,0,3,4,", { 1, 2, 0, 3, 4, 0 } },       // the empty last token reads as 0
        { "5,5,5,5,5,5", { 5, 5, 5, 5, 5, 5 } },
        { " 1,2,0,3,4,5", { 1, 2, 0, 3, 4, 5 } },
        { "a,b,c,d,e,f", { 0, 0, 0, 0, 0, 0 } },
    };

    for (const auto& row : table)
    {
        // The text must be stored before the view is built, because the order is read only at
        // construction.
        ASSERT_TRUE (saveCurveDrawOrderText (row.text));
        SpectrumAnalyzer view;
        EXPECT_EQ (view.getCurveDrawOrder(), row.expected) << "'" << row.text << "'";
    }

    // Clears the stored text so later views start from the default order.
    saveCurveDrawOrderText ({});
}

TEST (CurveDrawOrder, SetAndResetStoreTheOrderAndNotify)
{
    SpectrumAnalyzer view;
    int notified = 0;
    view.onCurveDrawOrderChanged = [&] { ++notified; };

    // A six-id order is stored as comma-separated text and notifies once.
    view.setCurveDrawOrder ({ 0, 1, 2, 3, 4, 5 });
    EXPECT_EQ (loadCurveDrawOrder(), "0,1,2,3,4,5");
    EXPECT_EQ (notified, 1);

    // A list of another length changes nothing and does not notify.
    view.setCurveDrawOrder ({ 0, 1, 2 }); // another length: ignored
    EXPECT_EQ (view.getCurveDrawOrder(), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ (notified, 1);

    // Reset stores the default order text and notifies as well.
    view.resetCurveDrawOrder();
    EXPECT_EQ (loadCurveDrawOrder(), "1,2,0,3,4,5");
    EXPECT_EQ (notified, 2);
    EXPECT_EQ (CurveLayer::formatOrder ({}), "");
    saveCurveDrawOrderText ({});
}
