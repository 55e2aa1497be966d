// The oscilloscope's picture at 600 x 300 (plot 40, 24, 538 x 250): layout, amplitude mapping
// and clamping, the amplitude and time grids with their labels, the full-scale lines, the
// spectral colours of each sweep, brightness, reference colours and the curve draw order.
#include "OscilloscopeTestSupport.h"
#include "ViewTestSupport.h"

#include "ui/look/ThemeColours.h"

#include <cmath>

using namespace scopetest;

namespace
{
constexpr int centreRow = 149;   // 24 + 250 / 2
constexpr int probeColumn = 48;  // between the left edge and the first minor time line (56.8)

bool isBluish (juce::Colour c) { return c.getBlue() > 150 && c.getRed() < 100 && c.getGreen() < 100; }

/** The first and last row of the column in which the predicate holds; (-1, -1) when none. */
std::pair<int, int> rowsWhere (const juce::Image& image, int x, const std::function<bool (juce::Colour)>& predicate)
{
    int first = -1, last = -1;

    for (int y = 0; y < image.getHeight(); ++y)
        if (predicate (image.getPixelAt (x, y)))
        {
            if (first < 0)
                first = y;

            last = y;
        }

    return { first, last };
}
} // namespace

class OscilloscopeRendering : public ScopeFixture
{
protected:
    juce::Colour background() const { return juce::Colour (ThemeColours::background); }
};

TEST_F (OscilloscopeRendering, PlotLeavesRoomForTheLabelsAndNeverGoesNegative)
{
    EXPECT_EQ (view.getPlotArea(), juce::Rectangle<float> (40, 24, 538, 250));

    view.setSize (30, 20);
    EXPECT_EQ (view.getPlotArea(), juce::Rectangle<float> (40, 24, 0, 0));
    run (2);
    snapshot(); // a plot without area draws no grid, no traces and no readout, and does not fail

    view.setSize (1076, 484);
    EXPECT_EQ (view.getPlotArea(), juce::Rectangle<float> (40, 24, 1014, 434));
}

TEST_F (OscilloscopeRendering, AmplitudeMapsToRowsAndIsClampedToItsArea)
{
    // y = centre - sample x half-height x scale, clamped to the trace's area.
    struct Case { float level, scale; bool split; float expectedY; };

    for (const auto c : { Case { 0.5f, 0.75f, false, 102.125f },  // 149 - 0.5 x 125 x 0.75
                          Case { -0.5f, 0.75f, false, 195.875f }, // 149 + 46.875
                          Case { 0.5f, 1.0f, false, 86.5f },      // 149 - 62.5
                          Case { 0.5f, 5.0f, false, 24.0f },      // clamped to the plot's top
                          Case { -0.5f, 5.0f, false, 274.0f },    // clamped to the plot's bottom
                          Case { 0.5f, 1.0f, true, 55.25f },      // upper half: 86.5 - 0.5 x 62.5
                          Case { 0.5f, 5.0f, true, 24.0f } })     // clamped to the upper half's top
    {
        left = right = [c] (long long) { return c.level; }; // mid = level, side = 0
        view.setVerticalScale (c.scale);
        view.setSplitView (c.split);
        run (32); // the whole window

        // A constant level is a span from y to y + 1, outlined with a 1-pixel stroke; a line on the
        // plot's edge is clipped there, so its blended rows count by red dominance.
        const auto image = snapshot();
        const auto [first, last] = rowsWhere (image, 300, [] (juce::Colour p)
                                              { return p.getRed() > p.getGreen() + 60 && p.getRed() > p.getBlue() + 60; });
        ASSERT_GE (first, 0) << c.level << " at scale " << c.scale;
        EXPECT_NEAR ((first + last) * 0.5f, c.expectedY + 0.5f, 1.5f) << c.level << " at scale " << c.scale << (c.split ? " split" : "");
        EXPECT_LE (last - first, 3) << "a constant level is a thin line";
    }
}

TEST_F (OscilloscopeRendering, AmplitudeGridHasQuarterAndFainterEighthLines)
{
    const auto image = snapshot();
    const auto bg = background();
    auto contrast = [&] (int row)
    {
        const auto p = image.getPixelAt (probeColumn, row);
        return std::abs (p.getRed() - bg.getRed()) + std::abs (p.getGreen() - bg.getGreen()) + std::abs (p.getBlue() - bg.getBlue());
    };

    // Quarter lines (k = 0.25, 0.5, 0.75 of the half-height 125 around 149) and eighth lines.
    const int quarterRows[] = { 117, 180, 86, 211 };
    const int eighthRows[] = { 133, 164, 102, 195, 70, 227 };

    for (const int row : quarterRows)
        EXPECT_GT (contrast (row), 0) << "quarter line at " << row;

    for (const int row : eighthRows)
    {
        EXPECT_GT (contrast (row), 0) << "eighth line at " << row;
        EXPECT_LT (contrast (row), contrast (117)) << "eighth lines are fainter, at " << row;
    }

    EXPECT_GT (contrast (centreRow), contrast (117)) << "the centre line is the strongest";

    for (const int row : { 125, 140, 110, 160 })
        EXPECT_EQ (contrast (row), 0) << "between lines at " << row;
}

TEST_F (OscilloscopeRendering, FullScaleLinesOnlyBelowScaleOneAndNotInSplitView)
{
    // Scale 0.6 puts amplitude 1 at 149 - 75 = row 74, where no grid line lies.
    const auto bg = background();
    view.setVerticalScale (0.6f);
    EXPECT_NE (snapshot().getPixelAt (probeColumn, 74), bg);
    EXPECT_NE (snapshot().getPixelAt (probeColumn, 224), bg);

    view.setSplitView (true);
    EXPECT_EQ (snapshot().getPixelAt (probeColumn, 74), bg);

    view.setSplitView (false);
    view.setVerticalScale (1.5f); // amplitude 1 would be at row 65
    EXPECT_EQ (snapshot().getPixelAt (probeColumn, 65), bg);
}

TEST_F (OscilloscopeRendering, TimeGridHasEightMajorLinesAndEverySecondOneLabelled)
{
    // 500 ms: major lines every 62.5 ms at x = 40 + 538 t / 500, labels at 0, 125, 250, 375, 500 ms.
    const auto image = snapshot();
    const auto bg = background();
    const juce::Rectangle<int> labelRow (0, 276, 600, 14);

    for (int k = 0; k <= 8; ++k)
    {
        const int x = (int) (40.0f + 538.0f * (float) k / 8.0f);
        EXPECT_NE (image.getPixelAt (x, 60), bg) << "major line " << k;

        const int ink = countPixels (image, labelRow.withX (x - 8).withWidth (16), [bg] (juce::Colour c) { return c != bg; });

        if (k % 2 == 0)
            EXPECT_GT (ink, 5) << "label under line " << k;
        else
            EXPECT_EQ (ink, 0) << "no label under line " << k;
    }

    // Zoomed in twice, every major line of the visible half is labelled.
    view.mouseWheelMove (mouseAt (view, { 40.0f, 100.0f }), juce::MouseWheelDetails { 0.0f, 0.5f, false, false, false });
    ASSERT_FLOAT_EQ (view.getZoom(), 2.0f);
    const auto zoomed = snapshot();

    for (int k = 0; k <= 4; ++k)
    {
        const int x = (int) (40.0f + 538.0f * (float) k / 4.0f);
        EXPECT_GT (countPixels (zoomed, labelRow.withX (x - 8).withWidth (16), [bg] (juce::Colour c) { return c != bg; }), 5)
            << "zoomed label " << k;
    }
}

TEST (OscilloscopeLabels, TextsOfTheTimeAndAmplitudeAxes)
{
    struct TimeCase { double ms; const char* text; };

    for (const auto c : { TimeCase { 0.0, "0ms" }, TimeCase { 125.0, "125ms" }, TimeCase { 62.5, "62ms" },
                          TimeCase { 500.0, "500ms" }, TimeCase { 1000.0, "1.0s" }, TimeCase { 1500.0, "1.5s" },
                          TimeCase { 2000.0, "2.0s" } })
        EXPECT_EQ (OscilloscopeView::timeLabelText (c.ms), c.text) << c.ms;

    struct AmplitudeCase { float height, scale; const char* text; };

    for (const auto c : { AmplitudeCase { 1.0f, 0.75f, "1.33" }, AmplitudeCase { 0.5f, 0.75f, "0.67" },
                          AmplitudeCase { -1.0f, 0.75f, "-1.33" }, AmplitudeCase { 0.0f, 0.75f, "0" },
                          AmplitudeCase { 1.0f, 2.0f, "0.50" } })
        EXPECT_EQ (OscilloscopeView::amplitudeLabelText (c.height, c.scale), c.text) << c.height << " / " << c.scale;
}

TEST_F (OscilloscopeRendering, SpectralColouringDrawsEachSweepInItsOwnHues)
{
    // The first half of each sweep one tone, the second half another: the columns must carry the
    // hues of what was written into them in this sweep, also on the very first sweep. (The right
    // half is measured from 380 on: up to 2,048 samples after the change of tone, the analysis
    // still sees the previous one.)
    view.setSpectralColouring (true);

    auto meanHue = [this] (int fromX, int toX)
    {
        const auto image = snapshot();
        double sum = 0.0;
        int n = 0;

        for (int y = 24; y < 274; ++y)
            for (int x = fromX; x < toX; ++x)
            {
                const auto c = image.getPixelAt (x, y);

                if (std::abs (y - centreRow) > 6 && c.getSaturation() > 0.6f && c.getBrightness() > 0.6f)
                {
                    sum += c.getHue();
                    ++n;
                }
            }

        return n > 200 ? (float) (sum / n) : -1.0f;
    };

    const float lowHue = (float) (std::log2 (100.0 / 20.0) / std::log2 (1000.0) * 0.83);  // about 0.19
    const float highHue = (float) (std::log2 (8000.0 / 20.0) / std::log2 (1000.0) * 0.83); // about 0.72

    // Sweep 1 (samples 0 .. 23,999): low then high; sweep 2: high then low.
    left = right = [] (long long n)
    {
        const bool firstHalf = n % 24000 < 12000;
        const bool secondSweep = n >= 24000;
        return sineAt (n, firstHalf != secondSweep ? 100.0 : 8000.0);
    };

    run (31); // 23,808 samples: the first sweep, from a fresh view
    dumpIfAsked (snapshot(), "scope_spectral_first_sweep");
    EXPECT_NEAR (meanHue (60, 280), lowHue, 0.05f) << "first sweep, first half";
    EXPECT_NEAR (meanHue (380, 540), highHue, 0.05f) << "first sweep, second half";

    run (31); // on into the second sweep, to 23,616 of it
    EXPECT_NEAR (meanHue (60, 280), highHue, 0.05f) << "second sweep, first half";
    EXPECT_NEAR (meanHue (380, 540), lowHue, 0.05f) << "second sweep, second half";
}

TEST_F (OscilloscopeRendering, BrightnessAndReferenceModeSetTheTraceColours)
{
    view.setChannelMode (1); // left/right: primary red from the left, secondary blue from the right
    left = [] (long long n) { return sineAt (n, 440.0, 0.8); };
    right = [] (long long n) { return sineAt (n, 440.0, -0.4); };
    run (8);

    struct Case { float brightness; bool reference; bool red, blue, yellow; };

    for (const auto c : { Case { 1.0f, false, true, true, false }, Case { 0.0f, false, false, false, false },
                          Case { 2.0f, false, true, true, false }, Case { 1.0f, true, false, false, true } })
    {
        view.setBrightness (c.brightness);
        view.setReferenceOverlay (c.reference);
        const auto image = snapshot();
        const juce::Rectangle<int> plot (40, 24, 538, 250);
        auto isYellow = [] (juce::Colour p) { return p.getRed() > 200 && p.getGreen() > 200 && p.getBlue() < 100; };

        EXPECT_EQ (countPixels (image, plot, isReddish) > 100, c.red) << c.brightness << (c.reference ? " ref" : "");
        EXPECT_EQ (countPixels (image, plot, isBluish) > 100, c.blue) << c.brightness << (c.reference ? " ref" : "");
        EXPECT_EQ (countPixels (image, plot, isYellow) > 100, c.yellow) << c.brightness << (c.reference ? " ref" : "");
    }

    // At brightness 1 the primary trace is opaque: its colour is the pure trace colour.
    view.setReferenceOverlay (false);
    view.setBrightness (1.0f);
    EXPECT_GT (countPixels (snapshot(), { 40, 24, 538, 60 }, [] (juce::Colour p) { return p == juce::Colours::red; }), 100);
}

TEST_F (OscilloscopeRendering, CurveDrawOrderPutsTheLastTraceOnTop)
{
    // Identical left and right in left/right mode: both traces cover the same pixels.
    view.setChannelMode (1);
    run (8);
    const juce::Rectangle<int> plot (40, 24, 538, 250);
    auto pureRed = [] (juce::Colour p) { return p == juce::Colours::red; };

    view.setCurveDrawOrder ({ 0, 2, 1 }); // primary (red) on top
    EXPECT_GT (countPixels (snapshot(), plot, pureRed), 500);

    view.setCurveDrawOrder ({ 0, 1, 2 }); // the secondary (blue, alpha 0.7) over it
    EXPECT_EQ (countPixels (snapshot(), plot, pureRed), 0);

    view.setCurveDrawOrder ({ 1, 1, 1 }); // the primary alone
    EXPECT_EQ (countPixels (snapshot(), plot, isBluish), 0);
}

// A tick repaints only what it changed; painting just those areas over the previous picture
// must give the same picture as painting the whole view.
TEST_F (OscilloscopeRendering, TicksRepaintOnlyWhatChangedAndThatKeepsThePictureWhole)
{
    struct Case
    {
        const char* name;
        bool hostPlaying;
        std::function<void (OscilloscopeView&)> setup;
    };
    const Case cases[] = {
        // Free running first: once the host has played, a stopped transport holds the picture.
        { "free running", false, [] (OscilloscopeView&) {} },
        { "spectral colours, split view", false, [] (OscilloscopeView& v) { v.setSpectralColouring (true); v.setSplitView (true); } },
        { "tempo synced", true, [] (OscilloscopeView&) {} },
        { "zoomed in, short window", true, [] (OscilloscopeView& v) {
              v.setTimeDivision (0);
              v.mouseWheelMove (mouseAt (v, { 300.0f, 150.0f }), juce::MouseWheelDetails { 0.0f, 0.25f, false, false, false });
          } },
    };

    auto& recorder = viewtest::RepaintRecorder::installOn (view);
    const auto plot = view.getPlotArea().toNearestInt();

    for (const auto& c : cases)
    {
        c.setup (view);
        run (3, c.hostPlaying);
        auto picture = snapshot();
        int ticksThatRepainted = 0;

        for (int t = 0; t < 12; ++t)
        {
            recorder.areas.clear();
            run (1, c.hostPlaying);

            // Zoomed in, the sweep spends some ticks outside the visible part.
            ticksThatRepainted += recorder.areas.empty() ? 0 : 1;
            EXPECT_TRUE (recorder.areas.empty() || plot.contains (recorder.united())) << c.name << ": " << recorder.united().toString();

            juce::Graphics g (picture);
            juce::RectangleList<int> areas;
            for (const auto& a : recorder.areas)
                areas.add (a);
            g.reduceClipRegion (areas);
            view.paintEntireComponent (g, true);
        }

        EXPECT_GE (ticksThatRepainted, 6) << c.name;
        // One level at most: where a translucent fill (the scrollbar over the plot) crosses the
        // edge of a clip region, JUCE's software renderer may round it one level apart.
        EXPECT_LE (viewtest::largestChannelDifference (picture, snapshot()), 1) << c.name;
    }

}

// The column picture that the ticks build piece by piece must be the one a rebuild from the
// kept samples draws at once (toggling SIDE off and on rebuilds it). At 1229 px a column holds
// under half a period of 1 kHz, so a column whose span is not joined to its neighbour, or whose
// neighbour's overlap was wiped, shows as a dark seam through the trace.
TEST_F (OscilloscopeRendering, ColumnsBuiltTickByTickEqualTheColumnsRebuiltAtOnce)
{
    struct Case
    {
        const char* name;
        bool spectral, hostPlaying, noise;
        bool zoomedIn = false; // "1/16" at 32 times: fewer samples than columns, so empty columns
    };
    // Free running first: once the host has played, the view never runs free again.
    const Case cases[] = {
        { "plain, free running, sine", false, false, false },
        { "plain, free running, noise", false, false, true },
        { "spectral, free running, sine", true, false, false },
        { "spectral, free running, noise", true, false, true },
        { "plain, tempo synced, sine", false, true, false },
        { "plain, tempo synced, noise", false, true, true },
        { "spectral, tempo synced, sine", true, true, false },
        { "spectral, tempo synced, noise", true, true, true },
        { "plain, zoomed in, split, ghost, noise", false, true, true, true },
        { "spectral, zoomed in, split, ghost, noise", true, true, true, true },
    };

    // Noise from a hash of the sample index, so every run draws the same picture.
    auto noiseAt = [] (long long n, int channel)
    {
        juce::Random random (n * 2 + channel + 1);
        return 0.5f * (2.0f * random.nextFloat() - 1.0f);
    };

    view.setSize (1291, 300); // a plot 1229 px wide

    for (const auto& c : cases)
    {
        if (c.noise)
        {
            left = [noiseAt] (long long n) { return noiseAt (n, 0); };
            right = [noiseAt] (long long n) { return noiseAt (n, 1); };
        }
        else
        {
            left = right = [] (long long n) { return sineAt (n, 1000.0); }; // -6 dBFS
        }

        view.setSpectralColouring (c.spectral);

        if (c.zoomedIn && view.getZoom() < 32.0f)
        {
            view.setTimeDivision (0);
            view.setSplitView (true);
            view.setSidechainAvailable (true);
            view.setGhostVisible (true);
            feedGhost = true;

            for (int step = 0; step < 5; ++step) // doubling each time
                view.mouseWheelMove (mouseAt (view, { 300.0f, 150.0f }), juce::MouseWheelDetails { 0.0f, 0.5f, false, false, false });
        }

        run (1, c.hostPlaying);
        snapshot(); // the full redraw, from which the ticks go on

        run (40, c.hostPlaying); // 30,720 samples: past the end of the 24,000-sample window
        const auto builtByTicks = snapshot();

        view.setSecondaryVisible (false);
        view.setSecondaryVisible (true);
        const auto rebuilt = snapshot();

        const auto fileName = juce::String (c.name).replace (", ", "_").replace (" ", "_");
        dumpIfAsked (builtByTicks, "scope_ticks_" + fileName);
        dumpIfAsked (rebuilt, "scope_rebuilt_" + fileName);
        // One level at most: the anti-aliased edge of a path drawn in pieces may round one level
        // apart from the same edge drawn whole.
        EXPECT_LE (viewtest::largestChannelDifference (builtByTicks, rebuilt), 1) << c.name;
    }
}

TEST_F (OscilloscopeRendering, AFreeRunningTickRepaintsANarrowStrip)
{
    // At 500 ms a tick of 768 samples covers 17 of the 538 columns; with the sweep's fade the
    // repaint stays a narrow strip of the plot.
    auto& recorder = viewtest::RepaintRecorder::installOn (view);
    run (3);
    snapshot();
    recorder.areas.clear();
    run (1);
    EXPECT_GT (recorder.united().getWidth(), 17);
    EXPECT_LT (recorder.united().getWidth(), 50);
}

TEST_F (OscilloscopeRendering, FrozenAndHoldingViewsRepaintNothing)
{
    auto& recorder = viewtest::RepaintRecorder::installOn (view);

    run (5);
    view.setFrozen (true);
    recorder.areas.clear();
    run (5);
    EXPECT_TRUE (recorder.areas.empty()) << "frozen";
    view.setFrozen (false);

    // The host played, then stopped: the picture holds.
    run (5, true);
    recorder.areas.clear();
    run (5, false);
    EXPECT_TRUE (recorder.areas.empty()) << "holding";

    run (1, true);
    EXPECT_FALSE (recorder.areas.empty()) << "playing again";
}
