/*
 * Paints a pill that toggles on each click. Its rounded body is in the theme button colour, or a
 * faint accent while toggled on, and it holds either bold monospace text or a square icon centred
 * between two fixed gaps. getIdealWidth sizes the pill from the same gaps and font that
 * paintButton lays out with.
 */
#include "ui/look/PillButton.h"

#include "ui/look/Fonts.h"
#include "ui/look/ThemeColours.h"

namespace
{
constexpr float sideGap = 8.0f;    // space left and right of the content
constexpr float iconInset = 16.0f; // an icon is the height less this, square
} // namespace

PillButton::PillButton (const juce::String& buttonText, juce::uint32 accentArgb, float size)
    : juce::Button (buttonText), accentColour (accentArgb), fontSize (size)
{
    setClickingTogglesState (true);
    setBufferedToImage (true);
    // The keyboard stays where it was (with the editor and its shortcuts): a click must not
    // leave Return or Space able to press this control again.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

PillButton::~PillButton() = default;

void PillButton::setIcon (const juce::String& svgText)
{
    icon.setFromSvg (svgText);
    repaint();
}

int PillButton::getIdealWidth() const
{
    if (icon.isSet())
        return getHeight();

    // Example: a text 40.3 px wide gives ceil(40.3 + 16) = 57.
    return (int) std::ceil (monospaceBoldFont (fontSize).getStringWidthFloat (getButtonText()) + 2.0f * sideGap);
}

void PillButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const int w = getWidth(), h = getHeight();
    const auto accent = juce::Colour (accentColour);
    const auto body = getToggleState() ? accent.withAlpha ((juce::uint8) 0x2e)
                                       : juce::Colour (ThemeColours::buttonBackground);
    const auto bodyArea = controlpaint::insetBounds (w, h);

    juce::Colour content = accent;

    // Disabled pills draw no body and fade their text or icon. Highlighted ones replace the flat
    // body with a slightly brighter vertical gradient.
    if (! isEnabled())
    {
        content = accent.withAlpha ((juce::uint8) 0x4c); // no body at all
    }
    else if (highlighted)
    {
        const auto lit = body.brighter (0.1f);
        g.setGradientFill (juce::ColourGradient::vertical (lit.brighter (0.06f), 0.0f,
                                                           lit.darker (0.14f), (float) juce::jmax (0, h - 1)));
        g.fillRoundedRectangle (bodyArea, controlpaint::bodyCorner);
    }
    else
    {
        g.setColour (body);
        g.fillRoundedRectangle (bodyArea, controlpaint::bodyCorner);
    }

    const auto font = monospaceBoldFont (fontSize);
    const auto fh = (float) h;

    // The centred row is gap, content, gap, so the content is always item 1 for the bounds read
    // below.
    auto row = controlpaint::makeRow (juce::FlexBox::JustifyContent::center);
    row.items.add (controlpaint::fixedItem (sideGap, fh));
    if (icon.isSet())
        row.items.add (controlpaint::fixedItem (juce::jmax (0.0f, fh - iconInset), juce::jmax (0.0f, fh - iconInset)));
    else
        row.items.add (controlpaint::fixedItem (font.getStringWidthFloat (getButtonText()), fh));
    row.items.add (controlpaint::fixedItem (sideGap, fh));
    row.performLayout (juce::Rectangle<float> (0.0f, 0.0f, (float) w, fh));

    const auto contentArea = row.items[1].currentBounds;

    if (icon.isSet())
    {
        icon.draw (g, contentArea, content);
        return;
    }

    // Toggled-on text is drawn in strongText over the accent-tinted body; otherwise it takes the
    // content colour, which is faded when the pill is disabled.
    g.setColour (getToggleState() ? juce::Colour (ThemeColours::strongText) : content);
    g.setFont (font);
    g.drawText (getButtonText(), contentArea, juce::Justification::centred, true);
}
