/*
 * Implements the shared control-painting helpers and SvgIcon. SvgIcon keeps its parsed drawable
 * together with the colour its recolourable parts carry now. draw swaps exactly that colour for
 * the requested one, and it skips the swap when the two already match.
 */
#include "ui/look/ControlPainting.h"

#include "ui/look/ThemeColours.h"

namespace controlpaint
{
juce::Rectangle<float> insetBounds (int width, int height) noexcept
{
    // Clamped at zero, so a 0 x 0 component gives a zero-size rectangle instead of a negative one.
    // A 40 x 28 control gives (0.5, 0.5, 39, 27).
    return { 0.5f, 0.5f, (float) juce::jmax (0, width - 1), (float) juce::jmax (0, height - 1) };
}

juce::ColourGradient hoverGradient (int height)
{
    const auto top = juce::Colour (ThemeColours::buttonBackground).brighter (0.1f);
    return juce::ColourGradient::vertical (top, 0.0f, top.darker (1.0f), (float) juce::jmax (0, height - 1));
}

juce::FlexItem fixedItem (float width, float height)
{
    return juce::FlexItem (width, height);
}

juce::FlexBox makeRow (juce::FlexBox::JustifyContent justify)
{
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::row;
    box.flexWrap = juce::FlexBox::Wrap::noWrap;
    box.alignItems = juce::FlexBox::AlignItems::center;
    box.justifyContent = justify;
    return box;
}
} // namespace controlpaint

//==============================================================================
bool SvgIcon::setFromSvg (const juce::String& svgText)
{
    auto xml = juce::parseXML (svgText);
    if (xml == nullptr)
        return false;

    auto parsed = juce::Drawable::createFromSVG (*xml);
    if (parsed == nullptr)
        return false;

    drawable = std::move (parsed);
    // A freshly parsed icon is taken to be black, which is the colour the next draw will replace.
    currentColour = juce::Colour (0xff000000);
    return true;
}

void SvgIcon::clear() noexcept
{
    drawable.reset();
    currentColour = juce::Colour (0xff000000);
}

void SvgIcon::draw (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    if (drawable == nullptr)
        return;

    // Recolours only on change, so repeated paints in one colour leave the drawable untouched.
    // Tracking currentColour is what lets a later colour replace the previous one.
    if (colour != currentColour)
    {
        drawable->replaceColour (currentColour, colour);
        currentColour = colour;
    }

    drawable->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
}
