/*
 * Tests the shared look-and-feel holder and OvelinLookAndFeel against the theme palette. The
 * checks cover sharing and clearing of the default look-and-feel, every colour id in the Dark
 * theme, themed and self-coloured text buttons, and slider thumb and rotary body sizes. Whenever
 * the theme changes, a test calls applyThemePalette and then applyPalette on the look-and-feel,
 * because the colour ids only pick up a palette change through applyPalette. Pixels are read from
 * images made by the render and argbAt helpers.
 */
#include "ui/look/OvelinLookAndFeel.h"
#include "ui/look/ThemeColours.h"

#include "LookTestSupport.h"

#include <gtest/gtest.h>

using ovelin::test::areaContains;
using ovelin::test::argbAt;
using ovelin::test::render;

// Two getShared calls return one object, and that object stays the default look-and-feel while any
// share lives; after the last reset the default is no longer an OvelinLookAndFeel.
TEST (OvelinLnfHolder, isSharedWhileHeldAndClearsTheDefaultWhenTheLastShareGoes)
{
    auto first = OvelinLnfHolder::getShared();
    auto second = OvelinLnfHolder::getShared();
    ASSERT_EQ (first.get(), second.get());
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first->lookAndFeel);

    first.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &second->lookAndFeel);

    second.reset();
    // The check is a dynamic_cast rather than a pointer compare, so it does not rely on the
    // address of an object that no longer exists.
    EXPECT_EQ (dynamic_cast<OvelinLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);

    // A later holder is built from whatever the palette holds then.
    applyThemePalette (UiTheme::Light);
    // With no share left, getShared builds a new object, so it takes the Light palette applied
    // just before: a white 0xffffffff background.
    auto fresh = OvelinLnfHolder::getShared();
    EXPECT_EQ (fresh->lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId).getARGB(), 0xffffffffu);
}

TEST (OvelinLookAndFeel, colourIdsFollowThePaletteInTheDarkTheme)
{
    applyThemePalette (UiTheme::Dark);
    OvelinLookAndFeel lnf;

    // Alpha variants keep RGB and replace the alpha byte. Brightened by a: each channel becomes
    // 255 - (255 - c) / (1 + a), truncated: accent 1e 6e cc by 0.35 -> 58 93 d9; background
    // 0d 0f 0d by 0.08 -> 1e 20 1e.
    const std::pair<int, juce::uint32> expected[] = {
        { juce::ResizableWindow::backgroundColourId, 0xff0d0f0d },
        { juce::Slider::thumbColourId, 0xff1e6ecc },
        { juce::Slider::trackColourId, 0xff2a2d2b },
        { juce::Slider::backgroundColourId, 0xff1a1f1a },
        { juce::Slider::textBoxTextColourId, 0xffe0e0e0 },
        { juce::Slider::textBoxBackgroundColourId, 0xff111411 },
        { juce::Slider::textBoxOutlineColourId, 0x00000000 },
        { juce::Label::textColourId, 0xffe0e0e0 },
        { juce::ToggleButton::textColourId, 0xffe0e0e0 },
        { juce::ToggleButton::tickColourId, 0xff1e6ecc },
        { juce::ToggleButton::tickDisabledColourId, 0xff556055 },
        { juce::ComboBox::backgroundColourId, 0xff111411 },
        { juce::ComboBox::textColourId, 0xffe0e0e0 },
        { juce::ComboBox::outlineColourId, 0xff2a2d2b },
        { juce::ComboBox::buttonColourId, 0x381e6ecc },
        { juce::ComboBox::arrowColourId, 0xff5893d9 },
        { juce::PopupMenu::backgroundColourId, 0xff1e201e },
        { juce::PopupMenu::textColourId, 0xffe0e0e0 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0x4c1e6ecc },
        { juce::PopupMenu::highlightedTextColourId, 0xffe0e0e0 },
        { juce::AlertWindow::backgroundColourId, 0xff0d0f0d },
        { juce::AlertWindow::textColourId, 0xffe0e0e0 },
        { juce::AlertWindow::outlineColourId, 0xff111411 },
        { juce::TextEditor::backgroundColourId, 0xff111411 },
        { juce::TextEditor::textColourId, 0xffe0e0e0 },
        { juce::TextEditor::highlightColourId, 0x661e6ecc },
        { juce::TextEditor::outlineColourId, 0xff2a2d2b },
        { juce::TextEditor::focusedOutlineColourId, 0xff1e6ecc },
        { juce::ListBox::backgroundColourId, 0xff111411 },
        { juce::ListBox::textColourId, 0xffe0e0e0 },
        { juce::ListBox::outlineColourId, 0xff2a2d2b },
        { juce::TextButton::buttonColourId, 0xff1e6ecc },
        { juce::TextButton::textColourOffId, 0xffe0e0e0 },
        { juce::TextButton::textColourOnId, 0xffe0e0e0 },
    };

    // Printing the id in hex on failure names the colour entry that differs.
    for (auto [id, argb] : expected)
        EXPECT_EQ (lnf.findColour (id).getARGB(), argb) << "colour id 0x" << juce::String::toHexString (id);

    // A theme change reaches the ids only through applyPalette.
    applyThemePalette (UiTheme::Light);
    // The background is still the Dark one after the palette switch, so findColour returns the
    // colour stored at construction, not the live palette.
    EXPECT_EQ (lnf.findColour (juce::ResizableWindow::backgroundColourId).getARGB(), 0xff0d0f0du);
    lnf.applyPalette();
    EXPECT_EQ (lnf.findColour (juce::ResizableWindow::backgroundColourId).getARGB(), 0xffffffffu);
    // After applyPalette the thumb carries the Light accent 1e5a8e.
    EXPECT_EQ (lnf.findColour (juce::Slider::thumbColourId).getARGB(), 0xff1e5a8eu);
}

// The red buttonColourId on the button is ignored: in each theme the body at (4, 4) and (75, 25)
// is ThemeColours::buttonBackground, and the corner pixel (0, 0) has zero alpha.
TEST (OvelinLookAndFeel, textButtonsIgnoreTheirOwnBackgroundColour)
{
    const auto holder = OvelinLnfHolder::getShared();
    juce::TextButton button ("OK");
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::red);
    button.setBounds (0, 0, 80, 30);

    for (int theme : { UiTheme::Dark, UiTheme::Light, UiTheme::Balanced })
    {
        applyThemePalette (theme);
        // applyPalette follows each palette switch so that the held look-and-feel draws with the
        // new theme.
        holder->lookAndFeel.applyPalette();
        const auto image = render (button);
        EXPECT_EQ (argbAt (image, 4, 4), ThemeColours::buttonBackground) << "theme " << theme;
        EXPECT_EQ (argbAt (image, 75, 25), ThemeColours::buttonBackground) << "theme " << theme;
        EXPECT_EQ (argbAt (image, 0, 0) >> 24, 0u) << "rounded corner stays clear";
    }
}

// Only a button marked with drawOwnColours uses its own body and text colours, picked by toggle
// state; an unmarked button with the same colours set draws the theme.
TEST (OvelinLookAndFeel, markedTextButtonsDrawTheirOwnBodyAndTextColoursPerToggleState)
{
    const auto holder = OvelinLnfHolder::getShared();
    applyThemePalette (UiTheme::Balanced);
    holder->lookAndFeel.applyPalette();

    juce::TextButton marked ("WWW"), plain ("WWW");
    for (auto* button : { &marked, &plain })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xffcc5500));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffe8a020));
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffffffff));
        button->setColour (juce::TextButton::textColourOnId, juce::Colour (0xff000000));
        button->setBounds (0, 0, 80, 30);
    }
    OvelinLookAndFeel::drawOwnColours (marked);
    EXPECT_TRUE (OvelinLookAndFeel::drawsOwnColours (marked));
    EXPECT_FALSE (OvelinLookAndFeel::drawsOwnColours (plain));

    const juce::Rectangle<int> textArea (10, 5, 60, 20);
    struct Case { bool on; juce::uint32 body, text; };
    for (const Case c : { Case { false, 0xffcc5500, 0xffffffff }, Case { true, 0xffe8a020, 0xff000000 } })
    {
        marked.setToggleState (c.on, juce::dontSendNotification);
        plain.setToggleState (c.on, juce::dontSendNotification);

        const auto own = render (marked);
        EXPECT_EQ (argbAt (own, 4, 4), c.body) << "on " << c.on;
        // Tolerance 8 allows for anti-aliasing while checking that the 60 x 20 middle holds text
        // in the colour asked for the current state.
        EXPECT_TRUE (areaContains (own, textArea, juce::Colour (c.text), 8)) << "on " << c.on;

        const auto themed = render (plain);
        EXPECT_EQ (argbAt (themed, 4, 4), ThemeColours::buttonBackground) << "on " << c.on;
        // The unmarked button's text must not show the asked colour anywhere in the text area.
        EXPECT_FALSE (areaContains (themed, textArea, juce::Colour (c.text), 8)) << "the accent, not the asked text colour";
    }
}

// Linear styles give half the short side, truncated (16 and 17 both give 8; 10 gives 5). A 40 px
// short side gives 12 rather than 20. The rotary case with a 20 px short side also reads 12.
TEST (OvelinLookAndFeel, sliderThumbRadiusFollowsTheShortSide)
{
    OvelinLookAndFeel lnf;
    struct Case { juce::Slider::SliderStyle style; int w, h, radius; };
    const Case cases[] = {
        { juce::Slider::LinearHorizontal, 100, 40, 12 },
        { juce::Slider::LinearHorizontal, 100, 16, 8 },
        { juce::Slider::LinearHorizontal, 100, 17, 8 },  // truncated half
        { juce::Slider::TwoValueHorizontal, 100, 10, 5 },
        { juce::Slider::LinearVertical, 10, 200, 5 },
        { juce::Slider::Rotary, 40, 20, 12 },
    };

    for (const auto& c : cases)
    {
        juce::Slider slider (c.style, juce::Slider::NoTextBox);
        slider.setSize (c.w, c.h);
        EXPECT_EQ (lnf.getSliderThumbRadius (slider), c.radius) << c.w << " x " << c.h;
    }
}

TEST (OvelinLookAndFeel, rotaryBodyRadiusIsHalfTheShortSideLessFour)
{
    applyThemePalette (UiTheme::Balanced);
    const auto holder = OvelinLnfHolder::getShared();

    juce::Slider slider (juce::Slider::Rotary, juce::Slider::NoTextBox);
    slider.setRotaryParameters (0.0f, juce::MathConstants<float>::twoPi, true); // pointer straight up at 0
    slider.setRange (0.0, 1.0);
    slider.setValue (0.0);
    // An odd width of 31 puts the centre at x 15.5, between two pixel columns.
    slider.setBounds (0, 0, 31, 20);

    // Centre (15.5, 10), radius min (15, 10) - 4 = 6: pixel row 14 (4..5 below) is body, row 17 (7..8 below) clear.
    const auto image = render (slider);
    EXPECT_EQ (argbAt (image, 15, 14), ThemeColours::surface);
    EXPECT_EQ (argbAt (image, 15, 17) >> 24, 0u);
    EXPECT_EQ (argbAt (image, 22, 10) >> 24, 0u); // 6.5 .. 7.5 right of the centre
}
