/*
 * Tests the two divider components. PanelDivider sits in a DesktopHost window with synthetic
 * pointer events, and the tests check three things: the drag steps it reports through onDrag, how
 * those steps depend on the desktop's global scale, and its line colour while idle, hovered and
 * held in each theme. VerticalDivider is checked in two ways: rendered alone, for where its line
 * falls inside its margins, and placed over a button, to show that clicks reach what lies behind
 * it. The fixture puts the global scale back to 1 when it is torn down, because one test changes
 * it.
 */
#include "ui/look/PanelDivider.h"
#include "ui/look/ThemeColours.h"
#include "ui/look/VerticalDivider.h"

#include "LookTestSupport.h"

#include <gtest/gtest.h>

using namespace ovelin::test;

namespace
{
// Every appearance test runs once per palette, so each case must hold in all three themes.
constexpr int themes[] = { UiTheme::Dark, UiTheme::Light, UiTheme::Balanced };

struct PanelDividerFixture : ::testing::Test
{
    DesktopHost host { 300, 120 };
    PanelDivider divider;
    std::vector<float> steps;

    PanelDividerFixture()
    {
        // The divider covers x 100 to 105 and y 10 to 110 in the window, so a pointer at x 102
        // lies on it.
        host.add (divider, { 100, 10, 5, 100 });
        divider.onDrag = [this] (float d) { steps.push_back (d); };
    }

    // Puts the scale back even when an assertion inside the scale test returns early; otherwise
    // later tests would run scaled.
    ~PanelDividerFixture() override { juce::Desktop::getInstance().setGlobalScaleFactor (1.0f); }

    /** The centre column's colour, unpremultiplied from the snapshot. */
    juce::Colour lineColour() { return render (divider).getPixelAt (2, 50); }
};

// Only the colour channels take the caller's tolerance; alpha may differ by at most 1.
bool sameRgbAndAlpha (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= 1;
}
} // namespace

// Each step is the previous x minus the new x, and y is ignored. Traced: 102 to 95 gives 7, 95 to
// 90 gives 5, 90 to 97 gives -7. The sum is 5, which is the whole movement from press to release.
TEST_F (PanelDividerFixture, dragStepsAddUpAndPointLeftForAWiderSideColumn)
{
    host.move ({ 102.0f, 50.0f });
    host.down ({ 102.0f, 50.0f });
    EXPECT_TRUE (steps.empty()) << "a press reports nothing";

    host.drag ({ 95.0f, 50.0f });
    host.drag ({ 90.0f, 60.0f });
    host.drag ({ 97.0f, 40.0f });
    host.up ({ 97.0f, 40.0f });

    EXPECT_EQ (steps, (std::vector<float> { 7.0f, 5.0f, -7.0f }));
    float total = 0.0f;
    for (auto s : steps)
        total += s;
    EXPECT_FLOAT_EQ (total, 102.0f - 97.0f);
}

// At scale 2 a screen distance of about 10 must come out as a step of about 5.
TEST_F (PanelDividerFixture, globalScaleTwoHalvesTheReportedStep)
{
    // The pointer's screen x is taken out of the global scale once more; at 1 it is used as it is.
    for (float scale : { 1.0f, 2.0f })
    {
        juce::Desktop::getInstance().setGlobalScaleFactor (scale);
        steps.clear();

        float startX = 0.0f, endX = 0.0f;
        host.move ({ 102.0f, 50.0f });
        host.down ({ 102.0f, 50.0f });
        startX = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().x;
        host.drag ({ 92.0f, 50.0f });
        endX = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().x;
        host.up ({ 92.0f, 50.0f });

        ASSERT_EQ (steps.size(), 1u) << "scale " << scale;
        EXPECT_NEAR (startX - endX, 10.0f, 1.0f) << "ten units left in the source's screen coordinates";
        EXPECT_NEAR (steps[0], (startX - endX) / scale, 0.01f) << "scale " << scale;
    }
}

TEST_F (PanelDividerFixture, lineIsHighlightedWhileHoveredOrHeld)
{
    for (int theme : themes)
    {
        applyThemePalette (theme);
        const auto idle = juce::Colour (ThemeColours::border);
        // The highlight is the primaryTrace colour at alpha 0x73. The render is unpremultiplied,
        // so the test compares it with a tolerance of 3 per channel.
        const auto lit = juce::Colour (ThemeColours::primaryTrace).withAlpha ((juce::uint8) 0x73);

        const auto image = render (divider);
        EXPECT_EQ (argbAt (image, 2, 0), idle.getARGB()) << "theme " << theme;
        EXPECT_EQ (argbAt (image, 2, 99), idle.getARGB());
        // The width is 5 and the line is drawn at width / 2 = 2, so columns 1 and 3 must be fully
        // transparent.
        EXPECT_EQ (argbAt (image, 1, 50) >> 24, 0u) << "1 px wide at width / 2";
        EXPECT_EQ (argbAt (image, 3, 50) >> 24, 0u);

        host.move ({ 102.0f, 50.0f });
        EXPECT_TRUE (sameRgbAndAlpha (lineColour(), lit, 3)) << "hovered, theme " << theme;

        host.down ({ 102.0f, 50.0f });
        // The divider stays lit while it is held, even though the pointer has moved to x 200,
        // outside it.
        host.drag ({ 200.0f, 50.0f }); // the pointer leaves while held
        EXPECT_TRUE (sameRgbAndAlpha (lineColour(), lit, 3)) << "held, theme " << theme;

        host.up ({ 200.0f, 50.0f });
        EXPECT_EQ (lineColour().getARGB(), idle.getARGB()) << "released outside, theme " << theme;
        // Resets the hover state so the next theme starts from an idle divider.
        host.leave();
    }
}

TEST (VerticalDivider, lineSitsInTheMiddleWithinTheMargins)
{
    for (int theme : themes)
    {
        applyThemePalette (theme);
        VerticalDivider divider;
        divider.verticalMargin = 8.0f;
        divider.horizontalMargin = 4.0f;
        divider.setSize (12, 28);

        const auto image = render (divider);
        const auto ink = inkBounds (image, juce::Colours::transparentBlack, image.getBounds(), 0);
        // Traced: width 12 / 2 gives x 6, and the line runs from the vertical margin 8 down to 28
        // - 8 = 20.
        EXPECT_EQ (ink, juce::Rectangle<int> (6, 8, 1, 12)) << "theme " << theme; // x 6, y 8 to 20
        EXPECT_EQ (argbAt (image, 6, 10), ThemeColours::border);

        // At height 16 the margins leave no length at all (16 - 2 * 8 = 0), and at height 10 they
        // overlap. In both cases the divider must draw nothing.
        for (int height : { 16, 10 })
        {
            divider.setSize (12, height);
            const auto empty = render (divider);
            EXPECT_TRUE (inkBounds (empty, juce::Colours::transparentBlack, empty.getBounds(), 0).isEmpty()) << height;
        }
    }
}

TEST (VerticalDivider, clicksFallThroughToWhatLiesBehind)
{
    DesktopHost host (200, 60);
    juce::TextButton behind ("behind");
    VerticalDivider divider;
    divider.verticalMargin = 8.0f;
    divider.horizontalMargin = 4.0f;
    host.add (behind, { 0, 0, 200, 60 });
    host.add (divider, { 50, 10, 12, 28 });

    int clicks = 0;
    behind.onClick = [&] { ++clicks; };
    // This point is inside the divider's bounds and on its line (50 + 6 = 56), yet the button must
    // still get exactly one click.
    host.click ({ 56.0f, 20.0f });
    EXPECT_EQ (clicks, 1);
}
