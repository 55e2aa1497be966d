#include "ui/spectrum/SparseOverlay.h"

#include <gtest/gtest.h>

// Blending the kept runs must give exactly what drawing the whole transparent layer gives,
// on both target formats, and leave alone what the layer does not cover.
TEST (SparseOverlay, BlendEqualsDrawingTheLayerImage)
{
    juce::Image layer (juce::Image::ARGB, 120, 80, true, juce::SoftwareImageType());
    {
        juce::Graphics g (layer);
        g.setColour (juce::Colours::orange.withAlpha (0.7f));
        g.drawLine (3.5f, 70.2f, 117.0f, 4.4f, 1.0f); // anti-aliased, translucent edges
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.drawText ("Pink", juce::Rectangle<int> (5, 5, 50, 16), juce::Justification::centredLeft, false);
        g.setColour (juce::Colours::cyan);
        g.fillRect (100, 60, 20, 20); // opaque, up to the right and bottom edges
    }

    SparseOverlay overlay;
    overlay.capture (layer);
    ASSERT_FALSE (overlay.isEmpty());
    EXPECT_EQ (overlay.getCapturedBounds(), layer.getBounds());
    EXPECT_LT (overlay.size(), (size_t) (120 * 80 / 4)) << "only the visible pixels are kept";

    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
    {
        auto makeTarget = [format]
        {
            juce::Image target (format, 120, 80, false, juce::SoftwareImageType());
            juce::Graphics g (target);
            g.setGradientFill (juce::ColourGradient (juce::Colours::darkblue, 0.0f, 0.0f, juce::Colours::darkgreen, 120.0f, 80.0f, false));
            g.fillAll();
            return target;
        };

        auto expected = makeTarget();
        juce::Graphics (expected).drawImageAt (layer, 0, 0);
        auto blended = makeTarget();
        overlay.blendOnto (blended);

        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x)
                ASSERT_EQ (blended.getPixelAt (x, y), expected.getPixelAt (x, y)) << x << ", " << y << " format " << (int) format;
    }

    // Nothing to keep: an empty layer, or one that is not ARGB; a smaller target is left alone.
    overlay.capture (juce::Image (juce::Image::ARGB, 10, 10, true));
    EXPECT_TRUE (overlay.isEmpty());
    overlay.capture (juce::Image (juce::Image::RGB, 10, 10, true));
    EXPECT_TRUE (overlay.isEmpty());

    overlay.capture (layer);
    juce::Image small (juce::Image::RGB, 60, 40, true);
    overlay.blendOnto (small);
    EXPECT_EQ (small.getPixelAt (30, 20), juce::Colour (0xff000000));
}
