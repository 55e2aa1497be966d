// StereoMeteringPanel: painting of the three sections.
#include "ui/views/StereoMeteringPanel.h"

#include "ui/look/Fonts.h"
#include "ui/look/ThemeColours.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float textSize = 14.0f;
constexpr juce::uint8 guideAlpha = 0x99;
constexpr float guideThickness = 0.5f;
constexpr float guideCircle = 0.9f;        // of the square's side
constexpr int letterBox = 18;
constexpr juce::uint32 negativeColour = 0xffcc4444; // anti-phase: red
constexpr juce::uint8 barFillAlpha = 0x4c;
constexpr int scaleLabelWidth = 16;
constexpr int bandLabelHeight = 20;

// There is one label per entry of bandCentres, in the same order.
const char* const bandLabels[] = { "31", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k" };

juce::Colour theme (juce::uint32 argb) { return juce::Colour (argb); }

void drawTitle (juce::Graphics& g, const juce::String& title, juce::Rectangle<int> box)
{
    g.setColour (theme (ThemeColours::mutedText));
    g.drawText (title, box, juce::Justification::centred, true);
}

void drawSeparator (juce::Graphics& g, int y, int width)
{
    g.setColour (theme (ThemeColours::border));
    g.fillRect (0, y, width, 1);
}

/** The axes and the circle over the square. */
void drawGuides (juce::Graphics& g, juce::Rectangle<int> area)
{
    // The area is taken as square, with its side d from the width. For area (10, 20, 200, 200):
    // the axes cross at (110, 120) and the circle has diameter 180 around that point.
    const int d = area.getWidth();
    const int cx = area.getX() + d / 2;
    const int cy = area.getY() + d / 2;
    const float diameter = guideCircle * (float) d;
    g.setColour (theme (ThemeColours::surface).withAlpha (guideAlpha));
    g.drawLine ((float) cx, (float) area.getY(), (float) cx, (float) area.getBottom(), guideThickness);
    g.drawLine ((float) area.getX(), (float) cy, (float) area.getRight(), (float) cy, guideThickness);
    g.drawEllipse ((float) cx - diameter / 2.0f, (float) cy - diameter / 2.0f, diameter, diameter, guideThickness);
}
} // namespace

void StereoMeteringPanel::setGuideCaching (bool on)
{
    guideCaching = on;
    repaint();
}

// Resetting the layer makes the next cached paint draw it afresh rather than reuse one drawn
// before the switch.
void StereoMeteringPanel::setLayerCaching (bool on)
{
    layerCaching = on;
    staticLayer.reset();
    repaint();
}

// Each section is drawn only when the clip touches it. The goniometer's test widens the square by
// letterBox so that a repaint of only the axis letters, which reach 6 px outside the square, still
// draws them.
void StereoMeteringPanel::render (juce::Graphics& g)
{
    // When the render scale has changed, rebuilding with scaleChanged true skips the
    // size-and-scale early return in rebuildGoniometerImage, so the old picture is stretched onto
    // a bitmap at the new pixel size.
    if (goniometerImage.isValid() && updateRenderScale (imageScale))
        rebuildGoniometerImage (true);

    if (layerCaching)
    {
        // Where the opaque picture is copied pixel for pixel over the square, the layer under
        // it would be overwritten at once: leave the square out (in the window the square is
        // most of what a tick repaints, and every pixel copied there costs a blend).
        const LayerKey key { ThemeColours::background, ThemeColours::mutedText, ThemeColours::border };
        // The layer is remade when the key's three theme colours change. The last argument is the
        // region left out of the copy; an empty rectangle leaves nothing out.
        staticLayer.paint (g, getWidth(), getHeight(), key, [this] (juce::Graphics& layer) { drawStaticLayer (layer); },
                           pictureCoversSquare (g) ? goniometerArea : juce::Rectangle<int>());
    }
    else
    {
        drawStaticLayer (g);
    }

    // Nothing dynamic overlaps a static part that was drawn after it, so drawing the static
    // parts first changes no pixel.
    g.setFont (monospaceFont (textSize));
    if (g.clipRegionIntersects (goniometerArea.expanded (letterBox)))
        drawGoniometer (g);
    if (g.clipRegionIntersects (correlationSection))
        drawCorrelation (g);
    if (g.clipRegionIntersects (octaveSection))
        drawOctaveBars (g);
}

// All four conditions must hold: physical scale 1, a picture exactly the square's size, and the
// clip reaching the square. At scale 2, for example, the picture is about twice the square's side,
// so this returns false and the layer is painted under the square as usual.
bool StereoMeteringPanel::pictureCoversSquare (const juce::Graphics& g) const
{
    // An image drawn at its own size through a transform without scaling is copied untouched
    // (the panel sits on whole pixels), so it replaces every pixel of the square.
    auto& context = g.getInternalContext();
    return goniometerImage.isValid() && context.getPhysicalPixelScaleFactor() == 1.0f
        && goniometerImage.getWidth() == goniometerArea.getWidth() && goniometerImage.getHeight() == goniometerArea.getHeight()
        && g.clipRegionIntersects (goniometerArea.expanded (letterBox));
}

// The guides are rasterised once into an ARGB layer at the origin and kept as their visible
// pixels. They are captured again only when none are kept, the square's side changes, or the
// surface colour changes. The kept pixels match a picture of side d, which pictureCoversSquare has
// checked before this is called.
const juce::Image& StereoMeteringPanel::pictureWithGuides()
{
    const int d = goniometerArea.getWidth();

    if (guides.isEmpty() || guidesSize != d || guidesColour != ThemeColours::surface)
    {
        juce::Image layer (juce::Image::ARGB, d, d, true, juce::SoftwareImageType());
        {
            juce::Graphics g (layer);
            drawGuides (g, { 0, 0, d, d });
        }
        guides.capture (layer);
        guidesSize = d;
        guidesColour = ThemeColours::surface;
    }

    // The copy is reallocated only when its bounds differ, and it is left uncleared because the
    // loop below overwrites every row.
    if (! shownPicture.isValid() || shownPicture.getBounds() != goniometerImage.getBounds())
        shownPicture = juce::Image (juce::Image::RGB, goniometerImage.getWidth(), goniometerImage.getHeight(), false,
                                    juce::SoftwareImageType());

    {
        const juce::Image::BitmapData from (goniometerImage, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData to (shownPicture, juce::Image::BitmapData::writeOnly);
        // The two images may have different row strides, so each row's width × pixelStride bytes
        // are copied on their own.
        for (int y = 0; y < from.height; ++y)
            std::memcpy (to.getLinePointer (y), from.getLinePointer (y), (size_t) (from.width * from.pixelStride));
    }

    guides.blendOnto (shownPicture);
    return shownPicture;
}

// With the default height of 62 and top y: the title takes y..y+20 and the label row starts at
// y+42. The bar box starts at y+22, 18 px high, so top = y+22 and bottom = y+40. When nothing is
// left for the bar, bottom equals top and drawCorrelation skips the centre line.
StereoMeteringPanel::CorrelationLayout StereoMeteringPanel::correlationLayout() const noexcept
{
    int x = correlationSection.getX(), y = correlationSection.getY();
    int w = correlationSection.getWidth(), h = correlationSection.getHeight();

    const int t = std::min (h, titleHeight);
    const juce::Rectangle<int> title (x, y, w, t);
    y += t;
    h -= t;
    const int lr = std::min (h, titleHeight);
    const int labelY = y + h - lr;
    h -= lr;

    return { title, { x + 4, y + 2, std::max (0, w - 8), std::max (0, h - 4) }, y + 2, y + (h - 4 > 0 ? h - 2 : 2), labelY, lr };
}

// With a section height of 96 and width 300: the title is shifted 2 px down and made 2 px shorter.
// The bars area is 292 × 52 from y+22, each of the ten slots is 29.2 px wide, and centreY is y+48.
// barsShown derives the same bar height, so it and the drawing agree on which bars show.
StereoMeteringPanel::OctaveLayout StereoMeteringPanel::octaveLayout() const noexcept
{
    int x = octaveSection.getX(), y = octaveSection.getY();
    int w = octaveSection.getWidth(), h = octaveSection.getHeight();

    const int t = std::min (h, titleHeight);
    const juce::Rectangle<int> title (x, y + 2, w, std::max (0, t - 2));
    y += t;
    h -= t;
    const int lr = std::min (h, titleHeight);
    const int labelY = y + h - lr;
    h -= lr;

    const int bw = std::max (0, w - 8);
    const int bh = std::max (0, h - 4);
    const float top = (float) (y + 2);
    return { title, (float) (x + 4), top, (float) bw / (float) numBands, top + (float) bh / 2.0f, bw, bh, labelY };
}

// Everything here is independent of the audio values. The "0" label is centred on the whole width,
// which is also where the bar box's centre line falls: x+4 + (w−8)/2 = x + w/2.
void StereoMeteringPanel::drawStaticLayer (juce::Graphics& g) const
{
    g.fillAll (theme (ThemeColours::background));
    g.setFont (monospaceFont (textSize));

    drawTitle (g, "Goniometer", goniometerSection.withHeight (titleHeight));
    drawSeparator (g, goniometerSection.getBottom(), getWidth());

    const auto c = correlationLayout();
    const int x = correlationSection.getX(), w = correlationSection.getWidth();
    drawTitle (g, "Correlation", c.title);
    g.setColour (theme (ThemeColours::mutedText));
    g.drawText ("-1", x, c.labelY, scaleLabelWidth, c.labelHeight, juce::Justification::centredLeft, true);
    g.drawText ("0", x, c.labelY, w, c.labelHeight, juce::Justification::centred, true);
    g.drawText ("+1", x + w - scaleLabelWidth, c.labelY, scaleLabelWidth, c.labelHeight, juce::Justification::centredRight, true);
    drawSeparator (g, correlationSection.getBottom(), getWidth());

    const auto o = octaveLayout();
    drawTitle (g, "Correlation / Oct", o.title);
    g.setColour (theme (ThemeColours::mutedText));
    // Only the even bands get a label. Each label box is two slots wide starting at slot i, so the
    // text is centred on the boundary between slots i and i+1.
    for (int i = 0; i < numBands; i += 2)
        g.drawText (bandLabels[i], juce::Rectangle<float> (o.barsX + (float) i * o.slotWidth, (float) o.labelY, 2.0f * o.slotWidth,
                                                           (float) bandLabelHeight),
                    juce::Justification::centred, true);
}

void StereoMeteringPanel::drawGoniometer (juce::Graphics& g)
{
    // The square is the panel's background (already painted) with the opaque picture over it.
    const auto area = goniometerArea;
    const int d = area.getWidth();
    const int cy = area.getY() + d / 2;

    // Stroking the circle and the axes builds edge tables on every paint; their few visible
    // pixels, kept once, are blended into a copy of the picture for far less.
    if (guideCaching && pictureCoversSquare (g))
    {
        // The guides come already blended into the copied picture. When that path does not apply,
        // the picture is drawn first and the guides are stroked over it.
        drawImageScaled (g, pictureWithGuides(), area.getX(), area.getY(), d, d);
    }
    else
    {
        drawImageScaled (g, goniometerImage, area.getX(), area.getY(), d, d);
        drawGuides (g, area);
    }

    g.setColour (theme (ThemeColours::mutedText));
    // The letters sit 6 px outside the square on the top and left. "R"'s box starts 12 px inside
    // the right edge, so its 18 px box overhangs by 6. "S" sits inside the bottom edge. This is
    // the overhang that goniometerRepaintArea covers.
    g.drawText ("M", area.getX(), area.getY() - 6, d, letterBox, juce::Justification::centred, true);
    g.drawText ("L", area.getX() - 6, cy - letterBox / 2, letterBox, letterBox, juce::Justification::centred, true);
    g.drawText ("R", area.getX() + d - 12, cy - letterBox / 2, letterBox, letterBox, juce::Justification::centred, true);
    g.drawText ("S", area.getX(), area.getY() + d - letterBox, d, letterBox, juce::Justification::centred, true);
}

void StereoMeteringPanel::drawCorrelation (juce::Graphics& g) const
{
    // The bar box lies on the panel's background, already painted.
    const auto layout = correlationLayout();
    const auto barBox = layout.barBox;
    const int top = layout.top, height = layout.bottom - layout.top;
    const float xc = (float) barBox.getX() + (float) barBox.getWidth() / 2.0f;
    // A correlation of exactly zero takes the positive colour.
    const auto c = correlation >= 0.0f ? theme (ThemeColours::primaryTrace) : juce::Colour (negativeColour);

    if (std::abs (correlation) > correlationDeadZone)
    {
        // The bar box maps −1..+1 across its width. For example, with x 4, width 292 and
        // correlation 0.5: xp = 4 + 0.75 × 292 = 223 and xc = 150. The fill fades from transparent
        // at the centre to barFillAlpha at xp, with a 1 px marker at xp.
        const float xp = (float) barBox.getX() + (correlation + 1.0f) / 2.0f * (float) barBox.getWidth();
        g.setGradientFill (juce::ColourGradient (c.withAlpha ((juce::uint8) 0), xc, 0.0f, c.withAlpha (barFillAlpha), xp, 0.0f, false));
        g.fillRect (juce::Rectangle<float> (std::min (xc, xp), (float) top, std::abs (xp - xc), (float) height));
        g.setColour (c);
        g.fillRect (juce::Rectangle<float> (xp - 0.5f, (float) top, 1.0f, (float) height));
    }

    // The centre line and then the value text are drawn after the bar, so both lie on top of it.
    g.setColour (theme (ThemeColours::mutedText));
    if (layout.bottom > top)
        g.fillRect (juce::roundToInt (xc), top, 1, height);

    g.setColour (theme (ThemeColours::text));
    g.drawText (correlationText (correlation), barBox, juce::Justification::centred, true);
}

void StereoMeteringPanel::drawOctaveBars (juce::Graphics& g) const
{
    const auto layout = octaveLayout();
    const float sw = layout.slotWidth, cy = layout.centreY;

    for (int i = 0; i < numBands; ++i)
    {
        const float x0 = layout.barsX + (float) i * sw;
        const float value = octaveCorrelation[(size_t) i];
        const float v = std::clamp (value, -1.0f, 1.0f);
        // The bar length is half the bars height times |v|. With a height of 52 and v = 0.5, e =
        // 13 px. Any |v| of 1/52 or less gives e ≤ 0.5 and no bar, the same test barsShown makes.
        const float e = std::abs (v) * (float) layout.barsHeight / 2.0f;

        if (e > minBarLength)
        {
            // y0 is the bar's tip: above the centre for a positive value, below it for a negative
            // one. The gradient is strongest at the tip and transparent at the centre. Each bar is
            // inset 1 px on each side of its slot.
            const float y0 = v >= 0.0f ? cy - e : cy + e;
            const auto c = value >= 0.0f ? theme (ThemeColours::primaryTrace) : juce::Colour (negativeColour);
            g.setGradientFill (juce::ColourGradient (c.withAlpha (barFillAlpha), 0.0f, y0, c.withAlpha ((juce::uint8) 0), 0.0f, cy, false));
            g.fillRect (juce::Rectangle<float> (x0 + 1.0f, std::min (y0, cy), sw - 2.0f, e));
            g.setColour (c);
            // The 1 px cap is drawn at y0 for a positive bar and at y0−1 for a negative one, so it
            // always lies inside the bar's far end.
            g.fillRect (juce::Rectangle<float> (x0 + 1.0f, v >= 0.0f ? y0 : y0 - 1.0f, sw - 2.0f, 1.0f));
        }
    }

    if (layout.barsWidth > 0)
    {
        g.setColour (theme (ThemeColours::mutedText));
        g.fillRect ((int) layout.barsX, (int) layout.barsTop + layout.barsHeight / 2, layout.barsWidth, 1);
    }
}
