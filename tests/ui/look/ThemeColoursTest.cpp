// The palette of each theme against the hand-written colour table of the product design.
#include "ui/look/ThemeColours.h"

#include <gtest/gtest.h>

namespace
{
// One role of the palette: a pointer to the live ThemeColours variable and the expected ARGB for
// each of the three themes.
struct RoleRow
{
    const char* role;
    juce::uint32* value;
    juce::uint32 dark, light, balanced;
};

// The rows hold pointers, so each read through value sees the palette as it is after the latest
// applyThemePalette.
std::vector<RoleRow> designTable()
{
    return {
        { "background",         &ThemeColours::background,         0xff0d0f0d, 0xffffffff, 0xff1a1c24 },
        { "buttonBackground",   &ThemeColours::buttonBackground,   0xff0d0f0d, 0xffffffff, 0xff1a1c24 },
        { "panelBackground",    &ThemeColours::panelBackground,    0xff111411, 0xffffffff, 0xff2c3038 },
        { "surface",            &ThemeColours::surface,            0xff1a1f1a, 0xffb6b3ac, 0xff363c46 },
        { "bandShade",          &ThemeColours::bandShade,          0xff1e221e, 0xffaaa69e, 0xff3c4450 },
        { "border",             &ThemeColours::border,             0xff2a2d2b, 0xff9c988f, 0xff474e58 },
        { "mutedText",          &ThemeColours::mutedText,          0xff556055, 0xff5c626d, 0xff8893a0 },
        { "controlText",        &ThemeColours::controlText,        0xff666666, 0xff888e99, 0xff93a0af },
        { "axisLabel",          &ThemeColours::axisLabel,          0xff807820, 0xff6e747f, 0xff807820 },
        { "text",               &ThemeColours::text,               0xffe0e0e0, 0xff2c313a, 0xffd2dae4 },
        { "strongText",         &ThemeColours::strongText,         0xffffffff, 0xff15181d, 0xfff4f7fa },
        { "strongTextDim",      &ThemeColours::strongTextDim,      0xccffffff, 0xcc15181d, 0xccf4f7fa },
        { "textTranslucent",    &ThemeColours::textTranslucent,    0xb3ffffff, 0xb32c313a, 0xb3f4f7fa },
        { "accent",             &ThemeColours::accent,             0xff1e6ecc, 0xff1e5a8e, 0xff4c8bd8 },
        { "primaryTrace",       &ThemeColours::primaryTrace,       0xff3dcc6e, 0xff165b33, 0xff45b97c },
        { "secondaryTrace",     &ThemeColours::secondaryTrace,     0xffffff00, 0xff885810, 0xffcf9a3d },
        { "referencePrimary",   &ThemeColours::referencePrimary,   0xff4499ff, 0xff236f9e, 0xff5ea9f2 },
        { "referenceSecondary", &ThemeColours::referenceSecondary, 0xffff66aa, 0xffa53c80, 0xffe075ac },
    };
}

juce::uint32 expectedFor (const RoleRow& row, int theme)
{
    // Any index other than Light or Balanced selects the Dark column.
    return theme == UiTheme::Light ? row.light : theme == UiTheme::Balanced ? row.balanced : row.dark;
}

// theme only labels the failure message; column chooses which expected values are compared.
void expectPalette (int theme, int column)
{
    for (const auto& row : designTable())
        EXPECT_EQ (*row.value, expectedFor (row, column))
            << "role " << row.role << " after applyThemePalette (" << theme << ")";
}
} // namespace

// Each test runs in its own process (CTest), so this one sees the palette untouched.
TEST (ThemeColours, holdsBalancedBeforeAnyThemeIsApplied)
{
    EXPECT_EQ (ThemeColours::theme, UiTheme::Balanced);
    // -100 is only a label in the failure messages; Balanced is the column expected.
    expectPalette (-100, UiTheme::Balanced);
}

TEST (ThemeColours, everyThemeAndUnknownIndexPaintsItsColumn)
{
    // theme passed, column expected: unknown indices paint Dark but keep their own index.
    const std::pair<int, int> cases[] = { { 1, 1 }, { 0, 0 }, { 2, 2 }, { 7, 0 }, { -1, 0 }, { 3, 0 }, { 1, 1 } };

    for (auto [theme, column] : cases)
    {
        applyThemePalette (theme);
        EXPECT_EQ (ThemeColours::theme, theme);
        expectPalette (theme, column);
    }
}

TEST (ThemeColours, lightThemeHasWhiteBackgroundsAndTheAxisLabelIsSharedByDarkAndBalanced)
{
    applyThemePalette (UiTheme::Light);
    EXPECT_EQ (ThemeColours::background, 0xffffffffu);
    EXPECT_EQ (ThemeColours::buttonBackground, 0xffffffffu);
    EXPECT_EQ (ThemeColours::panelBackground, 0xffffffffu);

    applyThemePalette (UiTheme::Dark);
    // The value is copied before the switch to Balanced, so the two themes' axis labels can be
    // compared.
    const auto darkAxis = ThemeColours::axisLabel;
    applyThemePalette (UiTheme::Balanced);
    EXPECT_EQ (darkAxis, 0xff807820u);
    EXPECT_EQ (ThemeColours::axisLabel, 0xff807820u);
}
