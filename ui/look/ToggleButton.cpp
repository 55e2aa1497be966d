/*
 * Implements a themed toggle button. An optional icon zone splits it into an icon part left of
 * iconZoneEdge and a body part to its right. The mouse handlers track which part is hovered and
 * remember the press x. clicked then routes each click to onModifiedClick, to onIconClick, or to a
 * toggle followed by onToggle, and to JUCE's default handling when ownClickHandling is off.
 * paintButton draws the frame and a hover gradient clipped to the hovered part, then a sole icon,
 * plain text, or an icon-and-text row.
 */
#include "ui/look/ToggleButton.h"

#include "ui/look/Fonts.h"
#include "ui/look/ThemeColours.h"

namespace
{
constexpr float gap = 8.0f;
constexpr float zoneMargin = 16.0f;     // the icon zone reaches this far past the icon's size
constexpr float soleIconInset = 0.28f;  // of the inset height, on every side
constexpr float glowRadius = 1.2f;      // of the icon size
} // namespace

ToggleButton::ToggleButton (const juce::String& buttonText, juce::uint32 accentArgb, float size)
    : juce::Button (buttonText), accentColour (accentArgb), fontSize (size)
{
    setClickingTogglesState (true);
    setBufferedToImage (true);
    // The keyboard stays where it was (with the editor and its shortcuts): a click must not
    // leave Return or Space able to press this control again.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

ToggleButton::~ToggleButton() = default;

void ToggleButton::setIcon (const juce::String& svgText, float width)
{
    icon.setFromSvg (svgText);
    iconWidth = width;
    repaint();
}

void ToggleButton::setOffIcon (const juce::String& svgText)
{
    if (svgText.isEmpty())
        offIcon.clear();
    else
        offIcon.setFromSvg (svgText);
    repaint();
}

void ToggleButton::setIconOnly (const juce::String& svgText)
{
    soleIcon.setFromSvg (svgText);
    repaint();
}

// Returns -1 when there is no zone. Otherwise it returns the icon width (or the height less 8 when
// no width was given) plus 16: a 32 px high button without a width has its edge at 40.
float ToggleButton::iconZoneEdge() const
{
    if (! iconZoneEnabled)
        return -1.0f;

    return (iconWidth > 0.0f ? iconWidth : (float) getHeight() - 8.0f) + zoneMargin;
}

//==============================================================================
void ToggleButton::updateHoverZone (int x)
{
    if (! iconZoneEnabled)
        return;

    const auto edge = iconZoneEdge();
    if (edge <= 0.0f)
        return;

    // Part 0 lies left of the edge and part 1 at or right of it; only a change of part repaints.
    const int zone = (float) x < edge ? 0 : 1;
    if (zone != hoverZone)
    {
        hoverZone = zone;
        repaint();
    }
}

void ToggleButton::mouseMove (const juce::MouseEvent& e)
{
    updateHoverZone (e.x);
}

void ToggleButton::mouseEnter (const juce::MouseEvent& e)
{
    updateHoverZone (e.x);
    juce::Button::mouseEnter (e);
}

void ToggleButton::mouseExit (const juce::MouseEvent& e)
{
    // -1 means no part is hovered, so after the pointer leaves, neither half keeps its highlight.
    if (hoverZone != -1)
    {
        hoverZone = -1;
        repaint();
    }

    juce::Button::mouseExit (e);
}

void ToggleButton::mouseDown (const juce::MouseEvent& e)
{
    // Kept for clicked, which receives only the modifier keys but must know where the press was.
    mouseDownX = e.x;
    juce::Button::mouseDown (e);
}

void ToggleButton::mouseUp (const juce::MouseEvent& e)
{
    juce::Button::mouseUp (e); // reports the click, if this release makes one
    mouseDownX = noPress;      // a press released elsewhere must not steer a later triggerClick
}

void ToggleButton::clicked (const juce::ModifierKeys& mods)
{
    // The press position belongs to this one click only.
    const auto pressX = std::exchange (mouseDownX, noPress);

    if (! ownClickHandling)
    {
        juce::Button::clicked (mods);
        return;
    }

    // Shift or Alt clicks go only to onModifiedClick; they neither toggle nor count as an icon
    // click.
    if (mods.isShiftDown() || mods.isAltDown())
    {
        if (onModifiedClick)
            onModifiedClick (mods);
        return;
    }

    const auto edge = iconZoneEdge();
    // A click without a recorded press, such as one from the keyboard or from triggerClick, never
    // counts as an icon click.
    if (iconZoneEnabled && edge > 0.0f && pressX != noPress && (float) pressX < edge)
    {
        if (onIconClick)
            onIconClick();
        return;
    }

    // The toggle state changes without notifying Button listeners, so onToggle is the only report
    // of it.
    setToggleState (! getToggleState(), juce::dontSendNotification);
    if (onToggle)
        onToggle();
}

//==============================================================================
void ToggleButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const int w = getWidth(), h = getHeight();
    const auto fh = (float) h;
    // h1 is the height less one, never negative, and is used for the icon size and the sole-icon
    // inset.
    const auto h1 = (float) juce::jmax (0, h - 1);
    const auto body = controlpaint::insetBounds (w, h);
    const auto accent = juce::Colour (accentColour);
    const auto border = juce::Colour (ThemeColours::border);
    const auto mutedText = juce::Colour (ThemeColours::mutedText);
    const auto edge = iconZoneEdge();
    const bool hasZoneEdge = iconZoneEnabled && edge > 0.0f;
    const bool lit = isLit();
    const bool enabled = isEnabled();

    if (framed)
    {
        g.setColour (juce::Colour (ThemeColours::panelBackground));
        g.fillRoundedRectangle (body, controlpaint::bodyCorner);
    }

    if (highlighted)
    {
        juce::Graphics::ScopedSaveState saved (g);

        // Example: with the edge at 40 in a 120 px wide button and part 1 hovered, the gradient is
        // clipped to x 40 to 120.
        if (hasZoneEdge && (hoverZone == 0 || hoverZone == 1))
        {
            const int split = juce::roundToInt (edge);
            g.reduceClipRegion (hoverZone == 0 ? juce::Rectangle<int> (0, 0, split, h)
                                               : juce::Rectangle<int> (split, 0, w - split, h));
        }

        g.setGradientFill (controlpaint::hoverGradient (h));
        g.fillRoundedRectangle (body, controlpaint::bodyCorner);
    }

    if (highlighted && iconZoneEnabled)
    {
        g.setColour (border);
        g.drawRoundedRectangle (body, controlpaint::bodyCorner, 1.0f);
    }

    if (framed)
    {
        g.setColour (border);
        g.drawRoundedRectangle (body, controlpaint::bodyCorner, 1.0f);
    }

    const auto disabledColour = mutedText.withAlpha ((juce::uint8) 0x4c);
    // Text colour precedence runs disabled, toggled on, hovered, then muted. The icon colour
    // follows isLit instead of the toggle state.
    const auto textColour = ! enabled ? disabledColour
                          : getToggleState() ? juce::Colour (ThemeColours::text)
                          : highlighted ? juce::Colour (ThemeColours::controlText)
                          : mutedText;
    const auto iconColour = ! enabled ? disabledColour
                          : lit ? accent
                          : highlighted ? juce::Colour (ThemeColours::controlText)
                          : mutedText;

    if (soleIcon.isSet())
    {
        // The sole icon is inset on every side by 0.28 of h1 and is drawn without text.
        soleIcon.draw (g, body.reduced (soleIconInset * h1), iconColour);
        return;
    }

    const auto font = monospaceBoldFont (fontSize);
    g.setFont (font);

    if (! icon.isSet())
    {
        g.setColour (textColour);
        g.drawText (getButtonText(), body, juce::Justification::centred, true);
        return;
    }

    // Example: a 32 px high button without an icon width draws a 23 px icon.
    const auto s = iconWidth > 0.0f ? iconWidth : h1 - 8.0f;

    auto row = controlpaint::makeRow (juce::FlexBox::JustifyContent::flexStart);
    row.items.add (controlpaint::fixedItem (gap, fh));
    const int iconItem = row.items.size();
    row.items.add (controlpaint::fixedItem (juce::jmax (0.0f, s), juce::jmax (0.0f, s)));
    row.items.add (controlpaint::fixedItem (gap, fh));
    // With a zone, a 1 px slot and one more gap come after the icon, pushing the text to the
    // right.
    if (iconZoneEnabled)
    {
        row.items.add (controlpaint::fixedItem (1.0f, fh));
        row.items.add (controlpaint::fixedItem (gap, fh));
    }
    const int textItem = row.items.size();
    row.items.add (controlpaint::fixedItem (font.getStringWidthFloat (getButtonText()), fh));
    row.items.add (controlpaint::fixedItem (gap, fh));
    row.performLayout (juce::Rectangle<float> (0.0f, 0.0f, (float) w, fh));

    const auto iconArea = row.items[iconItem].currentBounds;

    if (lit && enabled)
    {
        // The glow reaches 1.2 times the icon size from the icon's centre, fading from a faint
        // accent to transparent: a 23 px icon gets a 27.6 px radius.
        const auto r = glowRadius * s;
        const auto centre = iconArea.getCentre();
        g.setGradientFill (juce::ColourGradient (accent.withAlpha ((juce::uint8) 0x26), centre,
                                                 accent.withAlpha ((juce::uint8) 0), centre.translated (r, 0.0f), true));
        g.fillEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre));
    }

    // The off icon replaces the main one only while unlit; without an off icon, the main icon
    // shows in both states.
    auto& shownIcon = (! lit && offIcon.isSet()) ? offIcon : icon;
    shownIcon.draw (g, iconArea, iconColour);

    g.setColour (textColour);
    g.drawText (getButtonText(), row.items[textItem].currentBounds, juce::Justification::centredLeft, true);

    if (hasZoneEdge)
    {
        // The divider sits at the rounded edge and leaves 8 px at the top and bottom: in a 32 px
        // button it runs from y 8 to 24.
        const auto x = (float) juce::roundToInt (edge);
        g.setColour (border);
        g.fillRect (x, 8.0f, 1.0f, (float) juce::jmax (0, h - 16));
    }
}
