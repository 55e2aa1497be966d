// The "Display" tree against the controls and views: apply, capture, the pill maps.
#include "EditorTestSupport.h"

#include "engine/PresetManager.h"
#include "ui/editor/DisplayStateBinding.h"

using namespace editortest;

namespace
{
using DisplayBinding = EditorFixture;

} // namespace

TEST (DisplayPillMaps, DecayAndSlopeStepsWithTolerance)
{
    struct Case
    {
        float value;
        int decayIndex;
        int slopeIndex;
    };
    const Case cases[] = {
        { 0.0f, 0, 0 },       { 0.0005f, 0, 0 },   { 0.85f, 1, 0 },   { 0.95f, 2, 0 },
        { 0.9505f, 2, 0 },    { 0.99f, 3, 0 },     { 0.5f, 2, 0 },    { 1.5f, 2, 1 },
        { 1.495f, 2, 1 },     { 2.0f, 2, 0 },      { 3.0f, 2, 2 },    { 4.5f, 2, 3 },
        { 6.0f, 2, 4 },       { -1.5f, 2, 0 },
    };
    for (const auto& c : cases)
    {
        // Streaming the value into the expectation names the failing row, since the loop has no
        // trace of its own.
        EXPECT_EQ (decayToPillIndex (c.value, 0.001f), c.decayIndex) << c.value;
        EXPECT_EQ (slopeToPillIndex (c.value, 0.01f), c.slopeIndex) << c.value;
    }
}

// A tree with no properties must leave every captured value as it was, so applying a tree only
// touches the properties it contains.
TEST_F (DisplayBinding, EmptyTreeChangesNothing)
{
    auto& e = open();
    const auto before = e.captureDisplayState();
    e.applyDisplayState (juce::ValueTree ("Display"));
    EXPECT_TRUE (e.captureDisplayState().isEquivalentTo (before));
}

// Each case applies one tree and checks the controls and views that show its values.
TEST_F (DisplayBinding, ApplyClampsAndMapsEveryProperty)
{
    // Every case is applied to this one editor in turn, so properties a case does not set keep the
    // values left by earlier cases; each check looks only at what its own tree set.
    auto& e = open();
    auto& footer = e.getFooterBar();
    auto& hint = e.getHintBar();
    auto& spectrum = e.getSpectrumView();

    struct Case
    {
        juce::ValueTree tree;
        std::function<void()> check;
    };
    // Out-of-range values are clamped or mapped. vScale 9 becomes pill 4 (scale 5.0), channelMode
    // -2 and 9 become 0 and 3, and timeDivision 12 becomes 7. fftOrder 3 and 20 become 8 and 14.
    // viewMode 7 falls back to 0, not to the largest mode. Overlap 32 and 3 both become 4 (pill
    // 1), while 16 is kept (pill 3).
    const Case cases[] = {
        { displayWith ({ { "vScale", 3 } }),
          [&] { EXPECT_EQ (footer.verticalScalePill.getSelectedIndex(), 3); EXPECT_FLOAT_EQ (e.getScopeView().getVerticalScale(), 2.0f); } },
        { displayWith ({ { "vScale", 9 } }),
          [&] { EXPECT_EQ (footer.verticalScalePill.getSelectedIndex(), 4); EXPECT_FLOAT_EQ (e.getScopeView().getVerticalScale(), 5.0f); } },
        { displayWith ({ { "channelMode", -2 } }), [&] { EXPECT_EQ (footer.channelPill.getSelectedIndex(), 0); EXPECT_EQ (processor->getDsp().getChannelMode(), 0); } },
        { displayWith ({ { "channelMode", 9 } }),
          [&] {
              EXPECT_EQ (footer.channelPill.getSelectedIndex(), 3);
              EXPECT_EQ (processor->getDsp().getChannelMode(), 3);
              EXPECT_EQ (e.getScopeView().getChannelMode(), 3);
              EXPECT_EQ (e.getWaterfallView().getChannelMode(), 3);
          } },
        { displayWith ({ { "viewMode", 1 } }), [&] { EXPECT_EQ (e.getViewMode(), 1); EXPECT_EQ (footer.getViewMode(), ViewMode::Oscilloscope); } },
        { displayWith ({ { "viewMode", 7 } }), [&] { EXPECT_EQ (e.getViewMode(), 0); EXPECT_TRUE (spectrum.isVisible()); } },
        { displayWith ({ { "timeDivision", 12 } }),
          [&] { EXPECT_EQ (footer.timeDivisionPill.getSelectedIndex(), 7); EXPECT_EQ (e.getScopeView().getTimeDivision(), 7); } },
        { displayWith ({ { "spectralColoring", true } }),
          [&] { EXPECT_TRUE (footer.spectralButton.getToggleState()); EXPECT_TRUE (e.getScopeView().isSpectralColouring()); } },
        { displayWith ({ { "wtfFftIndex", 5 }, { "wtfScrollSpeed", -1 }, { "wtfColorScheme", 8 } }),
          [&] {
              // A waterfall FFT index of 5 lands on pill 2 with an FFT order of 13. A scroll speed
              // of -1 gives pill 0 at 30 rows per second, and colour scheme 8 is clamped to 3.
              EXPECT_EQ (footer.waterfallFftPill.getSelectedIndex(), 2);
              EXPECT_EQ (footer.scrollSpeedPill.getSelectedIndex(), 0);
              EXPECT_EQ (footer.colourSchemePill.getSelectedIndex(), 3);
              EXPECT_EQ (e.getWaterfallView().getFftOrder(), 13);
              EXPECT_EQ (e.getWaterfallView().getRowsPerSecond(), 30);
              EXPECT_EQ (e.getWaterfallView().getColourScheme(), 3);
          } },
        { displayWith ({ { "wtfReassign", false } }),
          [&] { EXPECT_FALSE (footer.sharpButton.getToggleState()); EXPECT_FALSE (e.getWaterfallView().isReassignEnabled()); } },
        { displayWith ({ { "fftOrder", 3 } }), [&] { EXPECT_EQ (spectrum.getFftOrder(), 8); EXPECT_EQ (hint.fftPill.getSelectedIndex(), 0); } },
        { displayWith ({ { "fftOrder", 20 } }), [&] { EXPECT_EQ (spectrum.getFftOrder(), 14); EXPECT_EQ (hint.fftPill.getSelectedIndex(), 6); } },
        { displayWith ({ { "overlapFactor", 32 } }), [&] { EXPECT_EQ (spectrum.getOverlapFactor(), 4); EXPECT_EQ (hint.overlapPill.getSelectedIndex(), 1); } },
        { displayWith ({ { "overlapFactor", 3 } }), [&] { EXPECT_EQ (spectrum.getOverlapFactor(), 4); EXPECT_EQ (hint.overlapPill.getSelectedIndex(), 1); } },
        { displayWith ({ { "overlapFactor", 16 } }), [&] { EXPECT_EQ (spectrum.getOverlapFactor(), 16); EXPECT_EQ (hint.overlapPill.getSelectedIndex(), 3); } },
        { displayWith ({ { "curveDecay", 0.5 } }), [&] { EXPECT_FLOAT_EQ (spectrum.getCurveDecay(), 0.5f); EXPECT_EQ (hint.decayPill.getSelectedIndex(), 2); } },
        { displayWith ({ { "curveDecay", 0.0005 } }), [&] { EXPECT_EQ (hint.decayPill.getSelectedIndex(), 0); } },
        { displayWith ({ { "slope", 2.0 } }), [&] { EXPECT_FLOAT_EQ (spectrum.getSlopeDb(), 2.0f); EXPECT_EQ (hint.slopePill.getSelectedIndex(), 0); } },
        { displayWith ({ { "slope", 1.495 } }), [&] { EXPECT_EQ (hint.slopePill.getSelectedIndex(), 1); } },
        { displayWith ({ { "smoothing", 7 } }), [&] { EXPECT_EQ (spectrum.getSmoothingMode(), 3); EXPECT_EQ (hint.smoothingPill.getSelectedIndex(), 3); } },
        // Stored copies hold text: the tree's own conversions read it; nonsense reads as 0.
        { displayWith ({ { "fftOrder", "11" }, { "smoothing", "x" } }),
          [&] { EXPECT_EQ (spectrum.getFftOrder(), 11); EXPECT_EQ (spectrum.getSmoothingMode(), 0); } },
        { displayWith ({ { "primaryVisible", false } }),
          [&] { EXPECT_FALSE (footer.primaryButton.getToggleState()); EXPECT_FALSE (processor->isPrimaryVisible()); } },
    };

    // SCOPED_TRACE tags any failure inside the check with the case index, because the lambdas
    // carry no label of their own.
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE ("case " + std::to_string (i));
        e.applyDisplayState (cases[i].tree);
        cases[i].check();
    }
}

// secondaryVisible false and channelMode 1 in one tree: the channel change must not show the
// secondary again, in the footer button, the processor or the captured tree.
TEST_F (DisplayBinding, HiddenSecondaryStaysHiddenThroughAChannelChange)
{
    auto& e = open();
    e.applyDisplayState (displayWith ({ { "secondaryVisible", false }, { "channelMode", 1 } }));
    EXPECT_FALSE (e.getFooterBar().secondaryButton.getToggleState());
    EXPECT_EQ (e.getFooterBar().channelPill.getSelectedIndex(), 1);
    EXPECT_FALSE (processor->isSecondaryVisible());
    EXPECT_FALSE ((bool) e.captureDisplayState().getProperty ("secondaryVisible"));
}

// The capture after the defaults must have the same 17 properties, in the same order and with
// equal values, as a fresh default tree.
TEST_F (DisplayBinding, CaptureAfterTheDefaultsGivesTheDefaultsInOrder)
{
    auto& e = open();
    e.applyDisplayState (createDefaultDisplayState());
    const auto captured = e.captureDisplayState();
    const auto defaults = createDefaultDisplayState();

    ASSERT_EQ (captured.getNumProperties(), 17);
    for (int i = 0; i < 17; ++i)
    {
        EXPECT_EQ (captured.getPropertyName (i), defaults.getPropertyName (i)) << i;
        EXPECT_EQ (captured.getProperty (captured.getPropertyName (i)), defaults.getProperty (defaults.getPropertyName (i)))
            << captured.getPropertyName (i).toString();
    }
    // The default decay of 0.95 is held as a float. Widened to double it reads 0.949999988079071,
    // which shows the capture stores the float value and not 0.95 as a double.
    EXPECT_DOUBLE_EQ ((double) captured.getProperty ("curveDecay"), 0.949999988079071);
    // The preset name is not part of the display state.
    EXPECT_FALSE (captured.hasProperty ("presetName"));
}

// Only the scope is changed, so the footer button stays off while the capture still reports
// spectral colouring on.
TEST_F (DisplayBinding, CaptureReadsSpectralColouringFromTheScope)
{
    auto& e = open();
    e.getScopeView().setSpectralColouring (true);
    EXPECT_FALSE (e.getFooterBar().spectralButton.getToggleState());
    EXPECT_TRUE ((bool) e.captureDisplayState().getProperty ("spectralColoring"));
}

// The views are set directly, without touching the pills. A slope of -2.0 matches no slope pill
// step, yet the capture returns it exactly, so the capture reads the analyser.
TEST_F (DisplayBinding, CaptureReadsTheAnalyserNotThePills)
{
    auto& e = open();
    e.getSpectrumView().setCurveDecay (0.5f);
    e.getSpectrumView().setSlopeDb (-2.0f);
    e.setViewMode (2);
    const auto captured = e.captureDisplayState();
    EXPECT_DOUBLE_EQ ((double) captured.getProperty ("curveDecay"), (double) 0.5f);
    EXPECT_DOUBLE_EQ ((double) captured.getProperty ("slope"), -2.0);
    EXPECT_EQ ((int) captured.getProperty ("viewMode"), 2);
}

// Calling onChange stands in for a user's pick from the pill. Index 0 of the FFT pill is order 8,
// and slope index 4 is 6 dB. Each pick is written to the settings block as well as to the spectrum
// view.
TEST_F (DisplayBinding, AnalysisPillsSetTheAnalyserAndRewriteTheSettingsBlock)
{
    auto& e = open();
    auto& hint = e.getHintBar();
    hint.fftPill.onChange (0);  // "256"
    hint.slopePill.onChange (4); // "+6"
    EXPECT_EQ (e.getSpectrumView().getFftOrder(), 8);
    EXPECT_FLOAT_EQ (e.getSpectrumView().getSlopeDb(), 6.0f);
    EXPECT_EQ (loadSettingInt (SettingsKeys::fftOrder, 0), 8);
    EXPECT_DOUBLE_EQ (loadSettingDouble (SettingsKeys::slopeDb, 0.0), 6.0);

    // Overlap index 3 stores 16, decay index 3 stores about 0.99 and smoothing index 2 stores 2.
    // The decay is compared with a margin because it passes through a float.
    hint.overlapPill.onChange (3);
    hint.decayPill.onChange (3);
    hint.smoothingPill.onChange (2);
    EXPECT_EQ (loadSettingInt (SettingsKeys::overlapFactor, 0), 16);
    EXPECT_NEAR (loadSettingDouble (SettingsKeys::curveDecay, 0.0), 0.99, 1.0e-6);
    EXPECT_EQ (loadSettingInt (SettingsKeys::smoothingMode, 0), 2);
}

// The settings are written before open(), so the editor reads them as it is built. Order 11 shows
// as FFT pill 3 (orders 8 to 14 on indices 0 to 6), decay 0.85 as pill 1 and slope 3.0 as pill 2.
TEST_F (DisplayBinding, PillsStartFromTheStoredSpectrumSettings)
{
    saveSettingInt (SettingsKeys::fftOrder, 11);
    saveSettingDouble (SettingsKeys::curveDecay, 0.85);
    saveSettingDouble (SettingsKeys::slopeDb, 3.0);
    auto& e = open();
    EXPECT_EQ (e.getSpectrumView().getFftOrder(), 11);
    EXPECT_EQ (e.getHintBar().fftPill.getSelectedIndex(), 3);
    EXPECT_EQ (e.getHintBar().decayPill.getSelectedIndex(), 1);
    EXPECT_EQ (e.getHintBar().slopePill.getSelectedIndex(), 2);
}
