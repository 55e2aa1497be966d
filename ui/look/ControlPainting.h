#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Pieces shared by the program's own controls (PillButton, DropdownPill, ToggleButton).
// Message thread only, like the controls.

namespace controlpaint
{
/** Corner size of every control body. */
inline constexpr float bodyCorner = 4.0f;

/** The rectangle bodies are drawn over: half a pixel in, so 1 px outlines fall on whole pixels. */
juce::Rectangle<float> insetBounds (int width, int height) noexcept;

/** The hover body of dropdown and toggle pills: buttonBackground brightened by 0.1 at the top,
    that colour with its channels halved at the bottom (a vertical gradient down to y = h - 1). */
juce::ColourGradient hoverGradient (int height);

/** A fixed-size FlexBox item (a gap or a content box). */
juce::FlexItem fixedItem (float width, float height);

/** A row over (0, 0, width, height), items centred vertically. */
juce::FlexBox makeRow (juce::FlexBox::JustifyContent justify);
} // namespace controlpaint

/** A single-colour SVG icon drawn in black ("#000000") that is recoloured at paint time.
    It remembers the colour its black parts have now, so each paint replaces exactly that. */
class SvgIcon
{
public:
    /** Parses svgText; when it parses, it becomes the icon, drawn in black again. A text that does
        not parse leaves the icon and its colour as they were. Returns whether it parsed. */
    bool setFromSvg (const juce::String& svgText);

    void clear() noexcept;
    bool isSet() const noexcept { return drawable != nullptr; }

    /** Recolours the icon to colour and draws it centred within area, at full opacity. */
    void draw (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);

private:
    std::unique_ptr<juce::Drawable> drawable;
    juce::Colour currentColour { 0xff000000 };
};
