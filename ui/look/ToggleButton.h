#pragma once

#include "ui/look/ControlPainting.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <limits>

/** The program's own on/off pill (a juce::Button, not a juce::ToggleButton): text, an icon and
    text, or an icon alone, in the theme colours; the icon lights in the accent while on.

    With ownClickHandling and iconZoneEnabled it has a second, left-hand click area, the icon
    zone: a click pressed there calls onIconClick, a Shift or Alt click anywhere calls
    onModifiedClick, and the icon shows iconOn instead of the toggle state (the footer bar's
    output buttons). Click toggling is on from construction until the owner switches it off.

    Buffered to an image: it repaints on state changes, hover-zone changes, enablement changes,
    theme broadcasts of the look-and-feel and explicit repaint() calls. Message thread only. */
class ToggleButton : public juce::Button
{
public:
    ToggleButton (const juce::String& text, juce::uint32 accentArgb, float fontSize);
    ~ToggleButton() override;

    /** A parsed SVG (drawn in black) becomes the icon drawn before the text; iconWidth is set
        in any case. Repaints. */
    void setIcon (const juce::String& svgText, float width);

    /** The icon drawn instead of the icon while the button is not lit; an empty text removes it. */
    void setOffIcon (const juce::String& svgText);

    /** A parsed SVG becomes the sole icon, drawn alone without text. */
    void setIconOnly (const juce::String& svgText);

    /** -1 without an icon zone, else (iconWidth when above 0, else height - 8) + 16. */
    float iconZoneEdge() const;

    /** -1 when the mouse is not over the button (or there is no icon zone), 0 over the icon zone, 1 over the rest. */
    int getHoverZone() const noexcept { return hoverZone; }

    juce::uint32 accentColour;

    std::function<void()> onToggle;                                  // after a body click flipped the state
    std::function<void()> onIconClick;                               // a click pressed inside the icon zone
    std::function<void (const juce::ModifierKeys&)> onModifiedClick; // a Shift or Alt click

    bool ownClickHandling = false; // clicked() splits modified, icon-zone and body clicks
    bool iconZoneEnabled = false;  // the icon zone exists; the lit look follows iconOn
    bool iconOn = false;           // the icon's on state, kept by the owner
    bool framed = false;           // body always filled with panelBackground and outlined

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

protected:
    using juce::Button::clicked;
    void clicked (const juce::ModifierKeys&) override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    void updateHoverZone (int x);
    bool isLit() const noexcept { return iconZoneEnabled ? iconOn : getToggleState(); }

    // No press recorded: a click that did not start with a press here (triggerClick from a
    // keyboard shortcut) lies outside the icon zone and counts as a body click.
    static constexpr int noPress = std::numeric_limits<int>::max();

    float fontSize;
    SvgIcon soleIcon, icon, offIcon;
    float iconWidth = 0.0f;
    int mouseDownX = noPress;
    int hoverZone = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButton)
};
