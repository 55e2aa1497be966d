/*
 * Tests of the loudness panel against a fake source whose readouts each test sets by hand, with
 * the panel's timer stopped so that every change reaches the panel only through an explicit tick.
 * After a tick the tests compare the panel's box and row readouts (text, unit, colour), its layout
 * rectangles and pixels of component snapshots with fixed expectations. Other cases drive the
 * setters for scale range, target and mode, synthesize mouse events for the caption drag, row
 * selection and hints, and pump the message loop for posted button callbacks. The last cases check
 * that the cached layer matches direct drawing and that repaints cover only the changed areas.
 */
#include "ui/editor/EditorTestSupport.h" // runPosted
#include "ui/look/BarTestSupport.h"
#include "ui/look/ThemeColours.h"
#include "ui/views/LufsMeterPanel.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
// Non-finite inputs for the setters and for formatSignedLu, which must fall back to defaults or
// show "--".
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// ARGB values that readout colours are compared with through getARGB.
constexpr juce::uint32 red = 0xffcc4444, amber = 0xffd9881f, green = 0xff2ea862;

/** Readouts set by the test; counts reset requests. */
struct FakeLufsSource : ILufsSource
{
    float getMomentaryLufs() const override { return -100.0f; }
    float getShortTermLufs() const override { return shortTerm; }
    float getIntegratedLufs() const override { return integrated; }
    float getRecentPeakDb() const override { return -100.0f; }
    float getDynamics() const override { return dynamics; }
    float getCrestDb() const override { return crest; }
    float getHeadroomDb() const override { return 0.0f; }
    float getLoudnessRange() const override { return range; }
    float getMaxMomentaryLufs() const override { return maxMomentary; }
    float getMaxShortTermLufs() const override { return maxShortTerm; }
    float getMaxPeakDb() const override { return maxPeak; }
    float getAverageDynamics() const override { return averageDynamics; }
    // No history samples, so the panel gets nothing from this source to draw as history.
    int copyLufsHistory (float*, int) const override { return 0; }
    // Counted so the reset test can wait for exactly one request.
    void requestLufsReset() override { ++resets; }

    // -100 is the level that a fresh panel shows as "--" (see FreshPanelShowsNoValues).
    float shortTerm = -100.0f, integrated = -100.0f, range = -100.0f;
    // Dynamics, crest and average dynamics start at 0, which the panel shows as "0.0" rather than
    // "--".
    float dynamics = 0.0f, crest = 0.0f, averageDynamics = 0.0f;
    float maxMomentary = -100.0f, maxShortTerm = -100.0f, maxPeak = -100.0f;
    int resets = 0;
};

// The panel at its default size (180 x 484), stepped by the test.
class LufsPanel : public ::testing::Test
{
protected:
    // The Balanced palette is applied first so that ThemeColours values compared below are the
    // ones the panel draws with; 180 x 484 is the geometry the layout test expects.
    void SetUp() override
    {
        applyThemePalette (UiTheme::Balanced);
        panel.stopTimer();
        panel.setSize (180, 484);
    }

    // One timer step: the panel reads the source and updates readouts and repaints.
    void tick() { panel.timerCallback(); }
    // Scale 1.0, so snapshot pixel coordinates are the panel's own coordinates.
    juce::Image snapshot() { return panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f); }

    // A drag of the mouse from `from` by dy pixels, as JUCE reports it to the panel.
    void dragCaption (juce::Point<float> from, float dy)
    {
        panel.mouseDown (bartest::mouseAt (panel, from));
        const auto to = from.translated (0.0f, dy);
        const auto now = juce::Time::getCurrentTime();
        // The drag event is built by hand so it carries `from` as its mouse-down position; the
        // panel can then measure dy against where the press began.
        panel.mouseDrag (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), to,
                                           juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                           &panel, &panel, now, from, now, 1, false));
        panel.mouseUp (bartest::mouseAt (panel, to));
    }

    FakeLufsSource source;
    LufsMeterPanel panel { &source };
};

// Compares colour channels only, each within the tolerance and ignoring alpha, for blended or
// anti-aliased pixels that exact ARGB equality would miss.
bool tintedTowards (juce::Colour pixel, juce::Colour colour, int tolerance = 24)
{
    return std::abs (pixel.getRed() - colour.getRed()) <= tolerance && std::abs (pixel.getGreen() - colour.getGreen()) <= tolerance
        && std::abs (pixel.getBlue() - colour.getBlue()) <= tolerance;
}
} // namespace

TEST (LufsMeterPanelMath, ToleranceFollowsTheMagnitudeAlsoForNegativeValues)
{
    struct Case
    {
        float a, b;
        bool match;
    };
    // The tolerance must scale with the value's magnitude: one float step counts as equal at -23
    // and at 12, 2e-5 at -60 is equal, while 0.01 at -23 and 1e-3 at 0 differ.
    const Case cases[] = {
        { -23.0f, std::nextafter (-23.0f, 0.0f), true }, // one float step: the same target
        { -23.0f, std::nextafter (-23.0f, -100.0f), true },
        { -60.0f, -60.0f + 2.0e-5f, true },              // rounding of a stored setting
        { -23.0f, -23.01f, false },
        { 0.0f, 0.0f, true },
        { 0.0f, 1.0e-3f, false },
        { 12.0f, std::nextafter (12.0f, 0.0f), true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (loudnessValuesMatch (c.a, c.b), c.match) << c.a << " vs " << c.b;
}

TEST_F (LufsPanel, SettersClampAsATable)
{
    struct RangeCase
    {
        float min, max, expectedMin, expectedMax;
    };
    // Per the table, min is held within [-60, 6] and max within [min + 6, 12]; non-finite inputs
    // give the defaults -15 and 2. Example: (10, 0) makes min 6, then max rises to 12.
    const RangeCase ranges[] = {
        { -10.0f, -8.0f, -10.0f, -4.0f }, // at least 6 LU
        { 10.0f, 0.0f, 6.0f, 12.0f },     // min at most 6, then 6 LU above
        { notANumber, inf, -15.0f, 2.0f },       // defaults
        { -inf, notANumber, -15.0f, 2.0f },
        { -80.0f, 30.0f, -60.0f, 12.0f },
        { -30.0f, -10.0f, -30.0f, -10.0f },
    };

    for (const auto& r : ranges)
    {
        panel.setScaleRange (r.min, r.max);
        EXPECT_EQ (panel.getScaleMin(), r.expectedMin) << r.min << ", " << r.max;
        EXPECT_EQ (panel.getScaleMax(), r.expectedMax) << r.min << ", " << r.max;
    }

    struct TargetCase
    {
        float value, expected;
    };
    // The target is held within [-40, 0] and non-finite values give -23, e.g. 5 becomes 0 and -41
    // becomes -40.
    const TargetCase targets[] = { { 5.0f, 0.0f }, { -41.0f, -40.0f }, { notANumber, -23.0f }, { -18.5f, -18.5f }, { inf, -23.0f } };

    for (const auto& t : targets)
    {
        panel.setTarget (t.value);
        EXPECT_EQ (panel.getTarget(), t.expected) << t.value;
    }
}

TEST_F (LufsPanel, NearlyEqualSettingsChangeNothing)
{
    auto& repaints = bartest::RepaintCounter::installOn (panel);
    // Relative mode first, so that a target change is visible and would repaint.
    panel.setRelativeMode (true);
    // Cleared after the mode switch so only the setters below are counted.
    repaints.count = 0;

    // A target one float step away is the same target: kept exactly, no repaint.
    panel.setTarget (std::nextafter (-23.0f, 0.0f));
    EXPECT_EQ (panel.getTarget(), -23.0f);
    panel.setScaleRange (std::nextafter (-15.0f, 0.0f), 2.0f);
    EXPECT_EQ (panel.getScaleMin(), -15.0f);
    EXPECT_EQ (repaints.count, 0);

    panel.setTarget (-22.0f);
    EXPECT_GT (repaints.count, 0);

    // In absolute mode the target does not show: no repaint.
    panel.setRelativeMode (false);
    repaints.count = 0;
    panel.setTarget (-20.0f);
    EXPECT_EQ (repaints.count, 0);
    EXPECT_EQ (panel.getTarget(), -20.0f);
}

TEST_F (LufsPanel, FreshPanelShowsNoValues)
{
    tick();
    // Six boxes: short-term, integrated, range, then dynamics, average dynamics and crest.
    for (int box = 0; box < 6; ++box)
    {
        const auto r = panel.getBoxReadout (box);
        const bool plainZero = box >= 3; // dynamics, average dynamics and crest arrive as 0
        EXPECT_EQ (r.value, plainZero ? "0.0" : "--") << r.label;
        if (plainZero)
        {
            // Zero is below the LU colour thresholds, so these boxes start red (see
            // ColourRulesAtTheirThresholds).
            EXPECT_EQ (r.colour.getARGB(), red) << r.label;
        }
    }
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ (panel.getMaxRowReadout (row).value, "--");

    // An empty bar (button background) and no integrated marker.
    const auto image = snapshot();
    bartest::dumpIfAsked (image, "lufs-fresh");
    const auto bar = panel.getBarBounds();
    // A pixel near the bar's bottom still in button background means no short-term fill is drawn.
    EXPECT_EQ (image.getPixelAt (bar.getCentreX(), bar.getBottom() - 4).getARGB(), ThemeColours::buttonBackground);
    // Just right of the bar, where the integrated marker goes, only the panel background shows.
    EXPECT_EQ (image.getPixelAt (bar.getRight() + 4, bar.getCentreY()).getARGB(), ThemeColours::background);
}

TEST_F (LufsPanel, ReadoutTextsUnitsAndColours)
{
    source.shortTerm = -14.23f;
    source.integrated = -23.04f;
    source.range = 6.25f;
    source.dynamics = 9.0f;
    source.averageDynamics = 4.5f;
    source.crest = 3.0f;
    source.maxMomentary = -0.5f;
    source.maxShortTerm = -30.0f;
    source.maxPeak = -0.5f;
    tick();

    struct Expected
    {
        LufsMeterPanel::Readout readout;
        const char* label;
        const char* value;
        const char* unit;
        juce::uint32 colour;
    };
    // Colours follow the value, not its rounded text: integrated -23.04 reads "-23.0" yet is muted
    // because it is below -23, while short-term -14.23 is green.
    const Expected expected[] = {
        { panel.getBoxReadout (0), "SHORT TERM", "-14.2", "LUFS", green },
        { panel.getBoxReadout (1), "INTEGRATED", "-23.0", "LUFS", ThemeColours::mutedText }, // below -23
        { panel.getBoxReadout (2), "LOUDNESS RANGE", "6.2", "LU", ThemeColours::strongText },
        { panel.getBoxReadout (3), "DYNAMICS", "9.0", "LU", green },
        { panel.getBoxReadout (4), "AVG DYNAMICS", "4.5", "LU", amber },
        { panel.getBoxReadout (5), "CREST", "3.0", "dB", red },
        { panel.getMaxRowReadout (0), "MOMENTARY MAX", "-0.5", "LUFS", red },
        { panel.getMaxRowReadout (1), "SHORT TERM MAX", "-30.0", "LUFS", ThemeColours::mutedText },
        { panel.getMaxRowReadout (2), "PEAK MAX", "-0.5", "dB", amber },
    };

    for (const auto& e : expected)
    {
        EXPECT_EQ (e.readout.label, e.label);
        EXPECT_EQ (e.readout.value, e.value) << e.label;
        EXPECT_EQ (e.readout.unit, e.unit) << e.label;
        EXPECT_EQ (e.readout.colour.getARGB(), e.colour) << e.label;
    }
}

TEST_F (LufsPanel, ColourRulesAtTheirThresholds)
{
    struct Case
    {
        float value;
        juce::uint32 loudness, peak, lu;
    };
    // At the sampled values, loudness is muted below -23, green from -23, amber at -8 and red from
    // -1; peak is muted at -99.5 and below, green from -23.5 to -8, amber at -1 and red at 0; LU
    // values are red below 4, amber at 4 and green at 8.
    const Case cases[] = {
        { -100.0f, ThemeColours::mutedText, ThemeColours::mutedText, ThemeColours::mutedText },
        { -99.5f, ThemeColours::mutedText, ThemeColours::mutedText, ThemeColours::mutedText },
        { -23.5f, ThemeColours::mutedText, green, red },
        { -23.0f, green, green, red },
        { -8.0f, amber, green, red },
        { -1.0f, red, amber, red },
        { 0.0f, red, red, red },
        { 4.0f, red, red, amber },
        { 8.0f, red, red, green },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (LufsMeterPanel::loudnessColour (c.value).getARGB(), c.loudness) << c.value;
        EXPECT_EQ (LufsMeterPanel::peakColour (c.value).getARGB(), c.peak) << c.value;
        EXPECT_EQ (LufsMeterPanel::luValueColour (c.value).getARGB(), c.lu) << c.value;
    }
}

TEST_F (LufsPanel, RelativeModeReadsAgainstTheTarget)
{
    source.shortTerm = -20.0f;
    source.integrated = -23.04f;
    source.maxMomentary = -24.96f;
    source.maxPeak = -3.0f;
    panel.setRelativeMode (true);
    tick();

    EXPECT_TRUE (panel.getLuPill().getToggleState());
    EXPECT_FALSE (panel.getLufsPill().getToggleState());
    // Short-term -20 against target -23 reads +3.0; integrated -23.04 rounds to +0.0 with a plus
    // sign; maxMomentary -24.96 reads -2.0; maxShortTerm -100 stays "--".
    EXPECT_EQ (panel.getBoxReadout (0).value, "+3.0");
    EXPECT_EQ (panel.getBoxReadout (1).value, "+0.0");
    EXPECT_EQ (panel.getBoxReadout (1).unit, "LU");
    EXPECT_EQ (panel.getMaxRowReadout (0).value, "-2.0");
    EXPECT_EQ (panel.getMaxRowReadout (1).value, "--");
    EXPECT_EQ (panel.getMaxRowReadout (2).value, "-3.0") << "peaks stay in dB";
    EXPECT_EQ (panel.getMaxRowReadout (2).unit, "dB");
    EXPECT_EQ (panel.getBoxReadout (0).colour.getARGB(), green) << "colours follow the absolute value";

    panel.setTarget (-14.0f);
    // Readouts follow the target at once without a tick: -20 - (-14) = -6.0.
    EXPECT_EQ (panel.getBoxReadout (0).value, "-6.0");

    struct Case
    {
        float difference;
        const char* text;
    };
    // One decimal with an explicit sign; -0.04 rounds to "+0.0", never "-0.0", and non-finite
    // differences show "--".
    const Case cases[] = { { 0.05f, "+0.1" }, { -0.04f, "+0.0" }, { -2.25f, "-2.3" }, { 1.3f, "+1.3" }, { notANumber, "--" }, { inf, "--" } };
    for (const auto& c : cases)
        EXPECT_EQ (LufsMeterPanel::formatSignedLu (c.difference), c.text) << c.difference;
}

TEST_F (LufsPanel, LayoutAtDefaultAndShortSizes)
{
    EXPECT_EQ (panel.getSeparatorY(), 33);
    EXPECT_EQ (panel.getMeterArea(), juce::Rectangle<int> (6, 45, 48, 427));
    EXPECT_EQ (panel.getBarBounds(), juce::Rectangle<int> (38, 51, 14, 415));
    EXPECT_EQ (panel.getBoxArea (0), juce::Rectangle<int> (60, 45, 114, 50));
    // Boxes 0 and 1 are 50 px high, boxes 2 to 5 are 40 px, and all share x 60 and width 114.
    EXPECT_EQ (panel.getBoxArea (2), juce::Rectangle<int> (60, 157, 114, 40));
    EXPECT_EQ (panel.getBoxArea (5), juce::Rectangle<int> (60, 277, 114, 40));
    EXPECT_EQ (panel.getMaxRowArea (0), juce::Rectangle<int> (60, 346, 114, 40));
    EXPECT_EQ (panel.getMaxRowArea (2), juce::Rectangle<int> (60, 432, 114, 40));
    EXPECT_EQ (panel.getResetButton().getBounds(), juce::Rectangle<int> (156, 8, 18, 18));
    EXPECT_EQ (panel.getLufsPill().getX(), 6);
    EXPECT_EQ (panel.getLuPill().getX(), 6 + panel.getLufsPill().getWidth() + 4);
    EXPECT_EQ (panel.getCaptionBounds().getRight(), 150);

    // Content 343 px (< 272 + 126): the rows start right below the boxes, the last past the edge.
    panel.setSize (180, 400);
    // At 400 px the content is 343 px, less than the 272 px box stack plus 126 px of rows, so the
    // rows follow the boxes at 45 + 272 = 317 and the last overflows.
    EXPECT_EQ (panel.getMaxRowArea (0).getY(), 45 + 272);
    EXPECT_GT (panel.getMaxRowArea (2).getBottom(), 400);

    // Content 200 px: the lower boxes shrink to what is left, down to nothing.
    panel.setSize (180, 257);
    // 200 - 50 - 50 - 12 - 40 - 40 leaves 8 px for box 4, and box 5 gets nothing.
    EXPECT_EQ (panel.getBoxArea (4).getHeight(), 200 - 50 - 50 - 12 - 40 - 40);
    EXPECT_EQ (panel.getBoxArea (5).getHeight(), 0);
}

TEST_F (LufsPanel, TickStepFollowsBarHeight)
{
    // Bar height = panel height - 69. -15..2 is 17 LU: 300 px gives 17.6 px per LU, 150 px 8.8.
    struct Case
    {
        int barHeight, step;
    };
    // 17 LU over 300 px is 17.6 px per LU, step 1; 150 px gives 8.8 and step 2; 80 px gives about
    // 4.7 and step 3; 40 px about 2.4 and step 10; 10 px step 20.
    const Case cases[] = { { 300, 1 }, { 150, 2 }, { 80, 3 }, { 40, 10 }, { 10, 20 } };

    for (const auto& c : cases)
    {
        // The default 484 px panel has a 415 px bar, matching the 69 px difference used here.
        panel.setSize (180, c.barHeight + 69);
        ASSERT_EQ (panel.getBarBounds().getHeight(), c.barHeight);
        EXPECT_EQ (panel.chooseTickStep(), c.step) << c.barHeight;
    }
}

TEST_F (LufsPanel, MeterShowsShortTermBarIntegratedMarkerAndTarget)
{
    source.shortTerm = -6.5f;  // the middle of -15..2
    source.integrated = -10.0f;
    tick();

    auto image = snapshot();
    bartest::dumpIfAsked (image, "lufs-absolute");
    const auto bar = panel.getBarBounds();
    const auto primary = juce::Colour (ThemeColours::primaryTrace);
    const int mid = (int) panel.valueToY (-6.5f);
    // The fill is primaryTrace below the short-term level and button background above it, checked
    // 3 px either side.
    EXPECT_EQ (image.getPixelAt (bar.getCentreX(), mid + 3).getARGB(), primary.getARGB());
    EXPECT_EQ (image.getPixelAt (bar.getCentreX(), mid - 3).getARGB(), ThemeColours::buttonBackground);

    const int integratedY = juce::roundToInt (panel.valueToY (-10.0f));
    // The integrated marker sits just right of the bar and is compared by tint since its edge may
    // be blended.
    EXPECT_TRUE (tintedTowards (image.getPixelAt (bar.getRight() + 4, integratedY), juce::Colour (ThemeColours::secondaryTrace)));

    // Absolute mode: no target line at -23 (off this scale anyway); move the scale to hold it.
    panel.setScaleRange (-40.0f, 0.0f);
    // On -40..0 the target -23 falls on the bar, so absolute mode is shown to omit the line rather
    // than just place it off the scale.
    const int targetY = (int) panel.valueToY (-23.0f); // the pixel row the 1 px line mostly covers
    auto dashPixels = [&] (const juce::Image& im)
    {
        int n = 0; // secondaryTrace is the only red-heavy colour over the bar
        for (int x = bar.getX(); x < bar.getRight(); ++x)
            n += im.getPixelAt (x, targetY).getRed() > 140 ? 1 : 0;
        return n;
    };
    EXPECT_EQ (dashPixels (snapshot()), 0);

    panel.setRelativeMode (true);
    image = snapshot();
    bartest::dumpIfAsked (image, "lufs-relative");
    // Relative mode draws the dashed target line across the 14 px bar; the count bounds allow for
    // dash phase and blending.
    EXPECT_GE (dashPixels (image), 4);        // dashes of 3 px with gaps of 3
    EXPECT_LE (dashPixels (image), 10);
}

TEST_F (LufsPanel, TargetBelowTheScaleShowsATriangleAndItsLabel)
{
    panel.setTarget (-30.0f);
    panel.setRelativeMode (true);
    const auto image = snapshot();
    bartest::dumpIfAsked (image, "lufs-target-below");
    const auto bar = panel.getBarBounds();
    // The marker is drawn with alpha 0x99 over the bar, so the expected colour is that blend.
    const auto marker = juce::Colour (ThemeColours::secondaryTrace).withAlpha ((juce::uint8) 0x99);
    const auto expected = juce::Colour (ThemeColours::buttonBackground).overlaidWith (marker);

    // The triangle's base 7 px and its tip 1 px above the bar bottom, pointing down.
    EXPECT_TRUE (tintedTowards (image.getPixelAt (bar.getCentreX(), bar.getBottom() - 4), expected, 12));
    // 10 px above the bar bottom is above the triangle and still plain bar.
    EXPECT_EQ (image.getPixelAt (bar.getCentreX(), bar.getBottom() - 10).getARGB(), ThemeColours::buttonBackground);

    // The label "-30" right-justified left of the bar, centred on the bar bottom.
    const juce::Rectangle<int> labelBox (panel.getMeterArea().getX(), bar.getBottom() - 7, 24, 14);
    int ink = 0;
    for (int y = labelBox.getY(); y < labelBox.getBottom(); ++y)
        for (int x = labelBox.getX(); x < labelBox.getRight(); ++x)
            ink += tintedTowards (image.getPixelAt (x, y), juce::Colour (ThemeColours::background).overlaidWith (marker), 30) ? 1 : 0;
    EXPECT_GT (ink, 5);
}

TEST_F (LufsPanel, CaptionFitsItsWidthAndDragsTheTarget)
{
    // The caption candidates from the longest down; monospace 10 advances 10 x 600 / 1320 = 4.5 px
    // per character: 17, 12, 10 and 5 characters are 77, 55, 45 and 23 px.
    EXPECT_EQ (panel.fitTargetCaption (400), "TARGET -23.0 LUFS");
    EXPECT_EQ (panel.fitTargetCaption (60), "TARGET -23.0");
    EXPECT_EQ (panel.fitTargetCaption (50), "-23.0 LUFS");
    EXPECT_EQ (panel.fitTargetCaption (30), "-23.0");
    EXPECT_EQ (panel.fitTargetCaption (10), "");

    EXPECT_FALSE (panel.isCaptionShown()) << "absolute mode";
    panel.setRelativeMode (true);
    ASSERT_TRUE (panel.isCaptionShown());

    HintManager hints;
    panel.setHintManager (&hints);
    std::vector<float> reported;
    panel.onTargetChanged = [&] (float t) { reported.push_back (t); };
    const auto caption = panel.getCaptionBounds().getCentre().toFloat();

    // Upward drags raise the target: 9 px is 2.25 steps, rounded to 2, and -23 becomes -22, so
    // each step here is 4 px and 0.5 LU.
    dragCaption (caption, -9.0f); // 2.25 steps -> 2
    EXPECT_EQ (panel.getTarget(), -22.0f);
    // 10 px down is -2.5 steps, rounded to -3, giving -22 - 1.5 = -23.5.
    dragCaption (caption, 10.0f); // -2.5 steps -> -3, from -22
    EXPECT_EQ (panel.getTarget(), -23.5f);
    // onTargetChanged fires once per drag with the new target.
    EXPECT_EQ (reported, (std::vector<float> { -22.0f, -23.5f }));
    EXPECT_EQ (hints.getCurrentContent().caption, "DRAG");
    EXPECT_EQ (hints.getCurrentContent().text, "LU target -23.5 LUFS  |  also in Meters tab");

    // Too narrow for the shortest candidate: no caption, and nothing to drag.
    panel.setSize (80, 484);
    // At 80 px wide no candidate fits, so the caption is hidden and a drag there neither moves the
    // target nor reports.
    EXPECT_FALSE (panel.isCaptionShown());
    dragCaption (panel.getCaptionBounds().getCentre().toFloat(), -20.0f);
    EXPECT_EQ (panel.getTarget(), -23.5f);
    EXPECT_EQ (reported.size(), 2u);
}

TEST_F (LufsPanel, HoverHintsAndTheirRelease)
{
    HintManager hints;
    panel.setHintManager (&hints);
    panel.setRelativeMode (true);

    // Anywhere on the panel the general hint lists the measurement windows.
    panel.mouseEnter (bartest::mouseAt (panel, { 100.0f, 200.0f }));
    EXPECT_EQ (hints.getCurrentContent().caption, "HOVER");
    EXPECT_EQ (hints.getCurrentContent().text, "M=400ms  |  S=3s  |  I=gated  |  LRA=EBU 3342");

    // Over the caption the hint switches to the drag hint with the current target.
    panel.mouseMove (bartest::mouseAt (panel, panel.getCaptionBounds().getCentre().toFloat()));
    EXPECT_EQ (hints.getCurrentContent().caption, "DRAG");
    EXPECT_EQ (hints.getCurrentContent().text, "LU target -23.0 LUFS  |  also in Meters tab");

    // Leaving the panel clears the hint.
    panel.mouseExit (bartest::mouseAt (panel, { -5.0f, -5.0f }));
    EXPECT_TRUE (hints.getCurrentContent().caption.isEmpty());
}

TEST_F (LufsPanel, ClickingAMaximumRowMarksItOnTheMeter)
{
    // A peak maximum is drawn against the LUFS scale, so -6.5 lands mid-bar; green is the peak
    // colour for -6.5.
    source.maxPeak = -6.5f; // placed on the LUFS scale: the middle of -15..2
    tick();
    const auto row = panel.getMaxRowArea (2).getCentre().toFloat();
    const auto bar = panel.getBarBounds();
    // The -0.5 picks the pixel row the mark covers rather than the one below.
    const int y = juce::roundToInt (panel.valueToY (-6.5f) - 0.5f);

    panel.mouseDown (bartest::mouseAt (panel, row));
    EXPECT_EQ (panel.getSelectedMaxRow(), 2);
    auto image = snapshot();
    bartest::dumpIfAsked (image, "lufs-peak-marked");
    EXPECT_TRUE (tintedTowards (image.getPixelAt (bar.getCentreX(), y), juce::Colour (green), 40));

    // A second click on the selected row clears the selection.
    panel.mouseDown (bartest::mouseAt (panel, row));
    EXPECT_EQ (panel.getSelectedMaxRow(), -1);
    image = snapshot();
    EXPECT_FALSE (tintedTowards (image.getPixelAt (bar.getCentreX(), y), juce::Colour (green), 40));

    // A click outside the rows selects nothing.
    panel.mouseDown (bartest::mouseAt (panel, { 100.0f, 200.0f })); // elsewhere: nothing
    EXPECT_EQ (panel.getSelectedMaxRow(), -1);
}

TEST_F (LufsPanel, PillsSwitchTheModeAndResetAsksTheSource)
{
    std::vector<bool> modes;
    panel.onRelativeModeChanged = [&] (bool relative) { modes.push_back (relative); };

    panel.getLuPill().triggerClick();
    // Pill callbacks are delivered through the message loop, so it is pumped until one arrives.
    ASSERT_TRUE (bartest::pumpUntil ([&] { return ! modes.empty(); }));
    EXPECT_TRUE (panel.isRelativeMode());
    EXPECT_FALSE (panel.getLufsPill().getToggleState());

    // A click on the pill already on adds no callback, so exactly two modes are recorded.
    panel.getLuPill().triggerClick(); // already on: nothing
    panel.getLufsPill().triggerClick();
    ASSERT_TRUE (bartest::pumpUntil ([&] { return modes.size() >= 2; }));
    ASSERT_TRUE (editortest::runPosted()); // whatever the clicks posted in turn has run too
    EXPECT_EQ (modes, (std::vector<bool> { true, false }));
    EXPECT_FALSE (panel.isRelativeMode());

    // setRelativeMode (the editor restoring the setting) calls no callback.
    panel.setRelativeMode (true);
    EXPECT_EQ (modes.size(), 2u);

    panel.getResetButton().triggerClick();
    // The reset button also runs asynchronously; the test waits until the source has counted one
    // request.
    ASSERT_TRUE (bartest::pumpUntil ([&] { return source.resets == 1; }));
    EXPECT_EQ (panel.getResetButton().getTooltip(), "Reset integrated LUFS, max trackers and histogram");
    EXPECT_EQ (panel.getLuPill().getTooltip(), "Absolute LUFS, or LU relative to -23.0 LUFS (set in Meters preferences)");
}

TEST_F (LufsPanel, CachedLayerDrawsTheSamePictureAsDrawingEverything)
{
    struct Case
    {
        const char* name;
        bool relative;
        float target;
        int selectedRow; // clicked before the snapshot, -1 for none
        int theme;
    };
    const Case cases[] = {
        { "absolute", false, -23.0f, -1, UiTheme::Balanced },
        { "relative, target on the scale", true, -14.0f, -1, UiTheme::Dark },
        { "relative, target below the scale", true, -30.0f, 2, UiTheme::Light },
        { "selected row", false, -23.0f, 0, UiTheme::Balanced },
    };

    // All readouts are set once and read by one tick; each case below only changes theme, mode,
    // target and selection.
    source.shortTerm = -12.3f, source.integrated = -14.04f, source.range = 5.2f;
    source.dynamics = 9.1f, source.crest = 12.5f, source.averageDynamics = 4.4f;
    source.maxMomentary = -6.5f, source.maxShortTerm = -9.9f, source.maxPeak = -0.4f;
    tick();

    for (const auto& c : cases)
    {
        applyThemePalette (c.theme);
        panel.setRelativeMode (c.relative);
        panel.setTarget (c.target);
        // A click selects a row; a click on the selected row clears the mark.
        const int rowToClick = c.selectedRow >= 0 ? c.selectedRow : panel.getSelectedMaxRow();
        if (c.selectedRow != panel.getSelectedMaxRow())
            panel.mouseDown (bartest::mouseAt (panel, panel.getMaxRowArea (rowToClick).getCentre().toFloat()));
        ASSERT_EQ (panel.getSelectedMaxRow(), c.selectedRow) << c.name;

        // The editor's UI scale draws the panel through a transform: 150 % as well as 100 %.
        for (const float scale : { 1.0f, 1.5f })
        {
            // The same picture is taken with caching off, then twice with it on; the second cached
            // shot must come from the kept layer unchanged.
            panel.setLayerCaching (false);
            const auto direct = panel.createComponentSnapshot (panel.getLocalBounds(), true, scale);
            panel.setLayerCaching (true);
            const auto cached = panel.createComponentSnapshot (panel.getLocalBounds(), true, scale);
            const auto again = panel.createComponentSnapshot (panel.getLocalBounds(), true, scale); // from the kept layer

            // At 100 % the layer is copied pixel for pixel; at 150 % the text in it is placed
            // on the scaled grid once, which can move an anti-aliased edge by a level or two.
            const int tolerance = scale == 1.0f ? 0 : 3;
            EXPECT_LE (viewtest::largestChannelDifference (direct, cached), tolerance) << c.name << " at " << scale;
            // Reusing the layer must never change a pixel.
            EXPECT_EQ (viewtest::largestChannelDifference (cached, again), 0) << c.name << " at " << scale;
        }
    }
}

TEST_F (LufsPanel, RepaintsOnlyThePartsWhoseReadoutsChanged)
{
    source.shortTerm = -14.2f, source.integrated = -16.0f, source.crest = 9.0f, source.maxPeak = -3.0f;
    tick();
    // Installed after the first tick, so only repaints from the steps below are recorded.
    auto& recorder = viewtest::RepaintRecorder::installOn (panel);

    // Meter changes repaint the meter area widened 6 px to the right, which covers the integrated
    // marker beside the bar.
    const auto meterColumn = panel.getMeterArea().withWidth (panel.getMeterArea().getWidth() + 6);
    struct Step
    {
        const char* name;
        std::function<void()> change;
        juce::Rectangle<int> expected; // empty: no repaint at all
    };
    // Steps run in order on one panel, each changing a single readout from the previous state.
    const Step steps[] = {
        { "nothing changed", [] {}, {} },
        { "audio arrived, readouts unchanged",
          [&] {
              juce::AudioBuffer<float> block (2, 512);
              block.clear();
              // Pushed audio alone repaints nothing while the source's readouts stay the same.
              panel.pushBuffer (block);
          },
          {} },
        { "short term moved within its text", [&] { source.shortTerm = -14.21f; }, meterColumn },
        { "crest text", [&] { source.crest = 9.5f; }, panel.getBoxArea (5) },
        { "peak maximum text", [&] { source.maxPeak = -2.5f; }, panel.getMaxRowArea (2) },
        { "integrated text and marker", [&] { source.integrated = -15.0f; }, meterColumn.getUnion (panel.getBoxArea (1)) },
    };

    for (const auto& step : steps)
    {
        recorder.areas.clear();
        step.change();
        tick();
        // united() is the union of every area recorded during the step; an empty rectangle means
        // no repaint.
        EXPECT_EQ (recorder.united(), step.expected) << step.name;
    }
}
