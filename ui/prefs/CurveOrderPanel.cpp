/*
 * Shows the ghost, primary and secondary traces of the spectrum's curve draw order as draggable
 * rows, with the trace drawn last on top. A press picks a row, and a drag swaps it with the row
 * under the pointer. The release writes the trace order back into the spectrum's full order and
 * copies the traces alone to the oscilloscope, when there is one. The order at construction is
 * kept so that restoreOpeningOrder can go back to it, and the rows reload whenever the panel
 * becomes visible.
 */
#include "ui/prefs/CurveOrderPanel.h"

#include "ui/look/Fonts.h"
#include "ui/look/ThemeColours.h"
#include "ui/spectrum/CurveLayer.h"
#include "ui/spectrum/SpectrumAnalyzer.h"
#include "ui/views/OscilloscopeView.h"

#include <algorithm>

namespace
{
bool isTrace (int id) noexcept
{
    return id == CurveLayer::ghost || id == CurveLayer::primary || id == CurveLayer::secondary;
}

std::vector<int> tracesIn (const std::vector<int>& order)
{
    std::vector<int> traces;
    std::copy_if (order.begin(), order.end(), std::back_inserter (traces), isTrace);
    return traces;
}

constexpr float corner = 4.0f;
constexpr float nameHeight = 12.0f;
constexpr juce::uint8 targetAlpha = 0x26, dragAlpha = 0x4c, outlineAlpha = 0x4c, gripAlpha = 0x80;
constexpr int nameInset = 16;
} // namespace

CurveOrderPanel::CurveOrderPanel (SpectrumAnalyzer& view, OscilloscopeView* oscilloscope)
    : spectrum (view), scope (oscilloscope), openingOrder (view.getCurveDrawOrder())
{
}

OscilloscopeView* CurveOrderPanel::asOscilloscopeView (IOscilloscopeControls* controls)
{
    return dynamic_cast<OscilloscopeView*> (controls); // null for null
}

juce::String CurveOrderPanel::curveLayerName (int id)
{
    switch (id)
    {
        case CurveLayer::ghost:          return "Ghost";
        case CurveLayer::primary:        return "Primary";
        case CurveLayer::secondary:      return "Secondary";
        case CurveLayer::peakHold:       return "Peak Hold";
        case CurveLayer::referenceLines: return "Reference Lines";
        case CurveLayer::targetCurve:    return "Target Curve";
        default:                         return "Unknown";
    }
}

void CurveOrderPanel::reloadFromView()
{
    // The view's order lists the bottom layer first, so reversing it puts the topmost trace in row
    // 0: ghost, primary, secondary in the view become the rows Secondary, Primary, Ghost.
    entries = tracesIn (spectrum.getCurveDrawOrder());
    std::reverse (entries.begin(), entries.end());
    repaint();
}

void CurveOrderPanel::pushOrderToScope (const std::vector<int>& order)
{
    if (scope != nullptr)
        scope->setCurveDrawOrder (tracesIn (order));
}

void CurveOrderPanel::resetOrder()
{
    spectrum.resetCurveDrawOrder();
    pushOrderToScope (spectrum.getCurveDrawOrder());
    reloadFromView();
}

void CurveOrderPanel::restoreOpeningOrder()
{
    spectrum.setCurveDrawOrder (openingOrder);
    pushOrderToScope (spectrum.getCurveDrawOrder());
    reloadFromView();
}

void CurveOrderPanel::visibilityChanged()
{
    if (isVisible())
        reloadFromView();
}

int CurveOrderPanel::rowAt (int y) const noexcept
{
    // Rows sit rowPitch apart starting at rowTop. The result is clamped to the existing rows, so a
    // pointer above or below the list picks the first or the last row.
    const auto row = (y - rowTop) / rowPitch; // truncates toward zero
    return juce::jlimit (0, juce::jmax (0, (int) entries.size() - 1), row);
}

void CurveOrderPanel::mouseDown (const juce::MouseEvent& e)
{
    // With no rows, -1 disables dragging until the next press.
    dragIndex = entries.empty() ? -1 : rowAt (e.y);
    lastSwapY = e.y;
    repaint();
}

void CurveOrderPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (dragIndex < 0)
        return;

    targetIndex = rowAt (e.y);

    // A swap needs a move of more than swapDistance since the last swap, onto a different row. The
    // dragged entry then trades places with the target row directly, even when that row is several
    // rows away.
    if (std::abs (e.y - lastSwapY) > swapDistance && targetIndex != dragIndex)
    {
        std::swap (entries[(size_t) dragIndex], entries[(size_t) targetIndex]);
        dragIndex = targetIndex;
        lastSwapY = e.y;
    }

    repaint();
}

void CurveOrderPanel::mouseUp (const juce::MouseEvent&)
{
    if (dragIndex >= 0)
    {
        auto order = spectrum.getCurveDrawOrder();
        // The non-trace layers keep their relative order behind the reinserted traces; the rows
        // Secondary, Primary, Ghost become ghost, primary, secondary at the front.
        order.erase (std::remove_if (order.begin(), order.end(), isTrace), order.end());
        // The rows bottom first at the front: the traces lie under hold, lines and target.
        order.insert (order.begin(), entries.rbegin(), entries.rend());

        spectrum.setCurveDrawOrder (order); // stores and announces only an order of the view's length
        pushOrderToScope (order);
    }

    // Cleared on every release, so no highlight remains afterwards.
    dragIndex = -1;
    targetIndex = -1;
    repaint();
}

void CurveOrderPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (ThemeColours::panelBackground));
    g.setFont (monospaceBoldFont (nameHeight));

    const auto accent = juce::Colour (ThemeColours::accent);
    const auto muted = juce::Colour (ThemeColours::mutedText);
    const auto w = getWidth();

    for (int i = 0; i < (int) entries.size(); ++i)
    {
        const auto top = rowTop + rowPitch * i;
        // rowTop also serves as the horizontal inset of each row box.
        const auto box = juce::Rectangle<int> (rowTop, top, w - 2 * rowTop, rowHeight).toFloat();

        // The target tint is drawn first, so the dragged row's stronger tint lies over it when
        // both mark the same row.
        if (i == targetIndex)
        {
            g.setColour (accent.withAlpha (targetAlpha));
            g.fillRoundedRectangle (box, corner);
        }
        if (i == dragIndex)
        {
            g.setColour (accent.withAlpha (dragAlpha));
            g.fillRoundedRectangle (box, corner);
        }

        g.setColour (muted.withAlpha (outlineAlpha));
        g.drawRoundedRectangle (box, corner, 1.0f);

        g.setColour (muted);
        g.drawText (curveLayerName (entries[(size_t) i]), nameInset, top, juce::jmax (0, w - 2 * nameInset), rowHeight,
                    juce::Justification::centredLeft, false);

        g.setColour (muted.withAlpha (gripAlpha));
        // The grip: two columns of three 2 px dots near the right edge of each row.
        for (const auto x : { w - 28, w - 24 })
            for (const auto dy : { 8, 12, 16 })
                g.fillRect (x, top + dy, 2, 2);
    }
}
