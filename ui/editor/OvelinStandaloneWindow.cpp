#include "ui/editor/OvelinStandaloneWindow.h"

namespace
{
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

/** A size as the rectangle the size hints take. */
juce::Rectangle<int> limitsOf (juce::Point<int> size) { return { size.x, size.y }; }
} // namespace

void OvelinStandaloneWindow::show()
{
    setWantsKeyboardFocus (false);
    if (auto* props = getPluginHolder()->settings.get(); props != nullptr && props->containsKey ("windowX") && props->containsKey ("windowY"))
        stored = juce::Point<int> (props->getIntValue ("windowX"), props->getIntValue ("windowY"));
    // No bounds constrainer: JUCE would write size hints of its own from it on every configure
    // event, a pixel off the limits at a display scale of 2 where the manager's frame is odd
    // (it takes the frame in whole logical pixels). JUCE's standalone window has one only for
    // the resizing that the system's title bar leaves to the window manager on this platform.
    setConstrainer (nullptr);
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

void OvelinStandaloneWindow::resized()
{
    StandaloneFilterWindow::resized();
    updateSizeLimits();
    keepWithinSizeLimits();
}

void OvelinStandaloneWindow::moved()
{
    StandaloneFilterWindow::moved();
    // JUCE rewrites the size hints without limits whenever it moves or sizes the window.
    updateSizeLimits();
}

void OvelinStandaloneWindow::setName (const juce::String& newName)
{
    StandaloneFilterWindow::setName (newName);
    setTitleForTools();
}

void OvelinStandaloneWindow::parentHierarchyChanged()
{
    StandaloneFilterWindow::parentHierarchyChanged();
    setTitleForTools();
    updateSizeLimits();
}

juce::AudioProcessorEditor* OvelinStandaloneWindow::getEditor() const
{
    auto* processor = getAudioProcessor();
    return processor != nullptr ? processor->getActiveEditor() : nullptr;
}

void OvelinStandaloneWindow::timerCallback()
{
    keepSizeLimits();
    if (phase == Phase::shown)
        repaint (0, 0, 1, 1);
    else if (phase == Phase::waitingForFrame)
        waitForFrame();
    else
        settle();
}

void OvelinStandaloneWindow::waitForFrame()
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
juce::Rectangle<int> OvelinStandaloneWindow::usableArea() const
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
juce::BorderSize<int> OvelinStandaloneWindow::aroundEditor (juce::Component& editor) const
{
    const auto at = getLocalArea (&editor, editor.getLocalBounds());
    return { at.getY(), at.getX(), juce::jmax (0, getHeight() - at.getBottom()), juce::jmax (0, getWidth() - at.getRight()) };
}

void OvelinStandaloneWindow::updateSizeLimits()
{
    auto* peer = getPeer();
    auto* editor = getEditor();
    auto* limits = editor != nullptr ? editor->getConstrainer() : nullptr;
    if (peer == nullptr || limits == nullptr)
        return;

    const auto around = aroundEditor (*editor);
    minimumSize = { limits->getMinimumWidth() + around.getLeftAndRight(), limits->getMinimumHeight() + around.getTopAndBottom() };
    maximumSize = { limits->getMaximumWidth() + around.getLeftAndRight(), limits->getMaximumHeight() + around.getTopAndBottom() };
    X11Window::setSizeLimits (*peer, limitsOf (minimumSize), limitsOf (maximumSize));
}

/** Puts the size hints back where JUCE replaced them with bare ones without moving or sizing
    the window (it does when it makes its paint buffer anew, on the first paint among other
    times), which the window is not told of. */
void OvelinStandaloneWindow::keepSizeLimits()
{
    auto* peer = getPeer();
    if (peer != nullptr && minimumSize.x > 0 && ! X11Window::hasSizeLimits (*peer, limitsOf (minimumSize), limitsOf (maximumSize)))
        X11Window::setSizeLimits (*peer, limitsOf (minimumSize), limitsOf (maximumSize));
}

void OvelinStandaloneWindow::setTitleForTools()
{
    if (auto* peer = getPeer())
        X11Window::setTitle (*peer, getName());
}

/** The nearest size within the window's limits, none while it has no limits yet. */
std::optional<juce::Point<int>> OvelinStandaloneWindow::sizeWithinLimits() const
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
void OvelinStandaloneWindow::keepWithinSizeLimits()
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

void OvelinStandaloneWindow::placeAndShow()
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
void OvelinStandaloneWindow::settle()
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
    if (off.isOrigin())
        return finishPlacing();

    // The move goes through JUCE, so that what it holds as the window's place stays true
    // (it sets that place again now and then). JUCE sends its bounds less the frame it
    // knows, and a manager that follows the window's gravity puts the frame there: the
    // first request is the target less the real frame; a manager that takes it otherwise
    // is asked again by what remains. A manager held up by a busy machine may not have
    // moved the window yet (or dropped the request): it is asked again for the same place,
    // as what remains would then count the move twice.
    const bool unanswered = moves > 0 && now->client.getPosition() == placeWhenAsked;
    if (! unanswered)
    {
        if (moves >= maxMoves)
            return finishPlacing();
        lastRequest = moves == 0 ? target.getPosition() - juce::Point<int> (now->frame.getLeft(), now->frame.getTop())
                                 : lastRequest + off;
        ++moves;
    }
    const auto known = frameOf (peer);
    const juce::Point<int> knownOffset (known.getLeft(), known.getTop());
    // With the size X reports: JUCE may not have heard yet of a resize by the user or the
    // manager, and would undo it.
    setBoundsAnew (now->client.withPosition (lastRequest + knownOffset));
    placeWhenAsked = now->client.getPosition();
    steadyMs = 0;
}

/** Sets the window's bounds and sends them to X even where JUCE holds them already
    (it skips those, and they may not be where the window is): moved away and back. */
void OvelinStandaloneWindow::setBoundsAnew (juce::Rectangle<int> bounds)
{
    if (getBounds() == bounds)
        setBounds (bounds.translated (1, 0));
    setBounds (bounds);
}

void OvelinStandaloneWindow::finishPlacing()
{
    phase = Phase::shown;
    startTimer (keepPaintBufferMs);
}

/** Shrinks the editor, within its own limits, until the window with its frame fits the
    area with a pixel to spare each way (a stored editor size may be larger than this
    screen, or fill it exactly). True when it changed. */
bool OvelinStandaloneWindow::fitEditorInto (juce::Rectangle<int> wholeArea, juce::BorderSize<int> frame)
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
