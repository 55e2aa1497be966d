/*
 * Draws the game and feeds it input. A 16 ms timer polls the held arrow keys and space bar through
 * the key-state source, steps the SpaceInvadersGame and repaints. keyPressed acts only on Escape,
 * and on Return once a game has ended, and swallows every other key. paint maps field units to
 * pixels with one uniform scale centred in the component, then layers the sprites, shots, bombs,
 * header, scan lines and the end screen. The sprite images are built from the row tables in the
 * constructor and again only in rebuildSprites, so they keep the colour of that moment.
 */
#include "ui/editor/SpaceInvadersOverlay.h"

#include "ui/look/Fonts.h"
#include "ui/look/ThemeColours.h"

#include <cstring>

namespace
{
using Game = SpaceInvadersGame;

// Sprite rows, top to bottom: '1' a pixel in the sprite's colour, '0' transparent.
const char* const invaderRowsA[] = { "00100000100", "00010001000", "00111111100", "01101110110",
                                     "11111111111", "10111111101", "10100000101", "00011011000" };
const char* const invaderRowsB[] = { "00100000100", "10010001001", "10111111101", "11101110111",
                                     "11111111111", "01111111110", "00100000100", "01000000010" };
const char* const playerRows[] = { "0000001000000", "0000011100000", "0000011100000", "0111111111110",
                                   "1111111111111", "1111111111111", "1111111111111", "1111111111111" };

constexpr juce::uint32 fieldBackground = 0xff05070a;
constexpr juce::uint8 borderAlpha = 0x59;
constexpr juce::uint8 scanLineAlpha = 46;
constexpr juce::uint8 endDimAlpha = 140;
constexpr float fieldFill = 0.86f;     // share of the overlay the field takes
constexpr int framePeriodTicks = 20;   // the formation changes its frame every 20 ticks
constexpr float livesScale = 0.7f;     // the lives row's cannons, relative to the player's
constexpr float livesSpacing = 12.6f;  // field units between two lives' cannons, plus 6 px
constexpr float livesGap = 6.0f;
constexpr float headerOffset = 22.0f;  // score and lives above the field, in pixels
constexpr float endSplit = 0.55f;      // the end texts meet at 55 % of the height

// Builds an image one pixel per character, N rows high and as wide as the first string. Every row
// must be at least that long. The image starts cleared, so '0' stays transparent.
template <size_t N>
juce::Image makeSprite (const char* const (&rows)[N], juce::Colour colour)
{
    const int width = (int) std::strlen (rows[0]);
    juce::Image image (juce::Image::ARGB, width, (int) N, true);
    for (int y = 0; y < (int) N; ++y)
        for (int x = 0; x < width; ++x)
            if (rows[y][x] == '1')
                image.setPixelAt (x, y, colour);
    return image;
}

void drawSprite (juce::Graphics& g, const juce::Image& sprite, float x, float y, float scale)
{
    // Scales first and translates second, so (x, y) is the sprite's top-left corner in pixels and
    // is not itself multiplied by scale.
    g.drawImageTransformed (sprite, juce::AffineTransform::scale (scale).translated (x, y));
}
} // namespace

SpaceInvadersOverlay::SpaceInvadersOverlay() : SpaceInvadersOverlay (KeyState::system()) {}

SpaceInvadersOverlay::SpaceInvadersOverlay (const KeyState::Source& keyStateToUse) : keyState (keyStateToUse)
{
    // The game is reset and the sprites exist before the timer starts, because the first tick may
    // paint at once.
    restart();
    setOpaque (true);
    setWantsKeyboardFocus (true);
    rebuildSprites();
    startTimer (tickMs);
}

SpaceInvadersOverlay::~SpaceInvadersOverlay()
{
    // Stopped before the members are destroyed, so no tick runs against a game or sprites that are
    // being torn down.
    stopTimer();
}

void SpaceInvadersOverlay::rebuildSprites()
{
    const auto colour = juce::Colour (ThemeColours::primaryTrace);
    invaderFrameA = makeSprite (invaderRowsA, colour);
    invaderFrameB = makeSprite (invaderRowsB, colour);
    playerSprite = makeSprite (playerRows, colour);
}

// Held keys are sampled rather than taken from key events, so a key held across many ticks counts
// on each one.
void SpaceInvadersOverlay::timerCallback()
{
    Game::Input input;
    input.left = keyState.isKeyDown (juce::KeyPress::leftKey);
    input.right = keyState.isKeyDown (juce::KeyPress::rightKey);
    input.fire = keyState.isKeyDown (juce::KeyPress::spaceKey);
    game.step (input);
    repaint();
}

bool SpaceInvadersOverlay::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());

    if (plain && key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        if (onClose)
            onClose();
    }
    else if (plain && key.getKeyCode() == juce::KeyPress::returnKey && game.state != Game::playing)
    {
        restart();
    }

    // Escape calls onClose only when one is set; the overlay does not close itself.
    return true; // no key reaches the editor while the game has the focus
}

void SpaceInvadersOverlay::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto primary = juce::Colour (ThemeColours::primaryTrace);
    const auto secondary = juce::Colour (ThemeColours::secondaryTrace);
    const auto strong = juce::Colour (ThemeColours::strongText);

    g.fillAll (juce::Colour (fieldBackground));

    // One scale for both axes keeps the field's proportions. For an 800 x 600 overlay:
    // min(600/256, 800/224) = 2.34375, times 0.86 gives s = 2.015625, a 451.5 x 516 px field with
    // fx = 174.25 and fy = 42.
    const float s = juce::jmin (h / Game::fieldHeight, w / Game::fieldWidth) * fieldFill;
    const float fx = w / 2.0f - Game::fieldWidth * s / 2.0f;
    const float fy = h / 2.0f - Game::fieldHeight * s / 2.0f;

    g.setColour (primary.withAlpha (borderAlpha));
    g.drawRect (juce::Rectangle<float> (fx, fy, Game::fieldWidth * s, Game::fieldHeight * s), 2.0f);

    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setColour (juce::Colours::black); // images are drawn with the context's opacity: fully opaque

    // Integer division gives 0 for ticks 0 to 19, which shows frame B, then 1 for ticks 20 to 39,
    // which shows frame A, and so on.
    const bool frameA = (game.tickCount / framePeriodTicks) % 2 == 1;
    const auto& invaderSprite = frameA ? invaderFrameA : invaderFrameB;
    // Stretches the sprite's pixel width to invaderWidth field units, so the table can change size
    // without moving the hitbox.
    const float invaderScale = s * Game::invaderWidth / (float) invaderSprite.getWidth();
    for (const auto& v : game.invaders)
        if (v.alive)
            drawSprite (g, invaderSprite, fx + s * v.x, fy + s * v.y, invaderScale);

    const float playerScale = s * Game::playerWidth / (float) playerSprite.getWidth();
    drawSprite (g, playerSprite, fx + s * game.playerX, fy + s * Game::playerTop, playerScale);

    if (game.shotInFlight)
    {
        g.setColour (primary.withAlpha ((juce::uint8) 0xff));
        g.fillRect (fx + s * game.shotX, fy + s * game.shotY, Game::shotWidth * s, Game::shotHeight * s);
    }

    g.setColour (secondary);
    for (const auto& b : game.bombs)
        g.fillRect (fx + s * b.x, fy + s * b.y, Game::bombWidth * s, Game::bombHeight * s);

    g.setColour (strong);
    g.setFont (monospaceBoldFont (14.0f));
    g.drawText ("SCORE " + juce::String (game.score), juce::Rectangle<float> (fx, fy - headerOffset, 160.0f, 18.0f),
                juce::Justification::centredLeft, false);

    g.setColour (juce::Colours::black);
    const float lifeScale = livesScale * Game::playerWidth * s / (float) playerSprite.getWidth();
    // Cannon i is placed i steps left of the field's right edge, each step livesSpacing * s +
    // livesGap pixels. With s = 2, the first cannon is 31.2 px left of the edge and the second is
    // 62.4 px.
    for (int i = 1; i <= game.livesLeft; ++i)
        drawSprite (g, playerSprite, fx + Game::fieldWidth * s - (float) i * (livesSpacing * s + livesGap),
                    fy - headerOffset, lifeScale);

    g.setColour (juce::Colours::black.withAlpha (scanLineAlpha));
    // Covers the whole component, not just the field, with a 1 px line every 3 px.
    for (int y = 0; y < getHeight(); y += 3)
        g.fillRect (0, y, getWidth(), 1);

    if (game.state != Game::playing)
    {
        // The dim is painted over everything drawn so far, so the end texts stay readable.
        g.fillAll (juce::Colours::black.withAlpha (endDimAlpha));

        const bool won = game.state == Game::won;
        g.setColour (won ? primary : secondary);
        g.setFont (monospaceBoldFont (42.0f));
        g.drawText (won ? "YOU WIN" : "GAME OVER", juce::Rectangle<float> (0.0f, 0.0f, w, endSplit * h),
                    juce::Justification::centredBottom, false);

        g.setColour (strong);
        g.setFont (monospaceBoldFont (16.0f));
        g.drawText ("PRESS ENTER TO PLAY AGAIN     ESC TO QUIT",
                    juce::Rectangle<float> (0.0f, endSplit * h, w, (1.0f - endSplit) * h),
                    juce::Justification::centredTop, false);
    }
}
