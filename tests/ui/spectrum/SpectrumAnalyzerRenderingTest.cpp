#include "engine/SettingsStore.h"
#include "support/TempHome.h"
#include "ui/look/BarTestSupport.h"
#include "ui/look/ThemeColours.h"
#include "ui/spectrum/SpectrumAnalyzer.h"
#include "ui/spectrum/SpectrumAxes.h"
#include "ui/spectrum/TargetCurveFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
constexpr double rate = 48000.0;
constexpr double twoPi = 6.283185307179586;

// A 1000 x 600 view (plot 40, 24, 938, 550) at 48 kHz, stepped by the test.
class SpectrumAnalyzerRendering : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.stopTimer();
        view.setVisible (true);
        view.setSize (1000, 600);
        view.setSampleRate (rate);
        view.timerCallback();
        view.setPrimaryColour (juce::Colours::red);
        view.setSecondaryColour (juce::Colours::blue);
    }

    // Feeds a bin-centred sine (left and right amplitudes) until frames of it were analysed.
    void feedSine (int bin, double left, double right)
    {
        const double f = bin * rate / view.getFftSize();

        for (int tick = 0; tick < 24; ++tick)
        {
            juce::AudioBuffer<float> block (2, 768);

            for (int i = 0; i < 768; ++i, ++position)
            {
                const double s = std::sin (twoPi * f * (double) position / rate);
                block.setSample (0, i, (float) (left * s));
                block.setSample (1, i, (float) (right * s));
            }

            view.pushBuffer (block);
            view.timerCallback();
        }
    }

    juce::Image snapshot() { return view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f); }

    float xOf (float frequency) const { return 40.0f + view.getAxis().frequencyToX (frequency, 938.0f); }
    float yOf (float level) const { return view.getAxis().levelToY (level, 24.0f, 550.0f); }

    static bool isReddish (juce::Colour c) { return c.getRed() > 150 && c.getGreen() < 90 && c.getBlue() < 90; }
    static bool isBluish (juce::Colour c) { return c.getBlue() > 150 && c.getRed() < 90 && c.getGreen() < 90; }

    SpectrumAnalyzer view;
    long long position = 0;
};

int countInk (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    int ink = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ink += image.getPixelAt (x, y) != background ? 1 : 0;

    return ink;
}
} // namespace

TEST_F (SpectrumAnalyzerRendering, PlotLayoutFollowsTheViewAndThePianoStrip)
{
    EXPECT_EQ (view.getPlotBounds(), juce::Rectangle<float> (40, 24, 938, 550));
    EXPECT_TRUE (view.pianoStripBounds().isEmpty());

    view.setPianoKeyboard (true);
    EXPECT_EQ (view.getPlotBounds(), juce::Rectangle<float> (40, 24, 938, 534));
    EXPECT_EQ (view.pianoStripBounds(), juce::Rectangle<float> (40, 558, 938, 16));
    EXPECT_EQ (view.plotAreaBounds(), juce::Rectangle<int> (40, 24, 938, 550));
}

TEST_F (SpectrumAnalyzerRendering, GridLinesAndLabelsSitWhereTheAxisPutsThem)
{
    const auto image = snapshot();
    const auto background = juce::Colour (ThemeColours::background);
    const int midY = 300;

    // Major frequency lines (1 kHz, 10 kHz) are drawn over the background; a column a few
    // pixels aside, between lines, is not.
    for (float f : { 1000.0f, 10000.0f })
    {
        const int x = (int) xOf (f);
        EXPECT_NE (image.getPixelAt (x, midY), background) << f << " Hz";
    }

    EXPECT_EQ (image.getPixelAt ((int) xOf (1000.0f) + 4, midY + 3), background);

    // Level lines: -30 dB (labelled) and -25 dB (minor) rows carry the grid.
    EXPECT_NE (image.getPixelAt (500, (int) yOf (-30.0f)), background);
    EXPECT_NE (image.getPixelAt (500, (int) yOf (-25.0f)), background);
    EXPECT_EQ (image.getPixelAt (500, (int) yOf (-27.5f)), background);

    // Labels: "1k" under the plot at its line, "-30" left of the plot at its row; nothing
    // where no label belongs.
    const int labelTop = 24 + 550 + 6;
    EXPECT_GT (countInk (image, { (int) xOf (1000.0f) - 15, labelTop, 30, 16 }, background), 10);
    EXPECT_GT (countInk (image, { 6, (int) yOf (-30.0f) - 7, 26, 14 }, background), 10);
    EXPECT_EQ (countInk (image, { (int) xOf (300.0f) - 10, labelTop, 20, 16 }, background), 0);
    EXPECT_EQ (countInk (image, { 6, (int) yOf (-35.0f) - 3, 26, 6 }, background), 0);

    // With the axis starting at 25 Hz the "20" label is gone.
    view.setFrequencyRange (25.0f, 20000.0f);
    const auto narrowed = snapshot();
    EXPECT_EQ (countInk (narrowed, { 25, labelTop, 20, 16 }, background), 0);
}

TEST_F (SpectrumAnalyzerRendering, BandAndPianoStripsAtTheirEdges)
{
    const auto background = juce::Colour (ThemeColours::background);
    auto image = snapshot();

    // The separator after "Low" (300 Hz) in the band strip, and its bottom rule.
    const int separatorX = (int) xOf (300.0f);
    EXPECT_NE (image.getPixelAt (separatorX, 10), background);
    EXPECT_NE (image.getPixelAt (500, 19), background);
    EXPECT_EQ (image.getPixelAt (500, 21), background);

    view.setBandHints (false);
    image = snapshot();
    EXPECT_EQ (image.getPixelAt (separatorX, 10), background);
    EXPECT_EQ (countInk (image, { 40, 3, 938, 17 }, background), 0);

    view.setPianoKeyboard (true);
    image = snapshot();
    const juce::Colour whiteKey (0xff8da492);
    int whiteKeyPixels = 0;

    for (int x = 40; x < 978; ++x)
        whiteKeyPixels += image.getPixelAt (x, 570) == whiteKey ? 1 : 0;

    EXPECT_GT (whiteKeyPixels, 938 / 2) << "the strip's lower half is mostly white keys";
    EXPECT_NE (image.getPixelAt (500, 556), whiteKey) << "the strip starts below the plot";
    EXPECT_NE (image.getPixelAt (500, 575), whiteKey) << "and is 16 px high";

    // A black key: C#4 (note 61) centred at its frequency, in the strip's upper part.
    EXPECT_EQ (image.getPixelAt ((int) std::round (xOf (PianoKeys::noteFrequency (61.0f))), 561), juce::Colour (0xff0f1d15));
}

TEST_F (SpectrumAnalyzerRendering, SineCurvePeaksWhereItBelongs)
{
    feedSine (171, 1.0, 1.0); // mid at 0 dB, side silent
    const auto image = snapshot();

    // The topmost red pixel of the plot lies at the sine's frequency and level.
    int topY = 10000, topX = -1;

    for (int y = 24; y < 574 && topX < 0; ++y)
        for (int x = 40; x < 978; ++x)
            if (isReddish (image.getPixelAt (x, y)))
            {
                topY = y;
                topX = x;
                break;
            }

    const float expectedX = xOf (171.0f * (float) rate / 8192.0f);
    EXPECT_NEAR (topX, expectedX, 3.0);
    EXPECT_NEAR (topY, yOf (0.0f), 2.0);
    EXPECT_FALSE (isBluish (image.getPixelAt ((int) expectedX, (int) yOf (0.0f) + 1))) << "the side curve stays at the floor";
}

TEST_F (SpectrumAnalyzerRendering, DrawOrderDecidesWhichCurveIsOnTop)
{
    feedSine (171, 1.0, 0.0); // mid and side both at -6 dB: the two curves coincide

    // Probe the curves' shared outline on the peak's flank, away from the top.
    const float peakX = xOf (171.0f * (float) rate / 8192.0f);
    const auto probe = [&]
    {
        const auto image = snapshot();
        int red = 0, blue = 0;

        for (int y = 24; y < 574; ++y)
            for (int x = (int) peakX - 30; x < (int) peakX + 30; ++x)
            {
                red += isReddish (image.getPixelAt (x, y)) ? 1 : 0;
                blue += isBluish (image.getPixelAt (x, y)) ? 1 : 0;
            }

        return std::make_pair (red, blue);
    };

    view.setCurveDrawOrder ({ 0, 1, 2, 3, 4, 5 }); // secondary (blue) over primary
    const auto [redUnder, blueOver] = probe();
    view.setCurveDrawOrder ({ 0, 2, 1, 3, 4, 5 }); // primary (red) over secondary
    const auto [redOver, blueUnder] = probe();

    EXPECT_GT (blueOver, redUnder);
    EXPECT_GT (redOver, blueUnder);

    // The reference lines over or under the curves: a flat line at -60 dB runs through the
    // solid-filled peak; whichever layer comes later owns the pixels where they overlap.
    view.setFillMode (2);
    view.setReferenceLineCount (1);
    view.setReferenceLineColour (0, juce::Colours::lime);
    view.setReferenceLineSlope (0, 0.0f);
    view.setReferenceLineAnchorDb (0, -60.0f);
    view.setReferenceLineEnabled (0, true);

    const auto limeAtLineRow = [&]
    {
        const auto image = snapshot();
        int lime = 0;

        for (int x = 40; x < 978; ++x)
        {
            const auto c = image.getPixelAt (x, (int) yOf (-60.0f));
            lime += (c.getGreen() > 150 && c.getRed() < 120 && c.getBlue() < 120) ? 1 : 0;
        }

        return lime;
    };

    view.setCurveDrawOrder ({ 0, 4, 1, 2, 3, 5 }); // lines under the curves
    const int limeUnder = limeAtLineRow();
    view.setCurveDrawOrder ({ 0, 1, 2, 3, 5, 4 }); // lines on top
    const int limeOver = limeAtLineRow();
    EXPECT_GT (limeOver, limeUnder);

    saveCurveDrawOrderText ({});
}

TEST_F (SpectrumAnalyzerRendering, ReferenceLinesPivotAtOneKilohertz)
{
    view.setReferenceLineCount (1);
    view.setReferenceLineColour (0, juce::Colours::lime);
    view.setReferenceLineSlope (0, -6.0f);
    view.setReferenceLineAnchorDb (0, -30.0f);
    view.setReferenceLineEnabled (0, true);
    view.setReferenceLineLabel (0, {});

    auto isLime = [] (juce::Colour c) { return c.getGreen() > 120 && c.getRed() < 100 && c.getBlue() < 100; };
    auto limeNear = [&] (const juce::Image& image, float x, float y)
    {
        for (int dy = -1; dy <= 1; ++dy)
            if (isLime (image.getPixelAt (juce::roundToInt (x), juce::roundToInt (y) + dy)))
                return true;

        return false;
    };

    auto image = snapshot();
    EXPECT_TRUE (limeNear (image, xOf (1000.0f), yOf (-30.0f))) << "anchor at 1 kHz";
    EXPECT_TRUE (limeNear (image, xOf (4000.0f), yOf (-42.0f))) << "-6 dB per octave, two octaves up";
    EXPECT_TRUE (limeNear (image, xOf (250.0f), yOf (-18.0f)));

    // The view's tilt adds to the line's slope: pink (-3) under a +3 tilt is flat.
    view.setReferenceLineSlope (0, -3.0f);
    view.setSlopeDb (3.0f);
    image = snapshot();
    EXPECT_TRUE (limeNear (image, xOf (100.0f), yOf (-30.0f)));
    EXPECT_TRUE (limeNear (image, xOf (10000.0f), yOf (-30.0f)));

    // A disabled line draws nothing.
    view.setReferenceLineEnabled (0, false);
    image = snapshot();
    EXPECT_FALSE (limeNear (image, xOf (1000.0f), yOf (-30.0f)));
}

TEST_F (SpectrumAnalyzerRendering, GlowAppearsWithContentBelowTwentyHertz)
{
    const auto quiet = snapshot().getPixelAt (42, 300);
    feedSine (2, 1.0, 1.0); // 11.7 Hz
    ASSERT_GT (view.getGlowLevel(), 0.5f);
    const auto glowing = snapshot().getPixelAt (42, 300);
    EXPECT_GT (glowing.getRed(), quiet.getRed() + 20) << "orange at the plot's left edge";
}

TEST_F (SpectrumAnalyzerRendering, LoadedTargetCurveIsDrawnDashedAtItsLevels)
{
    // A flat -40 dB target written the way the view saves one, at the view's own grid.
    const std::vector<float> flat (4097, -40.0f);
    TargetCurveFile::Contents contents;
    contents.fftSize = 8192;
    contents.numBins = 4097;
    contents.sampleRate = rate;
    contents.primaryDb = &flat;
    contents.secondaryDb = &flat;
    const auto file = ovelin::test::makeScratchDir ("flat-target").getChildFile ("flat-target.json");
    ASSERT_TRUE (TargetCurveFile::saveText (file, TargetCurveFile::writeTargetCurveJson (contents)).wasOk());

    view.setReferencePrimaryColour (juce::Colours::yellow); // the target takes the ghost's colours
    view.setReferenceSecondaryColour (juce::Colours::yellow);
    ASSERT_TRUE (view.loadTargetCurveFrom (file));
    EXPECT_TRUE (view.hasTargetCurve());

    auto yellowOnRow = [&] (const juce::Image& image)
    {
        int yellow = 0;

        for (int x = 40; x < 978; ++x)
            for (int dy = -1; dy <= 1; ++dy)
            {
                const auto c = image.getPixelAt (x, (int) yOf (-40.0f) + dy);
                yellow += (c.getRed() > 120 && c.getGreen() > 120 && c.getBlue() < 90) ? 1 : 0;
            }

        return yellow;
    };

    const int dashed = yellowOnRow (snapshot());
    EXPECT_GT (dashed, 938 / 3) << "a dashed line along -40 dB";
    EXPECT_LT (dashed, 3 * 938) << "with gaps";

    view.setTargetVisible (false);
    EXPECT_EQ (yellowOnRow (snapshot()), 0);

    view.setTargetVisible (true);
    view.setDbRange (-60.0f, 0.0f); // the dashes follow a range change
    const auto image = snapshot();
    int moved = 0;

    for (int x = 40; x < 978; ++x)
    {
        const auto c = image.getPixelAt (x, (int) yOf (-40.0f));
        moved += (c.getRed() > 120 && c.getGreen() > 120 && c.getBlue() < 90) ? 1 : 0;
    }

    EXPECT_GT (moved, 938 / 4);
    view.clearTargetCurve();
    EXPECT_FALSE (view.hasTargetCurve());
    file.deleteFile();
}

// The composed frame (one opaque image per paint) and the two separate layers draw the
// same picture: every layer at once (strips, glow, ghost, gradient and solid fills, peak
// hold, reference lines, split view), with the curves composed straight onto the backdrop
// instead of onto a transparent layer first, which may round a channel differently.
TEST_F (SpectrumAnalyzerRendering, ComposedFrameMatchesTheSeparateLayers)
{
    view.setPianoKeyboard (true);
    view.setPeakHold (true);
    view.setGhostVisible (true);
    view.setReferenceLineCount (6);

    for (int i = 0; i < 6; ++i)
        view.setReferenceLineEnabled (i, true);

    for (int tick = 0; tick < 24; ++tick) // a ghost louder than the live curves, and glow below 20 Hz
    {
        juce::AudioBuffer<float> block (2, 768);

        for (int i = 0; i < 768; ++i, ++position)
        {
            const double t = (double) position / rate;
            const double sub = 0.8 * std::sin (twoPi * 8.0 * t);
            block.setSample (0, i, (float) (0.5 * std::sin (twoPi * 997.0 * t) + sub));
            block.setSample (1, i, (float) (0.25 * std::sin (twoPi * 3001.0 * t) + sub));
        }

        view.pushGhostBuffer (block);
        block.applyGain (0.3f);
        view.pushBuffer (block);
        view.timerCallback();
    }

    ASSERT_GT (view.getGlowLevel(), 0.1f);

    for (const auto& [fill, split] : { std::pair { 1, true }, std::pair { 2, false }, std::pair { 0, false } })
    {
        view.setFillMode (fill);
        view.setSplitView (split);

        view.setFrameComposition (false);
        const auto layered = snapshot();
        view.setFrameComposition (true);
        const auto composed = snapshot();

        // 8-bit rounding: a channel may differ by a few levels where a curve's translucent
        // fill or edge meets the background; nowhere by more than that.
        int worst = 0;

        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 1000; ++x)
            {
                const auto a = layered.getPixelAt (x, y);
                const auto b = composed.getPixelAt (x, y);
                worst = std::max ({ worst, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                    std::abs (a.getBlue() - b.getBlue()) });
            }

        EXPECT_LE (worst, 4) << "fill " << fill << (split ? ", split" : "");
    }
}

TEST_F (SpectrumAnalyzerRendering, AudioTicksRepaintOnlyThePlotAndOnlyWhenACurveMoved)
{
    auto& repaints = bartest::RepaintCounter::installOn (view);
    const auto plot = view.getPlotBounds().getSmallestIntegerContainer().expanded (1);

    auto tick = [&] (int samples, double amplitude)
    {
        juce::AudioBuffer<float> block (2, std::max (1, samples));

        for (int i = 0; i < block.getNumSamples(); ++i, ++position)
            for (int channel = 0; channel < 2; ++channel)
                block.setSample (channel, i, (float) (amplitude * std::sin (twoPi * 997.0 * (double) position / rate)));

        repaints.reset();

        if (samples > 0)
            view.pushBuffer (block);

        view.timerCallback();
    };

    // A moving signal: every tick that completes a frame repaints, and only the plot (the
    // band strip, the axis labels and the margins stay as they are).
    for (int i = 0; i < 24; ++i)
        tick (768, 0.5 * (1 + i % 3));

    tick (view.getHopSize(), 0.1);
    EXPECT_GT (repaints.count, 0);
    EXPECT_TRUE (plot.contains (repaints.areas.getBounds())) << repaints.areas.getBounds().toString();

    // Samples that complete no frame redraw the same curves (no interpolation): no repaint.
    tick (view.getHopSize() / 4, 0.1);
    EXPECT_EQ (repaints.count, 0);
    tick (0, 0.0);
    EXPECT_EQ (repaints.count, 0);

    // With the cursor readout up (it shows the level under the cursor) the whole view.
    view.mouseMove (bartest::mouseAt (view, { xOf (997.0f), 300.0f }));
    ASSERT_TRUE (view.isCursorVisible());
    tick (view.getHopSize(), 0.3);
    EXPECT_EQ (repaints.areas.getBounds(), view.getLocalBounds());
    view.mouseExit (bartest::mouseAt (view, { 2000.0f, 2000.0f }));

    // Frozen: audio keeps arriving, nothing is redrawn.
    view.setFrozen (true);
    tick (view.getHopSize(), 0.8);
    EXPECT_EQ (repaints.count, 0);
    view.setFrozen (false);

    // Silence: the curves decay to the floor and then stop moving, and so do the repaints
    // (still: no repaint over several frames' worth of ticks).
    const int ticksPerFrame = view.getHopSize() / 768 + 1;
    int ticks = 0, quietTicks = 0;

    for (; quietTicks < 4 * ticksPerFrame && ticks < 5000; ++ticks)
    {
        tick (768, 0.0);
        quietTicks = repaints.count == 0 ? quietTicks + 1 : 0;
    }

    EXPECT_LT (ticks, 5000) << "the curves never settled";
}

TEST_F (SpectrumAnalyzerRendering, CachedReferenceLinesFollowEveryChange)
{
    // The composed frame keeps the lines as a cached layer; after each change it must draw
    // what the two-layer path (which draws the lines afresh) draws.
    for (int i = 0; i < 4; ++i)
        view.setReferenceLineEnabled (i, true);

    feedSine (171, 0.5, 0.2);

    auto worstDifference = [&]
    {
        view.setFrameComposition (false);
        const auto layered = snapshot();
        view.setFrameComposition (true);
        const auto composed = snapshot();
        int worst = 0;

        for (int y = 0; y < composed.getHeight(); ++y)
            for (int x = 0; x < composed.getWidth(); ++x)
            {
                const auto a = layered.getPixelAt (x, y);
                const auto b = composed.getPixelAt (x, y);
                worst = std::max ({ worst, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                    std::abs (a.getBlue() - b.getBlue()) });
            }

        return worst;
    };

    const std::vector<std::pair<const char*, std::function<void()>>> changes {
        { "colour", [&] { view.setReferenceLineColour (0, juce::Colours::lime); } },
        { "label", [&] { view.setReferenceLineLabel (1, "Tilt"); } },
        { "slope", [&] { view.setReferenceLineSlope (2, -6.0f); } },
        { "anchor", [&] { view.setReferenceLineAnchorDb (2, -12.0f); } },
        { "disabled", [&] { view.setReferenceLineEnabled (0, false); } },
        { "added", [&] { view.setReferenceLineEnabled (5, true); } },
        { "level range", [&] { view.setDbRange (-60.0f, 0.0f); } },
        { "split view", [&] { view.setSplitView (true); } },
        { "size", [&] { view.setSize (800, 500); } },
    };

    ASSERT_LE (worstDifference(), 4);

    for (const auto& [name, change] : changes)
    {
        snapshot(); // the cache is filled before the change
        change();
        EXPECT_LE (worstDifference(), 4) << name;
    }
}

// Not a check: with OVELIN_SNAPSHOT_DIR set, writes a busy view (all strips, reference
// lines, ghost, hold, gradient fill, split view) as a PNG for a person to look at.
TEST_F (SpectrumAnalyzerRendering, SnapshotForInspection)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("OVELIN_SNAPSHOT_DIR", {});

    if (folder.isEmpty())
        GTEST_SKIP() << "OVELIN_SNAPSHOT_DIR not set";

    view.setPianoKeyboard (true);
    view.setFillMode (1);
    view.setPeakHold (true);
    for (int i = 0; i < 4; ++i)
        view.setReferenceLineEnabled (i, true);
    feedSine (171, 1.0, 0.3);

    for (bool split : { false, true })
    {
        view.setSplitView (split);
        juce::File file (folder + (split ? "/spectrum-split.png" : "/spectrum.png"));
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (snapshot(), out);
    }
}
