#pragma once

// Rendering and pixel probes for the tests of the program's own controls.
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace ovelin::test
{
/** The component as its parent shows it, at scale 1. Taken through the parent because a
    component's own snapshot bypasses its buffered image, while the parent paints it from that
    image: so a stale buffer shows here exactly as it would on screen. */
inline juce::Image render (juce::Component& c)
{
    if (auto* parent = c.getParentComponent())
        return parent->createComponentSnapshot (c.getBounds(), true, 1.0f);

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

/** True when the strongest ink of the area (text, icons: anti-aliased) is drawn in `colour`
    over `background`. Over a transparent background the densest pixel keeps the ink's own
    RGB; over an opaque one the densest pixel lies on the blend from background to colour. */
inline bool inkIsColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background,
                         juce::Colour colour, int tolerance = 8)
{
    area = area.getIntersection (image.getBounds());
    juce::Colour best = background;
    float bestStrength = 0.0f;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            const auto strength = background.isTransparent()
                ? (float) p.getAlpha()
                : (float) (std::abs (p.getRed() - background.getRed()) + std::abs (p.getGreen() - background.getGreen())
                           + std::abs (p.getBlue() - background.getBlue()));
            if (strength > bestStrength)
            {
                bestStrength = strength;
                best = p;
            }
        }

    if (bestStrength <= 0.0f)
        return false;

    if (background.isTransparent())
        return std::abs (best.getRed() - colour.getRed()) <= tolerance && std::abs (best.getGreen() - colour.getGreen()) <= tolerance
            && std::abs (best.getBlue() - colour.getBlue()) <= tolerance;

    // Coverage t from the channel with the widest span, then every channel must agree with it.
    const int spans[] = { colour.getRed() - background.getRed(), colour.getGreen() - background.getGreen(),
                          colour.getBlue() - background.getBlue() };
    const int got[] = { best.getRed() - background.getRed(), best.getGreen() - background.getGreen(),
                        best.getBlue() - background.getBlue() };
    int widest = 0;
    for (int i = 1; i < 3; ++i)
        if (std::abs (spans[i]) > std::abs (spans[widest]))
            widest = i;
    if (spans[widest] == 0)
        return false;

    const auto t = (float) got[widest] / (float) spans[widest];
    if (t < 0.5f)
        return false; // not even half covered: no real stroke of this colour

    for (int i = 0; i < 3; ++i)
        if (std::abs ((float) got[i] - t * (float) spans[i]) > (float) tolerance)
            return false;
    return true;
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

    /** Runs the message loop for a while; to wait for a posted message, use
        bartest::runPosted. Never between a down and its up: the server's pointer has no
        button held, so pending pointer events would end the press. */
    static void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

private:
    void send (juce::Point<float> p, juce::ModifierKeys buttons)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        time += 20;
        // The mouse source reads the live pointer position for getScreenPosition: put it there too.
        juce::Desktop::setMousePosition (window.localPointToGlobal (p).roundToInt());
        // The peer speaks in unscaled pixels: window coordinates times the global scale factor.
        const auto peerPosition = p * juce::Desktop::getInstance().getGlobalScaleFactor();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peerPosition,
                                juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons.getRawFlags()),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component window;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace ovelin::test
