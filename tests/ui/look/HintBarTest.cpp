/*
 * Checks HintBar's five analysis pills: their lists, how a pick reaches a SpectrumAnalyzer, how
 * the analyser's settings are shown back, the layout from the right edge, and where hint text is
 * drawn. A pick runs through the pill's onChange, which connectTo wires to an analyser setter and
 * then to the save callback. showSettingsOf goes the other way and only moves selected indices.
 * The drawing tests render snapshots and scan pixel columns for ink.
 */
#include "ui/look/HintBar.h"

#include "BarTestSupport.h"
#include "ui/look/ThemeColours.h"
#include "ui/spectrum/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

namespace
{
// What a pill does when the user picks an entry of its menu.
void choose (DropdownPill& pill, int index)
{
    // Each choose adds exactly one save (24 in all below), so setSelectedIndex alone does not call
    // onChange; the handler must be called here to act like a real menu pick.
    pill.setSelectedIndex (index);
    // ASSERT_TRUE in a void helper returns only from the helper; the calling test carries on and
    // is marked failed.
    ASSERT_TRUE (pill.onChange != nullptr);
    pill.onChange (index);
}

} // namespace

TEST (HintBar, PillsOfferTheirLists)
{
    HintBar bar;
    // The cases hold references, so the loop checks the bar's own pill members rather than copies.
    const struct
    {
        DropdownPill& pill;
        juce::StringArray expected;
    } cases[] = {
        { bar.fftPill, { "256", "512", "1024", "2048", "4096", "8192", "16384" } },
        { bar.overlapPill, { "2x", "4x", "8x", "16x" } },
        { bar.decayPill, { "Off", "Fast", "Med", "Slow" } },
        { bar.slopePill, { "0", "+1.5", "+3", "+4.5", "+6" } },
        { bar.smoothingPill, { "Off", "1/3", "1/6", "1/12" } },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.pill.getItems(), c.expected);
        // A fresh bar selects index 0 on every pill until showSettingsOf is called.
        EXPECT_EQ (c.pill.getSelectedIndex(), 0);
        EXPECT_EQ (c.pill.accentColour, ThemeColours::accent);
    }
}

TEST (HintBar, PillChoicesSetTheSpectrumViewAndThenSave)
{
    HintBar bar;
    SpectrumAnalyzer analyser;
    int saves = 0;
    // The callback only counts calls, so each test can tell whether a save would have happened.
    bar.connectTo (analyser, [&saves] { ++saves; });

    // FFT order 8 + index: sizes 2^8 .. 2^14.
    for (int i = 0; i < 7; ++i)
    {
        choose (bar.fftPill, i);
        EXPECT_EQ (analyser.getFftOrder(), 8 + i);
        // Index i gives order 8 + i, e.g. index 5 gives order 13, and 1 << 13 = 8192 matches the
        // item text "8192".
        EXPECT_EQ (1 << analyser.getFftOrder(), bar.fftPill.getItems()[i].getIntValue());
    }

    const int overlaps[] = { 2, 4, 8, 16 };
    const float decays[] = { 0.0f, 0.85f, 0.95f, 0.99f };
    const float slopes[] = { 0.0f, 1.5f, 3.0f, 4.5f, 6.0f };
    // Overlap, decay and smoothing each have four entries, so one loop drives all three; slope has
    // five and gets its own loop.
    for (int i = 0; i < 4; ++i)
    {
        choose (bar.overlapPill, i);
        EXPECT_EQ (analyser.getOverlapFactor(), overlaps[i]);
        choose (bar.decayPill, i);
        // EXPECT_EQ on floats allows no tolerance, so the decays table must equal the bar's values
        // exactly.
        EXPECT_EQ (analyser.getCurveDecay(), decays[i]);
        choose (bar.smoothingPill, i);
        EXPECT_EQ (analyser.getSmoothingMode(), i);
    }
    for (int i = 0; i < 5; ++i)
    {
        choose (bar.slopePill, i);
        EXPECT_EQ (analyser.getSlopeDb(), slopes[i]);
    }

    // 7 FFT picks, 3 pills times 4 picks and 5 slope picks give 24: one save per pick, even when
    // index 0 is picked while already selected.
    EXPECT_EQ (saves, 7 + 3 * 4 + 5);
}

TEST (HintBar, ShowsTheAnalysersSettingsWithoutApplyingThem)
{
    HintBar bar;
    SpectrumAnalyzer analyser;
    int changes = 0;
    bar.connectTo (analyser, [&changes] { ++changes; });

    // The view's defaults: 8192 points, overlap 4, decay 0.95, no slope, no smoothing.
    bar.showSettingsOf (analyser);
    // Default order 13 gives index 13 - 8 = 5, overlap 4 gives index 1 (4x), decay 0.95 gives
    // index 2 (Med).
    EXPECT_EQ (bar.fftPill.getSelectedIndex(), 5);
    EXPECT_EQ (bar.overlapPill.getSelectedIndex(), 1);
    EXPECT_EQ (bar.decayPill.getSelectedIndex(), 2);
    EXPECT_EQ (bar.slopePill.getSelectedIndex(), 0);
    EXPECT_EQ (bar.smoothingPill.getSelectedIndex(), 0);

    // Order 11 maps to index 3 (2048), 16x to 3, 0.85 to 1 (Fast), 4.5 dB to 3 and smoothing mode
    // 3 to 3.
    analyser.setFftOrder (11);
    analyser.setOverlapFactor (16);
    analyser.setCurveDecay (0.85f);
    analyser.setSlopeDb (4.5f);
    analyser.setSmoothingMode (3);
    bar.showSettingsOf (analyser);

    EXPECT_EQ (bar.fftPill.getSelectedIndex(), 3);
    EXPECT_EQ (bar.overlapPill.getSelectedIndex(), 3);
    EXPECT_EQ (bar.decayPill.getSelectedIndex(), 1);
    EXPECT_EQ (bar.slopePill.getSelectedIndex(), 3);
    EXPECT_EQ (bar.smoothingPill.getSelectedIndex(), 3);
    // No save was counted, so showSettingsOf only moves the selection and never calls onChange.
    EXPECT_EQ (changes, 0);

    // Values between entries show the nearest entry; unknown overlaps show 4x.
    EXPECT_EQ (HintBar::indexForDecay (0.949999988f), 2);
    // Slopes beyond the list clamp to the last entry (+6) and below it to the first (0).
    EXPECT_EQ (HintBar::indexForSlope (9.0f), 4);
    EXPECT_EQ (HintBar::indexForSlope (-3.0f), 0);
    // 3 is not a listed factor and maps to index 1 (4x), not to the nearer-by-value 2x; order 15
    // clamps to the last entry.
    EXPECT_EQ (HintBar::indexForOverlap (3), 1);
    EXPECT_EQ (HintBar::indexForFftOrder (15), 6);
}

TEST (HintBar, LayoutFromTheRightEdge)
{
    HintBar bar;
    // The layout needs no parent; setBounds alone triggers resized.
    bar.setBounds (0, 0, 1100, 24);

    // Labels step left by 116 from 984: a 28 px label, a 4 px gap, a 64 px pill at label + 32,
    // then 20 px before the next label, which leaves 1100 - (984 + 96) = 20 px on the right.
    const int labelX[] = { 984, 868, 752, 636, 520 };
    DropdownPill* pills[] = { &bar.fftPill, &bar.overlapPill, &bar.decayPill, &bar.slopePill, &bar.smoothingPill };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (bar.getLabelBounds()[(size_t) i], juce::Rectangle<int> (labelX[i], 0, 28, 24));
        // The pills are 20 high at y 2, inside the 24 px bar.
        EXPECT_EQ (pills[i]->getBounds(), juce::Rectangle<int> (labelX[i] + 32, 2, 64, 20));
    }
    EXPECT_EQ (bar.smoothingPill.getX(), 552);

    // Four dividers for five slots: each is 12 wide and ends at a label, e.g. 984 - 12 = 972.
    const int dividerX[] = { 972, 856, 740, 624 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (bar.getDividers()[(size_t) i].getBounds(), juce::Rectangle<int> (dividerX[i], 0, 12, 24));
        EXPECT_TRUE (bar.getDividers()[(size_t) i].isVisible());
    }

    // A divider disappears at the next layout when a neighbouring pill is hidden.
    bar.decayPill.setVisible (false);
    // resized is called by hand because hiding a pill does not lay the bar out again.
    bar.resized();
    EXPECT_TRUE (bar.getDividers()[0].isVisible());
    // The decay pill is slot 2, so the dividers on both sides of it (1 and 2) go; 0 and 3 still
    // have visible pills on both sides.
    EXPECT_FALSE (bar.getDividers()[1].isVisible());
    EXPECT_FALSE (bar.getDividers()[2].isVisible());
    EXPECT_TRUE (bar.getDividers()[3].isVisible());

    // This hides all five pills at once.
    bar.setAnalysisControlsVisible (false);
    for (auto* p : pills)
        EXPECT_FALSE (p->isVisible());
    bar.setAnalysisControlsVisible (true);
    for (auto* p : pills)
        EXPECT_TRUE (p->isVisible());

    // The bar takes no clicks itself; its pills do.
    bool self = true, children = false;
    // Both flags are output parameters; they start at the opposite of the expected values, so the
    // call must really write them.
    bar.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
}

namespace
{
// Columns of a rendered bar holding text-like pixels (far from the background) in rows 4..20.
std::vector<int> inkColumns (const juce::Image& image, juce::Colour background, int fromX, int toX)
{
    // Each column is added at most once and in ascending x, so front() and back() are the leftmost
    // and rightmost ink.
    std::vector<int> columns;
    for (int x = fromX; x < toX; ++x)
        for (int y = 4; y < 20; ++y)
        {
            const auto p = image.getPixelAt (x, y);
            // The 0.25 brightness gap leaves out faint edge pixels that sit close to the
            // background.
            if (std::abs (p.getBrightness() - background.getBrightness()) > 0.25f)
            {
                columns.push_back (x);
                break;
            }
        }
    return columns;
}
} // namespace

TEST (HintBar, HintTextStartsAtTwelveAndKeepsClearOfThePills)
{
    // The Dark palette gives strong contrast; Balanced is applied again at the end so later tests
    // see it.
    applyThemePalette (UiTheme::Dark);
    HintBar bar;
    bar.setBounds (0, 0, 1100, 24);
    const auto background = juce::Colour (ThemeColours::background);

    // Empty hint: nothing drawn left of the labels.
    auto image = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
    // Only x below 520, where the smoothing label starts, is scanned, so the pills' own ink does
    // not count.
    EXPECT_TRUE (inkColumns (image, background, 0, 520).empty());

    // Caption only: starts at x = 12.
    bar.setHint ({ "CLICK", {} });
    EXPECT_EQ (bar.getCurrentHint().caption, "CLICK");
    image = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
    auto ink = inkColumns (image, background, 0, 520);
    ASSERT_FALSE (ink.empty());
    // 12 to 14 allows for the glyph's side bearing after the 12 px margin.
    EXPECT_GE (ink.front(), 12);
    EXPECT_LE (ink.front(), 14);

    // Text only: also starts at x = 12, no blanks before it.
    bar.setHint ({ {}, "Move the mouse" });
    image = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
    ink = inkColumns (image, background, 0, 520);
    ASSERT_FALSE (ink.empty());
    EXPECT_LE (ink.front(), 14);

    // A long hint wraps and never reaches into the pills: it ends before SMT's label - 20.
    juce::String longText;
    // Forty words of about six characters each are far wider than the room left of the pills, so
    // the hint must wrap.
    for (int i = 0; i < 40; ++i)
        longText << "word" << i << " ";
    bar.setHint ({ "CLICK", longText });
    image = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
    bartest::dumpIfAsked (image, "HintBarLongHint");
    ink = inkColumns (image, background, 0, 520);
    ASSERT_FALSE (ink.empty());
    // The text stops before 500, i.e. at least 20 px before the smoothing label.
    EXPECT_LT (ink.back(), 520 - 20);

    // With the pills hidden the hint may use the width up to W - 12.
    bar.setAnalysisControlsVisible (false);
    image = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
    ink = inkColumns (image, background, 0, 1100);
    ASSERT_FALSE (ink.empty());
    // Past 600 shows the text now runs into the freed pill area, yet it keeps a 12 px right
    // margin.
    EXPECT_GT (ink.back(), 600);
    EXPECT_LT (ink.back(), 1100 - 12);
    applyThemePalette (UiTheme::Balanced);
}

TEST (HintBar, SameHintDoesNotRepaint)
{
    HintBar bar;
    bar.setBounds (0, 0, 800, 24);
    bar.setHint ({ "HOVER", "To see tooltips" });
    // The counter goes in after the first setHint, so only later calls are counted.
    auto& repaints = bartest::RepaintCounter::installOn (bar);

    bar.setHint ({ "HOVER", "To see tooltips" });
    EXPECT_EQ (repaints.count, 0);

    bar.setHint ({ "HOVER", "to see tooltips" }); // the comparison is case-sensitive
    EXPECT_GT (repaints.count, 0);
    // The new text is stored as well as drawn.
    EXPECT_EQ (bar.getCurrentHint().text, "to see tooltips");
}
