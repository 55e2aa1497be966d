/*
 * Tests the visualizer base through a subclass that logs each hook call as text and paints one
 * flat grey. A timer tick first reports a pending sample-rate change, then hands over the number
 * of samples pushed since the last tick. The phosphor effect moves 0.05 per tick toward its
 * target, and at full strength tints, scanlines and vignettes the painted image. The static
 * scaling helpers turn a size and scale into image dimensions. Every test drives ticks itself by
 * calling timerCallback.
 */
#include "ui/spectrum/AudioVisualizerBase.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// A view that records what the base asks of it and paints one flat grey.
class RecordingView : public AudioVisualizerBase
{
public:
    // Stopping the timer here leaves every tick to the test, so the recorded calls come only from
    // explicit timerCallback calls.
    RecordingView() : AudioVisualizerBase (4096, 1024) { stopTimer(); }

    // Each hook appends one entry, so the order of entries is the order in which the base called
    // the hooks.
    std::vector<std::string> calls;
    juce::Colour fill { juce::Colour::greyLevel (100.0f / 255.0f) };

protected:
    void render (juce::Graphics& g) override { g.fillAll (fill); }
    void processNewAudio (int n) override { calls.push_back ("audio " + std::to_string (n)); }
    // Logs the rate as stored when the hook runs, which shows the base stores the new rate before
    // calling it.
    void sampleRateChanged() override { calls.push_back ("rate " + std::to_string ((int) getSampleRate())); }
};
} // namespace

TEST (AudioVisualizerBase, TickTakesTheRateThenHandsOverTheSamples)
{
    RecordingView view;
    // A tick with nothing pushed still calls processNewAudio, with a count of 0.
    view.timerCallback();
    EXPECT_EQ (view.calls, std::vector<std::string> { "audio 0" }) << "called with 0 when nothing arrived";

    view.setSampleRate (44100.0);
    view.setSampleRate (96000.0); // announced twice between two ticks: the later wins
    juce::AudioBuffer<float> block (2, 300);
    block.clear();
    view.pushBuffer (block);
    view.calls.clear();
    view.timerCallback();
    // The rate comes before the audio, and 300 is the frame count of the two-channel block, not
    // 600 samples.
    EXPECT_EQ (view.calls, (std::vector<std::string> { "rate 96000", "audio 300" }));

    // Zero, negative, NaN and infinite rates are all dropped: the next tick reports no rate change
    // and 96000 stays.
    for (double bad : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
        view.setSampleRate (bad);

    view.calls.clear();
    view.timerCallback();
    EXPECT_EQ (view.calls, std::vector<std::string> { "audio 0" });
    EXPECT_EQ (view.getSampleRate(), 96000.0);
}

TEST (AudioVisualizerBase, EffectFadesInAndOutWithoutJumps)
{
    RecordingView view;
    view.setPhosphorEffectEnabled (true);

    for (int tick = 1; tick <= 25; ++tick)
    {
        view.timerCallback();
        // The amount rises 0.05 per tick and caps at 1, so tick 20 reaches full strength and ticks
        // 21 to 25 stay there.
        EXPECT_NEAR (view.getEffectAmount(), std::min (1.0, tick * 0.05), 1e-5) << "tick " << tick;
    }

    view.setPhosphorEffectEnabled (false);
    view.timerCallback();
    view.timerCallback();
    // Disabled, two ticks go 1.0 to 0.9; re-enabled, the next tick turns back up to 0.95 from
    // there, not from 0 or 1.
    EXPECT_NEAR (view.getEffectAmount(), 0.9f, 1e-5);
    view.setPhosphorEffectEnabled (true);
    view.timerCallback();
    EXPECT_NEAR (view.getEffectAmount(), 0.95f, 1e-5);
}

TEST (AudioVisualizerBase, PhosphorEffectTintsScanlinesAndVignettes)
{
    RecordingView view;
    view.setSize (200, 100);
    view.setPhosphorEffectEnabled (true);

    // Twenty ticks of 0.05 reach amount 1, so the snapshot shows the full effect rather than a
    // blend.
    for (int tick = 0; tick < 20; ++tick)
        view.timerCallback();

    const auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    // Rows 50 and 51 sit on an even and an odd scanline; the corner shows the strongest vignette.
    const auto even = image.getPixelAt (100, 50);
    const auto odd = image.getPixelAt (100, 51);
    const auto corner = image.getPixelAt (0, 0);

    // Grey 100: luma 100, contrast table (100/255 - 0.5) x 1.45 + 0.5 = 0.3436, x 1.3 x 255 = 113.9,
    // times a flicker between 0.8 and 1: green 91..114, blue 45 % and red 30 % of it.
    EXPECT_GE (even.getGreen(), 90);
    EXPECT_LE (even.getGreen(), 114);
    EXPECT_NEAR (even.getBlue(), even.getGreen() * 0.45, 1.0);
    EXPECT_NEAR (even.getRed(), even.getGreen() * 0.3, 1.0);
    EXPECT_NEAR (odd.getGreen(), even.getGreen() * 0.9, 1.5) << "odd scanlines are 10 % darker";
    EXPECT_NEAR (corner.getGreen(), even.getGreen() * 0.45, 1.5) << "the vignette leaves 45 % in the corners";
}

TEST (AudioVisualizerBase, PartialEffectBlendsAndAnEmptyViewPaintsDirectly)
{
    RecordingView view;
    view.setSize (64, 64);
    view.fill = juce::Colour (0xff4080c0);
    view.setPhosphorEffectEnabled (true);
    view.timerCallback(); // amount 0.05

    const auto pixel = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f).getPixelAt (32, 32);
    // 5 % of the way toward the green tint: every channel still within a few steps of the original.
    EXPECT_NEAR (pixel.getRed(), 0x40, 4);
    EXPECT_NEAR (pixel.getBlue(), 0xc0, 8);

    // A zero-width view; paint must return without touching the effect image, and SUCCEED only
    // records reaching the end.
    view.setSize (0, 10);
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    view.paint (g); // must not touch the effect image of a view without width
    SUCCEED();
}

TEST (AudioVisualizerBase, ScaledImageHelpers)
{
    const auto image = AudioVisualizerBase::createScaledImage (101, 50, 1.5f);
    // 101 x 1.5 = 151.5 rounds up to 152, and 50 x 1.5 = 75.
    EXPECT_EQ (image.getWidth(), 152);
    EXPECT_EQ (image.getHeight(), 75);
    // A zero size still yields an image one pixel wide.
    EXPECT_EQ (AudioVisualizerBase::createScaledImage (0, 0, 2.0f).getWidth(), 1);

    RecordingView view;
    float stored = 0.0f;
    // The first call moves the stored scale off 0 and reports true; the second finds it unchanged
    // and reports false.
    EXPECT_TRUE (view.updateRenderScale (stored));
    EXPECT_GT (stored, 0.0f);
    EXPECT_FALSE (view.updateRenderScale (stored));
}
