// OscilloscopeView: the mouse (hover hint, level readout, wheel zoom, scrolling by wheel,
// plot drag and scrollbar) and the readout's drawing. Message thread only.
#include "ui/views/OscilloscopeView.h"

#include "ui/look/Fonts.h"
#include "ui/look/ReadoutText.h"
#include "ui/look/ThemeColours.h"
#include "ui/spectrum/CursorReadout.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int hoverHintPriority = 20;
constexpr float maxZoom = 32.0f;
constexpr float wheelZoomRate = 2.0f;  // a vertical delta of 0.5 doubles the zoom
constexpr float wheelScrollRate = 2.0f; // window fractions per unit of horizontal delta, at zoom 1
// Wheel deltas smaller than this are ignored on either axis.
constexpr float minWheelDelta = 0.001f;

// Level readout.
constexpr float silentAmplitude = 1e-5f;
constexpr float readoutFontHeight = 14.0f;
constexpr float readoutPadding = 16.0f, readoutMinWidth = 64.0f, readoutRowsGap = 14.0f;
constexpr float readoutGapX = 12.0f, readoutGapY = 6.0f;
constexpr float readoutRadius = 4.0f;
constexpr juce::uint8 cursorLineAlpha = 0x73;
constexpr juce::uint8 readoutFillAlpha = 0xe6;
constexpr juce::uint8 readoutBorderAlpha = 0x80;

/** v limited to lo..hi; lo wins when the range is empty (a box wider than the plot). */
float limit (float v, float lo, float hi) noexcept
{
    return std::max (lo, std::min (hi, v));
}
} // namespace

//==============================================================================
juce::String OscilloscopeView::levelTextFor (float amplitude)
{
    // Written as a negated comparison so that NaN also reads as silent; anything under 1e-5 (-100
    // dB) shows "-inf dB".
    if (! (std::abs (amplitude) >= silentAmplitude))
        return "-inf dB";

    const float db = 20.0f * std::log10 (std::abs (amplitude));
    // An amplitude of 0.5 gives "-6.0 dB", and 2.0 gives "+6.0 dB"; only positive levels get a
    // sign added.
    return (db > 0.0f ? "+" : "") + ReadoutText::fixed (db, 1) + " dB";
}

OscilloscopeView::CursorReadout OscilloscopeView::getCursorReadout() const
{
    CursorReadout readout;

    // An invisible, default readout comes back unless the cursor is enabled and active and the
    // plot has an area.
    if (! dbCursorEnabled || ! cursorActive || plotArea.isEmpty())
        return readout;

    const float py = plotArea.getY(), ph = plotArea.getHeight();
    readout.visible = true;
    readout.y = limit (cursorPosition.y, py, plotArea.getBottom());

    TraceArea area { py + ph * 0.5f, ph * 0.5f };

    // In split view, a cursor in the lower half reads against the lower lane and any other cursor
    // against the upper lane.
    if (splitView)
        area = readout.y >= py + ph * 0.5f ? TraceArea { py + ph * 0.75f, ph * 0.25f } : TraceArea { py + ph * 0.25f, ph * 0.25f };

    // The sample value a trace would need to reach the line.
    const float divisor = area.halfHeight * verticalScale;
    // With the plot at y 0, height 200, unsplit and verticalScale 1, the centre is 100 and the
    // divisor 100, so a cursor at y 50 reads 0.5; a zero divisor reads 0.
    readout.amplitude = divisor > 0.0f ? (area.centre - readout.y) / divisor : 0.0f;
    readout.levelText = levelTextFor (readout.amplitude);
    readout.amplitudeText = ReadoutText::fixed (readout.amplitude, 3);

    const auto font = monospaceFont (readoutFontHeight);
    // The box is sized from the wider text row plus padding and is never narrower than
    // readoutMinWidth, so the drawing code can use the same measure.
    const int widest = std::max (::CursorReadout::measureTextWidth (font, readout.levelText),
                                 ::CursorReadout::measureTextWidth (font, readout.amplitudeText));
    const float lineHeight = std::ceil (font.getHeight());
    const float width = std::max ((float) widest + readoutPadding, readoutMinWidth);
    const float height = 2.0f * lineHeight + readoutRowsGap;

    float x = cursorPosition.x + readoutGapX;

    // The box sits right of the cursor and flips to its left when it would pass the plot's right
    // edge; limit then keeps it inside the plot.
    if (x + width > plotArea.getRight())
        x = cursorPosition.x - width - readoutGapX;

    x = limit (x, plotArea.getX(), plotArea.getRight() - width);
    // The box sits above the cursor line and is clamped to the plot's top and bottom.
    const float y = limit (readout.y - height - readoutGapY, py, plotArea.getBottom() - height);
    readout.box = { x, y, width, height };
    return readout;
}

void OscilloscopeView::drawCursorReadout (juce::Graphics& g)
{
    const auto readout = getCursorReadout();

    if (! readout.visible)
        return;

    g.setColour (labelColour.withAlpha (cursorLineAlpha));
    // The y is truncated so the 1 px line falls on a single pixel row.
    g.fillRect (juce::Rectangle<float> (plotArea.getX(), (float) (int) readout.y, plotArea.getWidth(), 1.0f));

    const auto& box = readout.box;
    g.setColour (backgroundColour.withAlpha (readoutFillAlpha));
    g.fillRoundedRectangle (box, readoutRadius);
    g.setColour (juce::Colour (ThemeColours::border).withAlpha (readoutBorderAlpha));
    g.drawRoundedRectangle (box, readoutRadius, 1.0f);

    const auto font = monospaceFont (readoutFontHeight);
    const float lineHeight = std::ceil (font.getHeight());
    // The text is inset by half the padding that getCursorReadout added to the width, and the rows
    // sit 5 px and lineHeight + 7 px below the box top.
    const float textX = (float) (int) (box.getX() + readoutPadding * 0.5f);
    const float textWidth = box.getWidth() - readoutPadding;
    g.setFont (font);
    g.setColour (juce::Colour (ThemeColours::text));
    g.drawText (readout.levelText, juce::Rectangle<float> (textX, box.getY() + 5.0f, textWidth, lineHeight + 2.0f),
                juce::Justification::centredLeft, false);
    g.setColour (labelColour);
    g.drawText (readout.amplitudeText,
                juce::Rectangle<float> (textX, box.getY() + lineHeight + 7.0f, textWidth, lineHeight + 2.0f),
                juce::Justification::centredLeft, false);
}

//==============================================================================
void OscilloscopeView::updateCursor (juce::Point<float> position)
{
    if (dbCursorEnabled && plotArea.contains (position))
    {
        // An unchanged position returns before repainting, so mouse moves that land on the same
        // point cost nothing.
        if (cursorActive && juce::approximatelyEqual (position.x, cursorPosition.x)
            && juce::approximatelyEqual (position.y, cursorPosition.y))
            return;

        cursorPosition = position;
        cursorActive = true;
        repaint();
    }
    else if (cursorActive)
    {
        cursorActive = false;
        repaint();
    }
}

void OscilloscopeView::mouseEnter (const juce::MouseEvent& e)
{
    // The hint stays while the mouse is over the view and is released through hintHandle in
    // mouseExit.
    if (hints != nullptr)
        hintHandle = hints->push ("KEY | SCROLL", "X: Split  |  Wheel: Zoom", hoverHintPriority);

    updateCursor (e.position);
}

void OscilloscopeView::mouseMove (const juce::MouseEvent& e)
{
    updateCursor (e.position);
}

void OscilloscopeView::mouseExit (const juce::MouseEvent&)
{
    hintHandle.release();

    if (cursorActive)
    {
        cursorActive = false;
        repaint();
    }
}

void OscilloscopeView::setScrollAndRedraw (float newScroll)
{
    // Scrolling shifts every waveform column, so the whole waveform image is marked for redrawing
    // and the background is rebuilt.
    scroll = newScroll;
    fullRedrawPending = true;
    rebuildBackground();
    repaint();
}

void OscilloscopeView::mouseDown (const juce::MouseEvent& e)
{
    const auto track = getScrollbarTrack();

    if (! track.isEmpty() && track.contains (e.position))
    {
        thumbDragging = true;
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        const auto thumb = getScrollbarThumb();

        // A press beside the thumb moves the thumb's middle under the mouse.
        if (! thumb.contains (e.position))
        {
            // With a track 200 wide and a thumb 50 wide at zoom 4, free is 150; a press 100 px
            // into the track gives 75 / 150 * 0.75 = 0.375.
            const float free = track.getWidth() - thumb.getWidth();
            setScrollAndRedraw (free > 0.0f ? std::clamp (e.position.x - track.getX() - thumb.getWidth() * 0.5f, 0.0f, free)
                                                  / free * (1.0f - 1.0f / zoom)
                                            : 0.0f);
        }

        // The start values are recorded after any jump, so the drag that follows moves the thumb
        // relative to where it now is.
        thumbDragStartScroll = scroll;
        thumbDragStartX = (int) e.position.x;
    }
    else if (zoom > 1.0f && plotArea.contains (e.position))
    {
        plotDragging = true;
        plotDragStartScroll = scroll;
        plotDragStartX = (int) e.position.x;
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    }
}

void OscilloscopeView::mouseDrag (const juce::MouseEvent& e)
{
    // Scroll is the share of the window left of the view, so at zoom 4 it runs from 0 to 0.75.
    const float maxScroll = 1.0f - 1.0f / zoom;
    const auto track = getScrollbarTrack();

    if (thumbDragging && zoom > 1.0f && ! track.isEmpty())
    {
        const float free = track.getWidth() - getScrollbarThumb().getWidth();
        // Pixels moved over the thumb's free travel map to the same share of maxScroll.
        const float moved = free > 0.0f ? (e.position.x - (float) thumbDragStartX) / free * maxScroll : 0.0f;
        setScrollAndRedraw (std::clamp (thumbDragStartScroll + moved, 0.0f, maxScroll));
    }
    else if (plotDragging && plotArea.getWidth() > 0.0f)
    {
        // The picture follows the hand: dragging right shows earlier times.
        const float moved = (e.position.x - (float) plotDragStartX) / plotArea.getWidth() / zoom;
        // std::max keeps the upper bound at 0 or above when zoom is below 1.
        setScrollAndRedraw (std::clamp (plotDragStartScroll - moved, 0.0f, std::max (0.0f, maxScroll)));
    }
}

void OscilloscopeView::mouseUp (const juce::MouseEvent&)
{
    if (thumbDragging)
    {
        thumbDragging = false;
        setMouseCursor (juce::MouseCursor::NormalCursor);
        // The thumb is drawn dimmer when it is not being dragged, so ending the drag needs a
        // repaint.
        repaint();
    }

    if (plotDragging)
    {
        plotDragging = false;
        setMouseCursor (juce::MouseCursor::NormalCursor);
    }
}

void OscilloscopeView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! plotArea.contains (e.position))
        return;

    // Horizontal wheel scrolling moves a fixed share of the visible part: at zoom 2, a deltaX of
    // 0.1 lowers scroll by 0.1.
    if (zoom > 1.0f && std::abs (wheel.deltaX) > minWheelDelta)
        setScrollAndRedraw (std::clamp (scroll - wheel.deltaX * wheelScrollRate / zoom, 0.0f, 1.0f - 1.0f / zoom));

    if (std::abs (wheel.deltaY) >= minWheelDelta)
    {
        // Zoom about the mouse: the time under it stays in place.
        const float oldZoom = zoom;
        // A deltaY of 0.5 doubles the zoom, and negative deltas zoom out; the result stays within
        // 1 to maxZoom.
        const float newZoom = std::clamp (zoom * (1.0f + wheelZoomRate * wheel.deltaY), 1.0f, maxZoom);
        const float f = plotArea.getWidth() > 0.0f ? (e.position.x - plotArea.getX()) / plotArea.getWidth() : 0.0f;
        zoom = newZoom;
        // The time under the mouse is scroll + f / zoom; with f 0.5 and zoom going from 1 to 2 at
        // scroll 0, the new scroll is 0.25, so the view 0.25 to 0.75 stays centred on 0.5.
        setScrollAndRedraw (std::clamp (scroll + f / oldZoom - f / newZoom, 0.0f, 1.0f - 1.0f / newZoom));
    }
}
