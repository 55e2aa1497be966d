// The loudness panel on the real processor: audio processed offline, block by block, the
// panel stepped by hand; what the panel's text says is compared with EBU Tech 3341.
#include "engine/OvelinAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorDriving.h"
#include "support/ProcessorFixtures.h"
#include "ui/editor/EditorTestSupport.h" // runPosted
#include "ui/look/Fonts.h"
#include "ui/look/ThemeColours.h"
#include "ui/views/LufsMeterPanel.h"
#include "ui/views/StereoMeteringPanel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int hostBlock = 480;          // 10 ms; ten host blocks make one 100 ms meter block
constexpr int blocksPerSecond = 100;

class LufsPanelOnProcessor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (ovelin::test::prepareProcessor (processor, rate, hostBlock));
        panel.stopTimer(); // the test steps it
        panel.setSize (180, 484);
        processor.addAudioSink (&panel);
    }

    void TearDown() override { processor.removeAudioSink (&panel); }

    // Tech 3341 case 1: a 1 kHz sine at -23 dBFS in both channels reads -23.0 LUFS.
    void playCase1 (double seconds)
    {
        const auto amplitude = (float) std::pow (10.0, -23.0 / 20.0);
        ovelin::test::runSineBlocks (processor, buffer, (int) (seconds * blocksPerSecond), 1000.0, amplitude, sampleIndex);
        panel.timerCallback();
    }

    juce::String box (int i) const { return panel.getBoxReadout (i).value; }

    /** Width of the red (0xffcc4444) ink in the area, anti-aliased edges left out. */
    static int redInkWidth (const juce::Image& image, juce::Rectangle<int> area)
    {
        int left = area.getRight(), right = area.getX() - 1;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const auto p = image.getPixelAt (x, y); p.getRed() > 150 && p.getGreen() < 110 && p.getBlue() < 110)
                {
                    left = std::min (left, x);
                    right = std::max (right, x);
                }

        return right + 1 - left;
    }

    /** The same for a text drawn alone in red in the boxes' value font on the panel's background. */
    static int redInkWidth (const juce::String& text)
    {
        juce::Image image (juce::Image::RGB, 100, 30, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (ThemeColours::background));
        g.setColour (juce::Colour (0xffcc4444));
        g.setFont (monospaceBoldFont (18.0f));
        g.drawText (text, image.getBounds(), juce::Justification::centred);
        return redInkWidth (image, image.getBounds());
    }
    juce::String row (int i) const { return panel.getMaxRowReadout (i).value; }

    OvelinAudioProcessor processor;
    LufsMeterPanel panel { &processor };
    juce::AudioBuffer<float> buffer { 2, hostBlock };
    long long sampleIndex = 0;
};
} // namespace

TEST_F (LufsPanelOnProcessor, Tech3341Case1ReadsMinus23InThePanel)
{
    playCase1 (20.0);

    EXPECT_EQ (box (0), "-23.0") << "short-term";
    EXPECT_EQ (box (1), "-23.0") << "integrated";
    EXPECT_EQ (row (0), "-23.0") << "momentary (its maximum: the steady tone's every momentary value)";
    EXPECT_EQ (row (1), "-23.0") << "short-term maximum";
    EXPECT_EQ (panel.getBoxReadout (1).unit, "LUFS");
    EXPECT_EQ (box (2), "0.0") << "a steady tone has no loudness range";
    EXPECT_EQ (row (2), "-23.0") << "sample peak of a -23 dBFS sine";

    // Relative to the default target the same tone is on target.
    panel.setRelativeMode (true);
    EXPECT_EQ (box (1), "+0.0");
    EXPECT_EQ (panel.getBoxReadout (1).unit, "LU");
}

// A steady tone's peak and short-term loudness are the same level, so its dynamics round to
// zero and must read 0.0, not -0.0: in the text and in the picture, where the red value text
// has the width of "0.0".
TEST_F (LufsPanelOnProcessor, SteadySineShowsDynamicsOfZeroWithoutAMinusSign)
{
    const auto amplitude = (float) std::pow (10.0, -20.0 / 20.0);
    ovelin::test::runSineBlocks (processor, buffer, 5 * blocksPerSecond, 1000.0, amplitude, sampleIndex);
    panel.timerCallback();

    ASSERT_EQ (box (0), "-20.0") << "short-term";
    ASSERT_EQ (row (2), "-20.0") << "peak";
    EXPECT_LT (std::abs (processor.getDynamics()), 0.05f);
    EXPECT_EQ (box (3), "0.0") << "dynamics " << processor.getDynamics();

    // The value is drawn in red (the colour of dynamics below 4 LU), the unit in mutedText: the
    // red ink is as wide as "0.0" drawn alone in the value font, narrower than "-0.0".
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    const int shown = redInkWidth (image, panel.getBoxArea (3));
    EXPECT_NEAR (shown, redInkWidth ("0.0"), 1);
    EXPECT_GT (redInkWidth ("-0.0") - shown, 4);
}

TEST_F (LufsPanelOnProcessor, ResetShowsNoValuesUntilNewOnesArrive)
{
    playCase1 (5.0);
    ASSERT_EQ (box (1), "-23.0");

    panel.getResetButton().triggerClick(); // posted: handled once the loop has run it
    ASSERT_TRUE (editortest::runPosted());

    // Before the audio thread took the request the panel still shows the old values.
    panel.timerCallback();
    EXPECT_EQ (box (1), "-23.0");

    // One host block: the request is served, no 100 ms block completes yet.
    ovelin::test::runSineBlocks (processor, buffer, 1, 1000.0, (float) std::pow (10.0, -23.0 / 20.0), sampleIndex);
    panel.timerCallback();
    for (const int i : { 1, 2 })
        EXPECT_EQ (box (i), "--") << panel.getBoxReadout (i).label;
    for (const int i : { 0, 1, 2 })
        EXPECT_EQ (row (i), "--") << panel.getMaxRowReadout (i).label;
    EXPECT_EQ (box (4), "0.0") << "average dynamics";
    EXPECT_EQ (box (0), "-23.0") << "short-term keeps running";

    // The maxima come back with the next 100 ms block, the integrated loudness after a second.
    playCase1 (0.2);
    EXPECT_EQ (row (0), "-23.0");
    EXPECT_EQ (box (1), "--");
    playCase1 (1.0);
    EXPECT_EQ (box (1), "-23.0");
}

TEST_F (LufsPanelOnProcessor, TransportStartResetsOnlyWhenTheSettingSaysSo)
{
    for (const bool resetOnPlay : { false, true })
    {
        ovelin::test::ScriptedPlayHead playHead;
        playHead.setPlaying (false);
        processor.setPlayHead (&playHead);
        processor.lufsResetOnPlay = resetOnPlay; // what the editor copies from "lufsResetOnPlay"
        processor.requestLufsReset();
        playCase1 (2.0);
        ASSERT_EQ (box (1), "-23.0");

        playHead.setPlaying (true);
        ovelin::test::runSineBlocks (processor, buffer, 1, 1000.0, (float) std::pow (10.0, -23.0 / 20.0), sampleIndex);
        panel.timerCallback();
        EXPECT_EQ (box (1), resetOnPlay ? "--" : "-23.0") << "reset on play " << resetOnPlay;
        processor.setPlayHead (nullptr);
    }
}

TEST_F (LufsPanelOnProcessor, AudioThreadFeedsBothPanelsWithoutAllocatingWhileTheyTick)
{
    using ovelin::test::AllocationCounter;
    StereoMeteringPanel stereo;
    stereo.stopTimer();
    stereo.setSize (180, 484);
    processor.addAudioSink (&stereo);
    processor.prepareToPlay (rate, hostBlock); // passes the rate to both panels

    // The audio thread plays 3 s while the message thread ticks both panels as fast as it can:
    // the only hand-overs are the panels' sample FIFOs and the meter's atomic readouts.
    std::atomic<bool> finished { false };
    AllocationCounter::reset();
    std::thread audio ([&]
    {
        const AllocationCounter::ScopedAudioThread marked;
        const auto amplitude = (float) std::pow (10.0, -23.0 / 20.0);
        ovelin::test::runSineBlocks (processor, buffer, 3 * blocksPerSecond, 1000.0, amplitude, sampleIndex);
        finished = true;
    });

    int ticks = 0;
    while (! finished.load() || ticks < 2)
    {
        panel.timerCallback();
        stereo.timerCallback();
        ++ticks;
    }
    audio.join();

    EXPECT_EQ (AllocationCounter::allocations(), 0);
    EXPECT_EQ (AllocationCounter::frees(), 0);
    panel.timerCallback();
    EXPECT_EQ (box (0), "-23.0");
    EXPECT_GT (stereo.getCorrelation(), 0.0f) << "the stereo panel saw the mono tone";
    processor.removeAudioSink (&stereo);
}
