/*
 * Holds three constant palettes and copies one of them into the process-wide ThemeColours statics.
 * paletteFor maps a theme index to its palette. applyThemePalette stores the index and overwrites
 * every colour from that palette, and the statics start out as the Balanced palette. Nothing is
 * notified, so callers repaint or copy colours again after a change.
 */
#include "ui/look/ThemeColours.h"

namespace
{
/** One theme's column of the palette, in the order of the ThemeColours members. */
struct Palette
{
    // Aggregate initialisation is positional: the three palettes below must list their values in
    // this field order, or colours silently trade roles.
    juce::uint32 background, buttonBackground, panelBackground, surface, bandShade, border,
                 mutedText, controlText, axisLabel, text, strongText, strongTextDim,
                 textTranslucent, accent, primaryTrace, secondaryTrace,
                 referencePrimary, referenceSecondary;
};

constexpr Palette darkPalette {
    0xff0d0f0d, 0xff0d0f0d, 0xff111411, 0xff1a1f1a, 0xff1e221e, 0xff2a2d2b,
    0xff556055, 0xff666666, 0xff807820, 0xffe0e0e0, 0xffffffff, 0xccffffff,
    0xb3ffffff, 0xff1e6ecc, 0xff3dcc6e, 0xffffff00, 0xff4499ff, 0xffff66aa };

constexpr Palette lightPalette {
    0xffffffff, 0xffffffff, 0xffffffff, 0xffb6b3ac, 0xffaaa69e, 0xff9c988f,
    0xff5c626d, 0xff888e99, 0xff6e747f, 0xff2c313a, 0xff15181d, 0xcc15181d,
    0xb32c313a, 0xff1e5a8e, 0xff165b33, 0xff885810, 0xff236f9e, 0xffa53c80 };

constexpr Palette balancedPalette {
    0xff1a1c24, 0xff1a1c24, 0xff2c3038, 0xff363c46, 0xff3c4450, 0xff474e58,
    0xff8893a0, 0xff93a0af, 0xff807820, 0xffd2dae4, 0xfff4f7fa, 0xccf4f7fa,
    0xb3f4f7fa, 0xff4c8bd8, 0xff45b97c, 0xffcf9a3d, 0xff5ea9f2, 0xffe075ac };

// Light and Balanced have their own cases; Dark (0) and any unknown index, such as -1 or 7, fall
// to the default.
const Palette& paletteFor (int theme) noexcept
{
    switch (theme)
    {
        case UiTheme::Light:    return lightPalette;
        case UiTheme::Balanced: return balancedPalette;
        default:                return darkPalette; // also every unknown index
    }
}
} // namespace

// Before the first applyThemePalette the palette holds the Balanced colours (constant-initialised).
int ThemeColours::theme = UiTheme::Balanced;
// These are initialised from constexpr values, so they are constant-initialised and already hold
// the Balanced colours before any dynamic initialisation in another translation unit can read
// them.
juce::uint32 ThemeColours::background = balancedPalette.background;
juce::uint32 ThemeColours::buttonBackground = balancedPalette.buttonBackground;
juce::uint32 ThemeColours::panelBackground = balancedPalette.panelBackground;
juce::uint32 ThemeColours::surface = balancedPalette.surface;
juce::uint32 ThemeColours::bandShade = balancedPalette.bandShade;
juce::uint32 ThemeColours::border = balancedPalette.border;
juce::uint32 ThemeColours::mutedText = balancedPalette.mutedText;
juce::uint32 ThemeColours::controlText = balancedPalette.controlText;
juce::uint32 ThemeColours::axisLabel = balancedPalette.axisLabel;
juce::uint32 ThemeColours::text = balancedPalette.text;
juce::uint32 ThemeColours::strongText = balancedPalette.strongText;
juce::uint32 ThemeColours::strongTextDim = balancedPalette.strongTextDim;
juce::uint32 ThemeColours::textTranslucent = balancedPalette.textTranslucent;
juce::uint32 ThemeColours::accent = balancedPalette.accent;
juce::uint32 ThemeColours::primaryTrace = balancedPalette.primaryTrace;
juce::uint32 ThemeColours::secondaryTrace = balancedPalette.secondaryTrace;
juce::uint32 ThemeColours::referencePrimary = balancedPalette.referencePrimary;
juce::uint32 ThemeColours::referenceSecondary = balancedPalette.referenceSecondary;

// Looks the palette up once and assigns every member from it. With 7 as the argument, theme
// becomes 7 while the colours are those of Dark.
void applyThemePalette (int theme)
{
    const auto& p = paletteFor (theme);

    ThemeColours::theme              = theme;
    // Each colour member needs its line here; one left out would keep the previous theme's value
    // after a switch.
    ThemeColours::background         = p.background;
    ThemeColours::buttonBackground   = p.buttonBackground;
    ThemeColours::panelBackground    = p.panelBackground;
    ThemeColours::surface            = p.surface;
    ThemeColours::bandShade          = p.bandShade;
    ThemeColours::border             = p.border;
    ThemeColours::mutedText          = p.mutedText;
    ThemeColours::controlText        = p.controlText;
    ThemeColours::axisLabel          = p.axisLabel;
    ThemeColours::text               = p.text;
    ThemeColours::strongText         = p.strongText;
    ThemeColours::strongTextDim      = p.strongTextDim;
    ThemeColours::textTranslucent    = p.textTranslucent;
    ThemeColours::accent             = p.accent;
    ThemeColours::primaryTrace       = p.primaryTrace;
    ThemeColours::secondaryTrace     = p.secondaryTrace;
    ThemeColours::referencePrimary   = p.referencePrimary;
    ThemeColours::referenceSecondary = p.referenceSecondary;
}
