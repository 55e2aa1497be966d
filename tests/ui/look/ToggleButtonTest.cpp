/*
 * Tests ToggleButton's click routing and its drawing in each theme. Routing covers the icon zone
 * against the body, shift or alt clicks, keyboard clicks and drags that leave the button. Drawing
 * covers the hover zones, a sole icon, the glow of a lit icon, icon and text colours, and the
 * framed body. The fixture puts a 120 x 28 button at (10, 10) in a desktop window under the shared
 * look-and-feel and counts every callback. useTheme applies the palette, then the look-and-feel,
 * then the accent, before any render.
 */
#include "ui/look/OvelinLookAndFeel.h"
#include "ui/look/ThemeColours.h"
#include "ui/look/ToggleButton.h"

#include "BarTestSupport.h"
#include "LookTestSupport.h"

#include <gtest/gtest.h>

using namespace ovelin::test;

namespace
{
const char* const squareIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect x="0" y="0" width="10" height="10" fill="#000000"/></svg>)";

constexpr int themes[] = { UiTheme::Dark, UiTheme::Light, UiTheme::Balanced };

/** Counts how often the button really paints (not served from its buffered image). */
struct CountingToggle : ToggleButton
{
    using ToggleButton::ToggleButton;
    // Incremented by paintButton before it delegates, so any render served from a buffered image
    // leaves it unchanged.
    int paints = 0;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override
    {
        ++paints;
        ToggleButton::paintButton (g, highlighted, down);
    }
};

struct ToggleFixture : ::testing::Test
{
    std::shared_ptr<OvelinLnfHolder> lnf = OvelinLnfHolder::getShared();
    DesktopHost host { 300, 100 };
    CountingToggle button { "OUT", 0, 12.0f };
    // Tests pass button-local x positions, and these offsets turn them into window positions.
    static constexpr float left = 10.0f, top = 10.0f; // the button's place in the window

    int toggles = 0, iconClicks = 0, clicks = 0;
    // Holds the modifier keys passed to each onModifiedClick call, in order.
    std::vector<juce::ModifierKeys> modified;

    ToggleFixture()
    {
        host.add (button, { (int) left, (int) top, 120, 28 });
        button.onToggle = [this] { ++toggles; };
        button.onIconClick = [this] { ++iconClicks; };
        button.onModifiedClick = [this] (const juce::ModifierKeys& m) { modified.push_back (m); };
        button.onClick = [this] { ++clicks; };
    }

    /** The footer bar's output-button set-up: own click handling, no JUCE toggling, an icon zone. */
    void makeOutputButton (float iconWidth)
    {
        // With JUCE toggling off and ownClickHandling on, the button itself decides whether a
        // click reaches onToggle, onIconClick or onModifiedClick.
        button.setClickingTogglesState (false);
        button.ownClickHandling = true;
        button.iconZoneEnabled = true;
        button.setIcon (squareIcon, iconWidth);
    }

    void clickAt (float x, juce::ModifierKeys keys = {})
    {
        // Holding the keys only around the click keeps later clicks unmodified.
        host.hold (keys);
        // y = top + 14 is the vertical middle of the 28 px button.
        host.click ({ left + x, top + 14.0f });
        host.hold ({});
    }

    void useTheme (int theme)
    {
        applyThemePalette (theme);
        lnf->lookAndFeel.applyPalette();
        button.accentColour = ThemeColours::accent;
        button.repaint();
    }
};
} // namespace

TEST_F (ToggleFixture, iconZoneEdgeFollowsTheIconWidthOrTheHeight)
{
    struct Case { bool zone; float iconWidth; int height; float edge; };
    // The cases read as follows: with the zone off the edge is -1. A positive icon width w gives
    // an edge of 16 + w (10 gives 26). A zero or negative width gives the height plus 8 (28 gives
    // 36, 20 gives 28).
    const Case cases[] = { { false, 10, 28, -1 }, { true, 10, 28, 26 }, { true, 0, 28, 36 }, { true, -3, 20, 28 } };

    for (const auto& c : cases)
    {
        button.iconZoneEnabled = c.zone;
        button.setIcon (squareIcon, c.iconWidth);
        button.setSize (120, c.height);
        EXPECT_FLOAT_EQ (button.iconZoneEdge(), c.edge) << c.iconWidth << " / " << c.height;
    }
}

TEST_F (ToggleFixture, aPressLeftOfTheEdgeIsAnIconClickAndOnTheEdgeABodyClick)
{
    makeOutputButton (10.0f); // edge 26

    // x 25 is left of the edge at 26, so it counts as an icon click; x 26 exactly is already body.
    clickAt (25.0f);
    EXPECT_EQ (iconClicks, 1);
    EXPECT_EQ (toggles, 0);
    EXPECT_FALSE (button.getToggleState());

    clickAt (26.0f);
    EXPECT_EQ (iconClicks, 1);
    EXPECT_EQ (toggles, 1);
    EXPECT_TRUE (button.getToggleState());

    clickAt (100.0f);
    EXPECT_EQ (toggles, 2);
    EXPECT_FALSE (button.getToggleState());
}

TEST_F (ToggleFixture, shiftOrAltClicksGoOnlyToTheModifiedHandlerAndCtrlCountsAsPlain)
{
    makeOutputButton (10.0f);

    // A shift click on the body and an alt click inside the icon zone both go only to
    // onModifiedClick, and no toggle or icon click happens.
    clickAt (60.0f, juce::ModifierKeys::shiftModifier);
    clickAt (5.0f, juce::ModifierKeys::altModifier); // even inside the icon zone
    ASSERT_EQ (modified.size(), 2u);
    EXPECT_TRUE (modified[0].isShiftDown());
    EXPECT_TRUE (modified[1].isAltDown());
    EXPECT_EQ (toggles, 0);
    EXPECT_EQ (iconClicks, 0);
    EXPECT_FALSE (button.getToggleState());

    // A ctrl click behaves as a plain body click: it toggles and records no modifiers.
    clickAt (60.0f, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (toggles, 1);
    EXPECT_EQ (modified.size(), 2u);
    EXPECT_TRUE (button.getToggleState());
}

TEST_F (ToggleFixture, withoutOwnClickHandlingEveryClickIsAPlainJuceClick)
{
    // ownClickHandling stays false here, so even a shift click inside the zone is an ordinary JUCE
    // toggle that fires onClick.
    button.iconZoneEnabled = true;
    button.setIcon (squareIcon, 10.0f);

    clickAt (5.0f, juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (button.getToggleState());
    clickAt (5.0f);
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (clicks, 2);
    // None of the custom callbacks may fire in this mode.
    EXPECT_EQ (iconClicks + toggles + (int) modified.size(), 0);
}

TEST_F (ToggleFixture, aKeyboardClickAfterAnIconZonePressIsABodyClick)
{
    makeOutputButton (10.0f);

    // Never pressed: a shortcut's click must not count as an icon-zone click.
    button.triggerClick();
    ASSERT_TRUE (bartest::runPosted());
    EXPECT_EQ (toggles, 1);
    EXPECT_EQ (iconClicks, 0);

    // After an icon-zone mouse press, the next keyboard click must still count as a body click.
    clickAt (5.0f);
    EXPECT_EQ (iconClicks, 1);
    button.triggerClick();
    ASSERT_TRUE (bartest::runPosted());
    EXPECT_EQ (iconClicks, 1);
    EXPECT_EQ (toggles, 2);

    // A press in the zone released outside the button makes no click and leaves nothing behind.
    host.move ({ left + 5.0f, top + 14.0f });
    host.down ({ left + 5.0f, top + 14.0f });
    // Dragging out to (250, 80) and releasing there produces no click, and the keyboard click
    // after it toggles rather than counting as an icon click.
    host.drag ({ 250.0f, 80.0f });
    host.up ({ 250.0f, 80.0f });
    EXPECT_EQ (iconClicks + toggles, 3);
    button.triggerClick();
    ASSERT_TRUE (bartest::runPosted());
    EXPECT_EQ (iconClicks, 1);
    EXPECT_EQ (toggles, 3);
}

TEST_F (ToggleFixture, crossingTheZoneEdgeRepaintsOncePerCrossing)
{
    makeOutputButton (10.0f); // edge 26
    render (button);

    // Counts paints caused by one move followed by one render.
    const auto paintsAfterMoveTo = [&] (float x)
    {
        const int before = button.paints;
        host.move ({ left + x, top + 14.0f });
        render (button);
        return button.paints - before;
    };

    // Entering zone 0 at x 5 repaints once, and further moves inside a zone do not. Crossing the
    // edge to 30 (zone 1) and back to 10 repaints once each. Leaving sets the zone to -1.
    EXPECT_EQ (paintsAfterMoveTo (5.0f), 1);
    EXPECT_EQ (button.getHoverZone(), 0);
    EXPECT_EQ (paintsAfterMoveTo (6.0f), 0);
    EXPECT_EQ (paintsAfterMoveTo (20.0f), 0);
    EXPECT_EQ (paintsAfterMoveTo (30.0f), 1);
    EXPECT_EQ (button.getHoverZone(), 1);
    EXPECT_EQ (paintsAfterMoveTo (90.0f), 0);
    EXPECT_EQ (paintsAfterMoveTo (10.0f), 1);
    host.leave();
    EXPECT_EQ (button.getHoverZone(), -1);
}

TEST_F (ToggleFixture, hoverFillsOnlyTheHoveredZoneAndOutlinesTheBody)
{
    makeOutputButton (10.0f); // edge 26
    for (int theme : themes)
    {
        useTheme (theme);

        host.move ({ left + 5.0f, top + 14.0f });
        auto image = render (button);
        // Only the hovered zone gets an opaque fill, while the outline gives the top edge non-zero
        // alpha along the whole body.
        EXPECT_EQ (image.getPixelAt (3, 14).getAlpha(), 255) << "icon zone filled, theme " << theme;
        EXPECT_EQ (image.getPixelAt (100, 14).getAlpha(), 0) << "rest clear, theme " << theme;
        EXPECT_GT (image.getPixelAt (100, 0).getAlpha(), 0) << "outline along the top";

        host.move ({ left + 80.0f, top + 14.0f });
        image = render (button);
        EXPECT_EQ (image.getPixelAt (3, 14).getAlpha(), 0) << "theme " << theme;
        EXPECT_EQ (image.getPixelAt (27, 14).getAlpha(), 255) << "the rest starts at round (edge)";
        EXPECT_EQ (image.getPixelAt (100, 14).getAlpha(), 255) << "theme " << theme;
        host.leave();
    }
}

TEST_F (ToggleFixture, soleIconSitsInTheMiddleInTheStateColour)
{
    // A 28 x 28 button holding only an icon, with no text.
    button.setSize (28, 28);
    button.setIconOnly (squareIcon);

    for (int theme : themes)
    {
        useTheme (theme);
        button.setToggleState (false, juce::dontSendNotification);
        auto image = render (button);

        // Inset 27 x 27 from 0.5, reduced by 0.28 * 27 = 7.56 a side: a square of 11.88 from 8.06 to 19.94.
        const auto ink = inkBounds (image, juce::Colours::transparentBlack, image.getBounds(), 8);
        EXPECT_EQ (ink, juce::Rectangle<int> (8, 8, 12, 12)) << "theme " << theme;
        // Off draws mutedText, on draws the accent, and disabled draws mutedText at alpha near
        // 0x4c.
        EXPECT_EQ (argbAt (image, 14, 14), ThemeColours::mutedText) << "theme " << theme;

        button.setToggleState (true, juce::dontSendNotification);
        EXPECT_EQ (argbAt (render (button), 14, 14), ThemeColours::accent) << "theme " << theme;

        // The window is disabled rather than the button, so the faint look must follow the
        // parent's state.
        host.getWindow().setEnabled (false);
        const auto disabled = render (button).getPixelAt (14, 14);
        EXPECT_NEAR (disabled.getAlpha(), 0x4c, 1) << "theme " << theme;
        EXPECT_NEAR (disabled.getRed(), juce::Colour (ThemeColours::mutedText).getRed(), 4);
        host.getWindow().setEnabled (true);
    }
}

TEST_F (ToggleFixture, litIconGlowsOnlyWhileEnabled)
{
    button.setIcon (squareIcon, 12.0f); // icon item x 8..20, centre (14, 14), glow radius 14.4

    for (int theme : themes)
    {
        useTheme (theme);
        button.setToggleState (false, juce::dontSendNotification);
        auto image = render (button);
        // (14, 3) lies inside the glow radius, so zero alpha there shows that no glow is drawn
        // while the icon is unlit.
        EXPECT_EQ (image.getPixelAt (14, 3).getAlpha(), 0) << "unlit: no glow, theme " << theme;

        button.setToggleState (true, juce::dontSendNotification);
        image = render (button);
        EXPECT_EQ (argbAt (image, 14, 14), ThemeColours::accent) << "theme " << theme;
        // 10.5 px from the centre: 0x26 * (1 - 10.5 / 14.4), about 10.
        EXPECT_NEAR (image.getPixelAt (14, 3).getAlpha(), 10, 4) << "theme " << theme;
        // Pixel centres at y 26.5 and 1.5 are both 12.5 px from the centre at 14, so a round glow
        // gives them equal alpha.
        EXPECT_EQ (image.getPixelAt (14, 26).getAlpha(), image.getPixelAt (14, 1).getAlpha()) << "round glow";
        // x 40 is 26 px from the centre, beyond the glow radius of 14.4.
        EXPECT_EQ (image.getPixelAt (40, 3).getAlpha(), 0) << "nothing beyond the radius";

        host.getWindow().setEnabled (false);
        image = render (button);
        EXPECT_EQ (image.getPixelAt (14, 3).getAlpha(), 0) << "disabled: no glow, theme " << theme;
        host.getWindow().setEnabled (true);
    }
}

TEST_F (ToggleFixture, withAnIconZoneTheIconFollowsIconOnAndTheTextTheToggleState)
{
    makeOutputButton (12.0f); // icon 8..20, gap, divider item 28, gap, text from 37; zone edge 28
    // iconOn sets the icon colour independently of the toggle state: accent when iconOn is set,
    // mutedText when it is not. The text follows the toggle, in mutedText when off and text when
    // on.
    button.iconOn = true;
    button.setOffIcon (squareIcon);

    for (int theme : themes)
    {
        useTheme (theme);
        button.setToggleState (false, juce::dontSendNotification);
        const auto image = render (button);

        EXPECT_EQ (argbAt (image, 14, 14), ThemeColours::accent) << "theme " << theme;
        // The search area starts at x 30, right of the divider at 28, so only the text is found.
        const auto text = inkBounds (image, juce::Colours::transparentBlack, { 30, 1, 89, 26 }, 8);
        EXPECT_NEAR (text.getX(), 37, 2) << "theme " << theme;
        EXPECT_TRUE (inkIsColour (image, text, juce::Colours::transparentBlack, juce::Colour (ThemeColours::mutedText))) << "theme " << theme;

        // The zone divider: column 28, rows 8 to 19.
        EXPECT_EQ (argbAt (image, 28, 8), ThemeColours::border) << "theme " << theme;
        EXPECT_EQ (argbAt (image, 28, 19), ThemeColours::border);
        // Rows 7 and 20 are clear, so the divider covers exactly rows 8 to 19, the same rows as
        // the icon.
        EXPECT_EQ (image.getPixelAt (28, 7).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (28, 20).getAlpha(), 0);

        button.setToggleState (true, juce::dontSendNotification);
        button.iconOn = false;
        // iconOn is changed after the toggle, so the button is repainted to make the next render
        // reflect both changes.
        button.repaint();
        const auto on = render (button);
        EXPECT_EQ (argbAt (on, 14, 14), ThemeColours::mutedText) << "off icon in mutedText, theme " << theme;
        EXPECT_TRUE (inkIsColour (on, text.expanded (2), juce::Colours::transparentBlack, juce::Colour (ThemeColours::text))) << "theme " << theme;
        // The next theme's pass expects iconOn to be set again.
        button.iconOn = true;
    }
}

TEST_F (ToggleFixture, framedButtonHasAPanelBodyAndTextCentred)
{
    // A framed button fills its body with panelBackground, and its top edge at (60, 0) must differ
    // from a half-transparent panel fill.
    button.framed = true;
    for (int theme : themes)
    {
        useTheme (theme);
        const auto image = render (button);
        EXPECT_EQ (argbAt (image, 3, 14), ThemeColours::panelBackground) << "theme " << theme;
        EXPECT_NE (argbAt (image, 60, 0), juce::Colour (ThemeColours::panelBackground).withAlpha (0.5f).getARGB());

        // Ink is found against the panel colour inside the border, and its centre must sit near x
        // 60, the middle of the 120 px button.
        const auto ink = inkBounds (image, juce::Colour (ThemeColours::panelBackground), { 3, 2, 114, 24 });
        EXPECT_NEAR (ink.getCentreX(), 60, 2) << "theme " << theme;
        EXPECT_TRUE (inkIsColour (image, ink, juce::Colour (ThemeColours::panelBackground), juce::Colour (ThemeColours::mutedText))) << "theme " << theme;
    }
}
