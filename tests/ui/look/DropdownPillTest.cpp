#include "ui/look/DropdownPill.h"
#include "ui/look/OvelinLookAndFeel.h"
#include "ui/look/ThemeColours.h"

#include "BarTestSupport.h"
#include "LookTestSupport.h"

#include <gtest/gtest.h>

using namespace ovelin::test;

namespace
{
constexpr int themes[] = { UiTheme::Dark, UiTheme::Light, UiTheme::Balanced };

// JetBrains Mono: one character is height * 600 / 1320 px wide (advance 600 of 1000 units,
// ascent + descent 1320 units scaled to the font height). Bold 14: 6.36 px.
constexpr float charWidth14 = 14.0f * 600.0f / 1320.0f;

struct DropdownFixture : ::testing::Test
{
    std::shared_ptr<OvelinLnfHolder> lnf = OvelinLnfHolder::getShared();
    DesktopHost host { 300, 100 };
    DropdownPill pill { { "AAAA", "BB", "CCC" }, 0 };
    std::vector<int> changes;

    DropdownFixture()
    {
        host.add (pill, { 10, 10, 160, 28 });
        pill.onChange = [this] (int i) { changes.push_back (i); };
    }

    ~DropdownFixture() override { juce::PopupMenu::dismissAllActiveMenus(); }

    void useTheme (int theme)
    {
        applyThemePalette (theme);
        lnf->lookAndFeel.applyPalette();
        pill.accentColour = ThemeColours::accent;
        pill.repaint();
    }
};
} // namespace

TEST_F (DropdownFixture, bodyTextSeparatorAndMarkerInEachTheme)
{
    // Items from the right: gap 8, marker 6.36, gap 8, separator 1 at x 136.6, gap 8; text from x 8.
    const float separatorX = 160.0f - 8.0f - charWidth14 - 8.0f - 1.0f;

    for (int theme : themes)
    {
        useTheme (theme);
        const auto image = render (pill);
        const auto body = juce::Colour (ThemeColours::buttonBackground);
        const juce::Rectangle<int> inner (3, 1, 154, 26); // inside the body's anti-aliased edge

        EXPECT_EQ (argbAt (image, 3, 14), body.getARGB()) << "theme " << theme;

        const auto text = inkBounds (image, body, inner.withRight (60));
        EXPECT_GE (text.getX(), 8) << "theme " << theme;
        EXPECT_NEAR (text.getX(), 8, 2) << "text starts after the left gap";
        EXPECT_LE (text.getRight(), 8 + (int) std::ceil (4 * charWidth14) + 1);
        EXPECT_TRUE (inkIsColour (image, text, body, juce::Colour (ThemeColours::accent))) << "theme " << theme;

        const auto separator = inkBounds (image, body, inner.withX ((int) separatorX - 3).withWidth (6), 4);
        EXPECT_GE (separator.getY(), 8) << "theme " << theme;
        EXPECT_LE (separator.getBottom(), 20) << "theme " << theme;
        EXPECT_GE (separator.getX(), (int) separatorX) << "theme " << theme;
        EXPECT_LE (separator.getRight(), (int) separatorX + 2) << "theme " << theme;

        const auto marker = inkBounds (image, body, inner.withLeft ((int) separatorX + 2));
        EXPECT_FALSE (marker.isEmpty()) << "theme " << theme;
        EXPECT_GE (marker.getX(), (int) (separatorX + 1.0f + 8.0f));
        EXPECT_LE (marker.getRight(), 152);
    }
}

TEST_F (DropdownFixture, anIndexOutsideTheListShowsNoTextButStillTheMarker)
{
    useTheme (UiTheme::Balanced);
    pill.setSelectedIndex (5);
    const auto image = render (pill);
    const auto body = juce::Colour (ThemeColours::buttonBackground);

    EXPECT_TRUE (inkBounds (image, body, { 3, 3, 120, 22 }).isEmpty());
    EXPECT_FALSE (inkBounds (image, body, { 140, 3, 17, 22 }).isEmpty());
    EXPECT_TRUE (changes.empty());
}

TEST_F (DropdownFixture, setSelectedIndexRepaintsWithoutCallingOnChange)
{
    useTheme (UiTheme::Dark);
    const auto body = juce::Colour (ThemeColours::buttonBackground);
    const auto before = inkBounds (render (pill), body, { 3, 3, 120, 22 }); // "AAAA"

    pill.setSelectedIndex (1); // "BB": the buffered image must follow
    const auto after = inkBounds (render (pill), body, { 3, 3, 120, 22 });

    EXPECT_EQ (pill.getSelectedIndex(), 1);
    EXPECT_TRUE (changes.empty());
    EXPECT_NEAR (before.getWidth() - after.getWidth(), 2.0f * charWidth14, 2.0f);
}

TEST_F (DropdownFixture, hoverFillsTheBodyWithTheGradient)
{
    for (int theme : themes)
    {
        useTheme (theme);
        host.move ({ 100.0f, 24.0f });
        ASSERT_TRUE (pill.isMouseOver());
        const auto image = render (pill);
        host.leave();

        const auto top = juce::Colour (ThemeColours::buttonBackground).brighter (0.1f);
        const auto bottom = top.darker (1.0f);
        // A linear gradient from y 0 to y 27, sampled at pixel centres; +-3 for the gradient's lookup steps.
        for (int y : { 2, 14, 25 })
        {
            const auto expected = top.interpolatedWith (bottom, ((float) y + 0.5f) / 27.0f);
            const auto p = image.getPixelAt (3, y);
            EXPECT_NEAR (p.getRed(), expected.getRed(), 3) << "theme " << theme << " row " << y;
            EXPECT_NEAR (p.getGreen(), expected.getGreen(), 3) << "theme " << theme << " row " << y;
            EXPECT_NEAR (p.getBlue(), expected.getBlue(), 3) << "theme " << theme << " row " << y;
        }

        EXPECT_EQ (argbAt (render (pill), 3, 14), ThemeColours::buttonBackground) << "exit repaints the plain body";
    }
}

TEST_F (DropdownFixture, disabledPillKeepsItsBodyWithAFaintOutline)
{
    for (int theme : themes)
    {
        useTheme (theme);
        render (pill);
        host.getWindow().setEnabled (false); // the pill hears of it through its parent

        const auto image = render (pill);
        EXPECT_EQ (argbAt (image, 3, 14), ThemeColours::buttonBackground) << "theme " << theme;

        // Row 0: the body covers its lower half (it starts at y 0.5), the 1 px outline in mutedText
        // at alpha 0x4c all of it: alpha 0.5 (1 - a) + a, colour (body 0.5 (1 - a) + muted a) / alpha.
        const auto a = (float) 0x4c / 255.0f;
        const auto bodyPart = 0.5f * (1.0f - a), alpha = bodyPart + a;
        const auto body = juce::Colour (ThemeColours::buttonBackground), muted = juce::Colour (ThemeColours::mutedText);
        const auto edge = image.getPixelAt (80, 0);
        EXPECT_NEAR (edge.getAlpha(), alpha * 255.0f, 3) << "theme " << theme;
        EXPECT_NEAR (edge.getRed(), (body.getRed() * bodyPart + muted.getRed() * a) / alpha, 4) << "theme " << theme;
        EXPECT_NEAR (edge.getGreen(), (body.getGreen() * bodyPart + muted.getGreen() * a) / alpha, 4) << "theme " << theme;

        host.getWindow().setEnabled (true);
        const auto enabled = render (pill).getPixelAt (80, 0);
        EXPECT_NE (enabled.getARGB(), edge.getARGB()) << "theme " << theme;
    }
}

TEST_F (DropdownFixture, clickOpensTheMenuUnlessItClosedLessThan200msAgo)
{
    // The guard runs on the wall clock: only a round whose second click came within 200 ms of
    // the dismissal tells anything, and a busy machine may stall the test for longer. Such a
    // round is tried again until one decides; a machine that gives the test no 200 ms in one
    // piece for a whole minute is stuck, not busy.
    constexpr juce::uint32 guardMs = 200, giveUpMs = 60000;
    const auto now = [] { return juce::Time::getMillisecondCounter(); };
    const auto start = now();
    juce::uint32 lastClose = start; // read after the pill recorded its last close
    const auto pastTheGuard = [&] { return bartest::pumpUntil ([&] { return now() - lastClose > guardMs; }); };

    bool decided = false;
    for (int round = 0; ! decided && now() - start < giveUpMs; ++round)
    {
        if (round > 0)
        {
            ASSERT_TRUE (pastTheGuard()) << "past the guard of the previous round's close";
        }

        host.click ({ 100.0f, 24.0f });
        ASSERT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the click opened the menu";
        const auto closedNoEarlier = now();
        ASSERT_TRUE (bartest::runPosted()); // the menu's result callback ran: close time recorded
        EXPECT_TRUE (changes.empty()) << "a dismissal chooses nothing";

        host.click ({ 100.0f, 24.0f });
        const auto clickedNoLater = now();
        const auto reopened = juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (bartest::runPosted());
        lastClose = now();
        if (clickedNoLater - closedNoEarlier < guardMs)
        {
            EXPECT_FALSE (reopened) << "a click right after closing does nothing";
            decided = true;
        }
    }
    ASSERT_TRUE (decided) << "no second click came within 200 ms of its close in a minute";

    ASSERT_TRUE (pastTheGuard());
    host.click ({ 100.0f, 24.0f });
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "200 ms later it opens again";
    EXPECT_TRUE (bartest::runPosted());
}

TEST_F (DropdownFixture, disabledPillOpensNoMenu)
{
    pill.setEnabled (false);
    host.click ({ 100.0f, 24.0f });
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (DropdownFixture, choosingAnItemSelectsItAndReportsItAlsoWhenChosenAgain)
{
    const auto menu = pill.createMenu();
    juce::PopupMenu::MenuItemIterator it (menu);
    int n = 0;
    while (it.next())
    {
        const auto& item = it.getItem();
        EXPECT_EQ (item.itemID, n + 1);
        EXPECT_EQ (item.isTicked, n == 0);
        EXPECT_TRUE (item.isEnabled);
        ++n;
    }
    EXPECT_EQ (n, 3);

    pill.menuClosed (3);
    EXPECT_EQ (pill.getSelectedIndex(), 2);
    pill.menuClosed (3);
    pill.menuClosed (0); // dismissed
    EXPECT_EQ (pill.getSelectedIndex(), 2);
    EXPECT_EQ (changes, (std::vector<int> { 2, 2 }));
}

TEST_F (DropdownFixture, theMenuOutlivingItsPillLeavesItAlone)
{
    auto doomed = std::make_unique<DropdownPill> (juce::StringArray { "X", "Y" }, 0);
    bool called = false;
    doomed->onChange = [&] (int) { called = true; };
    host.add (*doomed, { 10, 50, 100, 28 });

    host.click ({ 50.0f, 64.0f });
    doomed.reset();
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    ASSERT_TRUE (bartest::runPosted()); // the menu's result callback had its turn
    EXPECT_FALSE (called);
}
