/*
 * Implements the tabs' section boxes and the PrefsStyle helpers shared by the tabs. A tab's
 * resized calls beginLayout and then addSection or addBox for each group, each call recording a
 * box in sectionBoxes and returning its inset content area. paint draws every recorded box as a
 * faint fill with a one-pixel outline. The helpers style labels, combo boxes and slider text boxes
 * from ThemeColours, place headings and rows top-down while clipping to the space left, and split
 * a slider's changes into an apply step at each change and a persist step once per drag.
 */
#include "ui/prefs/PreferenceTab.h"

#include "ui/look/Fonts.h"
#include "ui/look/ReadoutText.h"
#include "ui/look/ThemeColours.h"

namespace
{
/** Margin between a section box and its content. */
constexpr int sectionInset = 8;
/** Alpha of the section boxes' fill (the border colour, faint). */
constexpr juce::uint8 sectionFillAlpha = 0x38;
constexpr float sectionCorner = 4.0f;

juce::Rectangle<int> insetContent (juce::Rectangle<int> box)
{
    // Example: a 100 x 10 box at 0,0 gives 8,8 with size 84 x 0, the height clamped from -6.
    return { box.getX() + sectionInset, box.getY() + sectionInset,
             juce::jmax (0, box.getWidth() - 2 * sectionInset), juce::jmax (0, box.getHeight() - 2 * sectionInset) };
}
} // namespace

juce::Rectangle<int> PreferenceTab::beginLayout()
{
    // Without the clear, every resized would add its boxes again to those already recorded.
    sectionBoxes.clear();
    return getLocalBounds();
}

juce::Rectangle<int> PreferenceTab::addSection (juce::Rectangle<int>& area, int contentHeight)
{
    // The strip is content plus 8 px above and below, clipped to what is left. Content 98 gives a
    // 114 px strip; with only 60 px left, the strip is 60 and the content 44.
    const auto strip = area.removeFromTop (juce::jmin (contentHeight + 2 * sectionInset, area.getHeight()));
    sectionBoxes.push_back (strip);
    return insetContent (strip);
}

juce::Rectangle<int> PreferenceTab::addBox (juce::Rectangle<int> box)
{
    sectionBoxes.push_back (box);
    return insetContent (box);
}

void PreferenceTab::paint (juce::Graphics& g)
{
    const auto border = juce::Colour (ThemeColours::border);

    for (const auto& box : sectionBoxes)
    {
        // Clipped layouts can record empty boxes; nothing is drawn for them.
        if (box.getWidth() <= 0 || box.getHeight() <= 0)
            continue;

        const auto b = box.toFloat();
        g.setColour (border.withAlpha (sectionFillAlpha));
        g.fillRoundedRectangle (b, sectionCorner);

        // Offset by half a pixel and shrunk by one, so the 1 px stroke falls inside the filled
        // box.
        const auto outline = juce::Rectangle<float> (b.getX() + 0.5f, b.getY() + 0.5f,
                                                     juce::jmax (0.0f, b.getWidth() - 1.0f),
                                                     juce::jmax (0.0f, b.getHeight() - 1.0f));
        g.setColour (border);
        g.drawRoundedRectangle (outline, sectionCorner, 1.0f);
    }
}

void styleComboBox (juce::ComboBox& box, juce::Colour textColour, juce::Colour backgroundColour)
{
    box.setColour (juce::ComboBox::textColourId, textColour);
    box.setColour (juce::ComboBox::arrowColourId, textColour);
    box.setColour (juce::ComboBox::backgroundColourId, backgroundColour);
    // A fully transparent outline.
    box.setColour (juce::ComboBox::outlineColourId, juce::Colour (0x00000000u));
    box.repaint();
}

namespace PrefsStyle
{
void styleLabel (juce::Label& label, const juce::Font& font, juce::Colour colour)
{
    if (label.getFont() != font)
        label.setFont (font);
    if (label.getMinimumHorizontalScale() != 1.0f)
        label.setMinimumHorizontalScale (1.0f);
    label.setColour (juce::Label::textColourId, colour);
}

void styleRowLabel (juce::Label& label)
{
    styleLabel (label, monospaceFont (textHeight), juce::Colour (ThemeColours::strongText));
}

void styleHeading (juce::Label& label)
{
    styleLabel (label, monospaceBoldFont (textHeight), juce::Colour (ThemeColours::strongTextDim));
}

void styleThemedComboBox (juce::ComboBox& box)
{
    styleComboBox (box, juce::Colour (ThemeColours::strongText), juce::Colour (ThemeColours::panelBackground));
}

void styleSliderTextBox (juce::Slider& slider)
{
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (ThemeColours::strongText));
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (ThemeColours::panelBackground));
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000u));
    slider.repaint();
}

void makeHorizontalSlider (juce::Slider& slider, int textBoxWidth, int textBoxHeight)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, textBoxWidth, textBoxHeight);
    // The decimal count is read at each call, so a later setRange or setNumDecimalPlacesToDisplay
    // on this slider changes the text.
    slider.textFromValueFunction = [&slider] (double v) { return ReadoutText::fixed (v, slider.getNumDecimalPlacesToDisplay()); };
}

void addLabel (juce::Component& parent, juce::Label& label, const juce::String& text, juce::Justification justification)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (justification);
    parent.addAndMakeVisible (label);
}

void layoutRow (juce::Rectangle<int>& area, juce::Component& label, juce::Component& control, int gap, int h, int labelW)
{
    // The gap comes before the row and each is clipped to the remaining height, so rows past the
    // bottom get zero height.
    area.removeFromTop (juce::jmin (gap, area.getHeight()));
    auto row = area.removeFromTop (juce::jmin (h, area.getHeight()));
    // The label takes up to labelW from the left; the control takes the rest of the row.
    label.setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), labelW)));
    control.setBounds (row);
}

void layoutHeading (juce::Rectangle<int>& area, juce::Component& heading)
{
    // The heading is a full-width band of rowHeight, clipped to what is left.
    heading.setBounds (area.removeFromTop (juce::jmin (rowHeight, area.getHeight())));
}

// Assigns the slider's onDragStart, onValueChange and onDragEnd, so any of them assigned later
// replaces part of this wiring.
void onSliderCommit (juce::Slider& slider, std::function<void()> apply, std::function<void()> persist)
{
    struct DragState
    {
        bool dragging = false;
        bool changedDuringDrag = false;
    };
    // Shared by the three handlers and kept alive by them for as long as the slider holds them.
    auto state = std::make_shared<DragState>();

    slider.onDragStart = [state]
    {
        state->dragging = true;
        // Each drag starts with no recorded change.
        state->changedDuringDrag = false;
    };

    slider.onValueChange = [state, apply, persist]
    {
        if (apply)
            apply();

        // During a drag the change is only recorded; persist waits for the drag end.
        if (state->dragging)
            state->changedDuringDrag = true;
        else if (persist)
            persist();
    };

    slider.onDragEnd = [state, persist]
    {
        // Read before clearing. A drag that left the value unchanged writes nothing.
        const auto changed = state->changedDuringDrag;
        state->dragging = false;
        state->changedDuringDrag = false;

        if (changed && persist)
            persist();
    };
}
} // namespace PrefsStyle
