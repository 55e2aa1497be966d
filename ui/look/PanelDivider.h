#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The draggable separator between the current main view and the side column. It only
    reports how far it was dragged; the owner resizes. Message thread only. */
class PanelDivider : public juce::Component
{
public:
    PanelDivider();
    ~PanelDivider() override;

    /** The horizontal step since the previous press or drag event, in desktop-scaled pixels;
        positive for a move to the left (the side column on the right grows). */
    std::function<void (float)> onDrag;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** The pointer's screen x, taken out of the global desktop scale. */
    static float pointerX (const juce::MouseEvent& e);

private:
    float lastDragX = 0.0f;
    bool hovered = false;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelDivider)
};
