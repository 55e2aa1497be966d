#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A passive 1 px separator between groups of controls in the header, footer and hint bars.
    It ignores the mouse, so clicks fall through to what lies behind. Message thread only. */
class VerticalDivider : public juce::Component
{
public:
    VerticalDivider();
    ~VerticalDivider() override;

    void paint (juce::Graphics&) override;

    // Set by the owner right after construction (every owner uses 8 and 4).
    float verticalMargin = 0.0f;
    float horizontalMargin = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalDivider)
};
