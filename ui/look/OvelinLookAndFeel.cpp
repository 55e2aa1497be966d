/*
 * Supplies the editor's look-and-feel: theme colours, monospace text, and custom bodies for
 * buttons, tick boxes and linear and rotary sliders. copyPalette fills both the member colours
 * that the draw methods read directly and the JUCE colour ids that widgets look up. applyPalette
 * reruns copyPalette and pushes a look-and-feel change to every desktop component. Pop-up menus
 * get a watcher that repaints what they covered. OvelinLnfHolder installs one instance as JUCE's
 * default for as long as any holder handed out by getShared is alive.
 */
#include "ui/look/OvelinLookAndFeel.h"

#include "ui/look/Fonts.h"
#include "ui/look/ThemeColours.h"

namespace
{
// Corner radius of every button body.
constexpr float cornerSize = 4.0f;

/** Marks a button that draws its own colours (drawOwnColours). */
const juce::Identifier ownColoursProperty ("ovelinDrawsOwnColours");

/** The area bodies are drawn over: half a pixel in, so that 1 px outlines fall on whole pixels. */
juce::Rectangle<float> insetBounds (int w, int h) noexcept
{
    // For a 20 x 10 button this gives (0.5, 0.5, 19, 9), so the edges fall at 0.5 and 19.5 px.
    // jmax keeps empty components from getting negative sizes.
    return { 0.5f, 0.5f, (float) juce::jmax (0, w - 1), (float) juce::jmax (0, h - 1) };
}

/** Has the program's windows paint again what a pop-up menu window covered, as soon as the
    menu is hidden or gone. The window system exposes that area when the menu's window goes,
    but a menu's picture has been seen staying on the editor (a dialog opened by the chosen
    entry) until something else repainted it, so closing a menu does not rely on that.
    Owns itself: it dies with the menu window. */
class MenuCoverRepainter : private juce::ComponentListener
{
public:
    // The listener is allocated here and attached to the window. Only componentBeingDeleted frees
    // it.
    static void watch (juce::Component& menuWindow) { menuWindow.addComponentListener (new MenuCoverRepainter()); }

private:
    MenuCoverRepainter() = default;

    void componentVisibilityChanged (juce::Component& menuWindow) override
    {
        // Repaints on the change to hidden; becoming visible does nothing.
        if (! menuWindow.isVisible())
            repaintBeneath (menuWindow);
    }

    void componentBeingDeleted (juce::Component& menuWindow) override
    {
        // A window deleted while still visible never went through the hide path, so the area is
        // repainted here. The listener then detaches and deletes itself, and nothing touches its
        // members afterwards.
        if (menuWindow.isVisible())
            repaintBeneath (menuWindow);

        menuWindow.removeComponentListener (this);
        delete this;
    }

    static void repaintBeneath (const juce::Component& menuWindow)
    {
        // One pixel more on each side: the menu may stand at a fractional place when scaled.
        const auto covered = menuWindow.getScreenBounds().expanded (1);

        // Walks every top-level window except the menu's own.
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        {
            auto& window = juce::ComponentPeer::getPeer (i)->getComponent();

            if (&window == &menuWindow)
                continue;

            // nullptr as the source means screen coordinates. Clipping to the window's bounds
            // leaves an empty area for windows the menu did not overlap, and those are not
            // repainted.
            const auto area = window.getLocalArea (nullptr, covered).getIntersection (window.getLocalBounds());

            if (! area.isEmpty())
                window.repaint (area);
        }
    }
};

// For these styles the thumb size is limited by the slider's height rather than its width.
bool isHorizontalStyle (juce::Slider::SliderStyle style) noexcept
{
    using S = juce::Slider::SliderStyle;
    return style == S::LinearHorizontal || style == S::LinearBar
        || style == S::TwoValueHorizontal || style == S::ThreeValueHorizontal;
}
} // namespace

//==============================================================================
OvelinLookAndFeel::OvelinLookAndFeel()
{
    // Filled at construction, so colours are valid before the first paint.
    copyPalette();
}

OvelinLookAndFeel::~OvelinLookAndFeel() = default;

void OvelinLookAndFeel::preparePopupMenuWindow (juce::Component& menuWindow)
{
    // The base class prepares the window first, then the watcher is attached.
    LookAndFeel_V4::preparePopupMenuWindow (menuWindow);
    MenuCoverRepainter::watch (menuWindow);
}

void OvelinLookAndFeel::applyPalette()
{
    copyPalette();

    // A parent's repaint does not refresh children buffered to images; a look-and-feel
    // change does, for every component on the desktop (as JUCE does when the default changes).
    auto& desktop = juce::Desktop::getInstance();
    // sendLookAndFeelChange reaches each top-level component's children too, which also refreshes
    // those buffered to images.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i))
            c->sendLookAndFeelChange();
}

void OvelinLookAndFeel::copyPalette()
{
    // The draw methods read these members directly, so a palette change reaches them only through
    // copyPalette.
    background      = juce::Colour (ThemeColours::background);
    surface         = juce::Colour (ThemeColours::surface);
    border          = juce::Colour (ThemeColours::border);
    accent          = juce::Colour (ThemeColours::accent);
    text            = juce::Colour (ThemeColours::text);
    mutedText       = juce::Colour (ThemeColours::mutedText);
    panelBackground = juce::Colour (ThemeColours::panelBackground);

    setColour (juce::ResizableWindow::backgroundColourId, background);
    setColour (juce::Slider::thumbColourId, accent);
    setColour (juce::Slider::trackColourId, border);
    setColour (juce::Slider::backgroundColourId, surface);
    setColour (juce::Slider::textBoxTextColourId, text);
    setColour (juce::Slider::textBoxBackgroundColourId, panelBackground);
    // A fully transparent outline hides the slider text box's border.
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::Label::textColourId, text);
    setColour (juce::ToggleButton::textColourId, text);
    setColour (juce::ToggleButton::tickColourId, accent);
    setColour (juce::ToggleButton::tickDisabledColourId, mutedText);
    setColour (juce::ComboBox::backgroundColourId, panelBackground);
    setColour (juce::ComboBox::textColourId, text);
    setColour (juce::ComboBox::outlineColourId, border);
    // The button is a translucent accent, and the arrow a brighter accent.
    setColour (juce::ComboBox::buttonColourId, accent.withAlpha ((juce::uint8) 0x38));
    setColour (juce::ComboBox::arrowColourId, accent.brighter (0.35f));
    setColour (juce::PopupMenu::backgroundColourId, background.brighter (0.08f));
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accent.withAlpha ((juce::uint8) 0x4c));
    setColour (juce::PopupMenu::highlightedTextColourId, text);
    setColour (juce::AlertWindow::backgroundColourId, background);
    setColour (juce::AlertWindow::textColourId, text);
    setColour (juce::AlertWindow::outlineColourId, panelBackground);
    setColour (juce::TextEditor::backgroundColourId, panelBackground);
    setColour (juce::TextEditor::textColourId, text);
    setColour (juce::TextEditor::highlightColourId, accent.withAlpha ((juce::uint8) 0x66));
    setColour (juce::TextEditor::outlineColourId, border);
    setColour (juce::TextEditor::focusedOutlineColourId, accent);
    setColour (juce::ListBox::backgroundColourId, panelBackground);
    setColour (juce::ListBox::textColourId, text);
    setColour (juce::ListBox::outlineColourId, border);
    setColour (juce::TextButton::buttonColourId, accent);
    setColour (juce::TextButton::textColourOffId, text);
    setColour (juce::TextButton::textColourOnId, text);
}

juce::Typeface::Ptr OvelinLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // When the embedded typeface is available it serves every font request. Otherwise the font is
    // renamed to the chosen monospace family and resolved by the base class.
    if (auto embedded = embeddedMonospaceTypeface())
        return embedded; // whatever family, height, weight or style was asked for

    auto fallback = font;
    fallback.setTypefaceName (pickMonospaceFamily());
    return juce::LookAndFeel::getTypefaceForFont (fallback);
}

//==============================================================================
void OvelinLookAndFeel::drawOwnColours (juce::Button& button)
{
    // The mark stays in the button's properties; nothing here clears it.
    button.getProperties().set (ownColoursProperty, true);
}

bool OvelinLookAndFeel::drawsOwnColours (const juce::Button& button)
{
    return (bool) button.getProperties()[ownColoursProperty];
}

void OvelinLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& asked,
                                              bool highlighted, bool)
{
    // The colour a button asks for is ignored (every button body is the theme's), unless the
    // button was marked to draw its own.
    auto colour = drawsOwnColours (button) ? asked : juce::Colour (ThemeColours::buttonBackground);
    // Highlighting brightens by 0.1 whichever colour was chosen.
    if (highlighted)
        colour = colour.brighter (0.1f);

    g.setColour (colour);
    g.fillRoundedRectangle (insetBounds (button.getWidth(), button.getHeight()), cornerSize);
}

void OvelinLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (monospaceBoldFont (14.0f));
    // Marked buttons use their own on or off text colour, by toggle state; all others draw their
    // text in the accent.
    g.setColour (drawsOwnColours (button)
                     ? button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                  : juce::TextButton::textColourOffId)
                     : accent);
    g.drawFittedText (button.getButtonText(), 0, 0, button.getWidth(), button.getHeight(),
                      juce::Justification::centred, 1);
}

void OvelinLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                          bool highlighted, bool down)
{
    const auto h = (float) button.getHeight();
    // The font is 0.75 of the height, capped at 15. For a 16 px button the font is 12 px, and the
    // tick box is 13.2 px square, centred vertically.
    const auto fontSize = juce::jmin (15.0f, 0.75f * h);
    const auto tickSize = 1.1f * fontSize;

    drawTickBox (g, button, 4.0f, (h - tickSize) * 0.5f, tickSize, tickSize,
                 button.getToggleState(), button.isEnabled(), highlighted, down);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (monospaceFont (fontSize));

    if (! button.isEnabled())
        g.setOpacity (0.5f);

    // Text starts 10 px past the rounded tick size (13.2 gives x = 23). Its width leaves a 2 px
    // margin on the right and never drops below 0.
    const auto textX = juce::roundToInt (tickSize) + 10;
    g.drawFittedText (button.getButtonText(), textX, 0,
                      juce::jmax (0, juce::jmax (0, button.getWidth() - textX) - 2), button.getHeight(),
                      juce::Justification::centredLeft, 10);
}

void OvelinLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component,
                                     float x, float y, float w, float h,
                                     bool ticked, bool, bool, bool)
{
    // The enabled, highlighted and down flags are ignored: the box is always a surface fill, with
    // the tick drawn only when ticked.
    g.setColour (surface);
    g.fillRoundedRectangle (x, y, w, h, 3.0f);

    if (ticked)
    {
        g.setColour (component.findColour (juce::ToggleButton::tickColourId));
        const auto tick = getTickShape (0.75f);
        // The tick is inset 4 px on each side; jmax keeps boxes smaller than 8 px from getting a
        // negative size.
        const juce::Rectangle<float> area (x + 4.0f, y + 4.0f, juce::jmax (0.0f, w - 8.0f), juce::jmax (0.0f, h - 8.0f));
        g.fillPath (tick, tick.getTransformToScaleToFit (area, false));
    }
}

//==============================================================================
int OvelinLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    // For a horizontal slider 20 px high this gives min(12, 10) = 10.
    constexpr int maxThumb = 12;
    return isHorizontalStyle (slider.getSliderStyle()) ? juce::jmin (maxThumb, slider.getHeight() / 2)
                                                       : juce::jmin (maxThumb, slider.getWidth() / 2);
}

void OvelinLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float minSliderPos, float maxSliderPos,
                                          juce::Slider::SliderStyle style, juce::Slider& slider)
{
    using S = juce::Slider::SliderStyle;
    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;
    const bool horizontal = slider.isHorizontal();

    // Bar styles fill only from the origin to sliderPos in the track colour, and draw no track or
    // thumb. Vertical bars fill from sliderPos down to the bottom.
    if (style == S::LinearBar || style == S::LinearBarVertical)
    {
        g.setColour (slider.findColour (juce::Slider::trackColourId));
        g.fillRect (horizontal ? juce::Rectangle<float> (fx, fy + 0.5f, sliderPos - fx, fh - 1.0f)
                               : juce::Rectangle<float> (fx + 0.5f, sliderPos, fw - 1.0f, fy + fh - sliderPos));
        return;
    }

    const bool twoValue = style == S::TwoValueHorizontal || style == S::TwoValueVertical;
    const bool threeValue = style == S::ThreeValueHorizontal || style == S::ThreeValueVertical;
    // The track is a quarter of the cross size, capped at 6: a slider 16 px high gets a 4 px
    // track.
    const auto trackWidth = juce::jmin (6.0f, horizontal ? 0.25f * fh : 0.25f * fw);
    const juce::PathStrokeType stroke (trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    const juce::Point<float> start = horizontal ? juce::Point<float> (fx, fy + 0.5f * fh)
                                                : juce::Point<float> (fx + 0.5f * fw, fy + fh);
    const juce::Point<float> end = horizontal ? juce::Point<float> (fx + fw, start.y)
                                              : juce::Point<float> (start.x, fy);

    juce::Path backgroundTrack;
    backgroundTrack.startNewSubPath (start);
    backgroundTrack.lineTo (end);
    g.setColour (surface);
    g.strokePath (backgroundTrack, stroke);

    // Two- and three-value points sit on the slider's own centre line, without the x/y offset.
    auto pointAt = [&] (float position)
    {
        return horizontal ? juce::Point<float> (position, 0.5f * fh) : juce::Point<float> (0.5f * fw, position);
    };

    juce::Point<float> minPoint, maxPoint, thumbPoint;
    if (twoValue || threeValue)
    {
        minPoint = pointAt (minSliderPos);
        maxPoint = pointAt (maxSliderPos);
        thumbPoint = pointAt (sliderPos);
    }
    else
    {
        // A single-value slider's value track runs from the track's start to sliderPos.
        minPoint = start;
        maxPoint = horizontal ? juce::Point<float> (sliderPos, fy + 0.5f * fh)
                              : juce::Point<float> (fx + 0.5f * fw, sliderPos);
    }

    juce::Path valueTrack;
    valueTrack.startNewSubPath (minPoint);
    // A three-value slider's value track runs from min to the thumb, not to max.
    valueTrack.lineTo (threeValue ? thumbPoint : maxPoint);
    g.setGradientFill (juce::ColourGradient (accent.brighter (0.3f), minPoint, accent, maxPoint, false));
    g.strokePath (valueTrack, stroke);

    // Two-value sliders get no thumb here.
    if (! twoValue)
    {
        // The outer circle is getSliderThumbRadius across, and the inner circle 0.6 of that.
        const auto diameter = (float) getSliderThumbRadius (slider);
        const auto centre = threeValue ? thumbPoint : maxPoint;

        g.setColour (accent.brighter (0.5f));
        g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
        g.setColour (accent.darker (0.2f));
        g.fillEllipse (juce::Rectangle<float> (0.6f * diameter, 0.6f * diameter).withCentre (centre));
    }
}

void OvelinLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float position, float startAngle, float endAngle, juce::Slider&)
{
    // The radius leaves 4 px inside the smaller half-size: a 100 x 80 area gives 36.
    const auto radius = (float) (juce::jmin (width / 2, height / 2) - 4);
    const auto centreX = (float) x + 0.5f * (float) width;
    const auto centreY = (float) y + 0.5f * (float) height;
    const auto angle = startAngle + position * (endAngle - startAngle);

    g.setColour (surface);
    g.fillEllipse (centreX - radius, centreY - radius, 2.0f * radius, 2.0f * radius);

    juce::Path arc;
    // The arc runs from startAngle to the current angle. With position 0.5 between -2.5 and 2.5
    // rad, the angle is 0.
    arc.addCentredArc (centreX, centreY, radius, radius, 0.0f, startAngle, angle, true);
    g.setColour (accent);
    g.strokePath (arc, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    juce::Path pointer;
    // The pointer is built pointing up from an origin at the centre, reaching 0.6 of the radius
    // inward from the rim. It is then rotated by the angle and moved to the centre.
    pointer.addRectangle (-1.5f, -radius, 3.0f, 0.6f * radius);
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (centreX, centreY));
    g.setColour (accent.brighter (0.5f));
    g.fillPath (pointer);
}

//==============================================================================
OvelinLnfHolder::OvelinLnfHolder()
{
    // Setting the default comes first, so that typefaces resolved after the cache is cleared go
    // through this look-and-feel.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    // Typefaces resolved before now went through another look-and-feel.
    juce::Typeface::clearTypefaceCache();
}

OvelinLnfHolder::~OvelinLnfHolder()
{
    // JUCE's own default is restored before the member look-and-feel is destroyed, and cached
    // typefaces from it are dropped.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}

std::shared_ptr<OvelinLnfHolder> OvelinLnfHolder::getShared()
{
    // Never owns the holder: the last editor to let go of it ends it.
    static juce::SpinLock lock;
    // A weak pointer lets the holder die with its last shared owner; the next call then builds a
    // fresh one.
    static std::weak_ptr<OvelinLnfHolder> cache;

    // The lock keeps two simultaneous first calls from each building a holder.
    const juce::SpinLock::ScopedLockType sl (lock);

    if (auto live = cache.lock())
        return live;

    auto fresh = std::make_shared<OvelinLnfHolder>();
    cache = fresh;
    return fresh;
}
