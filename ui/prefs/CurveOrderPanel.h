#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class SpectrumAnalyzer;
class OscilloscopeView;
class IOscilloscopeControls;

/** The Traces tab's "Stacking" list: the three live traces (ghost, primary, secondary) as
    rows, top row drawn last (on top). Dragging a row swaps it with the row under the pointer
    once the pointer has moved more than 18 px since the last swap (half a row pitch); the
    release stores the new order in the spectrum view (which writes "curveDrawOrder") and
    passes the traces' order to the oscilloscope. The other layers (peak hold, reference
    lines, target curve) keep their relative order above the traces.

    Message thread only. The view must outlive the panel; the oscilloscope may be null. */
class CurveOrderPanel : public juce::Component
{
public:
    static constexpr int rowTop = 8;      // first row's top
    static constexpr int rowPitch = 36;   // row height 32 plus a gap of 4
    static constexpr int rowHeight = 32;
    /** A drag must move more than this far since the last swap before it swaps again. */
    static constexpr int swapDistance = rowPitch / 2;

    CurveOrderPanel (SpectrumAnalyzer& spectrum, OscilloscopeView* scope);

    /** The oscilloscope behind its controls: null when there is none or it is another kind of view. */
    static OscilloscopeView* asOscilloscopeView (IOscilloscopeControls* controls);

    /** The layer name shown for a curve-layer id ("Unknown" for anything but 0..5). */
    static juce::String curveLayerName (int id);

    /** Rows := ids 0, 1, 2 as they occur in the view's order, reversed (top row = drawn last). */
    void reloadFromView();
    /** Passes the ids 0..2 of order, in their order, to the oscilloscope; nothing without one. */
    void pushOrderToScope (const std::vector<int>& order);
    /** The view's default order (stored and announced), passed on to the scope, then reloaded. */
    void resetOrder();
    /** The view's order of the moment the panel was built (stored and announced), passed on to
        the scope, then reloaded. */
    void restoreOpeningOrder();

    const std::vector<int>& getEntries() const noexcept { return entries; }
    int getDragIndex() const noexcept { return dragIndex; }
    int getTargetIndex() const noexcept { return targetIndex; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void visibilityChanged() override;
    void resized() override {}

private:
    int rowAt (int y) const noexcept;

    SpectrumAnalyzer& spectrum;
    OscilloscopeView* scope;
    std::vector<int> openingOrder;
    std::vector<int> entries { 1, 2, 0 };
    int dragIndex = -1;
    int targetIndex = -1;
    int lastSwapY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveOrderPanel)
};
