#pragma once

#include "platform/KeyState.h"
#include "ui/editor/SpaceInvadersGame.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The arcade game over the whole editor, opened by a click on the logo's first letter.

    Every 16 ms it reads the Left and Right arrow keys and the space bar as held at that
    moment (from its key-state source, not from key events, so the cannon keeps moving
    while a key is held), steps the game and repaints. It consumes every key press that
    reaches it; Escape asks the owner to close it, Return starts a new game once this one
    is over.

    Message thread only. The sprites take the primaryTrace colour of their construction;
    the other colours are read from ThemeColours when painting. */
class SpaceInvadersOverlay : public juce::Component,
                             private juce::Timer
{
public:
    /** Held keys from the real keyboard. */
    SpaceInvadersOverlay();
    /** Held keys from keyState, which must outlive the overlay. */
    explicit SpaceInvadersOverlay (const KeyState::Source& keyState);
    ~SpaceInvadersOverlay() override;

    /** Called on Escape without Shift, Ctrl or Alt; the owner closes the overlay (later). */
    std::function<void()> onClose;

    /** A new game with the same seed. */
    void restart() { game.restart(); }

    /** The sprites again in the current primaryTrace colour. */
    void rebuildSprites();

    /** One tick: read the held keys, step the game, repaint. Run by the 16 ms timer. */
    void timerCallback() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

    const SpaceInvadersGame& getGame() const noexcept { return game; }
    SpaceInvadersGame& getGame() noexcept { return game; }

    static constexpr int tickMs = 16;

private:
    const KeyState::Source& keyState;
    SpaceInvadersGame game;
    juce::Image invaderFrameA, invaderFrameB, playerSprite;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpaceInvadersOverlay)
};
