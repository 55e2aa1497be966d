/*
 * Tests PerformanceSampler, which turns clock and CPU-time readings into a load percentage, and
 * PerformanceDisplay, which formats and colours four lines and paints them. A scripted source
 * drives the sampler step by step, and the real process clock is checked once. linesFor is tested
 * on its own for text and thresholds. Snapshots of the component check row placement, the message
 * shown with no processor, and the click that zeroes the processor's timing stats. Text is
 * anti-aliased, so painted checks count pixels near a colour instead of matching exact values.
 */
#include "ui/look/PerformanceDisplay.h"

#include "engine/OvelinAudioProcessor.h"

#include <gtest/gtest.h>

#include <deque>

namespace
{
// A sampler fed from scripted clock and CPU readings.
struct ScriptedSource
{
    // The clock lambda reads this field, so the test sets the time by adding to it before each
    // update.
    std::int64_t nowNs = 0;
    // Each update pops one reading from the front, and std::nullopt stands for a reading that
    // failed. The queue must hold at least as many readings as update calls, since pop_front on an
    // empty deque is undefined.
    std::deque<std::optional<double>> cpu;

    PerformanceSampler makeSampler()
    {
        // Both lambdas capture this, so the ScriptedSource must outlive the sampler and must stay
        // where it is after makeSampler.
        return PerformanceSampler ([this] { return nowNs; },
                                   [this]
                                   {
                                       auto v = cpu.front();
                                       cpu.pop_front();
                                       return v;
                                   });
    }
};

// For example, ms (100) is 100'000'000 ns.
constexpr std::int64_t ms (std::int64_t m) { return m * 1'000'000; }

// These are the line colours linesFor is expected to give: green, yellow or red by value, and grey
// for a missing reading.
const juce::Colour green { 0xff90ee90 }, yellow { 0xffffff00 }, red { 0xffff0000 }, grey { 0xff808080 };

// Counts pixels of a row band that are close to a colour (anti-aliased text has some exact-ish core pixels).
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    // Each of the three channels may differ by up to 40, so edge pixels near the text core still
    // count.
    constexpr int tolerance = 40; // per channel: text cores are drawn at or near full colour
    int count = 0;
    // getBottom and getRight are exclusive, so the loop covers exactly the area's width by height
    // pixels.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - colour.getRed()) <= tolerance
                && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (p.getBlue() - colour.getBlue()) <= tolerance)
                ++count;
        }
    return count;
}
} // namespace

// Load is CPU seconds gained over wall seconds passed, times 100. From 10.2 to 10.25 over 0.2 s
// (the failed sample is skipped) gives 0.05 / 0.2 = 25 %. The drop from 10.25 to 10.2 gives 0, not
// a negative value.
TEST (PerformanceSampler, CpuLoadIsCpuTimePerWallTime)
{
    ScriptedSource source;
    source.cpu = { 10.0, 10.2, 10.2, std::nullopt, 10.25, 10.2 };
    auto sampler = source.makeSampler();

    sampler.update(); // the first sample has nothing to compare with
    EXPECT_EQ (sampler.cpuPercent, -1.0);

    source.nowNs += ms (100);
    sampler.update(); // 0.2 s of CPU in 0.1 s: two busy cores
    EXPECT_NEAR (sampler.cpuPercent, 200.0, 1e-9);

    source.nowNs += ms (100);
    sampler.update(); // idle
    EXPECT_NEAR (sampler.cpuPercent, 0.0, 1e-9);

    source.nowNs += ms (100);
    sampler.update(); // the system did not answer
    EXPECT_EQ (sampler.cpuPercent, -1.0);

    source.nowNs += ms (100);
    sampler.update(); // measured from the last good sample: 0.05 s over 0.2 s
    EXPECT_NEAR (sampler.cpuPercent, 25.0, 1e-9);

    source.nowNs += ms (100);
    sampler.update(); // a CPU reading below the last one never shows a negative load
    EXPECT_EQ (sampler.cpuPercent, 0.0);

    // The scripted sampler never reports a GPU load or any threads.
    EXPECT_EQ (sampler.gpuPercent, -1.0);
    EXPECT_TRUE (sampler.threads.empty());
}

// Two updates 20 ms apart on the real clock must give a non-negative load.
TEST (PerformanceSampler, RealProcessClockGivesAValueOnTheSecondSample)
{
    PerformanceSampler sampler;
    sampler.update();
    EXPECT_EQ (sampler.cpuPercent, -1.0);
    juce::Thread::sleep (20);
    sampler.update();
    EXPECT_GE (sampler.cpuPercent, 0.0);
}

TEST (PerformanceDisplay, LinesTextsAndColours)
{
    struct Case
    {
        double avg, load, cpu, gpu;
        const char* texts[4];
        juce::Colour colours[4];
    };
    // The colour follows the unrounded value while the text is rounded. 2.999 ms shows "3.00" but
    // is yellow, while 3.0 is red. 74.9 % shows "75%" in yellow, while 75.0 is red. The CPU and
    // GPU lines read "--" and "n/a" for -1.
    const Case cases[] = {
        { 0.5, 10.0, -1.0, -1.0, { "Avg: 0.50 ms", "DSP: 10%", "CPU: --", "GPU: n/a" }, { green, green, grey, grey } },
        { 1.0, 24.9, 25.0, -1.0, { "Avg: 1.00 ms", "DSP: 25%", "CPU: 25%", "GPU: n/a" }, { yellow, green, yellow, grey } },
        { 2.999, 74.9, 200.0, 80.0, { "Avg: 3.00 ms", "DSP: 75%", "CPU: 200%", "GPU: 80%" }, { yellow, yellow, red, red } },
        { 3.0, 75.0, 0.0, 0.0, { "Avg: 3.00 ms", "DSP: 75%", "CPU: 0%", "GPU: 0%" }, { red, red, green, green } },
    };

    for (const auto& c : cases)
    {
        const auto lines = PerformanceDisplay::linesFor (c.avg, c.load, c.cpu, c.gpu);
        ASSERT_EQ (lines.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE (c.texts[i]);
            EXPECT_EQ (lines[i].text, juce::String (c.texts[i]));
            EXPECT_EQ (lines[i].colour, c.colours[i]);
        }
    }
}

TEST (PerformanceDisplay, PaintsEachLineInItsRowAndColour)
{
    OvelinAudioProcessor processor;
    // Per the linesFor cases, 4 ms is past the 3 ms red threshold and a 50 % load lies between the
    // 25 % and 75 % yellow bounds.
    processor.timeStats.averageMs.store (4.0);  // red
    processor.timeStats.loadPercent.store (50.0); // yellow

    PerformanceDisplay display;
    display.setBounds (0, 0, 210, 178);
    display.processor = &processor;
    // The sampler field is set directly, so no real sampling runs. gpuPercent keeps -1, which
    // shows "GPU: n/a" in grey.
    display.sampler.cpuPercent = 10.0; // green

    const auto image = display.createComponentSnapshot (display.getLocalBounds(), true, 1.0f);
    // The lines sit in 14 px rows starting at y 5, 19, 33 and 47; the row at 61 must hold no white
    // text.
    auto row = [] (int y) { return juce::Rectangle<int> (5, y, 200, 14); };

    // The first row must hold red ink and no yellow, so the Avg line is drawn in its own colour
    // and not the DSP line's.
    EXPECT_GT (countNear (image, row (5), red), 3);
    EXPECT_EQ (countNear (image, row (5), yellow), 0);
    EXPECT_GT (countNear (image, row (19), yellow), 3);
    EXPECT_GT (countNear (image, row (33), green), 3);
    EXPECT_GT (countNear (image, row (47), grey), 3); // "GPU: n/a"
    EXPECT_EQ (countNear (image, row (61), juce::Colours::white), 0);

    // Outline in grey, background black at alpha 0xcc (over the snapshot's cleared background).
    EXPECT_EQ (image.getPixelAt (0, 100).getRed(), grey.getRed());
    EXPECT_LT (image.getPixelAt (100, 150).getBrightness(), 0.1f);
}

// With no processor attached, the display shows a white message in the band from y 80 to 98 and
// nothing in the first line row. A mouseDown must then return without touching any stats.
TEST (PerformanceDisplay, WithoutProcessorShowsNoProcessorAndIgnoresClicks)
{
    PerformanceDisplay display;
    display.setBounds (0, 0, 210, 178);

    const auto image = display.createComponentSnapshot (display.getLocalBounds(), true, 1.0f);
    EXPECT_GT (countNear (image, { 0, 80, 210, 18 }, juce::Colours::white), 3);
    EXPECT_EQ (countNear (image, { 5, 5, 200, 14 }, juce::Colours::white), 0);

    // A single click event at the origin, with the display as both event and originating
    // component.
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &display, &display, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    display.mouseDown (click); // nothing to reset, nothing to crash
}

// A click sets averageMs, maxMs, loadPercent and blockCount back to zero.
TEST (PerformanceDisplay, ClickZeroesTheStatistics)
{
    OvelinAudioProcessor processor;
    auto& stats = processor.timeStats;
    stats.averageMs.store (2.5);
    stats.maxMs.store (9.0);
    stats.loadPercent.store (40.0);
    stats.blockCount.store (1234);

    PerformanceDisplay display;
    display.setBounds (0, 0, 210, 178);
    display.processor = &processor;

    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &display, &display, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    display.mouseDown (click);

    EXPECT_EQ (stats.averageMs.load(), 0.0);
    EXPECT_EQ (stats.maxMs.load(), 0.0);
    EXPECT_EQ (stats.loadPercent.load(), 0.0);
    EXPECT_EQ (stats.blockCount.load(), 0);

    // With the CPU reading set to -1, the only checked row is Avg, which now reads 0.00 ms. That
    // is under the 1 ms yellow threshold, so it is green.
    display.sampler.cpuPercent = -1.0;
    const auto image = display.createComponentSnapshot (display.getLocalBounds(), true, 1.0f);
    EXPECT_GT (countNear (image, { 5, 5, 200, 14 }, green), 3); // "Avg: 0.00 ms"
}
