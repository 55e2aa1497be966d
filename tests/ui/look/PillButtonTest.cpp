#include "ui/look/OvelinLookAndFeel.h"
#include "ui/look/PillButton.h"
#include "ui/look/ThemeColours.h"

#include "LookTestSupport.h"

#include <gtest/gtest.h>

using namespace ovelin::test;

namespace
{
// A black square filling its view box: wherever it lands, its pixels show the icon colour.
const char* const squareIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect x="0" y="0" width="10" height="10" fill="#000000"/></svg>)";

constexpr int themes[] = { UiTheme::Dark, UiTheme::Light, UiTheme::Balanced };

// JetBrains Mono advances 600 of 1000 units; JUCE scales a face so that ascent + descent
// (1020 + 300 units) is the font height. Width of one character at height h: h * 600 / 1320.
float monoAdvance (float height) { return height * 600.0f / 1320.0f; }

struct PillFixture : ::testing::Test
{
    std::shared_ptr<OvelinLnfHolder> lnf = OvelinLnfHolder::getShared();
    DesktopHost host { 300, 100 };
    PillButton pill { "SETTINGS", 0, 14.0f };

    PillFixture() { host.add (pill, { 10, 10, 100, 28 }); }

    void useTheme (int theme)
    {
        applyThemePalette (theme);
        lnf->lookAndFeel.applyPalette();
        pill.accentColour = ThemeColours::accent;
        pill.repaint();
    }
};
} // namespace

TEST_F (PillFixture, idealWidthIsTheBoldTextPlusSixteenOrTheHeightWithAnIcon)
{
    // 8 characters at 14 px: 50.91 px, plus 16, rounded up.
    EXPECT_EQ (pill.getIdealWidth(), (int) std::ceil (8.0f * monoAdvance (14.0f) + 16.0f));
    EXPECT_EQ (pill.getIdealWidth(), 67);

    pill.setIcon (squareIcon);
    EXPECT_EQ (pill.getIdealWidth(), 28);
}

TEST_F (PillFixture, bodyAndCentredTextInEachTheme)
{
    for (int theme : themes)
    {
        useTheme (theme);
        const auto image = render (pill);
        const auto body = juce::Colour (ThemeColours::buttonBackground);

        EXPECT_EQ (argbAt (image, 3, 14), body.getARGB()) << "theme " << theme;
        EXPECT_EQ (argbAt (image, 96, 24), body.getARGB()) << "theme " << theme;
        EXPECT_EQ (argbAt (image, 0, 0) >> 24, 0u) << "rounded corner";

        // Text in the accent, centred: 50.9 px wide from x 24.5.
        const auto ink = inkBounds (image, body, image.getBounds().reduced (3)); // clear of the rounded corners
        EXPECT_GE (ink.getX(), 24) << "theme " << theme;
        EXPECT_LE (ink.getRight(), 76) << "theme " << theme;
        EXPECT_NEAR (ink.getCentreX(), 50, 2) << "theme " << theme;
        EXPECT_NEAR (ink.getCentreY(), 14, 2) << "theme " << theme;
        EXPECT_TRUE (inkIsColour (image, ink, body, juce::Colour (ThemeColours::accent))) << "theme " << theme;
    }
}

TEST_F (PillFixture, clickTogglingFlipsTheLookUntilTheOwnerSwitchesItOff)
{
    for (int theme : themes)
    {
        useTheme (theme);
        pill.setToggleState (false, juce::dontSendNotification);
        const auto accent = juce::Colour (ThemeColours::accent);

        host.click ({ 60.0f, 24.0f });
        ASSERT_TRUE (pill.getToggleState());
        host.leave();
        auto image = render (pill);

        // On: body in the accent at alpha 0x2e (unpremultiplied back from the snapshot: +-2), text in strongText.
        const auto bodyPixel = image.getPixelAt (3, 14);
        EXPECT_NEAR (bodyPixel.getAlpha(), 0x2e, 1);
        EXPECT_NEAR (bodyPixel.getRed(), accent.getRed(), 6);
        EXPECT_NEAR (bodyPixel.getBlue(), accent.getBlue(), 6);
        const auto ink = inkBounds (image, bodyPixel, image.getBounds().reduced (4), 60);
        EXPECT_TRUE (areaContains (image, ink, juce::Colour (ThemeColours::strongText), 12)) << "theme " << theme;

        host.click ({ 60.0f, 24.0f });
        EXPECT_FALSE (pill.getToggleState());
        host.leave();
        EXPECT_EQ (argbAt (render (pill), 3, 14), ThemeColours::buttonBackground);
    }

    pill.setClickingTogglesState (false);
    int clicks = 0;
    pill.onClick = [&] { ++clicks; };
    host.click ({ 60.0f, 24.0f });
    host.click ({ 60.0f, 24.0f });
    EXPECT_EQ (clicks, 2);
    EXPECT_FALSE (pill.getToggleState());
}

TEST_F (PillFixture, hoverBrightensTheBodyTopToBottom)
{
    for (int theme : themes)
    {
        useTheme (theme);
        host.move ({ 60.0f, 24.0f });
        const auto image = render (pill);
        host.leave();

        const auto lit = juce::Colour (ThemeColours::buttonBackground).brighter (0.1f);
        const auto top = lit.brighter (0.06f), bottom = lit.darker (0.14f);
        // Rows 2 and 25 of a gradient over 0..27: within 10 % of its ends.
        const auto near = [] (juce::Colour a, juce::Colour b, int tol)
        {
            return std::abs (a.getRed() - b.getRed()) <= tol && std::abs (a.getGreen() - b.getGreen()) <= tol
                && std::abs (a.getBlue() - b.getBlue()) <= tol;
        };
        EXPECT_TRUE (near (image.getPixelAt (3, 2), top, 8)) << "theme " << theme;
        EXPECT_TRUE (near (image.getPixelAt (3, 25), bottom, 8)) << "theme " << theme;
    }
}

TEST_F (PillFixture, iconIsSquareAndCentredInTheAccentAndStaysThereWhenOn)
{
    pill.setIcon (squareIcon);
    for (int theme : themes)
    {
        useTheme (theme);
        for (bool on : { false, true })
        {
            pill.setToggleState (on, juce::dontSendNotification);
            const auto image = render (pill);
            // Icon item (28 - 16) = 12 px square, centred in 100 x 28: x 44..56, y 8..20.
            EXPECT_EQ (argbAt (image, 50, 14), ThemeColours::accent) << "theme " << theme << " on " << on;
            EXPECT_EQ (argbAt (image, 45, 9), ThemeColours::accent);
            EXPECT_NE (argbAt (image, 42, 14), ThemeColours::accent);
            EXPECT_NE (argbAt (image, 50, 6), ThemeColours::accent);
        }
    }

    // A text that is not SVG keeps the icon, which keeps following the accent.
    pill.setIcon ("not an svg <");
    pill.accentColour = 0xffff0000;
    pill.repaint();
    EXPECT_EQ (argbAt (render (pill), 50, 14), 0xffff0000u);
}

TEST_F (PillFixture, disabledPillDrawsNoBodyAndFaintContentAlsoWhenTheParentIsDisabled)
{
    for (int theme : themes)
    {
        useTheme (theme);
        render (pill); // cache the enabled look first

        host.getWindow().setEnabled (false);
        const auto image = render (pill);
        EXPECT_EQ (argbAt (image, 3, 14) >> 24, 0u) << "theme " << theme;
        const auto ink = inkBounds (image, juce::Colours::transparentBlack, image.getBounds(), 4);
        ASSERT_FALSE (ink.isEmpty());
        int maxAlpha = 0;
        for (int y = ink.getY(); y < ink.getBottom(); ++y)
            for (int x = ink.getX(); x < ink.getRight(); ++x)
                maxAlpha = std::max (maxAlpha, (int) image.getPixelAt (x, y).getAlpha());
        EXPECT_NEAR (maxAlpha, 0x4c, 2) << "theme " << theme;

        host.getWindow().setEnabled (true);
        EXPECT_EQ (argbAt (render (pill), 3, 14), ThemeColours::buttonBackground);
    }
}

TEST_F (PillFixture, aThemeChangeReachesTheBufferedImage)
{
    useTheme (UiTheme::Dark);
    EXPECT_EQ (argbAt (render (pill), 3, 14), 0xff0d0f0du);

    // Only the palette and the look-and-feel change; the pill itself is not told.
    applyThemePalette (UiTheme::Light);
    lnf->lookAndFeel.applyPalette();
    EXPECT_EQ (argbAt (render (pill), 3, 14), 0xffffffffu);
}
