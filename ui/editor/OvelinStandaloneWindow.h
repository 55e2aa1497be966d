#pragma once

#include "platform/X11Window.h"

// The window's header expects these modules in front of it, as JUCE's own application has them.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <optional>

/** JUCE's standalone window, as a desktop user meets it under a window manager.

    - It is mapped at its size and place: the editor keeps the window off the desktop while it
      switches to the system's title bar, and show() puts it on the desktop, asks the window
      manager for its frame (where the manager offers that) so that the frame, not just the
      client area, is placed, and maps it once the frame is known or a short wait is over.
    - Managers differ in what they do with that place: some never tell the frame beforehand
      (KWin), some answer late (mutter, marco, metacity, openbox on a busy machine), some place
      a new window by rules of their own now and then (KWin, fluxbox). So once the window is
      mapped and has stayed put for a moment, it reads where the manager put it and with what
      frame, and moves it by the difference to where it belongs: the frame centred in the work
      area (the screen less the manager's panels) on a first start, the client area where it
      was left on a restart, the frame wholly in the work area either way, the editor shrunk
      within its limits where it would not fit. A manager that takes the move otherwise than
      asked is asked again by what remains, a few times at most.
    - The window with its frame is kept at least a pixel short of the work area in each
      direction: xfwm4 maximises a new window whose frame fills the work area, and a window
      without a maximise button could then never leave that state.
    - The window manager knows the editor's size limits (plus the notice band while it is
      shown) as the window's size hints, exact at any display scale: they are written whenever
      the window's size or place changes, and put back within a timer tick where JUCE replaced
      them. The window has no bounds constrainer, so JUCE writes no limits of its own (it
      would write them on every configure event as the scale times the constrainer's size
      less the frame cut to whole logical pixels, which at a scale of 2 misses the limits by a
      pixel where that frame is odd). A manager that sizes the window past the limits anyway
      (icewm, fluxbox on a program's request) is asked for the nearest size within them, so
      the editor always fills the window.
    - Its title is also set where EWMH tools read it (_NET_WM_NAME), whenever JUCE sets it.
    - The window itself takes no keyboard focus: when it becomes active the keyboard goes to
      the editor (first in the window's focus order), so shortcuts act without a click.
    - An open menu survives the first click after a pause. JUCE drops a window's paint buffer
      after 3 s without painting, and on the next paint makes it anew and sets the window's
      bounds again, which rewrites the size hints; the window manager answers with a
      configure event, on which JUCE closes every menu of a window with the system's title
      bar. A one-pixel repaint every 2 s keeps the buffer.

    The place of the client area is kept where JUCE keeps it ("windowX", "windowY" in the
    device settings, written when the window closes). Message thread only. */
class OvelinStandaloneWindow : public juce::StandaloneFilterWindow,
                               private juce::Timer
{
public:
    using StandaloneFilterWindow::StandaloneFilterWindow;

    /** Puts the window on the screen (once the frame is known or the wait is over). */
    void show();

    void resized() override;
    void moved() override;
    void setName (const juce::String& newName) override;
    /** Called, among other times, when JUCE has made the window anew (a new X window). */
    void parentHierarchyChanged() override;

private:
    enum class Phase
    {
        waitingForFrame, // on the desktop, not mapped: the manager's frame asked for
        settling,        // mapped: waiting for the manager's place to hold still, then moving it
        shown            // in place: only the paint buffer and the size hints kept
    };

    static constexpr int stepMs = 20;
    // A manager that offers the frame answers within milliseconds (asked again when an answer
    // goes unseen); one that answers later than this finds the window mapped already, and
    // the place is mended once it is mapped.
    static constexpr int maxFrameWaitMs = 500;
    static constexpr int frameAskAgainMs = 100;
    // The manager's place counts once it has held this long; a manager that keeps moving
    // the window, or never answers a move, is left alone after the longest wait.
    static constexpr int settledAfterMs = 100;
    static constexpr int maxSettleMs = 3000;
    static constexpr int maxMoves = 3;
    // Under JUCE's 3 s after which an unused paint buffer is dropped.
    static constexpr int keepPaintBufferMs = 2000;
    // Asks for the limits back after the same out-of-limits size, before giving up on a
    // manager that keeps it (a maximised or tiled window, say).
    static constexpr int maxLimitAsks = 2;

    juce::AudioProcessorEditor* getEditor() const;
    void timerCallback() override;
    void waitForFrame();
    juce::Rectangle<int> usableArea() const;
    juce::BorderSize<int> aroundEditor (juce::Component& editor) const;
    void updateSizeLimits();
    void keepSizeLimits();
    void setTitleForTools();
    std::optional<juce::Point<int>> sizeWithinLimits() const;
    void keepWithinSizeLimits();
    void placeAndShow();
    void settle();
    void setBoundsAnew (juce::Rectangle<int> bounds);
    void finishPlacing();
    bool fitEditorInto (juce::Rectangle<int> wholeArea, juce::BorderSize<int> frame);

    Phase phase = Phase::waitingForFrame;
    std::optional<juce::Point<int>> stored; // where the client area was left, when known
    int waitedMs = 0, steadyMs = 0, moves = 0;
    std::optional<X11Window::Placement> lastPlacement;
    juce::Point<int> lastRequest; // the last place asked of the manager (for the frame's corner)
    juce::Point<int> placeWhenAsked; // where the client area was when it was asked
    juce::Point<int> minimumSize, maximumSize; // the window's, from the editor's limits
    juce::Point<int> refusedSize;
    int limitAsks = 0;
};
