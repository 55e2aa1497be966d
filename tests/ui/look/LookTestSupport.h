#pragma once

// Rendering and pixel probes for the tests of the program's own controls.
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace ovelin::test
{
/** The component as it paints itself (through its buffered image when it has one), at scale 1. */
inline juce::Image render (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

inline juce::uint32 argbAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}

/** True when some pixel of the area has exactly this colour. */
inline bool areaContains (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 0)
{
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - colour.getRed()) <= tolerance && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (p.getBlue() - colour.getBlue()) <= tolerance && std::abs (p.getAlpha() - colour.getAlpha()) <= tolerance)
                return true;
        }
    return false;
}

/** Bounding box of the pixels that differ from `background` by more than `tolerance` in any channel. */
inline juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Colour background, juce::Rectangle<int> area, int tolerance = 24)
{
    area = area.getIntersection (image.getBounds());
    int left = area.getRight(), right = area.getX() - 1, top = area.getBottom(), bottom = area.getY() - 1;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            const auto differs = std::abs (p.getRed() - background.getRed()) > tolerance
                              || std::abs (p.getGreen() - background.getGreen()) > tolerance
                              || std::abs (p.getBlue() - background.getBlue()) > tolerance
                              || std::abs (p.getAlpha() - background.getAlpha()) > tolerance;
            if (differs)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
        }

    if (right < left)
        return {};
    return { left, top, right - left + 1, bottom - top + 1 };
}

/** A window on the (virtual) desktop holding the components under test, with mouse input fed
    through its peer exactly as the platform layer feeds it, so that hover, enter/exit, hit
    tests and the mouse source's screen position behave as in the running program. */
class DesktopHost
{
public:
    DesktopHost (int width, int height)
    {
        window.setBounds (50, 50, width, height);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    ~DesktopHost()
    {
        juce::ModifierKeys::currentModifiers = {};
        window.removeFromDesktop();
    }

    void add (juce::Component& c, juce::Rectangle<int> bounds)
    {
        window.addAndMakeVisible (c);
        c.setBounds (bounds);
    }

    juce::Component& getWindow() noexcept { return window; }

    /** Keyboard modifiers held from now on (as the platform layer records them). */
    void hold (juce::ModifierKeys keys) { juce::ModifierKeys::currentModifiers = keys; }

    void move (juce::Point<float> p) { send (p, {}); }
    void down (juce::Point<float> p) { send (p, juce::ModifierKeys::leftButtonModifier); }
    void drag (juce::Point<float> p) { send (p, juce::ModifierKeys::leftButtonModifier); }
    void up (juce::Point<float> p)   { send (p, {}); }

    /** Move there, press and release: positions are in window coordinates. */
    void click (juce::Point<float> p)
    {
        move (p);
        down (p);
        up (p);
    }

    /** Moves the pointer outside the window (exits everything). */
    void leave() { move ({ -20.0f, -20.0f }); }

private:
    void send (juce::Point<float> p, juce::ModifierKeys buttons)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        time += 20; // far enough apart to keep clicks single
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p,
                                juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons.getRawFlags()),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component window;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace ovelin::test
