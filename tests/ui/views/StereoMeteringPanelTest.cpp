#include "ui/look/BarTestSupport.h"
#include "ui/look/ThemeColours.h"
#include "ui/views/StereoMeteringPanel.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
constexpr double rate = 48000.0;
constexpr int samplesPerTick = 768; // 16 ms at 48 kHz
constexpr double twoPi = 6.283185307179586;

using StereoSignal = std::function<std::pair<float, float> (long long n)>;

/** A panel at the default size (180 x 484) at 48 kHz, its timer stopped: the test steps it. */
void prepare (StereoMeteringPanel& panel)
{
    panel.stopTimer();
    panel.setSize (180, 484);
    panel.setSampleRate (rate);
    panel.timerCallback(); // takes the rate over
}

/** Pushes `ticks` blocks of 16 ms of the signal, stepping the panel after each. */
void feed (StereoMeteringPanel& panel, const StereoSignal& signal, int ticks, long long& position)
{
    juce::AudioBuffer<float> block (2, samplesPerTick);

    for (int t = 0; t < ticks; ++t)
    {
        for (int i = 0; i < samplesPerTick; ++i, ++position)
        {
            const auto [l, r] = signal (position);
            block.setSample (0, i, l);
            block.setSample (1, i, r);
        }

        panel.pushBuffer (block);
        panel.timerCallback();
    }
}

juce::Image snapshotOf (StereoMeteringPanel& panel) { return panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f); }

class StereoPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        applyThemePalette (UiTheme::Balanced);
        prepare (panel);
    }

    void feed (const StereoSignal& signal, int ticks) { ::feed (panel, signal, ticks, position); }
    juce::Image snapshot() { return snapshotOf (panel); }

    StereoMeteringPanel panel;
    long long position = 0;
};

float sine (double frequency, long long n, double phase = 0.0)
{
    return (float) std::sin (twoPi * frequency * (double) n / rate + phase);
}

// White noise from a fixed seed per channel, so that every run sees the same samples.
struct Noise
{
    explicit Noise (int seed) : random (seed) {}
    float next() { return random.nextFloat() * 2.0f - 1.0f; }
    juce::Random random;
};

juce::Colour background() { return juce::Colour (ThemeColours::background); }

// How far the pixel leans from the background toward green (primaryTrace) or red (anti-phase).
int greenLean (juce::Colour p) { return (p.getGreen() - background().getGreen()) - (p.getRed() - background().getRed()); }
int redLean (juce::Colour p) { return (p.getRed() - background().getRed()) - (p.getGreen() - background().getGreen()); }
} // namespace

TEST_F (StereoPanel, LayoutOfTheThreeSections)
{
    EXPECT_EQ (panel.getGoniometerSection(), juce::Rectangle<int> (0, 0, 180, 180));
    EXPECT_EQ (panel.getCorrelationSection(), juce::Rectangle<int> (0, 180, 180, 62));
    EXPECT_EQ (panel.getOctaveSection(), juce::Rectangle<int> (0, 242, 180, 242));
    EXPECT_EQ (panel.getGoniometerArea(), juce::Rectangle<int> (10, 20, 160, 160));

    // A panel 200 px high keeps a 60 px goniometer; a tiny one still gets a 1 px square.
    panel.setSize (180, 200);
    EXPECT_EQ (panel.getGoniometerSection().getHeight(), 60);
    EXPECT_EQ (panel.getCorrelationSection().getHeight(), 62);
    EXPECT_EQ (panel.getOctaveSection().getHeight(), 78);

    panel.setSize (0, 10);
    EXPECT_EQ (panel.getGoniometerArea().getWidth(), 1);
    feed ([] (long long n) { return std::pair { sine (997.0, n), sine (997.0, n) }; }, 2);
    panel.setSize (12, 10);
    EXPECT_EQ (panel.getGoniometerArea().getWidth(), 12);
    feed ([] (long long n) { return std::pair { sine (997.0, n), sine (997.0, n) }; }, 2);
    EXPECT_TRUE (snapshot().isValid());
}

TEST_F (StereoPanel, GoniometerDrawsEachSignalWhereItsLabelsSay)
{
    struct Case
    {
        const char* name;
        float left, right;  // channel gains of a 997 Hz sine
    };
    const Case cases[] = {
        { "left only", 0.8f, 0.0f },  // a diagonal whose upper half leans toward "L"
        { "right only", 0.0f, 0.8f }, // the mirror image, toward "R"
        { "mono", 0.8f, 0.8f },       // vertical (mid only)
        { "anti-phase", 0.8f, -0.8f } // horizontal (side only)
    };

    for (const auto& c : cases)
    {
        StereoMeteringPanel fresh;
        prepare (fresh);
        long long n0 = 0;
        ::feed (fresh, [&] (long long n) { const auto s = sine (997.0, n); return std::pair { c.left * s, c.right * s }; }, 6, n0);

        const auto image = snapshotOf (fresh);
        bartest::dumpIfAsked (image, juce::String ("gonio-") + c.name);
        const auto area = fresh.getGoniometerArea();
        const int cx = area.getX() + area.getWidth() / 2;
        const int cy = area.getY() + area.getHeight() / 2;

        int upperLeft = 0, upperRight = 0, offVertical = 0, offHorizontal = 0, reachX = 0, reachY = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                if (greenLean (image.getPixelAt (x, y)) < 60) // the dots, not guides or letters
                    continue;
                const int dx = x - cx, dy = cy - y;
                upperLeft += (dy > 3 && dx < -3) ? 1 : 0;
                upperRight += (dy > 3 && dx > 3) ? 1 : 0;
                offVertical += std::abs (dx) > 2 ? 1 : 0;
                offHorizontal += std::abs (dy) > 2 ? 1 : 0;
                reachX = std::max (reachX, std::abs (dx));
                reachY = std::max (reachY, std::abs (dy));
            }

        // 0.8 full scale reaches 0.8 x 0.88 x 80 = 56 px; a single channel half of it on each axis.
        switch (&c - cases)
        {
            case 0: EXPECT_GT (upperLeft, 20) << c.name; EXPECT_EQ (upperRight, 0) << c.name; break;
            case 1: EXPECT_GT (upperRight, 20) << c.name; EXPECT_EQ (upperLeft, 0) << c.name; break;
            case 2: EXPECT_EQ (offVertical, 0) << c.name; EXPECT_GE (reachY, 50) << c.name; break;
            default: EXPECT_EQ (offHorizontal, 0) << c.name; EXPECT_GE (reachX, 50) << c.name; break;
        }
    }
}

TEST_F (StereoPanel, OverallCorrelationOfMonoAntiPhaseAndIndependentNoise)
{
    struct Case
    {
        const char* name;
        float expected, tolerance;
        bool bothNoisesIndependent;
        float rightSign;
    };
    // Two independent noises over 8192 samples: correlation about 0 +- 1 / sqrt (8192) = 0.011.
    const Case cases[] = { { "mono", 1.0f, 0.01f, false, 1.0f },
                           { "anti-phase", -1.0f, 0.01f, false, -1.0f },
                           { "independent", 0.0f, 0.05f, true, 1.0f } };

    for (const auto& c : cases)
    {
        StereoMeteringPanel fresh;
        prepare (fresh);
        Noise a (1), b (2);
        long long n0 = 0;
        ::feed (fresh,
                [&] (long long)
                {
                    const float l = 0.5f * a.next();
                    return std::pair { l, c.bothNoisesIndependent ? 0.5f * b.next() : c.rightSign * l };
                },
                60, n0); // 0.85^60: the smoothing has settled

        EXPECT_NEAR (fresh.getCorrelation(), c.expected, c.tolerance) << c.name;

        // The bar: a green fill right of centre for +1, a red one left of centre for -1.
        const auto image = snapshotOf (fresh);
        bartest::dumpIfAsked (image, juce::String ("correlation-") + c.name);
        const int barY = 180 + 20 + 8; // inside the bar box
        int greenRight = 0, redLeft = 0;
        for (int x = 10; x < 170; ++x)
        {
            const auto p = image.getPixelAt (x, barY);
            greenRight += (x > 100 && greenLean (p) > 20) ? 1 : 0;
            redLeft += (x < 80 && redLean (p) > 20) ? 1 : 0;
        }
        EXPECT_EQ (greenRight > 20, c.expected > 0.5f) << c.name;
        EXPECT_EQ (redLeft > 20, c.expected < -0.5f) << c.name;
    }
}

TEST_F (StereoPanel, OctaveBarsRiseForMonoAndFallRedForAntiPhase)
{
    for (const float sign : { 1.0f, -1.0f })
    {
        StereoMeteringPanel fresh;
        prepare (fresh);
        Noise a (7);
        long long n0 = 0;
        ::feed (fresh, [&] (long long) { const float l = 0.5f * a.next(); return std::pair { l, sign * l }; },
                120, n0); // ~2 s: ten time constants of the slowest band

        for (int band = 0; band < StereoMeteringPanel::numBands; ++band)
            EXPECT_NEAR (fresh.getOctaveCorrelation (band), sign, 0.01f) << "band " << band << " sign " << sign;

        // Octave section (0, 242, 180, 242): bars area from y 264, 198 px high, centre at 363;
        // ten slots of 17.2 px from x 4. Each bar's cap lies at the far end from the centre.
        const auto image = snapshotOf (fresh);
        bartest::dumpIfAsked (image, sign > 0 ? "octave-mono" : "octave-antiphase");
        for (int band = 0; band < StereoMeteringPanel::numBands; ++band)
        {
            const int x = 4 + (int) ((band + 0.5f) * 17.2f);
            int above = 0, below = 0;
            for (int y = 264; y < 462; ++y)
            {
                const auto p = image.getPixelAt (x, y);
                above += (y < 362 && (sign > 0 ? greenLean (p) : redLean (p)) > 20) ? 1 : 0;
                below += (y > 364 && (sign > 0 ? greenLean (p) : redLean (p)) > 20) ? 1 : 0;
            }
            EXPECT_EQ (above > 30, sign > 0) << "band " << band;
            EXPECT_EQ (below > 30, sign < 0) << "band " << band;
        }
    }
}

TEST_F (StereoPanel, OnlyTheBandWhereTheChannelsAgreeShowsCorrelation)
{
    // A sine at every band centre: in phase between the channels at 1 kHz, in quadrature
    // (a quarter period apart, correlation 0) everywhere else.
    constexpr int correlatedBand = 5;
    feed ([] (long long n)
          {
              float l = 0.0f, r = 0.0f;
              for (int band = 0; band < StereoMeteringPanel::numBands; ++band)
              {
                  const double f = StereoMeteringPanel::bandCentres[(size_t) band];
                  l += 0.05f * sine (f, n);
                  r += 0.05f * sine (f, n, band == correlatedBand ? 0.0 : twoPi / 4.0);
              }
              return std::pair { l, r };
          },
          120);

    for (int band = 0; band < StereoMeteringPanel::numBands; ++band)
    {
        const float expected = band == correlatedBand ? 1.0f : 0.0f;
        EXPECT_NEAR (panel.getOctaveCorrelation (band), expected, 0.1f) << "band " << band;
    }
}

TEST_F (StereoPanel, BandBinsAndDecayTimes)
{
    // 8192-point transform: 5.86 Hz per bin at 48 kHz; half an octave either side of the centre.
    EXPECT_EQ (panel.getBandBins (0).first, 4);
    EXPECT_EQ (panel.getBandBins (0).last, 8);
    EXPECT_EQ (panel.getBandBins (9).first, 1931);
    EXPECT_EQ (panel.getBandBins (9).last, 3862);

    // Mono noise, then silence: once the history holds only silence the overall value falls by
    // 0.85 per tick and each band by exp (-dt / tau), tau = 6 / fc limited to 0.05..0.3 s.
    Noise a (3);
    feed ([&] (long long) { const float x = 0.5f * a.next(); return std::pair { x, x }; }, 40);
    feed ([] (long long) { return std::pair { 0.0f, 0.0f }; }, 11); // 8448 samples: the history is silent

    const float overall = panel.getCorrelation();
    const float band0 = panel.getOctaveCorrelation (0);
    const float band5 = panel.getOctaveCorrelation (5);
    ASSERT_GT (overall, 0.1f);
    ASSERT_GT (band0, 0.1f);
    ASSERT_GT (band5, 0.001f);

    feed ([] (long long) { return std::pair { 0.0f, 0.0f }; }, 1);
    const double dt = samplesPerTick / rate;
    EXPECT_NEAR (panel.getCorrelation() / overall, 0.85, 1e-4);
    EXPECT_NEAR (panel.getOctaveCorrelation (0) / band0, std::exp (-dt / (6.0 / 31.5)), 1e-4); // about 0.19 s
    EXPECT_NEAR (panel.getOctaveCorrelation (5) / band5, std::exp (-dt / 0.05), 1e-4);

    // At 44.1 kHz the 16 kHz band stops at the last bin.
    panel.setSampleRate (44100.0);
    panel.timerCallback();
    EXPECT_EQ (panel.getBandBins (9).last, 4096);
}

TEST_F (StereoPanel, HoverHintWhileTheMouseIsOver)
{
    HintManager hints;
    panel.mouseEnter (bartest::mouseAt (panel, { 50.0f, 50.0f })); // no service yet: nothing
    EXPECT_TRUE (hints.getCurrentContent().caption.isEmpty());

    panel.setHintManager (&hints);
    panel.mouseEnter (bartest::mouseAt (panel, { 50.0f, 50.0f }));
    EXPECT_EQ (hints.getCurrentContent().caption, "DRAG");
    EXPECT_EQ (hints.getCurrentContent().text, "Divider resize  |  Gonio  |  Correlation / Octave");

    panel.mouseExit (bartest::mouseAt (panel, { -1.0f, 50.0f }));
    EXPECT_TRUE (hints.getCurrentContent().caption.isEmpty());
}

TEST_F (StereoPanel, ThemeChangeRefillsThePicture)
{
    feed ([] (long long n) { return std::pair { sine (997.0, n), sine (997.0, n) }; }, 4);

    applyThemePalette (UiTheme::Light);
    panel.applyThemeColours();
    const auto image = snapshot();
    const auto area = panel.getGoniometerArea();

    // Away from the guides and the dots, the square shows the new background.
    EXPECT_EQ (image.getPixelAt (area.getX() + 40, area.getY() + 30).getARGB(), ThemeColours::background);
    applyThemePalette (UiTheme::Balanced);
}

TEST_F (StereoPanel, CachedLayerDrawsTheSamePictureAsDrawingEverything)
{
    struct Case
    {
        const char* name;
        StereoSignal signal;
        int theme;
    };
    const Case cases[] = {
        { "mono", [] (long long n) { return std::pair { 0.5f * sine (440.0, n), 0.5f * sine (440.0, n) }; }, UiTheme::Balanced },
        { "anti-phase", [] (long long n) { return std::pair { 0.5f * sine (90.0, n), -0.5f * sine (90.0, n) }; }, UiTheme::Dark },
        { "left only", [] (long long n) { return std::pair { 0.7f * sine (1000.0, n), 0.0f }; }, UiTheme::Light },
    };

    for (const auto& c : cases)
    {
        applyThemePalette (c.theme);
        panel.applyThemeColours();
        feed (c.signal, 12);

        // The editor's UI scale draws the panel through a transform: 150 % as well as 100 %.
        for (const float scale : { 1.0f, 1.5f })
        {
            panel.setLayerCaching (false);
            const auto direct = panel.createComponentSnapshot (panel.getLocalBounds(), true, scale);
            panel.setLayerCaching (true);
            const auto cached = panel.createComponentSnapshot (panel.getLocalBounds(), true, scale);

            // At 100 % the layer is copied pixel for pixel; at 150 % its text is placed on the
            // scaled grid once, which can move an anti-aliased edge by a level or two.
            EXPECT_LE (viewtest::largestChannelDifference (direct, cached), scale == 1.0f ? 0 : 3) << c.name << " at " << scale;
        }
    }
}

TEST_F (StereoPanel, ATickFadesThePictureAsJucesBlendOfTheBackgroundDoes)
{
    // Once the newest 1024 samples are silent, a tick fades every pixel by the background at
    // alpha 38 and lands the dots on the centre: outside the centre's 3 x 3 splat the picture
    // must equal JUCE's own fill of that colour over the previous one.
    for (const int theme : { UiTheme::Balanced, UiTheme::Dark, UiTheme::Light })
    {
        applyThemePalette (theme);
        panel.applyThemeColours();
        Noise left (3), right (4);
        feed ([&] (long long) { return std::pair { 0.6f * left.next(), 0.6f * right.next() }; }, 6);
        feed ([] (long long) { return std::pair { 0.0f, 0.0f }; }, 2);

        const auto before = panel.getGoniometerPicture().createCopy();
        feed ([] (long long) { return std::pair { 0.0f, 0.0f }; }, 1);
        const auto& after = panel.getGoniometerPicture();

        auto expected = before.createCopy();
        {
            juce::Graphics g (expected);
            g.fillAll (background().withAlpha ((juce::uint8) 38));
        }

        const int cx = before.getWidth() / 2, cy = before.getHeight() / 2;
        int litPixels = 0, wrongPixels = 0;
        for (int y = 0; y < before.getHeight(); ++y)
        {
            for (int x = 0; x < before.getWidth(); ++x)
            {
                if (std::abs (x - cx) <= 1 && std::abs (y - cy) <= 1)
                    continue;
                litPixels += before.getPixelAt (x, y) != background() ? 1 : 0;
                wrongPixels += after.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
            }
        }

        EXPECT_GT (litPixels, 1000) << theme; // the noise left a picture to fade
        EXPECT_EQ (wrongPixels, 0) << theme;
    }

    applyThemePalette (UiTheme::Balanced);
}

TEST_F (StereoPanel, PaintingOnlyTheRepaintedAreasKeepsThePictureWhole)
{
    // As the window paints: after each tick only the areas asked for, onto the picture of the
    // ticks before. The layer is left out under the square where the picture covers it; that
    // must show nowhere, also at the panel's width beside the spectrum in the window.
    for (const int width : { 180, 300 })
    {
        panel.setSize (width, 524);
        auto& recorder = viewtest::RepaintRecorder::installOn (panel);
        auto picture = snapshot();
        Noise left (5), right (6);

        for (int tick = 0; tick < 12; ++tick)
        {
            recorder.areas.clear();
            feed ([&] (long long n) { return std::pair { 0.5f * left.next(), tick < 8 ? 0.5f * sine (200.0, n) : 0.0f }; }, 1);

            juce::RectangleList<int> areas;
            for (const auto& a : recorder.areas)
                areas.add (a);
            juce::Graphics g (picture);
            g.reduceClipRegion (areas);
            panel.paintEntireComponent (g, true);
        }

        EXPECT_EQ (viewtest::largestChannelDifference (picture, snapshot()), 0) << width;
        panel.setCachedComponentImage (nullptr);
    }
}

TEST_F (StereoPanel, GuidesBlendedIntoThePictureLookLikeGuidesDrawnOverIt)
{
    struct Case
    {
        const char* name;
        int theme, width;
    };
    const Case cases[] = { { "balanced", UiTheme::Balanced, 180 }, { "dark", UiTheme::Dark, 300 }, { "light", UiTheme::Light, 241 } };

    for (const auto& c : cases)
    {
        applyThemePalette (c.theme);
        panel.applyThemeColours();
        panel.setSize (c.width, 524);
        Noise left (7), right (8);
        feed ([&] (long long) { return std::pair { 0.4f * left.next(), 0.4f * right.next() }; }, 8);

        panel.setGuideCaching (false);
        const auto drawn = snapshot();
        panel.setGuideCaching (true);
        const auto blended = snapshot();

        // The kept pixels were made by the same strokes on a transparent layer: blending them
        // rounds the anti-aliased edges once more, by a level or two.
        EXPECT_LE (viewtest::largestChannelDifference (drawn, blended), 2) << c.name;

        // The guides are there: the axes and the circle mark more than 2 x 2 rows of the square.
        const auto area = panel.getGoniometerArea();
        const auto& picture = panel.getGoniometerPicture();
        int marked = 0;
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                marked += blended.getPixelAt (area.getX() + x, area.getY() + y) != picture.getPixelAt (x, y) ? 1 : 0;
        EXPECT_GT (marked, 4 * area.getWidth())
            << c.name;
    }

    applyThemePalette (UiTheme::Balanced);
}

TEST_F (StereoPanel, RepaintsTheSectionsThatMoveAndNothingOnceSilenceHasSettled)
{
    auto& recorder = viewtest::RepaintRecorder::installOn (panel);
    const auto gonio = panel.getGoniometerArea().expanded (6);

    // A signal moves all three sections, each repainted on its own, never the whole panel.
    feed ([] (long long n) { return std::pair { 0.5f * sine (300.0, n), 0.4f * sine (300.0, n, 0.3) }; }, 3);
    recorder.areas.clear();
    feed ([] (long long n) { return std::pair { 0.5f * sine (300.0, n), 0.4f * sine (300.0, n, 0.3) }; }, 1);
    EXPECT_EQ (recorder.areas,
               (std::vector<juce::Rectangle<int>> { gonio, panel.getCorrelationSection(), panel.getOctaveSection() }));

    // Silence: the picture fades, the bars decay; once nothing visible moves, no repaint at all
    // (about 1 s for the slowest band, well within 200 ticks).
    const StereoSignal silence = [] (long long) { return std::pair { 0.0f, 0.0f }; };
    feed (silence, 200);
    recorder.areas.clear();
    feed (silence, 5);
    EXPECT_TRUE (recorder.areas.empty()) << recorder.areas.size() << " repaints, the first " << recorder.areas.front().toString();

    // The next sound repaints again.
    feed ([] (long long n) { return std::pair { 0.5f * sine (300.0, n), 0.5f * sine (300.0, n) }; }, 1);
    EXPECT_FALSE (recorder.areas.empty());
}
