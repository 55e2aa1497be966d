#include "ui/prefs/PrefsTestSupport.h"
#include "ui/look/LookTestSupport.h"
#include "ui/prefs/PreferenceTab.h"

namespace
{
struct SectionTab : PreferenceTab
{
    using PreferenceTab::addBox;
    using PreferenceTab::addSection;
};
} // namespace

TEST (PreferenceTab, SectionsTakeWhatIsLeftAndTheirContentIsNeverNegative)
{
    SectionTab tab;
    auto area = juce::Rectangle<int> (0, 0, 300, 100);

    EXPECT_EQ (tab.addSection (area, 50), juce::Rectangle<int> (8, 8, 284, 50));
    EXPECT_EQ (area, juce::Rectangle<int> (0, 66, 300, 34));

    // More than is left: the whole rest, inset by 8.
    EXPECT_EQ (tab.addSection (area, 500), juce::Rectangle<int> (8, 74, 284, 18));
    EXPECT_TRUE (area.isEmpty());

    // Nothing left: a box of no height, content of no size (not negative).
    const auto content = tab.addSection (area, 40);
    EXPECT_EQ (content.getWidth(), 284);
    EXPECT_EQ (content.getHeight(), 0);

    const auto small = tab.addBox ({ 0, 0, 10, 4 });
    EXPECT_EQ (small.getWidth(), 0);
    EXPECT_EQ (small.getHeight(), 0);
    ASSERT_EQ (tab.getSectionBoxes().size(), 4u);
    EXPECT_EQ (tab.getSectionBoxes()[1], juce::Rectangle<int> (0, 66, 300, 34));
}

TEST (PreferenceTab, PaintsRecordedBoxesInTheBorderColourAndSkipsEmptyOnes)
{
    applyThemePalette (UiTheme::Dark);
    SectionTab tab;
    tab.setSize (200, 120);
    tab.addBox ({ 10, 10, 100, 40 });
    tab.addBox ({ 10, 70, 0, 40 }); // recorded, never drawn

    juce::Image image (juce::Image::ARGB, 200, 120, true);
    {
        juce::Graphics g (image);
        tab.paint (g);
    }

    const auto border = juce::Colour (ThemeColours::border);
    // The outline runs along the box's inset edge in the full border colour.
    EXPECT_TRUE (ovelin::test::areaContains (image, { 40, 10, 40, 2 }, border, 40));
    // Inside: the border colour at alpha 0x38.
    const auto inside = image.getPixelAt (60, 30);
    EXPECT_EQ (inside.getAlpha(), 0x38);
    // The empty box left nothing.
    EXPECT_EQ (image.getPixelAt (10, 90).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (12, 72).getAlpha(), 0);
    applyThemePalette (UiTheme::Balanced);
}

TEST (PreferenceTab, StyleComboBoxColoursTextArrowBackgroundAndClearsTheOutline)
{
    juce::ComboBox box;
    styleComboBox (box, juce::Colours::red, juce::Colours::blue);
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colours::red);
    EXPECT_EQ (box.findColour (juce::ComboBox::arrowColourId), juce::Colours::red);
    EXPECT_EQ (box.findColour (juce::ComboBox::backgroundColourId), juce::Colours::blue);
    EXPECT_EQ (box.findColour (juce::ComboBox::outlineColourId).getARGB(), 0u);
}
