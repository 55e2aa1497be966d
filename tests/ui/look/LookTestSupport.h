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

/** A synthetic mouse event on `target` at a local position, as the platform would send it. */
inline juce::MouseEvent mouseEventAt (juce::Component& target, juce::Point<float> position,
                                      juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                      int clicks = 1)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, position, mods, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                             &target, &target, now, position, now, clicks, false);
}

/** A full click (enter, down, up) at a local position. */
inline void clickAt (juce::Component& target, juce::Point<float> position,
                     juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto e = mouseEventAt (target, position, mods);
    target.mouseEnter (e);
    target.mouseDown (e);
    target.mouseUp (e.withNewPosition (position));
}
} // namespace ovelin::test
