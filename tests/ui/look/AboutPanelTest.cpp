/*
 * Tests the about panel built from a version string: its texts, its site link taken from
 * OVELIN_SITE_URL, its fixed 360 x 300 size, exact child bounds at that size and when squeezed,
 * rendered pixels under the dark palette, and closing by key or by the close button. Close
 * requests go through the onClose callback, which each closing test counts. A final test checks
 * that SiteLinks builds fixed HTTPS addresses on the one site domain and ignores any stored
 * update-check result.
 */
#include "ui/look/AboutPanel.h"

#include "BarTestSupport.h"
#include "engine/SettingsStore.h"
#include "ui/look/SiteLinks.h"
#include "ui/look/ThemeColours.h"

#include <gtest/gtest.h>

namespace
{
// One key-press row: key code, modifiers, and whether keyPressed should report it handled and fire
// onClose once.
struct KeyCase
{
    int key;
    juce::ModifierKeys mods;
    bool handled;
};
} // namespace

TEST (AboutPanel, TextsAndLink)
{
    AboutPanel panel ("Version 1.2.3");

    EXPECT_EQ (panel.titleLabel.getText(), "Ovelin");
    EXPECT_EQ (panel.subtitleLabel.getText(), "Spectrum Analyzer");
    EXPECT_EQ (panel.versionLabel.getText(), "Version 1.2.3");
    EXPECT_TRUE (panel.developerCreditLabel.getText().endsWith (" - development"));
    EXPECT_TRUE (panel.designerCreditLabel.getText().endsWith (" - visuals, concepts"));
    EXPECT_EQ (panel.closeButton.getButtonText(), "Close");

    // The link shows the site's domain and opens its home page over HTTPS.
    const juce::URL site (OVELIN_SITE_URL);
    EXPECT_EQ (panel.siteLink.getButtonText(), site.getDomain());
    EXPECT_TRUE (panel.siteLink.getURL().toString (false).startsWith ("https://" + site.getDomain()));

    EXPECT_EQ (panel.getWidth(), 360);
    EXPECT_EQ (panel.getHeight(), 300);
    EXPECT_TRUE (panel.isOpaque());
    EXPECT_TRUE (panel.getWantsKeyboardFocus());
    EXPECT_NE (panel.logoDrawable, nullptr);
    // No text label takes mouse clicks for itself or its children, so clicks on them pass through.
    for (auto* label : { &panel.titleLabel, &panel.subtitleLabel, &panel.versionLabel,
                         &panel.developerCreditLabel, &panel.designerCreditLabel })
    {
        bool self = true, children = true;
        label->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children);
    }
}

TEST (AboutPanel, LayoutAtItsSize)
{
    AboutPanel panel ("Version 1.2.3");
    panel.setBounds (0, 0, 360, 300);

    // Labels keep 12 px side margins (12 + 336 + 12 = 360); the separator is inset 32 px each
    // side; the 74 px close button is centred at (360 - 74) / 2 = 143 and ends at 288, 12 px above
    // the bottom.
    EXPECT_EQ (panel.titleLabel.getBounds(), juce::Rectangle<int> (12, 98, 336, 28));
    EXPECT_EQ (panel.subtitleLabel.getBounds(), juce::Rectangle<int> (12, 126, 336, 20));
    EXPECT_EQ (panel.versionLabel.getBounds(), juce::Rectangle<int> (12, 146, 336, 18));
    EXPECT_EQ (panel.getSeparatorBounds(), juce::Rectangle<int> (32, 176, 296, 1));
    EXPECT_EQ (panel.siteLink.getBounds(), juce::Rectangle<int> (12, 189, 336, 20));
    EXPECT_EQ (panel.developerCreditLabel.getBounds(), juce::Rectangle<int> (12, 213, 336, 16));
    EXPECT_EQ (panel.designerCreditLabel.getBounds(), juce::Rectangle<int> (12, 229, 336, 16));
    EXPECT_EQ (panel.closeButton.getBounds(), juce::Rectangle<int> (143, 260, 74, 28));

    // A short panel: the first strips use up the area, the close button keeps the bottom.
    panel.setSize (360, 100);
    EXPECT_EQ (panel.titleLabel.getHeight(), 0);
    EXPECT_EQ (panel.getSeparatorBounds().getHeight(), 0);
    EXPECT_EQ (panel.closeButton.getY(), 60);
}

TEST (AboutPanel, RendersBarSeparatorAndLogo)
{
    // Pixel checks compare against theme colours, so the dark palette is applied first and
    // Balanced is set again at the end for later tests.
    applyThemePalette (UiTheme::Dark);
    AboutPanel panel ("Version 1.2.3");
    panel.setBounds (0, 0, 360, 300);
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    bartest::dumpIfAsked (image, "AboutPanel");

    const juce::Colour primary (ThemeColours::primaryTrace);
    // Rows 0 and 1 are the primary-colour bar and row 2 is background; the separator row 176 is
    // border colour at x 180 but background at x 31, just outside its inset.
    EXPECT_EQ (image.getPixelAt (5, 0), primary);
    EXPECT_EQ (image.getPixelAt (5, 1), primary);
    EXPECT_EQ (image.getPixelAt (5, 2), juce::Colour (ThemeColours::panelBackground));
    EXPECT_EQ (image.getPixelAt (180, 176), juce::Colour (ThemeColours::border));
    EXPECT_EQ (image.getPixelAt (31, 176), juce::Colour (ThemeColours::panelBackground));

    // The logo icon's white bars are recoloured to the primary trace colour: the icon
    // (530 x 370 scaled into 360 x 60 keeps its proportions: 86 px wide, centred) has
    // its middle bar (x 230..300 of 530) around x = 180, reaching y = 30 + 220/370 * 60.
    int primaryPixels = 0;
    // Counts primary-colour pixels in a 100 x 60 window around the logo's middle bar.
    for (int y = 30; y < 90; ++y)
        for (int x = 130; x < 230; ++x)
            if (image.getPixelAt (x, y) == primary)
                ++primaryPixels;
    EXPECT_GT (primaryPixels, 200);
    EXPECT_EQ (image.getPixelAt (60, 60), juce::Colour (ThemeColours::panelBackground));
    applyThemePalette (UiTheme::Balanced);
}

TEST (AboutPanel, EscapeAndReturnClose)
{
    const KeyCase cases[] = {
        { juce::KeyPress::escapeKey, {}, true },
        { juce::KeyPress::returnKey, {}, true },
        { juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, false },
        { juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, false },
        { juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, false },
        { juce::KeyPress::spaceKey, {}, false },
        { 'a', {}, false },
    };

    // A fresh panel per row; only unmodified Escape and Return should be handled and close once.
    for (const auto& c : cases)
    {
        AboutPanel panel ("Version 1.2.3");
        int closes = 0;
        panel.onClose = [&closes] { ++closes; };
        SCOPED_TRACE (c.key);
        EXPECT_EQ (panel.keyPressed (juce::KeyPress (c.key, c.mods, 0)), c.handled);
        EXPECT_EQ (closes, c.handled ? 1 : 0);
    }

    // Escape is still reported handled when no onClose is set.
    AboutPanel withoutCallback ("Version 1.2.3");
    EXPECT_TRUE (withoutCallback.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
}

TEST (AboutPanel, CloseButtonCallsOnClose)
{
    AboutPanel panel ("Version 1.2.3");
    panel.setBounds (0, 0, 360, 300);
    int closes = 0;
    panel.onClose = [&closes] { ++closes; };
    // The click is delivered through the message queue, so posted messages must be run before the
    // count is checked.
    panel.closeButton.triggerClick();
    ASSERT_TRUE (bartest::runPosted());
    EXPECT_EQ (closes, 1);
}

TEST (SiteLinks, ConstantHttpsAddressesOnTheOneSite)
{
    const auto domain = juce::URL (OVELIN_SITE_URL).getDomain();
    ASSERT_TRUE (domain.isNotEmpty());
    EXPECT_EQ (SiteLinks::domain(), domain);

    // Each link must be HTTPS on the site domain followed by a path and carry no query parameters.
    for (const auto& url : { SiteLinks::homePage(), SiteLinks::downloadPage(), SiteLinks::manualPage() })
    {
        const auto text = url.toString (true);
        SCOPED_TRACE (text);
        EXPECT_TRUE (text.startsWith ("https://" + domain + "/"));
        EXPECT_FALSE (url.getParameterNames().size() > 0);
    }

    // The addresses do not change with what the version feed reported.
    const auto before = SiteLinks::downloadPage().toString (true);
    // Storing an update-check result, whatever its version text, must leave the download page
    // unchanged and keep the reported version out of the manual page.
    saveUpdateCheckResult ("2026-12-14", "9.9.9/../../evil?x=");
    EXPECT_EQ (SiteLinks::downloadPage().toString (true), before);
    EXPECT_EQ (SiteLinks::manualPage().toString (true).indexOf ("9.9.9"), -1);
}
