/*
 * Simulates a small invaders game in fixed ticks. restart() lays out the formation and resets all
 * state, and each step() then applies one tick of input in a fixed order: player, shot, formation,
 * bombs, then the win or loss check. At most one player shot is in flight at once. Bombs fall from
 * a randomly chosen living invader, picked by a xorshift generator seeded from seed, so one seed
 * with one sequence of inputs replays the same game.
 */
#include "ui/editor/SpaceInvadersGame.h"

#include <algorithm>

namespace
{
bool overlaps (float ax, float ay, float aw, float ah, float bx, float by, float bw, float bh) noexcept
{
    return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah;
}
} // namespace

void SpaceInvadersGame::restart()
{
    // Xorshift stays at zero forever once there, so a zero seed is replaced by 1.
    randomState = seed != 0 ? seed : 1u;

    invaders.clear();
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            invaders.push_back ({ formationLeft + (float) j * (invaderWidth + gapX),
                                  formationTop + (float) i * (invaderHeight + gapY), i, true });

    shotX = shotY = 0.0f;
    shotInFlight = false;
    playerX = (fieldWidth - playerWidth) / 2.0f;
    bombs.clear();
    livesLeft = startLives;
    direction = 1;
    score = 0;
    // Zeroed cooldowns let the first tick fire and drop a bomb at once.
    tickCount = shotCooldown = bombCooldown = 0;
    state = playing;
}

int SpaceInvadersGame::aliveCount() const noexcept
{
    return (int) std::count_if (invaders.begin(), invaders.end(), [] (const Invader& v) { return v.alive; });
}

void SpaceInvadersGame::step (const Input& input)
{
    // Once won or lost, step does nothing until restart().
    if (state != playing)
        return;

    ++tickCount;
    if (shotCooldown > 0)
        --shotCooldown;
    if (bombCooldown > 0)
        --bombCooldown;

    movePlayer (input);
    fireAndMoveShot (input.fire);
    moveFormation();
    dropBomb();
    moveBombs();

    // moveBombs may already have set lost on the last life, so this check runs only while still
    // playing.
    if (state == playing)
    {
        if (aliveCount() == 0)
            state = won;
        else if (std::any_of (invaders.begin(), invaders.end(),
                              [] (const Invader& v) { return v.alive && v.y + invaderHeight >= playerTop; }))
            state = lost;
    }
}

void SpaceInvadersGame::movePlayer (const Input& input)
{
    if (input.left)
        playerX -= playerSpeed;
    if (input.right)
        playerX += playerSpeed;
    playerX = std::clamp (playerX, 0.0f, fieldWidth - playerWidth);
}

void SpaceInvadersGame::fireAndMoveShot (bool fire)
{
    // Fire is ignored while a shot is in flight or the cooldown runs, so holding fire shoots again
    // only after both clear.
    if (fire && shotCooldown == 0 && ! shotInFlight)
    {
        shotInFlight = true;
        shotX = playerX + playerWidth / 2.0f - shotWidth / 2.0f;
        shotY = playerTop - shotHeight;
        shotCooldown = shotCooldownTicks;
    }

    if (! shotInFlight)
        return;

    shotY -= shotSpeed;
    if (shotY + shotHeight < 0.0f)
    {
        shotInFlight = false;
        return;
    }

    // Only the first overlapping living invader in vector order is hit, and the shot ends there.
    for (auto& v : invaders)
        if (v.alive && overlaps (shotX, shotY, shotWidth, shotHeight, v.x, v.y, invaderWidth, invaderHeight))
        {
            v.alive = false;
            shotInFlight = false;
            score += pointsForRow (v.row);
            return;
        }
}

void SpaceInvadersGame::moveFormation()
{
    const int alive = aliveCount();
    if (alive == 0)
        return;

    // The starting bounds are inverted so that the first living invader sets both of them.
    float left = fieldWidth, right = 0.0f;
    for (const auto& v : invaders)
        if (v.alive)
        {
            left = std::min (left, v.x);
            right = std::max (right, v.x + invaderWidth);
        }

    // The formation speeds up as it thins out: 2.5 times the base speed for the last one.
    const float step = ((float) (totalInvaders - alive) / (float) totalInvaders * 1.5f + 1.0f) * baseSpeed
                     * (float) direction;
    // When this tick's step would cross the margin, the formation drops instead of moving sideways
    // and reverses for the next tick.
    const bool atEdge = direction > 0 ? fieldWidth - edgeMargin < step + right : edgeMargin > step + left;

    if (atEdge)
        direction = -direction;

    for (auto& v : invaders)
        if (v.alive)
        {
            if (atEdge)
                v.y += drop;
            else
                v.x += step;
        }
}

void SpaceInvadersGame::dropBomb()
{
    const int alive = aliveCount();
    if (bombCooldown != 0 || (int) bombs.size() >= maxBombs || alive == 0)
        return;

    // Picks the k-th living invader in vector order; the post-decrement counts down to it, so k =
    // 0 picks the first one alive.
    int shooter = (int) (nextRandom() % (std::uint32_t) alive);
    for (const auto& v : invaders)
        if (v.alive && shooter-- == 0)
        {
            bombs.push_back ({ v.x + invaderWidth / 2.0f - bombWidth / 2.0f, v.y + invaderHeight, true });
            break;
        }

    bombCooldown = bombIntervalTicks;
}

void SpaceInvadersGame::moveBombs()
{
    for (auto& b : bombs)
    {
        b.y += bombSpeed;
        // A hit spends the bomb and one life, and livesLeft is floored at 0 when the game is lost.
        if (overlaps (b.x, b.y, bombWidth, bombHeight, playerX, playerTop, playerWidth, playerHeight))
        {
            b.alive = false;
            if (--livesLeft < 1)
            {
                livesLeft = 0;
                state = lost;
            }
        }
        else if (b.y > fieldHeight)
        {
            b.alive = false;
        }
    }

    // Spent bombs are removed after the loop, so the loop's iteration is never disturbed by
    // erasing.
    bombs.erase (std::remove_if (bombs.begin(), bombs.end(), [] (const Bomb& b) { return ! b.alive; }), bombs.end());
}

std::uint32_t SpaceInvadersGame::nextRandom() noexcept
{
    auto x = randomState;
    // Shifts of 13, 17 and 5 form a xorshift step, which maps a nonzero state to another nonzero
    // state.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    randomState = x;
    return x;
}
