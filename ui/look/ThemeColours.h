#pragma once

#include <juce_graphics/juce_graphics.h>

/** The colour themes, stored as a plain int (the setting "uiTheme" holds it). */
struct UiTheme
{
    static constexpr int Dark = 0;
    static constexpr int Light = 1;
    static constexpr int Balanced = 2;
};

/** The process-wide palette: eighteen ARGB colours and the index of the theme they
    were taken from. One instance per process, shared by every editor.

    Message thread only: read and written plainly, without locks or notification.
    Only applyThemePalette writes it. A reader that keeps a copy of a colour copies
    again after a theme change; painting code that reads at paint time needs only a
    repaint. Before the first applyThemePalette it holds the Balanced colours. */
struct ThemeColours
{
    /** The value last passed to applyThemePalette, stored unchanged (also out-of-range values). */
    static int theme;

    static juce::uint32 background;
    static juce::uint32 buttonBackground;
    static juce::uint32 panelBackground;
    static juce::uint32 surface;
    static juce::uint32 bandShade;
    static juce::uint32 border;
    static juce::uint32 mutedText;
    static juce::uint32 controlText;
    static juce::uint32 axisLabel;
    static juce::uint32 text;
    static juce::uint32 strongText;
    static juce::uint32 strongTextDim;
    static juce::uint32 textTranslucent;
    static juce::uint32 accent;
    static juce::uint32 primaryTrace;
    static juce::uint32 secondaryTrace;
    static juce::uint32 referencePrimary;
    static juce::uint32 referenceSecondary;
};

/** Stores theme as the palette's index and writes all eighteen colours from that theme's
    column; 1 is Light, 2 Balanced, every other value Dark. Message thread. */
void applyThemePalette (int theme);

