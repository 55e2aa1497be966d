#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The product's logo: five rounded bars, a faint separator and the name in two runs, its first
    letter in primaryTrace. A click on the first letter reports a letter click; any other click
    starts or stops the bar animation and reports the new state.

    Drawn in a design space 60 units high (one unit is height / 60 pixels); the name's font is
    24 px at any height. At rest it is buffered to an image; while animating it repaints every
    16 ms. Message thread only. */
class Logo : public juce::Component, private juce::Timer
{
public:
    Logo();
    ~Logo() override;

    std::function<void()> onLetterClick;            // a click inside the first letter
    std::function<void (bool)> onAnimationToggled;  // the new animation state after any other click

    bool isAnimating() const noexcept { return animating; }
    float getPhase() const noexcept { return phase; }

    /** Where the first letter was last drawn; empty before the first paint. */
    juce::Rectangle<float> getLetterBounds() const noexcept { return letterBounds; }

    void mouseDown (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

    /** One animation step (run by the 16 ms timer): the phase advances by 0.15 rad, wrapping after 200 pi. */
    void timerCallback() override;

private:
    bool animating = false;
    float phase = 0.0f;
    juce::Rectangle<float> letterBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Logo)
};
