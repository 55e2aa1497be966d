// The editor's layout in logical pixels, the side-column width rule and the UI-scale change.
#include "EditorTestSupport.h"

using namespace editortest;

namespace
{
using EditorLayout = EditorFixture;

using R = juce::Rectangle<int>;
} // namespace

// A 180-pixel side column at 1100×600: 12-pixel margins leave 1076 across; header 0–40, view and
// column 40–524 (484 high), footer 524–576, and the hint bar 576–600 at full width. The column
// starts at 1088−180 = 908, the 5-pixel divider at 903, and the view fills 12 to 903, 891 wide.
TEST_F (EditorLayout, WorkedExampleWithTheSideColumn)
{
    // Storing the width with stereo chosen makes the stereo panel the side column and hides the
    // loudness panel.
    saveMeteringPanelLayout (180, true);
    auto& e = open();
    ASSERT_EQ (e.getWidth(), 1100);

    EXPECT_EQ (e.getHeaderBar()->getBounds(), R (12, 0, 1076, 40));
    EXPECT_EQ (e.getCurrentView().getBounds(), R (12, 40, 891, 484));
    EXPECT_EQ (e.getPanelDivider().getBounds(), R (903, 40, 5, 484));
    EXPECT_EQ (e.getStereoPanel().getBounds(), R (908, 40, 180, 484));
    EXPECT_TRUE (e.getStereoPanel().isVisible());
    EXPECT_FALSE (e.getLufsPanel().isVisible());
    EXPECT_EQ (e.getFooterBar().getBounds(), R (12, 524, 1076, 52));
    EXPECT_EQ (e.getHintBar().getBounds(), R (0, 576, 1100, 24));
    // The performance readout already has its bounds at (2, 2) though it starts hidden.
    EXPECT_EQ (e.getPerformanceDisplay().getBounds(), R (2, 2, 210, 178));

    e.toggleAbout();
    ASSERT_NE (e.getAboutPanel(), nullptr);
    // The 360×300 about panel is centred: (1100−360)/2 = 370 and (600−300)/2 = 150.
    EXPECT_EQ (e.getAboutPanel()->getBounds(), R (370, 150, 360, 300));
}

TEST_F (EditorLayout, WithoutASidePanelTheViewSpansTheWidthBetweenTheMargins)
{
    auto& e = open();
    // With no side panel the view takes all 1076 pixels between the margins and the divider is
    // hidden.
    EXPECT_EQ (e.getCurrentView().getBounds(), R (12, 40, 1076, 484));
    EXPECT_FALSE (e.getPanelDivider().isVisible());
}

TEST_F (EditorLayout, FullscreenLeavesOnlyTheViewAndTheHintBar)
{
    saveMeteringPanelLayout (180, true);
    auto& e = open();
    // Fullscreen drops the margins too: the view becomes 0,0,1100,576 above the hint bar. Leaving
    // fullscreen brings back every bar, the stored stereo panel, its divider and the 891-wide
    // view.
    e.setFullscreen (true);

    EXPECT_EQ (e.getHintBar().getBounds(), R (0, 576, 1100, 24));
    EXPECT_EQ (e.getCurrentView().getBounds(), R (0, 0, 1100, 576));
    EXPECT_FALSE (e.getHeaderBar()->isVisible());
    EXPECT_FALSE (e.getFooterBar().isVisible());
    EXPECT_FALSE (e.getPanelDivider().isVisible());
    EXPECT_FALSE (e.getStereoPanel().isVisible());

    e.setFullscreen (false);
    EXPECT_TRUE (e.getStereoPanel().isVisible());
    EXPECT_TRUE (e.getHeaderBar()->isVisible());
    EXPECT_TRUE (e.getFooterBar().isVisible());
    EXPECT_TRUE (e.getPanelDivider().isVisible());
    EXPECT_EQ (e.getCurrentView().getBounds(), R (12, 40, 891, 484));
}

TEST_F (EditorLayout, TheSpectrumFullscreenToggleSwitchesTheLayout)
{
    auto& e = open();
    // The editor wires the spectrum view's onFullscreen, so calling it with true switches the
    // whole editor to the fullscreen layout.
    ASSERT_TRUE (e.getSpectrumView().onFullscreen);
    e.getSpectrumView().onFullscreen (true);
    EXPECT_TRUE (e.isFullscreen());
    EXPECT_EQ (e.getCurrentView().getBounds(), R (0, 0, 1100, 576));
}

TEST_F (EditorLayout, AboutPanelCentresWithTruncatedHalves)
{
    auto& e = open();
    // At 1101×601 the halves are (1101−360)/2 = 370.5 and (601−300)/2 = 150.5; the panel lands at
    // 370,150, so the halves are truncated.
    e.setSize (1101, 601);
    e.toggleAbout();
    ASSERT_NE (e.getAboutPanel(), nullptr);
    EXPECT_EQ (e.getAboutPanel()->getX(), 370);
    EXPECT_EQ (e.getAboutPanel()->getY(), 150);
}

TEST_F (EditorLayout, SideColumnWidthRule)
{
    struct Case
    {
        float scale;
        int startWidth;
        float drag;
        int expected;
    };
    // The drag in screen pixels is divided by the scale, added to the start width, rounded and
    // held within 160..320: 180+100 = 280; 280+100 = 380 gives 320; 180−500 gives 160; at 1.5, −30
    // is −20, giving 160; at 2.0, 5 is 2.5 and 182.5 becomes 182, 7 is 3.5 and 183.5 becomes 184.
    const Case cases[] = {
        { 1.0f, 180, 100.0f, 280 },
        { 1.0f, 280, 100.0f, 320 },
        { 1.0f, 180, -500.0f, 160 },
        { 2.0f, 180, 10.0f, 185 },   // the reported pixels are divided by the scale once
        { 1.5f, 180, -30.0f, 160 },
        { 2.0f, 180, 5.0f, 182 },    // 2.5 rounds to even
        { 2.0f, 180, 7.0f, 184 },    // 3.5 rounds to even
    };

    for (const auto& c : cases)
    {
        // Settings are cleared and a fresh editor opened for each case so the start width and
        // scale are read at construction; the divider keeps its 5 logical pixels at every scale.
        clearSettings();
        saveMeteringPanelLayout (c.startWidth, true);
        saveUiScale (c.scale);
        auto& e = open();
        e.onDividerDragged (c.drag);
        EXPECT_EQ (e.getMeteringPanelWidth(), c.expected) << "scale " << c.scale << " drag " << c.drag;
        EXPECT_EQ (e.getPanelDivider().getWidth(), 5);
        close();
    }
}

TEST_F (EditorLayout, TheDividerDragsTheColumn)
{
    saveMeteringPanelLayout (180, true);
    auto& e = open();
    ASSERT_TRUE (e.getPanelDivider().onDrag);
    // The divider's onDrag takes the same width rule: 180+40 = 220, and the divider moves to
    // 1088−220−5 = 863.
    e.getPanelDivider().onDrag (40.0f);
    EXPECT_EQ (e.getMeteringPanelWidth(), 220);
    EXPECT_EQ (e.getPanelDivider().getX(), 1088 - 220 - 5);
}

TEST_F (EditorLayout, UiScaleChangesKeepTheLogicalSize)
{
    struct Case
    {
        float startScale;
        int startWidth, startHeight;
        float newScale;
        int width, height;
    };
    // The window size divided by the old scale gives the logical size, which is rounded and
    // multiplied by the new scale: 1651×901 at 1.5 is 1100.67×600.67, rounded to 1101×601, so 2.0
    // gives 2202×1202.
    const Case cases[] = {
        { 1.0f, 1100, 600, 1.5f, 1650, 900 },
        { 1.5f, 1650, 900, 2.0f, 2200, 1200 },
        { 1.5f, 1651, 901, 2.0f, 2202, 1202 }, // logical 1101 x 601
        { 1.0f, 1100, 600, 0.5f, 550, 300 },
    };

    for (const auto& c : cases)
    {
        clearSettings();
        saveUiScale (c.startScale);
        auto& e = open();
        e.setSize (c.startWidth, c.startHeight);
        e.setUiScale (c.newScale);
        EXPECT_EQ (e.getWidth(), c.width) << c.startScale << " -> " << c.newScale;
        EXPECT_EQ (e.getHeight(), c.height) << c.startScale << " -> " << c.newScale;
        // The content root is laid out in logical pixels, so its width is the window width over
        // the new scale.
        EXPECT_EQ (e.getContentRoot().getWidth(), juce::roundToInt (c.width / c.newScale));
        close();
    }
}

TEST_F (EditorLayout, UiScaleSetsTheResizeLimits)
{
    auto& e = open();
    // At 1.5 the limits are the logical range 1100×600 to 2200×1200 times the scale: 1650×900 and
    // 3300×1800.
    e.setUiScale (1.5f);
    auto* constrainer = e.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 1650);
    EXPECT_EQ (constrainer->getMinimumHeight(), 900);
    EXPECT_EQ (constrainer->getMaximumWidth(), 3300);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1800);
}

TEST_F (EditorLayout, ViewSwitchHidesTheAnalysisPillsOutsideTheSpectrum)
{
    auto& e = open();
    // In the scope view the hint bar's FFT pill is hidden and the scope takes the view area; mode
    // 2 makes the waterfall the current view, and mode 0 brings back the spectrum and its pill.
    e.setViewMode (1);
    EXPECT_FALSE (e.getHintBar().fftPill.isVisible());
    EXPECT_FALSE (e.getSpectrumView().isVisible());
    EXPECT_TRUE (e.getScopeView().isVisible());
    EXPECT_EQ (e.getScopeView().getBounds(), R (12, 40, 1076, 484));
    e.setViewMode (2);
    EXPECT_TRUE (e.getWaterfallView().isVisible());
    EXPECT_EQ (&e.getCurrentView(), &e.getWaterfallView());
    EXPECT_EQ (e.getWaterfallView().getBounds(), R (12, 40, 1076, 484));
    e.setViewMode (0);
    EXPECT_TRUE (e.getHintBar().fftPill.isVisible());
    EXPECT_TRUE (e.getSpectrumView().isVisible());
    EXPECT_FALSE (e.getWaterfallView().isVisible());
}

TEST_F (EditorLayout, TheFooterViewPillSwitchesTheView)
{
    auto& e = open();
    // The footer's view pill handler switches views just as setViewMode does.
    e.getFooterBar().viewPill.onChange (2);
    EXPECT_EQ (e.getViewMode(), 2);
    EXPECT_TRUE (e.getWaterfallView().isVisible());
    EXPECT_FALSE (e.getSpectrumView().isVisible());
}

TEST_F (EditorLayout, SidePanelsAreExclusive)
{
    auto& e = open();
    auto& footer = e.getFooterBar();
    // The toggle is set without notification and the editor handler is called directly; the
    // loudness panel then takes the 908,40,180,484 column at the default width.
    footer.lufsButton.setToggleState (true, juce::dontSendNotification);
    e.onLufsButton();
    EXPECT_TRUE (e.isLufsVisible());
    EXPECT_TRUE (e.getLufsPanel().isVisible());
    EXPECT_EQ (e.getLufsPanel().getBounds(), R (908, 40, 180, 484));

    footer.stereoButton.setToggleState (true, juce::dontSendNotification);
    // Turning stereo on turns the loudness panel and its footer button off, so one side panel at
    // most is shown.
    e.onStereoButton();
    EXPECT_TRUE (e.isStereoVisible());
    EXPECT_FALSE (e.isLufsVisible());
    EXPECT_FALSE (footer.lufsButton.getToggleState());
    EXPECT_TRUE (e.getStereoPanel().isVisible());
    EXPECT_FALSE (e.getLufsPanel().isVisible());

    footer.stereoButton.setToggleState (false, juce::dontSendNotification);
    // Turning the shown panel off leaves no side panel and hides the divider.
    e.onStereoButton();
    EXPECT_FALSE (e.isStereoVisible());
    EXPECT_FALSE (e.isLufsVisible()) << "turning one off never turns the other on";
    EXPECT_FALSE (e.getPanelDivider().isVisible());
}

// The whole window as a user first sees it, written out when OVELIN_TEST_DUMP_DIR is set.
TEST_F (EditorLayout, FirstPaintShowsTheBarsAndTheView)
{
    saveMeteringPanelLayout (180, true);
    auto& e = open();
    // The snapshot is taken at scale 1.0 so pixel coordinates match logical ones.
    const auto image = e.createComponentSnapshot (e.getLocalBounds(), true, 1.0f);
    bartest::dumpIfAsked (image, "editor-first-paint");

    // The header's rule and the hint bar are drawn in the theme's colours, not left blank.
    const auto background = juce::Colour (ThemeColours::background);
    // x = 5 lies inside the 12-pixel left margin, so it must be the theme background; x = 500 lies
    // in the spectrum plot, which must not be left as juce::Colour(), transparent black.
    EXPECT_EQ (image.getPixelAt (5, 300), background) << "the margin beside the view";
    EXPECT_NE (image.getPixelAt (500, 300), juce::Colour()) << "the spectrum plot";
}

TEST_F (EditorLayout, AudioRepaintsOnlyThePartsThatShowIt)
{
    // With a signal flowing, the spectrum repaints its plot and the side panel itself; the
    // bars, the editor's background and the spectrum's strips and labels stay as painted.
    saveMeteringPanelLayout (180, true);
    auto& e = open();
    // Stereo at 48 kHz with 512-sample blocks, so the processBlock calls below reach the views.
    processor->setPlayConfigDetails (2, 2, 48000.0, 512);
    processor->prepareToPlay (48000.0, 512);

    // Each RepaintCounter records how often its component is repainted and which areas.
    auto& editorRepaints = bartest::RepaintCounter::installOn (e);
    auto& header = bartest::RepaintCounter::installOn (*e.getHeaderBar());
    auto& footer = bartest::RepaintCounter::installOn (e.getFooterBar());
    auto& hints = bartest::RepaintCounter::installOn (e.getHintBar());
    auto& spectrum = bartest::RepaintCounter::installOn (e.getSpectrumView());
    // What opening the editor asked for is done: the views' first tick takes the sample rate
    // and paints them whole.
    ASSERT_TRUE (pumpUntil ([&] { return spectrum.count > 0; }, 10000)) << "the spectrum never ticked";
    // Remaining posted work is run so the counters start from rest once reset.
    ASSERT_TRUE (runPosted());

    for (auto* counter : { &editorRepaints, &header, &footer, &hints, &spectrum })
        counter->reset();

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    long long position = 0;

    // 60 blocks of 512 samples are 30720 samples, 0.64 s at 48 kHz; the amplitude steps through
    // 0.2, 0.3, 0.4, 0.5 by round so the spectrum keeps changing, and pump(10) lets the message
    // loop run between blocks.
    for (int round = 0; round < 60; ++round) // about 0.6 s of audio and 0.6 s of ticks
    {
        for (int i = 0; i < 512; ++i, ++position)
            for (int channel = 0; channel < 2; ++channel)
                block.setSample (channel, i, (float) ((0.2 + 0.1 * (round % 4)) * std::sin (0.07 * (double) position)));

        processor->processBlock (block, midi);
        pump (10);
    }

    // The audio waits for the next tick, however few the message loop ran meanwhile.
    EXPECT_TRUE (pumpUntil ([&] { return spectrum.count > 0; }, 10000));
    // The fractional plot bounds are rounded outward and widened by one pixel as the limit for
    // every spectrum repaint.
    const auto plot = e.getSpectrumView().getPlotBounds().getSmallestIntegerContainer().expanded (1);
    EXPECT_TRUE (plot.contains (spectrum.areas.getBounds())) << spectrum.areas.getBounds().toString();
    // Audio alone must never repaint the header, footer or hint bar.
    EXPECT_EQ (header.count, 0);
    EXPECT_EQ (footer.count, 0);
    EXPECT_EQ (hints.count, 0);

    // The editor hears of its children's repaints: all of them lie in the plot or the panel.
    juce::RectangleList<int> allowed (e.getLocalArea (&e.getSpectrumView(), plot));
    allowed.add (e.getLocalArea (&e.getStereoPanel(), e.getStereoPanel().getLocalBounds()));

    for (const auto& area : editorRepaints.areas)
        EXPECT_TRUE (allowed.containsRectangle (area)) << area.toString();
}
