// The oscilloscope under the mouse: the level readout (values, texts, box, drawing), the hover
// hint, wheel zoom about the mouse, horizontal scrolling, the scrollbar and the plot drag.
#include "OscilloscopeTestSupport.h"

#include "ui/look/HintManager.h"

#include <cmath>

using namespace scopetest;

class OscilloscopeMouse : public ScopeFixture
{
protected:
    void hover (float x, float y) { view.mouseMove (mouseAt (view, { x, y })); }

    void wheel (float x, float deltaX, float deltaY)
    {
        view.mouseWheelMove (mouseAt (view, { x, 100.0f }), juce::MouseWheelDetails { deltaX, deltaY, false, false, false });
    }
};

TEST_F (OscilloscopeMouse, ReadoutGivesTheLevelATraceNeedsToReachTheCursor)
{
    // Plot 40, 24, 538 x 250: centre row 149, half-height 125; split halves centred at 86.5 and 211.5.
    struct Case { float y, scale; bool split; const char* level; const char* amplitude; };

    for (const auto& c : { Case { 149.0f, 0.75f, false, "-inf dB", "0.000" },
                           Case { 24.0f, 1.0f, false, "0.0 dB", "1.000" },
                           Case { 24.0f, 0.75f, false, "+2.5 dB", "1.333" },
                           Case { 86.5f, 1.0f, false, "-6.0 dB", "0.500" },
                           Case { 211.5f, 1.0f, false, "-6.0 dB", "-0.500" },
                           Case { 55.25f, 1.0f, true, "-6.0 dB", "0.500" },
                           Case { 242.75f, 1.0f, true, "-6.0 dB", "-0.500" } })
    {
        view.setVerticalScale (c.scale);
        view.setSplitView (c.split);
        hover (300.0f, c.y);
        const auto readout = view.getCursorReadout();

        ASSERT_TRUE (readout.visible) << c.y;
        EXPECT_EQ (readout.levelText, c.level) << c.y << " at scale " << c.scale;
        EXPECT_EQ (readout.amplitudeText, c.amplitude) << c.y << " at scale " << c.scale;
    }

    // Outside the plot (the right and bottom edges excluded) there is no readout.
    for (const auto p : { juce::Point<float> { 300.0f, 10.0f }, juce::Point<float> { 20.0f, 149.0f },
                          juce::Point<float> { 578.0f, 149.0f }, juce::Point<float> { 300.0f, 274.0f } })
    {
        hover (p.x, p.y);
        EXPECT_FALSE (view.getCursorReadout().visible) << p.x << ", " << p.y;
    }

    // Switched off, the readout goes and stays away.
    hover (300.0f, 100.0f);
    ASSERT_TRUE (view.isCursorActive());
    view.setDbCursorEnabled (false);
    EXPECT_FALSE (view.isCursorActive());
    hover (310.0f, 110.0f);
    EXPECT_FALSE (view.getCursorReadout().visible);
}

TEST (OscilloscopeReadoutText, LevelHasOneDecimalAndASignAboveFullScale)
{
    struct Case { float amplitude; const char* text; };

    for (const auto& c : { Case { 1.0f, "0.0 dB" }, Case { 0.5f, "-6.0 dB" }, Case { -0.5f, "-6.0 dB" },
                           Case { 1.3333f, "+2.5 dB" }, Case { 0.0f, "-inf dB" }, Case { 9.0e-6f, "-inf dB" },
                           Case { 0.001f, "-60.0 dB" }, Case { 0.9954f, "0.0 dB" } /* -0.04 dB */ })
        EXPECT_EQ (OscilloscopeView::levelTextFor (c.amplitude), c.text) << c.amplitude;
}

TEST_F (OscilloscopeMouse, ReadoutBoxSitsBesideTheCursorInsideThePlot)
{
    hover (300.0f, 100.0f);
    auto box = view.getCursorReadout().box;
    EXPECT_FLOAT_EQ (box.getX(), 312.0f) << "right of the cursor";
    EXPECT_FLOAT_EQ (box.getBottom(), 94.0f) << "above it";
    EXPECT_GE (box.getWidth(), 64.0f);

    hover (570.0f, 100.0f); // it would leave the plot on the right: flipped to the cursor's left
    box = view.getCursorReadout().box;
    EXPECT_FLOAT_EQ (box.getRight(), 558.0f);

    hover (45.0f, 30.0f); // pushed inside the plot at its top
    box = view.getCursorReadout().box;
    EXPECT_FLOAT_EQ (box.getY(), 24.0f);
    EXPECT_FLOAT_EQ (box.getX(), 57.0f);
}

TEST_F (OscilloscopeMouse, ReadoutIsDrawnWhileTheMouseIsOverThePlot)
{
    run (4);
    const auto plain = snapshot();

    view.mouseEnter (mouseAt (view, { 300.0f, 200.0f }));
    const auto withReadout = snapshot();
    const auto box = view.getCursorReadout().box.toNearestInt();
    dumpIfAsked (withReadout, "scope_readout");

    // The cursor line across the plot, and the box with its two texts.
    int changedOnLine = 0;

    for (int x = 40; x < 578; ++x)
        changedOnLine += withReadout.getPixelAt (x, 200) != plain.getPixelAt (x, 200) ? 1 : 0;

    EXPECT_GT (changedOnLine, 400);
    EXPECT_GT (countPixels (withReadout, box.reduced (6), [] (juce::Colour c) { return c.getBrightness() > 0.6f; }), 40);

    view.mouseExit (mouseAt (view, { 300.0f, 290.0f }));
    EXPECT_EQ (snapshot().getPixelAt (100, 200), plain.getPixelAt (100, 200));
}

TEST_F (OscilloscopeMouse, HoverHintLastsFromEnterToExit)
{
    HintManager hints;
    hints.setDefaultContent ({ "IDLE", "nothing" });
    view.setHintManager (&hints);

    view.mouseEnter (mouseAt (view, { 300.0f, 100.0f }));
    EXPECT_EQ (hints.getCurrentContent().caption, "KEY | SCROLL");
    EXPECT_EQ (hints.getCurrentContent().text, "X: Split  |  Wheel: Zoom");

    view.mouseExit (mouseAt (view, { 300.0f, 290.0f }));
    EXPECT_EQ (hints.getCurrentContent().caption, "IDLE");
    view.setHintManager (nullptr);
}

TEST_F (OscilloscopeMouse, WheelZoomsAboutTheMouseFromOneToThirtyTwo)
{
    wheel (40.0f, 0.0f, 0.5f); // at the plot's left edge: the start stays in place
    EXPECT_FLOAT_EQ (view.getZoom(), 2.0f);
    EXPECT_FLOAT_EQ (view.getScroll(), 0.0f);
    EXPECT_FALSE (view.getScrollbarTrack().isEmpty());

    wheel (40.0f, 0.0f, -1.0f); // zooming out stops at 1, where the scrollbar goes
    EXPECT_FLOAT_EQ (view.getZoom(), 1.0f);
    EXPECT_TRUE (view.getScrollbarTrack().isEmpty());

    wheel (309.0f, 0.0f, 0.5f); // at the middle: the middle of the window stays under the mouse
    EXPECT_FLOAT_EQ (view.getZoom(), 2.0f);
    EXPECT_FLOAT_EQ (view.getScroll(), 0.25f);

    for (int i = 0; i < 10; ++i)
        wheel (309.0f, 0.0f, 0.5f);

    EXPECT_FLOAT_EQ (view.getZoom(), 32.0f);

    wheel (20.0f, 0.0f, -1.0f); // outside the plot: nothing
    EXPECT_FLOAT_EQ (view.getZoom(), 32.0f);
}

TEST_F (OscilloscopeMouse, HorizontalWheelAndPlotDragScrollTheZoomedWindow)
{
    wheel (309.0f, 0.0f, 0.5f); // zoom 2, scroll 0.25
    wheel (309.0f, 0.1f, 0.0f); // scroll by 0.1 x 2 / zoom
    EXPECT_NEAR (view.getScroll(), 0.15f, 1.0e-6f);

    // Dragging the plot to the right by a quarter of its width shows earlier times.
    view.mouseDown (mouseAt (view, { 300.0f, 100.0f }));
    view.mouseDrag (mouseAt (view, { 300.0f + 538.0f * 0.25f, 100.0f }));
    EXPECT_NEAR (view.getScroll(), 0.15f - 0.125f, 1.0e-6f);
    view.mouseDrag (mouseAt (view, { 590.0f, 100.0f })); // never before the start
    EXPECT_FLOAT_EQ (view.getScroll(), 0.0f);
    view.mouseUp (mouseAt (view, { 590.0f, 100.0f }));

    // At zoom 1 a plot drag does not start.
    wheel (309.0f, 0.0f, -1.0f);
    view.mouseDown (mouseAt (view, { 300.0f, 100.0f }));
    view.mouseDrag (mouseAt (view, { 100.0f, 100.0f }));
    EXPECT_FLOAT_EQ (view.getScroll(), 0.0f);
    view.mouseUp (mouseAt (view, { 100.0f, 100.0f }));
}

TEST_F (OscilloscopeMouse, ScrollbarThumbJumpsUnderAClickAndFollowsADrag)
{
    run (4); // the scrollbar is drawn once there is a window
    wheel (577.0f, 0.0f, 1.5f); // zoom 4 at the plot's last pixel (f = 537 / 538): nearly the last quarter
    ASSERT_FLOAT_EQ (view.getZoom(), 4.0f);
    EXPECT_NEAR (view.getScroll(), 537.0f / 538.0f * 0.75f, 1.0e-6f);

    // Track 41, 267, 536 x 6; thumb 134 wide, so 402 px of travel for scroll 0 .. 0.75.
    const auto track = view.getScrollbarTrack();
    EXPECT_EQ (track, juce::Rectangle<float> (41.0f, 267.0f, 536.0f, 6.0f));
    EXPECT_FLOAT_EQ (view.getScrollbarThumb().getWidth(), 134.0f);

    view.mouseDown (mouseAt (view, { 60.0f, 270.0f })); // left of the thumb: it jumps under the mouse
    EXPECT_FLOAT_EQ (view.getScroll(), 0.0f);

    view.mouseDrag (mouseAt (view, { 60.0f + 201.0f, 270.0f })); // half the travel
    EXPECT_NEAR (view.getScroll(), 0.375f, 1.0e-6f);
    view.mouseUp (mouseAt (view, { 261.0f, 270.0f }));

    const auto image = snapshot();
    dumpIfAsked (image, "scope_zoomed");
    const auto thumb = view.getScrollbarThumb();
    EXPECT_NEAR (thumb.getX(), 41.0f + 201.0f, 0.5f);
    // Thumb, track and plain background differ (columns between time lines).
    const auto thumbPixel = image.getPixelAt (280, 270), trackPixel = image.getPixelAt (150, 270);
    EXPECT_NE (thumbPixel, trackPixel);
    EXPECT_NE (trackPixel, image.getPixelAt (150, 262));
}
