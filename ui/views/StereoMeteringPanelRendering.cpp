// StereoMeteringPanel: painting of the three sections.
#include "ui/views/StereoMeteringPanel.h"

#include "ui/look/Fonts.h"
#include "ui/look/ThemeColours.h"

#include <cmath>

namespace
{
constexpr float textSize = 14.0f;
constexpr juce::uint8 guideAlpha = 0x99;
constexpr float guideThickness = 0.5f;
constexpr float guideCircle = 0.9f;        // of the square's side
constexpr int letterBox = 18;
constexpr juce::uint32 negativeColour = 0xffcc4444; // anti-phase: red
constexpr juce::uint8 barFillAlpha = 0x4c;
constexpr float correlationDeadZone = 0.01f; // a bar this close to 0 shows only the centre line
constexpr int scaleLabelWidth = 16;
constexpr int bandLabelHeight = 20;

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
} // namespace

void StereoMeteringPanel::render (juce::Graphics& g)
{
    g.fillAll (theme (ThemeColours::background));

    if (goniometerImage.isValid() && updateRenderScale (imageScale))
        rebuildGoniometerImage (true);

    g.setFont (monospaceFont (textSize));
    drawGoniometer (g);
    drawCorrelation (g);
    drawOctaveBars (g);
}

void StereoMeteringPanel::drawGoniometer (juce::Graphics& g)
{
    const auto section = goniometerSection;
    drawTitle (g, "Goniometer", section.withHeight (titleHeight));

    // The square is the panel's background (already painted) with the opaque picture over it.
    const auto area = goniometerArea;
    const int d = area.getWidth();
    drawImageScaled (g, goniometerImage, area.getX(), area.getY(), d, d);

    const int cx = area.getX() + d / 2;
    const int cy = area.getY() + d / 2;
    const float diameter = guideCircle * (float) d;
    g.setColour (theme (ThemeColours::surface).withAlpha (guideAlpha));
    g.drawLine ((float) cx, (float) area.getY(), (float) cx, (float) area.getBottom(), guideThickness);
    g.drawLine ((float) area.getX(), (float) cy, (float) area.getRight(), (float) cy, guideThickness);
    g.drawEllipse ((float) cx - diameter / 2.0f, (float) cy - diameter / 2.0f, diameter, diameter, guideThickness);

    g.setColour (theme (ThemeColours::mutedText));
    g.drawText ("M", area.getX(), area.getY() - 6, d, letterBox, juce::Justification::centred, true);
    g.drawText ("L", area.getX() - 6, cy - letterBox / 2, letterBox, letterBox, juce::Justification::centred, true);
    g.drawText ("R", area.getX() + d - 12, cy - letterBox / 2, letterBox, letterBox, juce::Justification::centred, true);
    g.drawText ("S", area.getX(), area.getY() + d - letterBox, d, letterBox, juce::Justification::centred, true);

    drawSeparator (g, section.getBottom(), getWidth());
}

void StereoMeteringPanel::drawCorrelation (juce::Graphics& g) const
{
    int x = correlationSection.getX(), y = correlationSection.getY();
    int w = correlationSection.getWidth(), h = correlationSection.getHeight();

    const int t = std::min (h, titleHeight);
    drawTitle (g, "Correlation", { x, y, w, t });
    y += t;
    h -= t;
    const int lr = std::min (h, titleHeight);
    const int labelY = y + h - lr;
    h -= lr;

    // The bar box and the band slots below lie on the panel's background, already painted.
    const juce::Rectangle<int> barBox (x + 4, y + 2, std::max (0, w - 8), std::max (0, h - 4));

    const int top = y + 2;
    const int bottom = y + (h - 4 > 0 ? h - 2 : 2);
    const int height = bottom - top;
    const float xc = (float) barBox.getX() + (float) barBox.getWidth() / 2.0f;
    const auto c = correlation >= 0.0f ? theme (ThemeColours::primaryTrace) : juce::Colour (negativeColour);

    if (std::abs (correlation) > correlationDeadZone)
    {
        const float xp = (float) barBox.getX() + (correlation + 1.0f) / 2.0f * (float) barBox.getWidth();
        g.setGradientFill (juce::ColourGradient (c.withAlpha ((juce::uint8) 0), xc, 0.0f, c.withAlpha (barFillAlpha), xp, 0.0f, false));
        g.fillRect (juce::Rectangle<float> (std::min (xc, xp), (float) top, std::abs (xp - xc), (float) height));
        g.setColour (c);
        g.fillRect (juce::Rectangle<float> (xp - 0.5f, (float) top, 1.0f, (float) height));
    }

    g.setColour (theme (ThemeColours::mutedText));
    if (bottom > top)
        g.fillRect (juce::roundToInt (xc), top, 1, height);

    g.drawText ("-1", x, labelY, scaleLabelWidth, lr, juce::Justification::centredLeft, true);
    g.drawText ("0", x, labelY, w, lr, juce::Justification::centred, true);
    g.drawText ("+1", x + w - scaleLabelWidth, labelY, scaleLabelWidth, lr, juce::Justification::centredRight, true);

    g.setColour (theme (ThemeColours::text));
    g.drawText (juce::String (correlation, 2), barBox, juce::Justification::centred, true);

    drawSeparator (g, correlationSection.getBottom(), getWidth());
}

void StereoMeteringPanel::drawOctaveBars (juce::Graphics& g) const
{
    int x = octaveSection.getX(), y = octaveSection.getY();
    int w = octaveSection.getWidth(), h = octaveSection.getHeight();

    const int t = std::min (h, titleHeight);
    drawTitle (g, "Correlation / Oct", { x, y + 2, w, std::max (0, t - 2) });
    y += t;
    h -= t;
    const int lr = std::min (h, titleHeight);
    const int labelY = y + h - lr;
    h -= lr;

    const float bx = (float) (x + 4);
    const float top = (float) (y + 2);
    const int bw = std::max (0, w - 8);
    const int bh = std::max (0, h - 4);
    const float sw = (float) bw / (float) numBands;
    const float cy = top + (float) bh / 2.0f;

    for (int i = 0; i < numBands; ++i)
    {
        const float x0 = bx + (float) i * sw;
        const float value = octaveCorrelation[(size_t) i];
        const float v = std::clamp (value, -1.0f, 1.0f);
        const float e = std::abs (v) * (float) bh / 2.0f;

        if (e > 0.5f)
        {
            const float y0 = v >= 0.0f ? cy - e : cy + e;
            const auto c = value >= 0.0f ? theme (ThemeColours::primaryTrace) : juce::Colour (negativeColour);
            g.setGradientFill (juce::ColourGradient (c.withAlpha (barFillAlpha), 0.0f, y0, c.withAlpha ((juce::uint8) 0), 0.0f, cy, false));
            g.fillRect (juce::Rectangle<float> (x0 + 1.0f, std::min (y0, cy), sw - 2.0f, e));
            g.setColour (c);
            g.fillRect (juce::Rectangle<float> (x0 + 1.0f, v >= 0.0f ? y0 : y0 - 1.0f, sw - 2.0f, 1.0f));
        }

        if (i % 2 == 0)
        {
            g.setColour (theme (ThemeColours::mutedText));
            g.drawText (bandLabels[i], juce::Rectangle<float> (x0, (float) labelY, 2.0f * sw, (float) bandLabelHeight),
                        juce::Justification::centred, true);
        }
    }

    if (bw > 0)
    {
        g.setColour (theme (ThemeColours::mutedText));
        g.fillRect (x + 4, y + 2 + bh / 2, bw, 1);
    }
}
