// The standalone program's application: JUCE's standalone window and plug-in holder, with
// the four device inputs the reference input needs, the audio settings reachable from the
// editor's help menu, and the system's title bar (the editor switches it on). Compiled into
// the standalone program only (JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP).
#include "platform/Folders.h"
#include "platform/X11Window.h"
#include "ui/editor/StandaloneDeviceSettings.h"
#include "ui/editor/StandaloneHooks.h"
#include "ui/editor/StandaloneSidechainAdapter.h"

// The window's header expects these modules in front of it, as JUCE's own application has them.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <cmath>
#include <optional>

namespace
{
/** The audio settings: device, rate and block size, up to four inputs (1 and 2 the main
    input, 3 and 4 the reference input) and two outputs, and the input mute that JUCE starts
    with as its guard against a feedback loop. */
class AudioSettingsContent : public juce::Component
{
public:
    explicit AudioSettingsContent (juce::StandalonePluginHolder& holder)
        : selector (holder.deviceManager, 0, StandaloneSidechainAdapter::deviceInputs,
                    0, StandaloneSidechainAdapter::deviceOutputs, false, false, true, false)
    {
        muteInput.getToggleStateValue().referTo (holder.getMuteInputValue());
        muteInput.setButtonText ("Mute audio input (avoids a feedback loop from speakers to microphone)");
        note.setText ("Inputs 1+2: the signal to analyse. Inputs 3+4: the reference (REF, GHOST).",
                      juce::dontSendNotification);
        addAndMakeVisible (selector);
        addAndMakeVisible (muteInput);
        addAndMakeVisible (note);
        setSize (520, 560);
    }

    /** The dialog's title for EWMH tools, whenever its window is made anew. */
    void parentHierarchyChanged() override
    {
        if (auto* peer = getPeer())
            X11Window::setTitle (*peer, getTopLevelComponent()->getName());
    }

    void resized() override
    {
        auto area = getLocalBounds().reduced (8);
        note.setBounds (area.removeFromBottom (24));
        muteInput.setBounds (area.removeFromBottom (28));
        selector.setBounds (area);
    }

private:
    juce::AudioDeviceSelectorComponent selector;
    juce::ToggleButton muteInput;
    juce::Label note;
};

/** Where a window of this size goes on a screen's usable area, given the frame the window
    manager puts around it: at the stored place of its client area when the window with its
    frame fits there, moved onto the area when it would reach past an edge, centred (frame
    included) when there is no stored place. A window larger than the area keeps its top-left
    corner on it. */
juce::Rectangle<int> placeOnScreen (juce::Rectangle<int> client, juce::BorderSize<int> frame,
                                    juce::Rectangle<int> area, std::optional<juce::Point<int>> stored)
{
    auto outer = frame.addedTo (client).withCentre (area.getCentre());
    if (stored)
    {
        outer = frame.addedTo (client.withPosition (*stored));
        outer.setPosition (juce::jmin (outer.getX(), area.getRight() - outer.getWidth()),
                           juce::jmin (outer.getY(), area.getBottom() - outer.getHeight()));
    }
    outer.setPosition (juce::jmax (outer.getX(), area.getX()), juce::jmax (outer.getY(), area.getY()));
    return frame.subtractedFrom (outer);
}

/** The window manager's frame around a window, none while it is not known. */
juce::BorderSize<int> frameOf (const juce::ComponentPeer* peer)
{
    if (peer != nullptr)
        if (const auto frame = peer->getFrameSizeIfPresent())
            return *frame;
    return {};
}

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
      shown) as the window's size hints, rewritten whenever the window's size changes. A
      manager that sizes the window past them anyway (icewm, fluxbox on a program's request)
      is asked for the nearest size within them, so the editor always fills the window.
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
    void show()
    {
        setWantsKeyboardFocus (false);
        if (auto* props = getPluginHolder()->settings.get(); props != nullptr && props->containsKey ("windowX") && props->containsKey ("windowY"))
            stored = juce::Point<int> (props->getIntValue ("windowX"), props->getIntValue ("windowY"));
        if (! isOnDesktop())
            addToDesktop();
        updateSizeLimits();
        setTitleForTools();

        auto* peer = getPeer();
        if (peer != nullptr && X11Window::requestFrameExtents (*peer))
        {
            phase = Phase::waitingForFrame;
            startTimer (stepMs);
        }
        else
        {
            placeAndShow();
        }
    }

    void resized() override
    {
        StandaloneFilterWindow::resized();
        updateSizeLimits();
        keepWithinSizeLimits();
    }

    void moved() override
    {
        StandaloneFilterWindow::moved();
        // JUCE rewrites the size hints without limits whenever it moves or sizes the window.
        updateSizeLimits();
    }

    void setName (const juce::String& newName) override
    {
        StandaloneFilterWindow::setName (newName);
        setTitleForTools();
    }

    /** Called, among other times, when JUCE has made the window anew (a new X window). */
    void parentHierarchyChanged() override
    {
        StandaloneFilterWindow::parentHierarchyChanged();
        setTitleForTools();
        updateSizeLimits();
    }

private:
    enum class Phase
    {
        waitingForFrame, // on the desktop, not mapped: the manager's frame asked for
        settling,        // mapped: waiting for the manager's place to hold still, then moving it
        shown            // in place: only the paint buffer kept
    };

    static constexpr int stepMs = 20;
    // A manager that offers the frame answers within milliseconds (asked again when an answer
    // goes unseen); one that answers later than this finds the window mapped already, and
    // the place is mended once it is mapped.
    static constexpr int maxFrameWaitMs = 500;
    static constexpr int frameAskAgainMs = 100;
    // The manager's place counts once it has held this long; a manager that keeps moving
    // the window is left alone after the longest wait.
    static constexpr int settledAfterMs = 100;
    static constexpr int maxSettleMs = 3000;
    static constexpr int maxMoves = 3;
    // Under JUCE's 3 s after which an unused paint buffer is dropped.
    static constexpr int keepPaintBufferMs = 2000;
    // Asks for the limits back after the same out-of-limits size, before giving up on a
    // manager that keeps it (a maximised or tiled window, say).
    static constexpr int maxLimitAsks = 2;

    juce::AudioProcessorEditor* getEditor() const
    {
        auto* processor = getAudioProcessor();
        return processor != nullptr ? processor->getActiveEditor() : nullptr;
    }

    void timerCallback() override
    {
        if (phase == Phase::shown)
            repaint (0, 0, 1, 1);
        else if (phase == Phase::waitingForFrame)
            waitForFrame();
        else
            settle();
    }

    void waitForFrame()
    {
        waitedMs += stepMs;
        // A manager may announce an empty frame before the real one.
        if (! frameOf (getPeer()).isEmpty() || getPeer() == nullptr || waitedMs >= maxFrameWaitMs)
            placeAndShow();
        else if (waitedMs % frameAskAgainMs == 0)
            // On a busy machine an answer is now and then never seen (openbox, about one start
            // in ten under load); asked again, the manager sets the property anew.
            X11Window::requestFrameExtents (*getPeer());
    }

    /** The usable area of the screen the window belongs on: the work area where the manager
        sets one, on the display of the stored place (else the main display). */
    juce::Rectangle<int> usableArea() const
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const auto* display = stored ? displays.getDisplayForPoint (*stored) : nullptr;
        if (display == nullptr)
            display = displays.getPrimaryDisplay();
        if (display == nullptr)
            return {};

        auto area = display->totalArea;
        if (auto* peer = getPeer())
            if (const auto work = X11Window::workArea (*peer); work && work->intersects (area))
                area = work->getIntersection (area);
        return area;
    }

    /** Everything of the window that is not the editor: the notice band, a content border. */
    juce::BorderSize<int> aroundEditor (juce::Component& editor) const
    {
        const auto at = getLocalArea (&editor, editor.getLocalBounds());
        return { at.getY(), at.getX(), juce::jmax (0, getHeight() - at.getBottom()), juce::jmax (0, getWidth() - at.getRight()) };
    }

    void updateSizeLimits()
    {
        auto* peer = getPeer();
        auto* editor = getEditor();
        auto* limits = editor != nullptr ? editor->getConstrainer() : nullptr;
        if (peer == nullptr || limits == nullptr)
            return;

        const auto around = aroundEditor (*editor);
        minimumSize = { limits->getMinimumWidth() + around.getLeftAndRight(), limits->getMinimumHeight() + around.getTopAndBottom() };
        maximumSize = { limits->getMaximumWidth() + around.getLeftAndRight(), limits->getMaximumHeight() + around.getTopAndBottom() };
        X11Window::setSizeLimits (*peer, { minimumSize.x, minimumSize.y }, { maximumSize.x, maximumSize.y });

        // JUCE writes the hints again from this constrainer whenever X reports the window's
        // place, as the scale times the constrainer's size less the frame in logical pixels:
        // the same limits in its terms are the window's plus the frame divided by the scale.
        // Where that is not a whole pixel, the least size is rounded up and the largest down,
        // so the sizes JUCE's hints allow lie within the limits, at most a pixel short of them.
        if (auto* windowLimits = getConstrainer())
        {
            const auto frame = frameOf (peer);
            const auto scale = peer->getPlatformScaleFactor();
            const auto up = [scale] (int sides) { return (int) std::ceil (sides / scale - 1.0e-9); };
            const auto down = [scale] (int sides) { return (int) std::floor (sides / scale + 1.0e-9); };
            windowLimits->setSizeLimits (minimumSize.x + up (frame.getLeftAndRight()), minimumSize.y + up (frame.getTopAndBottom()),
                                        maximumSize.x + down (frame.getLeftAndRight()), maximumSize.y + down (frame.getTopAndBottom()));
        }
    }

    void setTitleForTools()
    {
        if (auto* peer = getPeer())
            X11Window::setTitle (*peer, getName());
    }

    /** The nearest size within the window's limits, none while it has no limits yet. */
    std::optional<juce::Point<int>> sizeWithinLimits() const
    {
        if (minimumSize.x <= 0 || maximumSize.x < minimumSize.x || maximumSize.y < minimumSize.y)
            return std::nullopt;
        return juce::Point<int> (juce::jlimit (minimumSize.x, maximumSize.x, getWidth()),
                                 juce::jlimit (minimumSize.y, maximumSize.y, getHeight()));
    }

    /** A window sized past its limits by a manager that ignores the size hints asks for the
        nearest size within them, once the manager's configure event has been handled (and
        only if the size is still past them then: the editor may have resized the window
        meanwhile). */
    void keepWithinSizeLimits()
    {
        const auto within = sizeWithinLimits();
        const juce::Point<int> size (getWidth(), getHeight());
        if (phase == Phase::waitingForFrame || ! within || *within == size)
        {
            limitAsks = 0;
            return;
        }
        limitAsks = size == refusedSize ? limitAsks + 1 : 1;
        refusedSize = size;
        if (limitAsks > maxLimitAsks)
            return;

        juce::Component::SafePointer<OvelinStandaloneWindow> window (this);
        juce::MessageManager::callAsync ([window]
                                         {
                                             if (window == nullptr)
                                                 return;
                                             if (const auto now = window->sizeWithinLimits(); now && *now != juce::Point<int> (window->getWidth(), window->getHeight()))
                                                 window->setSize (now->x, now->y);
                                         });
    }

    void placeAndShow()
    {
        const auto area = usableArea();
        if (! area.isEmpty())
        {
            const auto frame = frameOf (getPeer());
            fitEditorInto (area, frame);
            // The window may hold these bounds already, set before the frame was known, so
            // X has them one frame off: set anew, the frame allowed for.
            setBoundsAnew (placeOnScreen (getBounds(), frame, area, stored));
        }
        setVisible (true);
        phase = Phase::settling;
        waitedMs = 0;
        startTimer (stepMs);
    }

    /** While the window settles: once the manager's place has held still, where the window
        belongs given the frame it really has, and a move there when it is not. */
    void settle()
    {
        waitedMs += stepMs;
        auto* peer = getPeer();
        const auto now = peer != nullptr ? X11Window::placementOf (*peer) : std::nullopt;
        steadyMs = now && now == lastPlacement ? steadyMs + stepMs : 0;
        lastPlacement = now;
        if (waitedMs >= maxSettleMs || peer == nullptr)
            return finishPlacing();
        if (! now || steadyMs < settledAfterMs)
            return;

        const auto area = usableArea();
        if (area.isEmpty())
            return finishPlacing();
        if (moves == 0 && fitEditorInto (area, now->frame))
        {
            steadyMs = 0; // the new size reaches the window first
            return;
        }

        const auto target = placeOnScreen (now->client, now->frame, area, stored);
        const auto off = target.getPosition() - now->client.getPosition();
        if (off.isOrigin() || moves >= maxMoves)
            return finishPlacing();

        // The move goes through JUCE, so that what it holds as the window's place stays true
        // (it sets that place again now and then). JUCE sends its bounds less the frame it
        // knows, and a manager that follows the window's gravity puts the frame there: the
        // first request is the target less the real frame; a manager that takes it otherwise
        // is asked again by what remains.
        const auto known = frameOf (peer);
        const juce::Point<int> knownOffset (known.getLeft(), known.getTop());
        lastRequest = moves == 0 ? target.getPosition() - juce::Point<int> (now->frame.getLeft(), now->frame.getTop())
                                 : lastRequest + off;
        // With the size X reports: JUCE may not have heard yet of a resize by the user or the
        // manager, and would undo it.
        setBoundsAnew (now->client.withPosition (lastRequest + knownOffset));
        ++moves;
        steadyMs = 0;
    }

    /** Sets the window's bounds and sends them to X even where JUCE holds them already
        (it skips those, and they may not be where the window is): moved away and back. */
    void setBoundsAnew (juce::Rectangle<int> bounds)
    {
        if (getBounds() == bounds)
            setBounds (bounds.translated (1, 0));
        setBounds (bounds);
    }

    void finishPlacing()
    {
        phase = Phase::shown;
        startTimer (keepPaintBufferMs);
    }

    /** Shrinks the editor, within its own limits, until the window with its frame fits the
        area with a pixel to spare each way (a stored editor size may be larger than this
        screen, or fill it exactly). True when it changed. */
    bool fitEditorInto (juce::Rectangle<int> wholeArea, juce::BorderSize<int> frame)
    {
        const auto area = wholeArea.withTrimmedRight (1).withTrimmedBottom (1);
        const auto outer = frame.addedTo (getBounds());
        auto* editor = getEditor();
        if (editor == nullptr || (outer.getWidth() <= area.getWidth() && outer.getHeight() <= area.getHeight()))
            return false;

        int width = juce::jmin (editor->getWidth(), editor->getWidth() - (outer.getWidth() - area.getWidth()));
        int height = juce::jmin (editor->getHeight(), editor->getHeight() - (outer.getHeight() - area.getHeight()));
        if (auto* limits = editor->getConstrainer())
        {
            width = juce::jmax (width, limits->getMinimumWidth());
            height = juce::jmax (height, limits->getMinimumHeight());
        }
        if (width == editor->getWidth() && height == editor->getHeight())
            return false;
        editor->setSize (width, height); // the window follows its content's size
        return true;
    }

    Phase phase = Phase::waitingForFrame;
    std::optional<juce::Point<int>> stored; // where the client area was left, when known
    int waitedMs = 0, steadyMs = 0, moves = 0;
    std::optional<X11Window::Placement> lastPlacement;
    juce::Point<int> lastRequest; // the last place asked of the manager (for the frame's corner)
    juce::Point<int> minimumSize, maximumSize; // the window's, from the editor's limits
    juce::Point<int> refusedSize;
    int limitAsks = 0;
};

class OvelinStandaloneApp : public juce::JUCEApplication
{
public:
    OvelinStandaloneApp() = default;

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // Installed before the window builds the editor, which offers "Audio Settings..." in
        // its help menu only when an opener exists.
        StandaloneHooks::setAudioSettingsOpener ([this] { showAudioSettings(); });

        // Four inputs, two outputs: the device opens the reference input too.
        juce::Array<juce::StandalonePluginHolder::PluginInOuts> channels;
        channels.add ({ (short) StandaloneSidechainAdapter::deviceInputs, (short) StandaloneSidechainAdapter::deviceOutputs });
        mainWindow = std::make_unique<OvelinStandaloneWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            &deviceSettings, false, juce::String(), nullptr, channels);

        auto* holder = mainWindow->getPluginHolder();
        adapter = std::make_unique<StandaloneSidechainAdapter> (*holder->processor);
        holder->player.setProcessor (adapter.get());

        mainWindow->show();
    }

    void shutdown() override
    {
        StandaloneHooks::setAudioSettingsOpener ({});
        if (mainWindow != nullptr)
            mainWindow->getPluginHolder()->player.setProcessor (nullptr);
        mainWindow = nullptr;
        adapter = nullptr;
        deviceSettings.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->getPluginHolder()->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
                                         {
                                             if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
        }
        else
        {
            quit();
        }
    }

private:
    void showAudioSettings()
    {
        if (mainWindow == nullptr)
            return;

        juce::DialogWindow::LaunchOptions o;
        o.content.setOwned (new AudioSettingsContent (*mainWindow->getPluginHolder()));
        o.dialogTitle = "Audio Settings";
        o.dialogBackgroundColour = o.content->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        o.escapeKeyTriggersCloseButton = true;
        o.useNativeTitleBar = true;
        o.resizable = false;
        o.launchAsync();
    }

    StandaloneDeviceSettings deviceSettings { StandaloneDeviceSettings::getDefaultFile() };
    std::unique_ptr<StandaloneSidechainAdapter> adapter;
    std::unique_ptr<OvelinStandaloneWindow> mainWindow; // dies before the adapter
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    // JUCE turns HOME and the XDG folders into text without checking their bytes; invalid
    // ones count as unset, for JUCE as for the rest of the program.
    Folders::dropInvalidFolderVariables();
    return new OvelinStandaloneApp();
}
