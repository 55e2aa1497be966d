#include "ui/views/WaterfallView.h"

#include "ui/look/ThemeColours.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

// Test tones lie between grid lines (which are drawn over the picture). This one sits on
// the centre of bin 265 at 4096 points.
constexpr double binCentreTone = 265.0 * rate / 4096.0; // 3105.47 Hz
constexpr double toneBetweenBins = 1234.5;

/** A waterfall stepped by hand: blocks pushed as the audio thread would, then one timer
    tick each. The 662 x 350 view has a 600 x 300 plot at (40, 24). */
struct Waterfall
{
    WaterfallView view;
    long long position = 0;
    std::function<float (long long)> signal = [] (long long) { return 0.0f; };

    Waterfall()
    {
        view.stopTimer();
        view.setColourScheme (WaterfallColourScheme::mono); // brightness follows the level
        view.setVisible (true);
        view.setSize (662, 350);
        view.setSampleRate (rate);
        view.timerCallback(); // takes the rate
    }

    void tone (double frequency, double amplitude)
    {
        signal = [frequency, amplitude] (long long n)
        { return (float) (amplitude * std::sin (2.0 * pi * frequency * (double) n / rate)); };
    }

    void silence() { signal = [] (long long) { return 0.0f; }; }

    /** Feeds samples in ticks of tickSize, one timer tick after each block. */
    void feed (int samples, int tickSize = 768)
    {
        juce::AudioBuffer<float> block (2, tickSize);

        for (int done = 0; done < samples; done += tickSize)
        {
            const int n = std::min (tickSize, samples - done);
            block.setSize (2, n, false, false, true);

            for (int i = 0; i < n; ++i, ++position)
            {
                block.setSample (0, i, signal (position));
                block.setSample (1, i, signal (position));
            }

            view.pushBuffer (block);
            view.timerCallback();
        }
    }

    juce::Image snapshot()
    {
        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        view.paintEntireComponent (g, true);
        return image;
    }

    /** Plot column of a frequency on the view's axis (its lowest frequency is 20 Hz unless
        a bin is wider), from the axis's definition. */
    int columnOf (double frequency) const
    {
        const double minHz = view.getAxis().minFrequency;
        return (int) std::floor (std::log2 (frequency / minHz) / std::log2 (20000.0 / minHz) * view.getPlotArea().getWidth() + 0.5);
    }

    juce::Colour pixel (const juce::Image& image, int column, int row) const
    {
        return image.getPixelAt (view.getPlotArea().getX() + column, view.getPlotArea().getY() + row);
    }

    int rowsSince (int previousWriteRow) const
    {
        const int h = view.getPlotArea().getHeight();
        return (previousWriteRow - view.getWriteRow() + h) % h;
    }
};

juce::Colour lutColour (const WaterfallView& view, int index)
{
    return juce::Colour (view.getColourTable()[(size_t) index].getNativeARGB());
}

bool sameRgb (juce::Colour a, juce::Colour b)
{
    return a.getRed() == b.getRed() && a.getGreen() == b.getGreen() && a.getBlue() == b.getBlue();
}

float brightnessOf (juce::Colour c)
{
    return (float) (c.getRed() + c.getGreen() + c.getBlue());
}

/** Columns of a plot row brighter than the first colour by a margin (in the mono scheme,
    3 x 128 is the middle of the level range, -50 dB). */
std::vector<int> litColumns (Waterfall& w, const juce::Image& image, int row, float margin)
{
    std::vector<int> lit;
    const float dark = brightnessOf (lutColour (w.view, 0));

    for (int x = 0; x < w.view.getPlotArea().getWidth(); ++x)
        if (brightnessOf (w.pixel (image, x, row)) > dark + margin)
            lit.push_back (x);

    return lit;
}
} // namespace

TEST (WaterfallView, SteadyToneDrawsALineAtItsFrequency)
{
    for (bool sharp : { true, false })
    {
        Waterfall w;
        w.view.setReassignEnabled (sharp);
        w.tone (toneBetweenBins, 0.5);
        w.feed (48000);
        const auto image = w.snapshot();

        // Bright (above the middle of the scale, about -50 dB) only around the tone.
        const auto lit = litColumns (w, image, 3, 3.0f * 128.0f);
        ASSERT_FALSE (lit.empty()) << "sharp " << sharp;
        const int expected = w.columnOf (toneBetweenBins);
        EXPECT_GE (lit.front(), expected - (sharp ? 1 : 6)) << "sharp " << sharp;
        EXPECT_LE (lit.back(), expected + (sharp ? 1 : 6)) << "sharp " << sharp;

        if (sharp)
            EXPECT_LE (lit.size(), 2u) << "reassigned: a line one or two columns wide";
        else
            EXPECT_GE (lit.size(), 4u) << "plain: the window's main lobe";

        // Every row of the last second shows it (the plot holds 2.5 s at 120 rows/s).
        for (int row = 0; row < 100; row += 9)
            EXPECT_GT (brightnessOf (w.pixel (image, expected, row)), 3.0f * 128.0f) << "row " << row;
    }
}

TEST (WaterfallView, ToneSwitchedOnStartsAtTheRowTheScrollSpeedGives)
{
    // 30 rows per second: a hop of 1600 samples, longer than the 2048-point frame's
    // main part, so the first row with the tone is the first row after it started.
    Waterfall w;
    w.view.setFftOrder (11);
    w.view.setRowsPerSecond (30);
    ASSERT_EQ (w.view.getHopSamples(), 1600);

    w.feed (8000, 800); // 2048 samples of wait, then rows every 1600 samples
    w.tone (binCentreTone, 0.5);
    w.feed (24000, 800); // half a second of tone: 15 rows at 30 rows per second

    const auto image = w.snapshot();
    const int column = w.columnOf (binCentreTone);
    auto toneAt = [&] (int row)
    {
        float strongest = 0.0f;

        for (int dx = -1; dx <= 1; ++dx)
            strongest = std::max (strongest, brightnessOf (w.pixel (image, column + dx, row)));

        return strongest > 3.0f * 128.0f;
    };

    for (int row = 0; row < 15; ++row)
        EXPECT_TRUE (toneAt (row)) << "row " << row;

    for (int row = 15; row < 19; ++row)
        EXPECT_FALSE (toneAt (row)) << "row " << row << ": before the tone started";
}

TEST (WaterfallView, ColourSchemesMapTheLevelRangeEndToEnd)
{
    struct Case
    {
        int scheme;
        juce::Colour first, last; // the scheme's first and last colour stop
    };

    const Case cases[] {
        { WaterfallColourScheme::jet, juce::Colour (0, 0, 0), juce::Colour (255, 255, 255) },
        { WaterfallColourScheme::fire, juce::Colour (0, 0, 4), juce::Colour (252, 255, 164) },
        { WaterfallColourScheme::viridis, juce::Colour (68, 1, 84), juce::Colour (253, 231, 37) },
        { WaterfallColourScheme::mono, juce::Colour (0, 0, 0), juce::Colour (255, 255, 255) },
    };

    // A full-scale sine on a bin centre reads 0 dB: the top of
    // the range; far from it the spectrum lies below -100 dB: the bottom.
    Waterfall w;
    w.tone (binCentreTone, 1.0);
    w.feed (48000);
    const int toneColumn = w.columnOf (binCentreTone);
    const int quietColumn = w.columnOf (130.0);
    const int emptyRow = w.view.getPlotArea().getHeight() - 1; // never written yet

    for (const auto& c : cases) // recoloured in place: the history is not analysed again
    {
        w.view.setColourScheme (c.scheme);
        EXPECT_TRUE (sameRgb (lutColour (w.view, 0), c.first)) << c.scheme;
        EXPECT_TRUE (sameRgb (lutColour (w.view, 255), c.last)) << c.scheme;

        const auto image = w.snapshot();

        for (int row : { 0, 40 })
        {
            EXPECT_TRUE (sameRgb (w.pixel (image, toneColumn, row), c.last)) << c.scheme << ", row " << row;
            EXPECT_TRUE (sameRgb (w.pixel (image, quietColumn, row), c.first)) << c.scheme << ", row " << row;
        }

        EXPECT_TRUE (sameRgb (w.pixel (image, quietColumn, emptyRow), juce::Colour (ThemeColours::background)))
            << "no data keeps the background";
    }

    // Between the stops the table blends linearly: JET at 0.55 is its stop (0, 200, 40).
    EXPECT_TRUE (sameRgb (WaterfallView::schemeColourAt (WaterfallColourScheme::jet, 0.55f), juce::Colour (0, 200, 40)));
    EXPECT_TRUE (sameRgb (WaterfallView::schemeColourAt (WaterfallColourScheme::mono, 0.5f), juce::Colour (128, 128, 128)));
}

TEST (WaterfallView, BrightnessScalesTheRowsDrawnAfterIt)
{
    Waterfall w;
    w.tone (binCentreTone, std::pow (10.0, -50.0 / 20.0)); // -50 dB on a bin centre
    const int column = w.columnOf (binCentreTone);
    const auto top = lutColour (w.view, 255);

    w.view.setBrightness (2.0f); // -50 dB is half the range: doubled, the top colour
    w.feed (24000);
    EXPECT_TRUE (sameRgb (w.pixel (w.snapshot(), column, 0), top));

    w.view.setBrightness (0.0f); // a later change reaches the next rows
    w.feed (768 * 4);
    const auto image = w.snapshot();
    EXPECT_TRUE (sameRgb (w.pixel (image, column, 0), lutColour (w.view, 0)));
    EXPECT_TRUE (sameRgb (w.pixel (image, column, 30), top)) << "rows already drawn keep their colours";

    w.view.setBrightness (std::nanf ("")); // ignored
    EXPECT_EQ (w.view.getBrightness(), 0.0f);
    w.view.setBrightness (7.0f);
    EXPECT_EQ (w.view.getBrightness(), 2.0f);
}

TEST (WaterfallView, ThemeChangeReachesTheView)
{
    Waterfall w;
    w.tone (binCentreTone, 1.0);
    w.feed (24000);
    const int column = w.columnOf (binCentreTone);
    const auto toneColour = w.pixel (w.snapshot(), column, 0);

    applyThemePalette (UiTheme::Light);
    w.view.applyThemeColours();
    const auto image = w.snapshot();
    const juce::Colour light (ThemeColours::background);
    applyThemePalette (UiTheme::Balanced);

    EXPECT_TRUE (sameRgb (image.getPixelAt (5, 5), light)) << "around the plot";
    EXPECT_TRUE (sameRgb (w.pixel (image, column, w.view.getPlotArea().getHeight() - 1), light)) << "no-data rows";
    EXPECT_TRUE (sameRgb (w.pixel (image, column, 0), toneColour)) << "the picture is kept";
}

TEST (WaterfallView, RowsFollowTheHopAndWaitForAFullFrame)
{
    Waterfall w;
    EXPECT_EQ (w.view.getHopSamples(), 400) << "120 rows per second at 48 kHz";

    // After an order change nothing is drawn until a whole frame of new samples arrived.
    w.view.setFftOrder (13);
    int before = w.view.getWriteRow();
    w.feed (768 * 10); // 7680 < 8192
    EXPECT_EQ (w.rowsSince (before), 0);
    w.feed (768);
    EXPECT_GT (w.rowsSince (before), 0);

    struct Case { int rowsPerSecond; int hop; int minRows; int maxRows; };

    for (auto c : { Case { 240, 200, 3, 4 }, Case { 1000, 48, 4, 4 }, Case { 30, 1600, 0, 1 } })
    {
        w.view.setRowsPerSecond (c.rowsPerSecond);
        EXPECT_EQ (w.view.getHopSamples(), c.hop);

        for (int tick = 0; tick < 8; ++tick)
        {
            before = w.view.getWriteRow();
            w.feed (768);
            EXPECT_GE (w.rowsSince (before), c.minRows) << c.rowsPerSecond << " rows/s";
            EXPECT_LE (w.rowsSince (before), c.maxRows) << c.rowsPerSecond << " rows/s";
        }
    }

    w.view.setRowsPerSecond (0);
    EXPECT_EQ (w.view.getRowsPerSecond(), 1);
    EXPECT_EQ (w.view.getHopSamples(), 8192) << "never more than one frame";
}

TEST (WaterfallView, FrozenOrHiddenViewDrawsNoRows)
{
    Waterfall w;
    w.feed (8192);

    for (int which = 0; which < 2; ++which)
    {
        w.view.setFrozen (which == 0);
        w.view.setVisible (which != 0 ? false : true);
        const int before = w.view.getWriteRow();
        w.feed (768 * 10);
        EXPECT_EQ (w.rowsSince (before), 0) << (which == 0 ? "frozen" : "hidden");
    }

    w.view.setVisible (true);
    const int before = w.view.getWriteRow();
    w.feed (768);
    EXPECT_GT (w.rowsSince (before), 0) << "rows resume at once";
}

TEST (WaterfallView, OnlyRealChangesClearThePicture)
{
    Waterfall w;
    w.tone (binCentreTone, 1.0);
    w.feed (24000);
    const int column = w.columnOf (binCentreTone);
    auto hasPicture = [&] { return ! sameRgb (w.pixel (w.snapshot(), column, 0), juce::Colour (ThemeColours::background)); };
    ASSERT_TRUE (hasPicture());

    w.view.setChannelMode (0);
    w.view.setReassignEnabled (true);
    w.view.setFftOrder (12);
    w.view.setSize (662, 350);
    EXPECT_TRUE (hasPicture()) << "same channel mode, SHARP state, order and plot size";

    w.view.setChannelMode (7); // becomes 0: unchanged
    EXPECT_TRUE (hasPicture());

    const std::function<void()> changes[] {
        [&] { w.view.setChannelMode (1); },
        [&] { w.view.setReassignEnabled (false); },
        [&] { w.view.setFftOrder (11); },
        [&] { w.view.setSize (700, 350); },
        [&] { w.view.setSampleRate (44100.0); w.view.timerCallback(); },
    };

    for (size_t i = 0; i < std::size (changes); ++i)
    {
        w.feed (24000);
        ASSERT_TRUE (hasPicture()) << i;
        changes[i]();
        EXPECT_FALSE (hasPicture()) << "change " << i;
    }
}

TEST (WaterfallView, SharpWithTonalTransientUsesThePlainTransientPart)
{
    // A steady tone has no transient part: once the tonal estimate has settled, the
    // plain analysis of mode 2 shows nothing where SHARP in mode 0 shows the tone.
    struct Case { int channelMode; bool toneShown; };

    for (auto c : { Case { 2, false }, Case { 0, true } })
    {
        Waterfall w;
        w.view.setChannelMode (c.channelMode);
        ASSERT_TRUE (w.view.isReassignEnabled());
        w.tone (binCentreTone, 0.5);
        w.feed (2 * 48000);
        const float level = brightnessOf (w.pixel (w.snapshot(), w.columnOf (binCentreTone), 0));
        EXPECT_EQ (level > 3.0f * 128.0f, c.toneShown) << "mode " << c.channelMode;
    }
}

TEST (WaterfallView, LowestRowFrequencyIsOneBinWhenABinIsWiderThan20Hz)
{
    struct Case { int order; double sampleRate; float minHz; };

    for (auto c : { Case { 11, 48000.0, 23.4375f }, Case { 12, 48000.0, 20.0f }, Case { 11, 96000.0, 46.875f }, Case { 13, 44100.0, 20.0f } })
    {
        Waterfall w;
        w.view.setSampleRate (c.sampleRate);
        w.view.timerCallback();
        w.view.setFftOrder (c.order);
        EXPECT_FLOAT_EQ (w.view.getAxis().minFrequency, c.minHz) << c.order << " at " << c.sampleRate;
        EXPECT_FLOAT_EQ (w.view.getAxis().octaves, std::log2 (20000.0f / c.minHz));
    }
}

TEST (WaterfallView, EmptyPlotDrawsOnlyTheBackground)
{
    Waterfall w;
    w.view.setSize (50, 40); // narrower than the margins
    EXPECT_TRUE (w.view.getPlotArea().isEmpty());
    w.tone (1000.0, 1.0);
    w.feed (20000);
    const auto image = w.snapshot();
    EXPECT_TRUE (sameRgb (image.getPixelAt (45, 30), juce::Colour (ThemeColours::background)));
}

TEST (WaterfallView, ScaledViewDrawsTheSamePictureAtDeviceResolutionAndKeepsItsHistory)
{
    Waterfall w;
    w.tone (binCentreTone, 1.0);
    w.feed (24000);
    const auto unscaled = w.snapshot();
    const int toneColumn = w.columnOf (binCentreTone);
    const auto plot = w.view.getPlotArea();

    // The editor scales its content: the view follows at its next tick, from its stored values.
    juce::Component editor;
    editor.setSize (2 * w.view.getWidth(), 2 * w.view.getHeight());
    editor.addAndMakeVisible (w.view);
    w.view.setTransform (juce::AffineTransform::scale (2.0f));
    w.view.timerCallback();

    auto render = [&]
    {
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        return image;
    };

    auto scaled = render();

    for (int row = 0; row < 150; row += 7)
        for (int column : { toneColumn, toneColumn - 5, toneColumn + 4, w.columnOf (130.0) })
        {
            const int x = plot.getX() + column, y = plot.getY() + row;
            EXPECT_TRUE (sameRgb (scaled.getPixelAt (2 * x + 1, 2 * y + 1), unscaled.getPixelAt (x, y))) << column << ", " << row;
        }

    // New rows arrive in the scaled copy too: the newest row, at the top, has the tone.
    w.silence();
    w.feed (768 * 4);
    w.tone (binCentreTone, 1.0);
    w.feed (48000 / 4);
    scaled = render();
    EXPECT_TRUE (sameRgb (scaled.getPixelAt (2 * (plot.getX() + toneColumn) + 1, 2 * plot.getY() + 1), lutColour (w.view, 255)));
    EXPECT_TRUE (sameRgb (scaled.getPixelAt (2 * (plot.getX() + toneColumn) + 1, 2 * (plot.getY() + 70) + 1), lutColour (w.view, 255)))
        << "older rows moved down";
}

TEST (WaterfallView, ATickRepaintsThePlotOnlyWhenItWroteRows)
{
    Waterfall w;
    w.tone (1000.0, 0.5);
    w.view.setRowsPerSecond (30); // a row every 1600 samples: about every second tick of 768
    w.feed (8192);
    auto& recorder = viewtest::RepaintRecorder::installOn (w.view);

    int ticksWithRows = 0, ticksWithout = 0;
    for (int t = 0; t < 20; ++t)
    {
        recorder.areas.clear();
        const int before = w.view.getWriteRow();
        w.feed (768);
        const bool wrote = w.rowsSince (before) > 0;
        (wrote ? ticksWithRows : ticksWithout) += 1;
        EXPECT_EQ (recorder.united(), wrote ? w.view.getPlotArea() : juce::Rectangle<int>()) << "tick " << t;
    }
    EXPECT_GT (ticksWithRows, 5);
    EXPECT_GT (ticksWithout, 5);

    w.view.setFrozen (true);
    recorder.areas.clear();
    w.feed (768 * 10);
    EXPECT_TRUE (recorder.areas.empty()) << "frozen";
}
