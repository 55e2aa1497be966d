/*
 * Turns mouse drags into horizontal steps and paints itself as a one-pixel vertical line, lit in
 * the primary trace colour while hovered or dragged. mouseDown sets the reference x, each
 * mouseDrag reports the change since the previous event through onDrag and then moves the
 * reference on, and mouseUp only ends the highlight.
 */
#include "ui/look/PanelDivider.h"

#include "ui/look/ThemeColours.h"

PanelDivider::PanelDivider()
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

PanelDivider::~PanelDivider() = default;

float PanelDivider::pointerX (const juce::MouseEvent& e)
{
    const auto x = e.source.getScreenPosition().x;
    const auto scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    return juce::approximatelyEqual (scale, 1.0f) ? x : x / scale;
}

void PanelDivider::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PanelDivider::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void PanelDivider::mouseDown (const juce::MouseEvent& e)
{
    dragging = true;
    lastDragX = pointerX (e);
    repaint();
}

void PanelDivider::mouseDrag (const juce::MouseEvent& e)
{
    const auto x = pointerX (e);
    if (onDrag)
        onDrag (lastDragX - x);
    lastDragX = x;
}

void PanelDivider::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    repaint();
}

void PanelDivider::paint (juce::Graphics& g)
{
    constexpr juce::uint8 highlightAlpha = 0x73;
    g.setColour (hovered || dragging ? juce::Colour (ThemeColours::primaryTrace).withAlpha (highlightAlpha)
                                     : juce::Colour (ThemeColours::border));

    if (getHeight() > 0)
        g.fillRect (getWidth() / 2, 0, 1, getHeight());
}
