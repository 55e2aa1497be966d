/*
 * Draws the logo in a design space 60 units high, scaled by height / 60, and turns clicks into
 * either a letter-click report or a toggle of a bar animation. paint reads the animating flag and
 * phase and stores where the first letter landed. mouseDown tests clicks against that stored area,
 * flips the flag, switches image buffering and starts or stops the timer. timerCallback advances
 * the phase and repaints.
 */
#include "ui/look/Logo.h"

#include "ui/look/Fonts.h"
#include "ui/look/ThemeColours.h"

namespace
{
constexpr float designHeight = 60.0f;
constexpr float hitWidth = 220.0f;      // design units: bars, separator and name
constexpr float barCorner = 3.5f;
constexpr float barSwing = 6.0f;        // design units of vertical travel while animating
constexpr float barPhaseStep = 1.2f;    // phase difference between neighbouring bars
constexpr float phaseStep = 0.15f;      // per 16 ms tick
constexpr float phaseWrap = 628.31854f; // 200 pi: keeps the phase small without a visible jump
constexpr int frameMs = 16;
constexpr float nameX = 102.0f;         // design units
constexpr float nameFontHeight = 24.0f; // pixels, at any logo height
constexpr float restWidth = 150.0f;     // pixels

const juce::String productName = "Ovelin";

struct Bar { float x, y, width, height; };
constexpr Bar bars[] = { { 0, 14, 9, 35 }, { 15, 7, 9, 48 }, { 30, 36, 9, 19 }, { 45, 8, 9, 41 }, { 60, 36, 9, 19 } };
} // namespace

Logo::Logo()
{
    setBufferedToImage (true);
}

Logo::~Logo()
{
    stopTimer();
}

bool Logo::hitTest (int x, int)
{
    // The clickable width scales with the height: a logo 30 px high has s = 0.5, so clicks up to x
    // = 110 hit.
    const auto right = (float) getHeight() / designHeight * hitWidth;
    return x >= 0 && (float) x <= right; // clicks to the right fall through
}

void Logo::paint (juce::Graphics& g)
{
    const auto height = (float) getHeight();
    const auto s = height / designHeight;
    const auto strongText = juce::Colour (ThemeColours::strongText);
    const auto primary = juce::Colour (ThemeColours::primaryTrace);

    g.setColour (animating ? primary : strongText);
    for (int i = 0; i < (int) std::size (bars); ++i)
    {
        const auto& bar = bars[i];
        // Each bar is shifted by a sine whose phase is 1.2 rad later per bar, giving a travelling
        // wave of ±6 units. At rest the offset is 0, so the bars sit at their designed y.
        const auto offset = animating ? std::sin ((float) i * barPhaseStep + phase) * barSwing * s : 0.0f;
        g.fillRoundedRectangle (bar.x * s, bar.y * s + offset, bar.width * s, bar.height * s, barCorner * s);
    }

    g.setColour (strongText.withAlpha ((juce::uint8) 0x26));
    g.fillRect (85.0f * s, 10.0f * s, 2.0f * s, 38.0f * s);

    const auto font = monospaceBoldFont (nameFontHeight);
    const auto firstLetter = productName.substring (0, 1);

    juce::GlyphArrangement glyphs;
    // A very wide limit keeps the letter from being curtailed. The measured width places both the
    // letter's click area and the start of the rest of the name.
    glyphs.addCurtailedLineOfText (font, firstLetter, 0.0f, 0.0f, 1.0e10f, false);
    const auto letterWidth = glyphs.getBoundingBox (0, -1, false).getWidth();

    g.setFont (font);
    // Stored during paint, so mouseDown tests against where the letter was last drawn. It is 2 px
    // wider than the glyph box.
    letterBounds = { nameX * s, 0.0f, letterWidth + 2.0f, height };
    g.setColour (primary);
    g.drawText (firstLetter, letterBounds, juce::Justification::centredLeft, false);

    g.setColour (strongText);
    g.drawText ("/" + productName.substring (1), juce::Rectangle<float> (nameX * s + letterWidth + 1.0f, 0.0f, restWidth, height),
                juce::Justification::centredLeft, false);
}

void Logo::mouseDown (const juce::MouseEvent& e)
{
    // With no callback installed, a click on the letter toggles the animation like any other
    // click.
    if (onLetterClick && letterBounds.contains (e.position))
    {
        onLetterClick();
        return;
    }

    animating = ! animating;
    if (onAnimationToggled)
        onAnimationToggled (animating);

    // Every animated frame differs, so an image cache would be redrawn each tick; at rest the
    // cached image is reused.
    setBufferedToImage (! animating);

    if (animating)
    {
        // Each run starts the wave from the same pose.
        phase = 0.0f;
        startTimer (frameMs);
    }
    else
    {
        stopTimer();
        repaint(); // the bars return to rest
    }
}

void Logo::timerCallback()
{
    phase += phaseStep;
    // 200 pi is a whole number of 2 pi turns, so sin gives the same values after the wrap.
    if (phase > phaseWrap)
        phase -= phaseWrap;
    repaint();
}
