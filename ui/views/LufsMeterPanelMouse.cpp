// LufsMeterPanel: mouse (hover hints, the target-caption drag, marking a maximum row),
// the two mode pills and the reset button.
#include "ui/views/LufsMeterPanel.h"

#include "ui/look/ThemeColours.h"

#include <cmath>

namespace
{
// Priority given to every hint this panel pushes, both the general hover hint and the drag hint.
constexpr int hoverPriority = 20;
// Target change per drag step. With the pixel rate below, a 10 px upward drag gives round(2.5) = 3
// steps, so the target rises by 1.5 LU.
constexpr float luPerDragStep = 0.5f;
constexpr float dragStepsPerPixel = 0.25f; // every 4 px is one 0.5 LU step

// Parsed into the button's path when each ResetButton is constructed, then scaled to the button
// when painted.
const char* const resetIconPath =
    "M12 5V1L7 6l5 5V7c3.31 0 6 2.69 6 6s-2.69 6-6 6-6-2.69-6-6H4c0 4.42 3.58 8 8 8s8-3.58 8-8-3.58-8-8-8z";
} // namespace

//==============================================================================
LufsMeterPanel::ResetButton::ResetButton()
    : juce::Button ("LufsReset"),
      icon (juce::Drawable::parseSVGPath (resetIconPath))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip ("Reset integrated LUFS, max trackers and histogram");
}

void LufsMeterPanel::ResetButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The pressed state wins over hover; otherwise the icon is drawn muted.
    const auto colour = down ? ThemeColours::strongText : (highlighted ? ThemeColours::text : ThemeColours::mutedText);
    const auto area = getLocalBounds().reduced (1).toFloat();
    g.setColour (juce::Colour (colour));
    // The path is fitted, with its proportions kept, into the bounds less 1 px, so the icon
    // follows the button's size.
    g.fillPath (icon, icon.getTransformToScaleToFit (area, true));
}

//==============================================================================
void LufsMeterPanel::relativePillClicked (bool relative)
{
    // The radio group turns the partner off first; its handler finds the mode unchanged.
    if (relativeMode == relative)
        return;

    relativeMode = relative;
    if (onRelativeModeChanged)
        onRelativeModeChanged (relative);
    repaint();
}

void LufsMeterPanel::updateHover (juce::Point<int> position)
{
    // The caption counts only while it is shown: in relative mode and when some caption text fits.
    // Otherwise its bounds react to nothing.
    const bool overCaption = isCaptionShown() && captionBounds.contains (position);
    setMouseCursor (overCaption || dragging ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);

    // Returns when there is no hint service, or when the hover state is unchanged and the hint is
    // still active. A hint is thus not pushed again on every move, but one that is no longer
    // active is pushed again.
    if (hints == nullptr || (overCaption == captionHovered && hintHandle.isActive()))
        return;

    captionHovered = overCaption;
    if (overCaption)
        pushDragHint();
    else
        hintHandle = hints->push ("HOVER", "M=400ms  |  S=3s  |  I=gated  |  LRA=EBU 3342", hoverPriority);
}

void LufsMeterPanel::pushDragHint()
{
    // The text carries the current target, so mouseDrag pushes it again after each step that
    // changes the target.
    hintHandle = hints->push ("DRAG", "LU target " + ReadoutText::fixed (target, 1) + " LUFS  |  also in Meters tab", hoverPriority);
}

void LufsMeterPanel::mouseMove (const juce::MouseEvent& e) { updateHover (e.getPosition()); }
void LufsMeterPanel::mouseEnter (const juce::MouseEvent& e) { updateHover (e.getPosition()); }

void LufsMeterPanel::mouseExit (const juce::MouseEvent&)
{
    // Releasing the handle drops whichever hint is up. The resize cursor stays while a drag goes
    // on outside the panel.
    hintHandle.release();
    captionHovered = false;
    if (! dragging)
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void LufsMeterPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto position = e.getPosition();

    if (isCaptionShown() && captionBounds.contains (position))
    {
        // Each drag event recomputes the target from this start value and the total distance, so
        // the steps do not accumulate rounding.
        dragStartTarget = target;
        dragging = true;
        return;
    }

    for (int row = 0; row < (int) maxRowAreas.size(); ++row)
    {
        if (maxRowAreas[(size_t) row].contains (position))
        {
            // A click on the selected row clears the selection (-1). The selection is part of the
            // static layer key, so this repaint also redraws the layer.
            selectedMaxRow = selectedMaxRow == row ? -1 : row;
            repaint();
            return;
        }
    }
}

void LufsMeterPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    // Moving up gives a negative distance, so the sign flip makes an upward drag raise the target.
    const float steps = std::round (-(float) e.getDistanceFromDragStartY() * dragStepsPerPixel); // halves away from zero
    const float before = target;
    // setTarget clamps to -40..0, so at a limit the target may stay put. The check below then
    // skips the hint and the callback.
    setTarget (dragStartTarget + steps * luPerDragStep);

    if (loudnessValuesMatch (before, target))
        return;

    if (hints != nullptr)
        pushDragHint();
    if (onTargetChanged)
        onTargetChanged (target);
}

void LufsMeterPanel::mouseUp (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    dragging = false;
    // Sets the cursor and hint for the release point, since both were held during the drag.
    updateHover (e.getPosition());
}
