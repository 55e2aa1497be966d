/*
 * Tests how the spectrum view turns mouse input into audition filters, level-range changes, hints
 * and cursor readouts. Each test drives a 1000 x 600 SpectrumAnalyzer through hand-made JUCE mouse
 * events. Its audition callbacks record every call and forward it to an OvelinDSP, so both the
 * view's arguments and the DSP slot's resulting state are checked. Plot-area presses go to
 * onAudition, band-strip presses (y 3..19) go to onBandAudition, and Ctrl+wheel goes to
 * onDbRangeChanged.
 */
#include "engine/OvelinDSP.h"
#include "ui/look/HintManager.h"
#include "ui/spectrum/CursorReadout.h"
#include "ui/spectrum/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Mods = juce::ModifierKeys;

// Every pixel constant below depends on this layout, which SetUp asserts before any test runs.
constexpr int viewWidth = 1000, viewHeight = 600; // plot (40, 24, 938, 550)
constexpr float plotX = 40.0f, plotY = 24.0f, plotW = 938.0f, plotH = 550.0f;

// Frequencies come out of the axis mapping in single precision: a few parts per million.
constexpr float relativeTolerance = 1.0e-5f;

// Builds an event at (x, y) in the component's own coordinates, with the same point and time as
// its mouse-down, and a click count of 1, marked not dragged.
juce::MouseEvent mouseAt (juce::Component& c, float x, float y, Mods mods = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, { x, y },
                             now, 1, false);
}

const Mods left (Mods::leftButtonModifier);
const Mods right (Mods::rightButtonModifier);
const Mods ctrlLeft (Mods::leftButtonModifier | Mods::ctrlModifier);
const Mods ctrl (Mods::ctrlModifier);

/** x of a frequency on the default logarithmic 20 Hz .. 20 kHz axis, in view pixels. */
float xOf (float hz)
{
    // The log fraction of 20 Hz .. 20 kHz maps onto the plot width. For example, 632 Hz (20 *
    // sqrt(1000)) gives half of log2(1000), so x = 40 + 469 = 509. Also, 2 kHz gives 2/3 of the
    // width.
    return plotX + plotW * std::log2 (hz / 20.0f) / std::log2 (1000.0f);
}

struct PlotCall
{
    bool active;
    float frequency, q;
};

struct BandCall
{
    bool active;
    float centre, q;
    bool reject;
};

/** A view at the Part's example size, its callbacks wired as the editor wires them: into a
    DSP's audition slots, recording every call on the way. */
class SpectrumMouse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With the timer stopped, analysis frames and repaints happen only when a test calls
        // timerCallback.
        view.stopTimer(); // the test steps the timer itself
        view.setVisible (true);
        view.setSize (viewWidth, viewHeight);
        // The test aborts here if the plot bounds differ, since xOf and every expected Q and level
        // assume them.
        ASSERT_EQ (view.getPlotBounds(), juce::Rectangle<float> (plotX, plotY, plotW, plotH));

        // Each call is recorded before it is forwarded, so a test can compare what the view asked
        // for with what the DSP slot ended up holding.
        view.onAudition = [this] (bool active, float frequency, float q)
        {
            plotCalls.push_back ({ active, frequency, q });
            dsp.setAuditionBandPass (active, frequency, q);
        };
        view.onBandAudition = [this] (bool active, float centre, float q, bool reject)
        {
            bandCalls.push_back ({ active, centre, q, reject });
            dsp.setAuditionFilter (active, centre, q, reject);
        };
        view.onDbRangeChanged = [this] { ++rangeChanges; };
    }

    void press (float x, float y, Mods mods) { view.mouseDown (mouseAt (view, x, y, mods)); }
    void drag (float x, float y, Mods mods) { view.mouseDrag (mouseAt (view, x, y, mods)); }
    void release (float x, float y, Mods mods) { view.mouseUp (mouseAt (view, x, y, mods)); }

    void wheel (float deltaY, Mods mods, float x = 500.0f, float y = 300.0f)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        view.mouseWheelMove (mouseAt (view, x, y, mods), details);
    }

    SpectrumAnalyzer view;
    OvelinDSP dsp;
    std::vector<PlotCall> plotCalls;
    std::vector<BandCall> bandCalls;
    int rangeChanges = 0;
};
} // namespace

TEST_F (SpectrumMouse, RightClickInThePlotAuditionsTheFrequencyWithQFromTheHeight)
{
    // Q falls linearly with height: (1 - (y - plotY) / plotH) * 9.5 + 0.5. The top edge gives 10,
    // the middle gives 0.5 * 9.5 + 0.5 = 5.25, and the bottom approaches 0.5.
    const struct { const char* what; float hz, y, q; } cases[] = {
        { "top edge", 1000.0f, plotY, 10.0f },
        { "middle", 440.0f, plotY + plotH / 2.0f, 5.25f },
        { "near the bottom", 5000.0f, plotY + plotH - 0.5f, (0.5f / plotH) * 9.5f + 0.5f },
    };

    for (const auto& c : cases)
    {
        plotCalls.clear();
        press (xOf (c.hz), c.y, right);

        ASSERT_EQ (plotCalls.size(), 1u) << c.what;
        EXPECT_TRUE (plotCalls[0].active);
        EXPECT_NEAR (plotCalls[0].frequency, c.hz, c.hz * relativeTolerance) << c.what;
        EXPECT_NEAR (plotCalls[0].q, c.q, 1.0e-4f) << c.what;

        const auto& slot = dsp.getAuditionBandPass();
        EXPECT_TRUE (slot.isEnabled());
        EXPECT_NEAR (slot.getFrequency(), c.hz, c.hz * relativeTolerance);
        EXPECT_NEAR (slot.getQ(), c.q, 1.0e-4f);
        // A plot audition is a band-pass, never a notch.
        EXPECT_FALSE (slot.isNotch());

        release (xOf (c.hz), c.y, right);
        ASSERT_EQ (plotCalls.size(), 2u);
        EXPECT_FALSE (plotCalls[1].active);
        // The release reports fixed values (1000 Hz, Q 0.5), not the last cursor position.
        EXPECT_EQ (plotCalls[1].frequency, 1000.0f);
        EXPECT_EQ (plotCalls[1].q, 0.5f);
        EXPECT_FALSE (dsp.getAuditionBandPass().isEnabled());
    }

    // Presses inside the plot never reach the band callback.
    EXPECT_TRUE (bandCalls.empty());
}

TEST_F (SpectrumMouse, RightDragFollowsTheMouseAndStopsAtTheAxisEnds)
{
    press (xOf (1000.0f), plotY + 100.0f, right);

    // Positions outside the plot clamp to the axis ends. A quarter down gives 0.75 * 9.5 + 0.5 =
    // 7.625, below the plot gives Q 0.5, and above it gives 10. On the x axis, the frequency stops
    // at 20 Hz and 20 kHz.
    const struct { const char* what; float x, y, hz, q; } steps[] = {
        { "inside", xOf (250.0f), plotY + plotH / 2.0f, 250.0f, 5.25f },
        { "beyond the right edge", plotX + plotW + 80.0f, plotY + plotH / 4.0f, 20000.0f, 7.625f },
        { "beyond the bottom", xOf (3000.0f), plotY + plotH + 50.0f, 3000.0f, 0.5f },
        { "beyond the left and top", 0.0f, 0.0f, 20.0f, 10.0f },
    };

    for (const auto& s : steps)
    {
        drag (s.x, s.y, right);
        EXPECT_TRUE (plotCalls.back().active) << s.what;
        EXPECT_NEAR (plotCalls.back().frequency, s.hz, s.hz * relativeTolerance) << s.what;
        EXPECT_NEAR (plotCalls.back().q, s.q, 1.0e-4f) << s.what;
        EXPECT_NEAR (dsp.getAuditionBandPass().getFrequency(), s.hz, s.hz * relativeTolerance) << s.what;
    }

    // A left release does not end the right-button audition; the right release does.
    release (0.0f, 0.0f, left);
    EXPECT_TRUE (dsp.getAuditionBandPass().isEnabled());
    release (0.0f, 0.0f, right);
    EXPECT_FALSE (dsp.getAuditionBandPass().isEnabled());
    // The count is one press, four drags and the right release; the left release added no call.
    EXPECT_EQ (plotCalls.size(), 1u + std::size (steps) + 1u);
}

TEST_F (SpectrumMouse, BandStripPassesWithTheLeftButtonAndRejectsWithTheRight)
{
    const struct { const char* name; float low, high; Mods button; bool reject; } cases[] = {
        { "Mid", 600.0f, 2000.0f, left, false },
        { "Air", 12000.0f, 20000.0f, right, true },
        { "Sub", 20.0f, 80.0f, right, true },
        { "Hi-Mid", 2000.0f, 6000.0f, left, false },
    };

    for (const auto& c : cases)
    {
        bandCalls.clear();
        // The geometric mean is the band's middle on the log axis, e.g. sqrt(600 * 2000) = 1095 Hz
        // for "Mid".
        const float x = xOf (std::sqrt (c.low * c.high)); // the middle of the band on the axis
        press (x, 10.0f, c.button);

        // The view reports the arithmetic centre instead. For "Mid" that is 1300 Hz, with Q = 1300
        // / 1400, about 0.93.
        const float centre = 0.5f * (c.low + c.high);
        ASSERT_EQ (bandCalls.size(), 1u) << c.name;
        EXPECT_TRUE (bandCalls[0].active);
        EXPECT_FLOAT_EQ (bandCalls[0].centre, centre) << c.name;
        EXPECT_FLOAT_EQ (bandCalls[0].q, centre / (c.high - c.low)) << c.name;
        EXPECT_EQ (bandCalls[0].reject, c.reject) << c.name;

        const auto& slot = dsp.getAuditionFilter();
        EXPECT_TRUE (slot.isEnabled());
        EXPECT_FLOAT_EQ (slot.getFrequency(), centre);
        EXPECT_EQ (slot.isNotch(), c.reject);

        // Release reports inactive with fixed values (1000 Hz, Q 1, no reject), whichever button
        // pressed.
        release (x, 10.0f, c.button);
        ASSERT_EQ (bandCalls.size(), 2u);
        EXPECT_FALSE (bandCalls[1].active);
        EXPECT_EQ (bandCalls[1].centre, 1000.0f);
        EXPECT_EQ (bandCalls[1].q, 1.0f);
        EXPECT_FALSE (bandCalls[1].reject);
        EXPECT_FALSE (slot.isEnabled());
    }

    EXPECT_TRUE (plotCalls.empty());
}

TEST_F (SpectrumMouse, DraggingAcrossTheStripMovesTheBandAndKeepsItsMode)
{
    // Band calls happen only on entering a different band. The button from the press (right, so
    // reject) carries over to later bands, and leaving the strip downward sends nothing.
    press (xOf (150.0f), 12.0f, right); // "Low", rejected
    drag (xOf (200.0f), 12.0f, right);  // still "Low": no new call
    drag (xOf (1000.0f), 12.0f, right); // "Mid"
    drag (xOf (1000.0f), 200.0f, right); // below the strip: nothing

    ASSERT_EQ (bandCalls.size(), 2u);
    EXPECT_FLOAT_EQ (bandCalls[0].centre, 190.0f);
    EXPECT_FLOAT_EQ (bandCalls[1].centre, 1300.0f);
    EXPECT_TRUE (bandCalls[1].reject);
    EXPECT_TRUE (dsp.getAuditionFilter().isNotch());
}

TEST_F (SpectrumMouse, KeptBandStaysUntilALeftClickInThePlot)
{
    // Some curves, so that the reset of the left click can be seen.
    view.setSampleRate (48000.0);
    view.timerCallback();
    juce::AudioBuffer<float> noise (2, 256);
    juce::Random random (1);

    // Seeded noise is fed, three 256-sample blocks per tick, for up to 20 ticks until a curve
    // exists. This lets the later left click be seen clearing it.
    for (int tick = 0; tick < 20 && view.getPrimaryPath().isEmpty(); ++tick)
    {
        for (int block = 0; block < 3; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    noise.setSample (ch, i, random.nextFloat() - 0.5f);

            view.pushBuffer (noise);
        }

        view.timerCallback();
    }

    ASSERT_FALSE (view.getPrimaryPath().isEmpty());

    // Ctrl with the left button keeps the band after release; only one call, the start, is
    // recorded.
    press (xOf (150.0f), 12.0f, ctrlLeft); // Ctrl+click on "Low"
    release (xOf (150.0f), 12.0f, ctrlLeft);
    ASSERT_EQ (bandCalls.size(), 1u);
    EXPECT_TRUE (dsp.getAuditionFilter().isEnabled());

    // A right click in the plot neither ends it nor resets anything.
    press (xOf (1000.0f), 300.0f, right);
    release (xOf (1000.0f), 300.0f, right);
    EXPECT_TRUE (dsp.getAuditionFilter().isEnabled());

    EXPECT_FALSE (view.getPrimaryPath().isEmpty());

    // A left click in the plot both ends the kept band and clears the analysed curves.
    press (xOf (1000.0f), 300.0f, left);
    ASSERT_EQ (bandCalls.size(), 2u);
    EXPECT_FALSE (bandCalls[1].active);
    EXPECT_FALSE (dsp.getAuditionFilter().isEnabled());
    EXPECT_TRUE (view.getPrimaryPath().isEmpty()) << "the curves start again";
}

TEST_F (SpectrumMouse, KeptBandEndsWhenAnotherBandPressIsReleased)
{
    // Pressing another band while one is kept retunes the same filter slot to the new band (Mid,
    // 1300 Hz), and releasing that press ends it.
    press (xOf (150.0f), 12.0f, ctrlLeft);
    release (xOf (150.0f), 12.0f, ctrlLeft);
    press (xOf (1000.0f), 12.0f, left);
    EXPECT_TRUE (dsp.getAuditionFilter().isEnabled());
    EXPECT_FLOAT_EQ (dsp.getAuditionFilter().getFrequency(), 1300.0f);
    release (xOf (1000.0f), 12.0f, left);
    EXPECT_FALSE (dsp.getAuditionFilter().isEnabled());
}

TEST_F (SpectrumMouse, HiddenBandStripLetsClicksFallThrough)
{
    // With the strip hidden, y 10 lies above the plot (which starts at 24), so neither callback
    // fires.
    view.setBandHints (false);
    press (xOf (1000.0f), 10.0f, left);
    press (xOf (1000.0f), 10.0f, right);
    release (xOf (1000.0f), 10.0f, right);

    EXPECT_TRUE (bandCalls.empty());
    EXPECT_TRUE (plotCalls.empty()) << "y 3..19 lies above the plot";
}

TEST_F (SpectrumMouse, CtrlWheelScalesTheLevelRange)
{
    // The wheel scales both limits about 0 dB: +1 multiplies by 0.92 (-90 becomes -82.8, 3 becomes
    // 2.76), and -1 multiplies by 1.08. A range already as narrow as -12..0 stays put, and scaling
    // stops at -120 and +12 dB. Only an actual change counts as a save.
    const struct { const char* what; float fromMin, fromMax, delta; Mods mods; float toMin, toMax; int saves; } cases[] = {
        { "narrower", -90.0f, 3.0f, 1.0f, ctrl, -82.8f, 2.76f, 1 },
        { "wider", -90.0f, 3.0f, -1.0f, ctrl, -97.2f, 3.24f, 1 },
        { "too narrow", -12.0f, 0.0f, 1.0f, ctrl, -12.0f, 0.0f, 0 },
        { "limits", -110.0f, 10.0f, -5.0f, ctrl, -120.0f, 12.0f, 1 },
        { "no delta", -90.0f, 3.0f, 0.0f, ctrl, -90.0f, 3.0f, 0 },
        { "without Ctrl", -90.0f, 3.0f, 1.0f, {}, -90.0f, 3.0f, 0 },
    };

    for (const auto& c : cases)
    {
        view.setDbRange (c.fromMin, c.fromMax);
        rangeChanges = 0;
        wheel (c.delta, c.mods);

        EXPECT_NEAR (view.getAxis().minDb, c.toMin, 1.0e-4f) << c.what;
        EXPECT_NEAR (view.getAxis().maxDb, c.toMax, 1.0e-4f) << c.what;
        EXPECT_EQ (rangeChanges, c.saves) << c.what;
    }

    // Outside the plot the wheel is not the view's.
    view.setDbRange (-90.0f, 3.0f);
    // x 10 is left of the plot at 40, so the wheel is ignored there.
    wheel (1.0f, ctrl, 10.0f, 300.0f);
    EXPECT_EQ (view.getAxis().minDb, -90.0f);
}

TEST_F (SpectrumMouse, HoverShowsOneHintPerZoneAndLeavingReleasesIt)
{
    HintManager hints;
    // The default content is what the manager shows when the view has no hint to give.
    hints.setDefaultContent ({ "HOVER", "To see tooltips" });
    view.setHintManager (&hints);

    view.mouseMove (mouseAt (view, xOf (1000.0f), 10.0f));
    EXPECT_EQ (hints.getCurrentContent().caption, "CLICK | DRAG");
    EXPECT_EQ (hints.getCurrentContent().text, "L: pass  R: reject  |  Cmd: keep");

    view.mouseMove (mouseAt (view, xOf (1000.0f), 300.0f));
    EXPECT_EQ (hints.getCurrentContent().caption, "R CLICK | DRAG");
    EXPECT_EQ (hints.getCurrentContent().text, "Audition freq  |  Change Q");

    view.mouseExit (mouseAt (view, 2000.0f, 2000.0f));
    EXPECT_EQ (hints.getCurrentContent().caption, "HOVER");

    view.mouseMove (mouseAt (view, xOf (1000.0f), 300.0f));
    // Moving from the plot into the left margin hands the hint back to the default, just as
    // leaving the view does.
    view.mouseMove (mouseAt (view, 5.0f, 300.0f)); // the left margin: zone 0
    EXPECT_EQ (hints.getCurrentContent().caption, "HOVER");

    view.setHintManager (nullptr);
}

TEST_F (SpectrumMouse, ReadoutTextsForCursorPositions)
{
    // Frequencies from the logarithmic axis 20 Hz .. 20 kHz over the plot's 938 px, levels from
    // -90 .. +3 dB over its 550 px (whole plot, or each half in split view).
    const struct { float x, y; bool split; const char* frequency; const char* level; const char* note; } cases[] = {
        { plotX, plotY, false, "20 Hz", "3.0 dB", "D#0 +49\xc2\xa2" },
        { plotX + plotW / 2.0f, plotY + plotH / 2.0f, false, "632 Hz", "-43.5 dB", "D#5 +28\xc2\xa2" },
        { plotX + plotW * 2.0f / 3.0f, plotY + plotH - 1.0f, false, "2.00 kHz", "-89.8 dB", "B6 +21\xc2\xa2" },
        { plotX + plotW * 2.0f / 3.0f, plotY + plotH / 4.0f, true, "2.00 kHz", "-43.5 dB", "B6 +21\xc2\xa2" },
        { plotX + plotW / 2.0f, plotY + plotH / 2.0f, true, "632 Hz", "3.0 dB", "D#5 +28\xc2\xa2" },
        { plotX + plotW * 2.0f / 3.0f, plotY + plotH * 0.75f, true, "2.00 kHz", "-43.5 dB", "B6 +21\xc2\xa2" },
    };

    for (const auto& c : cases)
    {
        view.setSplitView (c.split);
        view.mouseMove (mouseAt (view, c.x, c.y));

        ASSERT_TRUE (view.isCursorVisible());
        EXPECT_EQ (CursorReadout::frequencyText (view.getCursorFrequency()), juce::String (c.frequency)) << c.x;
        EXPECT_EQ (CursorReadout::levelText (view.getCursorLevelDb()), juce::String (c.level)) << c.y;
        // The expected note text is read as UTF-8 so that it compares character for character with
        // the readout's string.
        EXPECT_EQ (CursorReadout::noteNameForFrequency (view.getCursorFrequency()),
                   juce::String (juce::CharPointer_UTF8 (c.note)))
            << c.x;
    }

    // Outside the plot and on leaving the view the readout hides.
    view.mouseMove (mouseAt (view, 10.0f, 300.0f));
    EXPECT_FALSE (view.isCursorVisible());
    view.mouseMove (mouseAt (view, 500.0f, 300.0f));
    view.mouseExit (mouseAt (view, 500.0f, 700.0f));
    EXPECT_FALSE (view.isCursorVisible());

    // A right press starts the audition and hides the readout.
    view.mouseMove (mouseAt (view, 500.0f, 300.0f));
    // The press comes right after a move inside the plot, so the readout was visible until the
    // audition started.
    press (500.0f, 300.0f, right);
    EXPECT_FALSE (view.isCursorVisible());
    EXPECT_TRUE (view.isAuditionActive());
}

TEST_F (SpectrumMouse, AuditionLabelAndMarkerFollowTheFilter)
{
    // 0.9 of the height gives Q = 0.1 * 9.5 + 0.5 = 1.45.
    press (xOf (1500.0f), plotY + plotH * 0.9f, right); // Q 1.45: wide enough that a marker point lies near fc
    EXPECT_EQ (view.getAuditionLabel(), "1.5 kHz");

    // The marker is the response of the two band-pass stages: its highest point at fc (0 dB,
    // 17.7 px below the plot top for -90 .. +3 dB), falling off on both sides.
    const auto bounds = view.getAuditionMarker().getBounds();
    // The marker is in plot coordinates. Its peak sits at 0 dB, which is 3/93 of the height below
    // the top for a -90..+3 range (550 * 3 / 93 = 17.7 px), and it spans the plot's full width
    // down to the bottom.
    EXPECT_NEAR (bounds.getY(), plotH * 3.0f / 93.0f, 0.5f);
    EXPECT_NEAR (bounds.getBottom(), plotH, 0.01f);
    EXPECT_NEAR (bounds.getX(), 0.0f, 0.01f);
    EXPECT_NEAR (bounds.getRight(), plotW, 0.01f);

    drag (xOf (440.0f), plotY + plotH, right);
    EXPECT_EQ (view.getAuditionLabel(), "440 Hz");

    // Releasing clears the marker as well as the audition.
    release (xOf (440.0f), plotY + plotH, right);
    EXPECT_TRUE (view.getAuditionMarker().isEmpty());
    EXPECT_FALSE (view.isAuditionActive());
}
