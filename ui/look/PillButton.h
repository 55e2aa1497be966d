#pragma once

#include "ui/look/ControlPainting.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A rounded push button in the theme colours with monospace text or a single-colour icon
    (header bar, about panel, preference and calibration panels, loudness panel).

    Click toggling is on from construction: each click flips the toggle state and with it the
    look; owners of momentary pills switch it off. Buffered to an image: it repaints on its own
    state changes, on enablement changes and when the look-and-feel broadcasts a theme change.
    Message thread only. */
class PillButton : public juce::Button
{
public:
    PillButton (const juce::String& text, juce::uint32 accentArgb, float fontSize);
    ~PillButton() override;

    /** Makes the SVG (drawn in black) the icon, replacing the previous one; a text that does
        not parse keeps the previous icon. Repaints. */
    void setIcon (const juce::String& svgText);

    /** With an icon, the height (a square pill); otherwise the text width in the bold font plus 16, rounded up. */
    int getIdealWidth() const;

    /** Accent of text, icon and the toggled-on body. Owners that follow theme changes rewrite it and repaint. */
    juce::uint32 accentColour;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    float fontSize;
    SvgIcon icon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PillButton)
};
