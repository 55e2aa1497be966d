#include "ui/look/Fonts.h"
#include "ui/look/Logo.h"
#include "ui/look/OvelinLookAndFeel.h"
#include "ui/look/ThemeColours.h"

#include "LookTestSupport.h"

#include <gtest/gtest.h>

using namespace ovelin::test;

namespace
{
constexpr int themes[] = { UiTheme::Dark, UiTheme::Light, UiTheme::Balanced };

struct LogoFixture : ::testing::Test
{
    std::shared_ptr<OvelinLnfHolder> lnf = OvelinLnfHolder::getShared();
    DesktopHost host { 400, 100 };
    Logo logo;
    int letterClicks = 0;
    std::vector<bool> toggles;

    LogoFixture()
    {
        host.add (logo, { 0, 0, 300, 60 }); // 60 high: one design unit is one pixel
        logo.onLetterClick = [this] { ++letterClicks; };
        logo.onAnimationToggled = [this] (bool on) { toggles.push_back (on); };
    }

    void clickAt (float x, float y = 30.0f) { host.click ({ x, y }); }
};
} // namespace

TEST_F (LogoFixture, hitAreaEndsAt220DesignUnits)
{
    EXPECT_TRUE (logo.hitTest (0, 5));
    EXPECT_TRUE (logo.hitTest (220, 59));
    EXPECT_FALSE (logo.hitTest (221, 30));
    EXPECT_FALSE (logo.hitTest (-1, 30));

    logo.setSize (300, 28); // the header bar: 28 / 60 * 220 = 102.67
    EXPECT_TRUE (logo.hitTest (102, 10));
    EXPECT_FALSE (logo.hitTest (103, 10));
}

TEST_F (LogoFixture, beforeThePaintEveryClickTogglesTheAnimation)
{
    clickAt (104.0f); // where the letter will be
    clickAt (104.0f);
    EXPECT_EQ (letterClicks, 0);
    EXPECT_EQ (toggles, (std::vector<bool> { true, false }));
    EXPECT_FALSE (logo.isAnimating());
}

TEST_F (LogoFixture, theFirstLetterReportsALetterClickAndTheRestTogglesTheAnimation)
{
    render (logo);
    const auto letter = logo.getLetterBounds();
    EXPECT_FLOAT_EQ (letter.getX(), 102.0f);
    EXPECT_FLOAT_EQ (letter.getHeight(), 60.0f);
    // The bold 24 px "O" of the embedded face: a glyph box narrower than its 10.9 px advance.
    EXPECT_GT (letter.getWidth(), 6.0f);
    EXPECT_LT (letter.getWidth(), 24.0f * 600.0f / 1320.0f + 2.0f);

    clickAt (letter.getX()); // left edge: inside
    EXPECT_EQ (letterClicks, 1);
    clickAt (letter.getRight()); // right edge: outside
    EXPECT_EQ (letterClicks, 1);
    EXPECT_EQ (toggles, (std::vector<bool> { true }));
    clickAt (20.0f); // the bars
    clickAt (260.0f); // beyond the hit area: falls through, nothing happens
    EXPECT_EQ (toggles, (std::vector<bool> { true, false }));

    logo.onLetterClick = nullptr; // without the callback the letter is just more logo
    clickAt (letter.getCentreX());
    EXPECT_EQ (toggles, (std::vector<bool> { true, false, true }));
}

TEST_F (LogoFixture, atHeaderHeightTheLetterStartsAt47point6)
{
    logo.setSize (300, 28);
    render (logo);
    EXPECT_NEAR (logo.getLetterBounds().getX(), 47.6f, 1.0e-4f);
}

TEST_F (LogoFixture, animationStartsAtPhaseZeroAndWrapsAfter200Pi)
{
    clickAt (20.0f);
    ASSERT_TRUE (logo.isAnimating());
    EXPECT_FLOAT_EQ (logo.getPhase(), 0.0f);

    for (int i = 0; i < 10; ++i)
        logo.timerCallback();
    EXPECT_NEAR (logo.getPhase(), 1.5f, 1.0e-5f);

    // Steps of 0.15 pass 200 pi (628.31854) after 4189 ticks and come back near zero.
    for (int i = 10; i < 4189; ++i)
        logo.timerCallback();
    EXPECT_LT (logo.getPhase(), 0.15f);
    EXPECT_GE (logo.getPhase(), 0.0f);

    clickAt (20.0f);
    EXPECT_FALSE (logo.isAnimating());
    clickAt (20.0f);
    EXPECT_FLOAT_EQ (logo.getPhase(), 0.0f) << "every start is at phase zero";
}

TEST_F (LogoFixture, barsAndNameInTheThemeColours)
{
    for (int theme : themes)
    {
        applyThemePalette (theme);
        logo.repaint();
        auto image = render (logo);

        // Bar 1 (x 15..24, y 7..55) at rest in strongText; bar 2 starts at y 36.
        EXPECT_EQ (argbAt (image, 19, 30), ThemeColours::strongText) << "theme " << theme;
        EXPECT_EQ (argbAt (image, 34, 30) >> 24, 0u);
        EXPECT_EQ (argbAt (image, 34, 40), ThemeColours::strongText);

        // Separator at x 85..87, y 10..48, strongText at alpha 0x26.
        const auto separator = image.getPixelAt (86, 30);
        EXPECT_NEAR (separator.getAlpha(), 0x26, 1) << "theme " << theme;

        const auto letter = logo.getLetterBounds().toNearestInt();
        EXPECT_TRUE (inkIsColour (image, letter, juce::Colours::transparentBlack, juce::Colour (ThemeColours::primaryTrace)))
            << "theme " << theme;
        const auto rest = inkBounds (image, juce::Colours::transparentBlack, { letter.getRight() + 1, 0, 150, 60 });
        EXPECT_TRUE (inkIsColour (image, rest, juce::Colours::transparentBlack, juce::Colour (ThemeColours::strongText)))
            << "theme " << theme;
        EXPECT_NEAR (rest.getWidth(), 6.0f * 24.0f * 600.0f / 1320.0f, 8.0f) << "\"/velin\": six characters";

        // Animating: bars in primaryTrace, bar i shifted by sin (1.2 i + phase) * 6 units.
        clickAt (20.0f);
        for (int i = 0; i < 7; ++i)
            logo.timerCallback(); // phase 1.05: bar 0 moves down by sin (1.05) * 6 = 5.2
        image = render (logo);
        EXPECT_EQ (argbAt (image, 4, 30), ThemeColours::primaryTrace) << "theme " << theme;
        EXPECT_EQ (argbAt (image, 4, 16) >> 24, 0u) << "bar 0 left its rest position at y 14";
        EXPECT_EQ (argbAt (image, 4, 21), ThemeColours::primaryTrace);
        clickAt (20.0f);
        EXPECT_EQ (argbAt (render (logo), 4, 16), ThemeColours::strongText) << "back at rest";
    }
}
