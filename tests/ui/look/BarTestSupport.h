#pragma once

// Small helpers shared by the bar tests: synthetic mouse events and recording
// implementations of the view control interfaces.
#include "support/MessageLoop.h"
#include "ui/spectrum/ISpectrumControls.h"
#include "ui/views/IOscilloscopeControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bartest
{
/** A mouse event at a position in eventComponent's coordinates, as a mouse listener receives it. */
inline juce::MouseEvent mouseAt (juce::Component& eventComponent, juce::Point<float> position,
                                 juce::ModifierKeys mods = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &eventComponent, &eventComponent, now, position, now, 1, false);
}

/** Writes a rendered image as <name>.png into $OVELIN_TEST_DUMP_DIR when that is set
    (to look at what a test rendered); does nothing otherwise. */
inline void dumpIfAsked (const juce::Image& image, const juce::String& name)
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("OVELIN_TEST_DUMP_DIR", {});
    if (dir.isEmpty())
        return;
    juce::File file (juce::File (dir).getChildFile (name + ".png"));
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}

/** Colours equal within one step per channel: alpha blending rounds either way. */
inline bool nearlyEqual (juce::Colour a, juce::Colour b, int tolerance = 1)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

/** Runs the message loop for a while. JUCE stops it once the time is up, whether or not a
    timer's tick or an event from the X server or another thread came by then on a busy machine
    (what this thread posted is handled in the first round on Linux, but that is how JUCE 7
    happens to work, not what it promises): to wait for something, use pumpUntil or runPosted. */
inline void pump (int ms = 40)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** Runs the message loop until the condition holds or the time is up. The default give-up
    lies far beyond what a loaded machine takes for a posted message or a timer's tick. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 30000)
{
    return ovelin::test::pumpMessagesUntil (condition, timeoutMs);
}

// A click posted by triggerClick, a change message, a modal box's result: handled once it returns.
using ovelin::test::runPosted;

/** Counts a component's repaint requests without a window: installed as its cached
    image (owned by the component from then on), it is told of every repaint of the
    visible component and paints it directly. */
class RepaintCounter : public juce::CachedComponentImage
{
public:
    /** Makes the component visible, installs a counter and returns it, counting from zero. */
    static RepaintCounter& installOn (juce::Component& c)
    {
        auto* counter = new RepaintCounter (c);
        c.setVisible (true);
        c.setCachedComponentImage (counter);
        counter->count = 0;
        return *counter;
    }

    void paint (juce::Graphics& g) override { component.paintEntireComponent (g, true); }
    bool invalidateAll() override { ++count; areas.add (component.getLocalBounds()); return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { ++count; areas.add (area); return true; }
    void releaseResources() override {}

    /** Forgets what was counted so far. */
    void reset() { count = 0; areas.clear(); }

    int count = 0;
    juce::RectangleList<int> areas; // what the repaints asked for, in the component's coordinates

private:
    explicit RepaintCounter (juce::Component& c) : component (c) {}
    juce::Component& component;
};

/** The shared view controls as plain state, with a log of the calls. */
template <typename Base>
class RecordingViewControls : public Base
{
public:
    void setPrimaryVisible (bool v) override { primaryVisible = v; log.push_back ("primary"); }
    void setSecondaryVisible (bool v) override { secondaryVisible = v; log.push_back ("secondary"); }
    void setGhostVisible (bool v) override { ghostVisible = v; log.push_back ("ghost"); }
    void setFrozen (bool f) override { frozen = f; log.push_back ("frozen"); }
    bool isFrozen() const override { return frozen; }
    void setChannelMode (int m) override { channelMode = m; log.push_back ("channelMode"); }
    void setSidechainAvailable (bool a) override { sidechainAvailable = a; }
    void setReferenceOverlay (bool on) override { referenceOverlay = on; }

    bool primaryVisible = true, secondaryVisible = true, ghostVisible = false, frozen = false;
    bool sidechainAvailable = false, referenceOverlay = false;
    int channelMode = 0;
    std::vector<std::string> log;
};

class RecordingSpectrumControls : public RecordingViewControls<ISpectrumControls>
{
public:
    void setPeakHold (bool e) override { peakHold = e; }
    bool isPeakHold() const override { return peakHold; }
    void setBandAudition (bool, float, float, bool) override {}
    void saveTargetCurve() override { ++saves; }
    void loadTargetCurve (std::function<void (bool)> onResult) override { pendingLoad = std::move (onResult); }
    void clearTargetCurve() override {}
    bool hasTargetCurve() const override { return false; }
    void setTargetVisible (bool v) override { targetVisible = v; }
    bool isTargetVisible() const override { return targetVisible; }

    bool peakHold = false, targetVisible = true;
    int saves = 0;
    std::function<void (bool)> pendingLoad; // the file dialog's answer, given by the test
};

class RecordingScopeControls : public RecordingViewControls<IOscilloscopeControls>
{
public:
    void setVerticalScale (float s) override { verticalScale = s; ++verticalScaleCalls; }
    void setTimeDivision (int d) override { timeDivision = d; }
    void setSpectralColouring (bool on) override { spectral = on; }
    float getVerticalScale() const override { return verticalScale; }
    float getTimeWindowMs() const override { return 0.0f; }
    void setHostBpm (double) override {}
    bool isSpectralColouring() const override { return spectral; }
    void setSplitView (bool) override {}
    bool isSplitView() const override { return false; }
    void setDbCursorEnabled (bool) override {}
    bool isDbCursorEnabled() const override { return true; }
    void setBrightness (float) override {}
    float getBrightness() const override { return 1.0f; }

    float verticalScale = 0.0f;
    int verticalScaleCalls = 0;
    int timeDivision = -1;
    bool spectral = false;
};
} // namespace bartest
