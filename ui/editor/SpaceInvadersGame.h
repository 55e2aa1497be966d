#pragma once

#include <cstdint>
#include <vector>

/** The arcade game's rules and state, without drawing or keyboard: one call of step() is one
    16 ms tick with the keys held during it. Coordinates are field units (224 x 256, y grows
    downwards), times are ticks. Deterministic: the same seed and the same inputs give the
    same game.

    Message thread only (owned by SpaceInvadersOverlay). */
class SpaceInvadersGame
{
public:
    // Configuration.
    static constexpr float fieldWidth = 224.0f, fieldHeight = 256.0f;
    static constexpr int rows = 5, columns = 8;
    static constexpr int totalInvaders = rows * columns;
    static constexpr float invaderWidth = 12.0f, invaderHeight = 8.0f;
    static constexpr float gapX = 4.0f, gapY = 6.0f;
    static constexpr float formationTop = 24.0f, formationLeft = 16.0f;
    static constexpr float edgeMargin = 8.0f;
    static constexpr float baseSpeed = 0.35f;
    static constexpr float drop = 8.0f;
    static constexpr float playerWidth = 18.0f, playerHeight = 8.0f;
    static constexpr float playerSpeed = 2.2f;
    static constexpr float playerTop = fieldHeight - 18.0f; // 238
    static constexpr float shotWidth = 2.0f, shotHeight = 6.0f, shotSpeed = 6.0f;
    static constexpr float bombWidth = 2.0f, bombHeight = 6.0f, bombSpeed = 2.2f;
    static constexpr int shotCooldownTicks = 16;
    static constexpr int bombIntervalTicks = 45;
    static constexpr int maxBombs = 3;
    static constexpr int startLives = 3;
    static constexpr std::uint32_t seed = 0x1234567;

    enum State
    {
        playing = 0,
        won = 1,
        lost = 2
    };

    struct Invader
    {
        float x, y;
        int row;
        bool alive;
    };

    struct Bomb
    {
        float x, y;
        bool alive;
    };

    /** The keys held during a tick. */
    struct Input
    {
        bool left = false;
        bool right = false;
        bool fire = false;
    };

    SpaceInvadersGame() { restart(); }

    /** A new game: the formation at its start, 3 lives, score 0, the seed's random sequence. */
    void restart();

    /** One tick; nothing changes outside the playing state. */
    void step (const Input& input);

    /** Points for killing an invader of this row: 30, 25, 20, 15, 10 from the top row down. */
    static int pointsForRow (int row) noexcept { return 5 * (rows - row) + 5; }

    int aliveCount() const noexcept;

    // State.
    std::vector<Invader> invaders; // row-major: row 0 first, left to right
    std::vector<Bomb> bombs;
    float shotX = 0.0f, shotY = 0.0f;
    bool shotInFlight = false;
    float playerX = 0.0f;
    int direction = 1;
    int score = 0;
    int livesLeft = startLives;
    int tickCount = 0;
    int shotCooldown = 0;
    int bombCooldown = 0;
    int state = playing;
    std::uint32_t randomState = seed;

private:
    void movePlayer (const Input& input);
    void fireAndMoveShot (bool fire);
    void moveFormation();
    void dropBomb();
    void moveBombs();
    std::uint32_t nextRandom() noexcept;
};
