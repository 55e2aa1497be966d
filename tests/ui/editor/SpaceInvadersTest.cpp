#include "ui/editor/SpaceInvadersOverlay.h"
#include "ui/look/ThemeColours.h"

#include "KeyTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Game = SpaceInvadersGame;
using juce::KeyPress;

const Game::Input none;
const Game::Input fire { false, false, true };

// The generator of the game's bomb shooters, written out from its definition (xorshift32).
std::uint32_t xorshift32 (std::uint32_t x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// Leaves one invader alive, of the given row, with its top-left corner at (x, y).
void onlyInvader (Game& game, int row, float x, float y)
{
    for (auto& v : game.invaders)
        v.alive = false;
    auto& v = game.invaders[(size_t) (row * Game::columns)];
    v = { x, y, row, true };
}

TEST (SpaceInvadersGame, NewGame)
{
    Game game;
    ASSERT_EQ (game.invaders.size(), 40u);
    EXPECT_FLOAT_EQ (game.invaders[0].x, 16.0f);
    EXPECT_FLOAT_EQ (game.invaders[0].y, 24.0f);
    EXPECT_FLOAT_EQ (game.invaders[9].x, 32.0f) << "row 1, column 1";
    EXPECT_FLOAT_EQ (game.invaders[9].y, 38.0f);
    EXPECT_EQ (game.invaders[39].row, 4);
    EXPECT_FLOAT_EQ (game.playerX, 103.0f);
    EXPECT_EQ (game.livesLeft, 3);
    EXPECT_EQ (game.state, Game::playing);
}

TEST (SpaceInvadersGame, FirstTickDropsABombAndFiresAtOnce)
{
    Game game;
    game.step (fire);

    // The shooter: the (xorshift32 (seed) mod 40)-th invader, all being alive.
    const auto shooter = game.invaders[(size_t) (xorshift32 (Game::seed) % 40u)];
    ASSERT_EQ (game.bombs.size(), 1u);
    EXPECT_FLOAT_EQ (game.bombs[0].x, shooter.x + 5.0f);
    EXPECT_FLOAT_EQ (game.bombs[0].y, shooter.y + 8.0f + 2.2f) << "dropped and moved in the same tick";
    EXPECT_EQ (game.bombCooldown, 45);

    ASSERT_TRUE (game.shotInFlight);
    EXPECT_FLOAT_EQ (game.shotX, 103.0f + 9.0f - 1.0f);
    EXPECT_FLOAT_EQ (game.shotY, 238.0f - 6.0f - 6.0f) << "fired and moved in the same tick";
}

TEST (SpaceInvadersGame, FireWaitsForTheCooldownAndForTheShotInFlight)
{
    Game game;
    game.livesLeft = 1000; // bombs must not end the game during the test
    onlyInvader (game, 4, 106.0f, 212.0f); // right above the cannon: hit in the third tick

    std::vector<int> firedAt;
    for (int tick = 1; tick <= 60; ++tick)
    {
        const bool before = game.shotInFlight;
        const float y = game.shotY;
        game.step (fire);
        if (game.shotInFlight && (! before || game.shotY > y))
            firedAt.push_back (tick);
        if (tick == 3)
        {
            EXPECT_EQ (game.aliveCount(), 0) << "hit in the third tick";
            // Someone to keep the game going, far to the left of the shots.
            game.invaders[0] = { 8.0f, 24.0f, 0, true };
            game.state = Game::playing;
        }
    }

    // 1: first shot; 17: the cooldown (16 ticks) has run out after the hit in tick 3; the
    // shot of tick 17 misses and leaves the field at the top 40 ticks later, in tick 56;
    // the next one follows in tick 57.
    EXPECT_EQ (firedAt, (std::vector<int> { 1, 17, 57 }));
}

TEST (SpaceInvadersGame, ScoresPerRow)
{
    const int expected[] = { 30, 25, 20, 15, 10 };
    for (int row = 0; row < Game::rows; ++row)
    {
        Game game;
        onlyInvader (game, row, 106.0f, 212.0f);
        for (int tick = 0; tick < 3; ++tick)
            game.step (fire);
        EXPECT_EQ (game.score, expected[row]) << row;
        EXPECT_EQ (Game::pointsForRow (row), expected[row]);
    }

    // The real formation: the cannon's first shot meets the bottom row.
    Game game;
    for (int tick = 0; tick < 40 && game.score == 0; ++tick)
        game.step (fire);
    EXPECT_EQ (game.score, 10);
    EXPECT_EQ (game.aliveCount(), 39);
}

TEST (SpaceInvadersGame, FormationSpeedsUpAndReversesAtTheEdge)
{
    Game game;
    game.livesLeft = 1000;
    float x0 = game.invaders[0].x;
    game.step (none);
    EXPECT_NEAR (game.invaders[0].x - x0, 0.35f, 1e-5f) << "all 40 alive: the base speed";

    onlyInvader (game, 2, 100.0f, 60.0f);
    x0 = game.invaders[16].x;
    game.step (none);
    EXPECT_NEAR (game.invaders[16].x - x0, (39.0f / 40.0f * 1.5f + 1.0f) * 0.35f, 1e-5f) << "about 0.86 per tick";

    // Right edge: 216 < right + step reverses and drops 8 in the same tick, without a sideways move.
    game.invaders[16].x = 216.0f - 12.0f - 0.5f;
    game.step (none);
    EXPECT_FLOAT_EQ (game.invaders[16].x, 203.5f);
    EXPECT_FLOAT_EQ (game.invaders[16].y, 68.0f);
    EXPECT_EQ (game.direction, -1);
    game.step (none);
    EXPECT_LT (game.invaders[16].x, 203.5f);

    // Left edge likewise.
    game.invaders[16].x = 8.5f;
    game.step (none);
    EXPECT_FLOAT_EQ (game.invaders[16].x, 8.5f);
    EXPECT_FLOAT_EQ (game.invaders[16].y, 76.0f);
    EXPECT_EQ (game.direction, 1);
}

TEST (SpaceInvadersGame, PlayerMovesWithinTheField)
{
    Game game;
    game.step ({ true, false, false });
    EXPECT_FLOAT_EQ (game.playerX, 103.0f - 2.2f);
    game.step ({ true, true, false });
    EXPECT_FLOAT_EQ (game.playerX, 103.0f - 2.2f) << "both held: no move";
    for (int i = 0; i < 200; ++i)
        game.step ({ false, true, false });
    EXPECT_FLOAT_EQ (game.playerX, 206.0f);
}

TEST (SpaceInvadersGame, BombsAreLimitedToThreeInFlight)
{
    Game game;
    game.livesLeft = 1000;
    game.playerX = 0.0f;
    game.bombs = { { 150.0f, 100.0f, true }, { 160.0f, 100.0f, true }, { 170.0f, 253.0f, true } };
    game.step (none);
    EXPECT_EQ (game.bombs.size(), 3u) << "a full list: no new bomb";
    EXPECT_EQ (game.bombCooldown, 0) << "and the next tick tries again";

    game.step (none); // the third bomb leaves the field (y > 256)...
    game.step (none); // ...and in the next tick a new one drops at once
    EXPECT_EQ (game.bombs.size(), 3u);
    EXPECT_EQ (game.bombCooldown, 45);
}

TEST (SpaceInvadersGame, ThreeHitsEndTheGame)
{
    Game game;
    for (int hit = 1; hit <= 3; ++hit)
    {
        game.bombs = { { game.playerX + 5.0f, 238.0f - 6.0f, true } };
        game.bombCooldown = 45; // no new bomb in this tick
        game.step (none);
        EXPECT_EQ (game.livesLeft, 3 - hit);
        EXPECT_TRUE (game.bombs.empty()) << "the bomb ends on the hit";
    }
    EXPECT_EQ (game.state, Game::lost);

    const auto frozenTick = game.tickCount;
    game.step (fire);
    EXPECT_EQ (game.tickCount, frozenTick) << "out of play the game stands still";
}

TEST (SpaceInvadersGame, WinAfterTheLastKillAndLossWhenTheFormationLands)
{
    Game game;
    for (auto& v : game.invaders)
        v.alive = false;
    game.invaders[39] = { 106.0f, 212.0f, 4, true }; // the fortieth
    for (int tick = 0; tick < 3; ++tick)
        game.step (fire);
    EXPECT_EQ (game.state, Game::won);

    Game landing;
    landing.livesLeft = 1000;
    onlyInvader (landing, 0, 100.0f, 238.0f - 8.0f - 0.1f);
    landing.step (none);
    EXPECT_EQ (landing.state, Game::playing);
    landing.direction = 1;
    landing.invaders[0].x = 216.0f - 12.0f; // drops 8 at the edge: its bottom passes 238
    landing.step (none);
    EXPECT_EQ (landing.state, Game::lost);
}

// The overlay with a keyboard the test holds.
TEST (SpaceInvadersOverlay, HeldKeysDriveTheGame)
{
    ovelin::test::FakeKeyboard keyboard;
    SpaceInvadersOverlay overlay (keyboard);
    EXPECT_TRUE (overlay.getWantsKeyboardFocus());
    EXPECT_TRUE (overlay.isOpaque());

    keyboard.held = { KeyPress::leftKey };
    overlay.timerCallback();
    EXPECT_FLOAT_EQ (overlay.getGame().playerX, 103.0f - 2.2f);

    keyboard.held = { KeyPress::rightKey, KeyPress::spaceKey };
    overlay.timerCallback();
    EXPECT_FLOAT_EQ (overlay.getGame().playerX, 103.0f);
    EXPECT_TRUE (overlay.getGame().shotInFlight);
}

TEST (SpaceInvadersOverlay, KeysEscapeReturnAndEverythingElse)
{
    ovelin::test::FakeKeyboard keyboard;
    SpaceInvadersOverlay overlay (keyboard);
    int closes = 0;
    overlay.onClose = [&] { ++closes; };
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);

    EXPECT_TRUE (overlay.keyPressed (KeyPress (KeyPress::escapeKey, shift, 0)));
    EXPECT_EQ (closes, 0) << "Shift+Escape does nothing";
    EXPECT_TRUE (overlay.keyPressed (KeyPress ('R')));
    EXPECT_TRUE (overlay.keyPressed (KeyPress (KeyPress::leftKey)));
    EXPECT_TRUE (overlay.keyPressed (KeyPress (KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);

    overlay.timerCallback();
    EXPECT_TRUE (overlay.keyPressed (KeyPress (KeyPress::returnKey)));
    EXPECT_EQ (overlay.getGame().tickCount, 1) << "Return during play does nothing";

    auto& game = overlay.getGame();
    game.state = Game::lost;
    game.livesLeft = 0;
    game.score = 55;
    EXPECT_TRUE (overlay.keyPressed (KeyPress (KeyPress::returnKey, shift, 0)));
    EXPECT_EQ (game.state, Game::lost) << "Shift+Return does not restart";
    EXPECT_TRUE (overlay.keyPressed (KeyPress (KeyPress::returnKey)));
    EXPECT_EQ (game.state, Game::playing);
    EXPECT_EQ (game.livesLeft, 3);
    EXPECT_EQ (game.score, 0);
    EXPECT_EQ (game.aliveCount(), 40);
}

TEST (SpaceInvadersOverlay, PaintsTheFieldCentredWithSprites)
{
    applyThemePalette (UiTheme::Dark);
    ovelin::test::FakeKeyboard keyboard;
    SpaceInvadersOverlay overlay (keyboard);
    overlay.setSize (1100, 600);
    const auto image = overlay.createComponentSnapshot (overlay.getLocalBounds(), true, 1.0f);

    // s = min (600 / 256, 1100 / 224) x 0.86; the field is centred.
    const float s = 600.0f / 256.0f * 0.86f;
    const float fx = 550.0f - 112.0f * s, fy = 300.0f - 128.0f * s;
    EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), 0xff05070au) << "background between scan lines";

    // Frame B at tick 0: its row 4 is full; invader 0's row 4 lies at field y 24 + 4 x 8/11.
    const auto invaderPixel = image.getPixelAt ((int) (fx + s * (16.0f + 6.0f)), (int) (fy + s * (24.0f + 4.5f * 8.0f / 11.0f * 12.0f / 8.0f)));
    EXPECT_GT (invaderPixel.getGreen(), 150) << "primaryTrace (Dark: green) invader";

    // The cannon's body at the bottom.
    const auto cannonPixel = image.getPixelAt ((int) (fx + s * (103.0f + 9.0f)), (int) (fy + s * (238.0f + 6.5f)));
    EXPECT_GT (cannonPixel.getGreen(), 150);

    // Game over: the whole overlay is dimmed.
    overlay.getGame().state = Game::lost;
    const auto over = overlay.createComponentSnapshot (overlay.getLocalBounds(), true, 1.0f);
    EXPECT_LT (over.getPixelAt (1, 1).getBrightness(), image.getPixelAt (1, 1).getBrightness() + 1e-6f);
    applyThemePalette (UiTheme::Balanced);
}
} // namespace
