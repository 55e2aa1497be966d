#include "ui/spectrum/SpectrumAnalyzer.h"
#include "support/TempHome.h"
#include "ui/spectrum/TargetCurveFile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float plotX = 40.0f, plotY = 24.0f, plotW = 938.0f, plotH = 550.0f; // of a 1000 x 600 view

juce::MouseEvent mouseAt (juce::Component& c, float x, float y, juce::ModifierKeys mods = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, { x, y },
                             now, 1, false);
}

float xOf (float hz)
{
    return plotX + plotW * std::log2 (hz / 20.0f) / std::log2 (1000.0f);
}

class SpectrumOverlays : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.stopTimer();
        view.setVisible (true);
        view.setSize (1000, 600);
        baseline = snapshot();
    }

    juce::Image snapshot() { return view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f); }

    bool changed (const juce::Image& image, int x, int y) const
    {
        return image.getPixelAt (x, y) != baseline.getPixelAt (x, y);
    }

    SpectrumAnalyzer view;
    juce::Image baseline;
};
} // namespace

TEST_F (SpectrumOverlays, CursorCrosshairAndReadoutBoxWhereTheCursorIs)
{
    view.mouseMove (mouseAt (view, 500.0f, 300.0f));
    const auto image = snapshot();

    // Box: right of and above the cursor at (512, 224), at least 146 x 68.
    EXPECT_TRUE (changed (image, 515, 228));
    EXPECT_TRUE (changed (image, 512 + 140, 224 + 64));
    EXPECT_FALSE (changed (image, 505, 228)) << "left of the box, off the crosshair";
    EXPECT_FALSE (changed (image, 515, 218)) << "above the box";

    // Crosshair through the cursor.
    EXPECT_TRUE (changed (image, 500, 100));
    EXPECT_TRUE (changed (image, 200, 300));
    EXPECT_FALSE (changed (image, 200, 310));

    // Near the right edge the box flips to the left of the cursor.
    view.mouseMove (mouseAt (view, 960.0f, 300.0f));
    const auto flipped = snapshot();
    EXPECT_TRUE (changed (flipped, 960 - 12 - 5, 250));
    EXPECT_FALSE (changed (flipped, 970, 250));
}

TEST_F (SpectrumOverlays, BandHighlightCoversTheAuditionedBand)
{
    view.mouseDown (mouseAt (view, xOf (1000.0f), 10.0f, juce::ModifierKeys::leftButtonModifier)); // "Mid"
    const auto image = snapshot();

    EXPECT_TRUE (changed (image, (int) xOf (1000.0f), (int) plotY + 5));
    EXPECT_FALSE (changed (image, (int) xOf (300.0f), (int) plotY + 5)) << "outside the band";
    EXPECT_TRUE (changed (image, (int) xOf (600.0f), (int) (plotY + plotH) - 20)) << "edge line";
}

TEST_F (SpectrumOverlays, AuditionLabelSitsAboveTheZeroDbLine)
{
    view.mouseDown (mouseAt (view, xOf (1000.0f), plotY + 200.0f, juce::ModifierKeys::rightButtonModifier));
    const auto image = snapshot();

    // 0 dB lies 17.7 px below the plot top for -90 .. +3 dB; the 16 px label box starts 22 px above it.
    const int zeroDbY = (int) (plotY + plotH * 3.0f / 93.0f);
    EXPECT_TRUE (changed (image, (int) xOf (1000.0f), zeroDbY - 14));
    EXPECT_FALSE (changed (image, (int) xOf (1000.0f) + 120, zeroDbY - 14)) << "beyond the label";
}

TEST_F (SpectrumOverlays, TargetCurveFromAnotherGridSitsAtItsFrequencies)
{
    // Held at 48 kHz / 8192 with a peak in the bin of 1001.95 Hz; shown at 44.1 kHz / 4096.
    std::vector<float> levels (4097, -80.0f);
    levels[171] = -6.0f;
    TargetCurveFile::Contents contents;
    contents.fftSize = 8192;
    contents.numBins = 4097;
    contents.sampleRate = 48000.0;
    contents.primaryDb = &levels;
    contents.secondaryDb = &levels;
    const auto file = ovelin::test::makeScratchDir ("grid").getChildFile ("grid.json");
    ASSERT_TRUE (TargetCurveFile::saveText (file, TargetCurveFile::writeTargetCurveJson (contents)).wasOk());

    view.setSampleRate (44100.0);
    view.timerCallback();
    view.setFftOrder (12);
    ASSERT_TRUE (view.loadTargetCurveFrom (file));

    // The highest point of the drawn curve lies at the x of 1002 Hz (within a bin, 1.5 px there),
    // not at bin 171 of the new grid (1841 Hz).
    const auto& path = view.getTargetCurve().primaryPath;
    juce::Path::Iterator it (path);
    float peakX = 0.0f, peakY = 1.0e9f;

    while (it.next())
        if (it.elementType != juce::Path::Iterator::closePath && it.y1 < peakY)
        {
            peakY = it.y1;
            peakX = it.x1;
        }

    EXPECT_NEAR (peakX, view.getAxis().frequencyToX (1001.95f, plotW), 2.0f);
}

TEST_F (SpectrumOverlays, SplitViewCrosshairMarksTheLevelInBothHalves)
{
    view.setSplitView (true);
    baseline = snapshot();
    const float half = plotH / 2.0f;
    view.mouseMove (mouseAt (view, 500.0f, plotY + half / 2.0f)); // the middle of the upper half
    const auto image = snapshot();

    EXPECT_TRUE (changed (image, 200, (int) (plotY + half / 2.0f)));
    EXPECT_TRUE (changed (image, 200, (int) (plotY + half + half / 2.0f))) << "same level in the lower half";
    EXPECT_TRUE (changed (image, 500, (int) (plotY + plotH) - 10)) << "the vertical line crosses both";
}

TEST_F (SpectrumOverlays, PianoKeyHighlightMarksTheCursorKey)
{
    view.setPianoKeyboard (true);
    baseline = snapshot();
    const auto strip = view.pianoStripBounds();
    ASSERT_FALSE (strip.isEmpty());

    // A4 (440 Hz), a white key: highlighted over the whole strip height.
    view.mouseMove (mouseAt (view, xOf (440.0f) + 0.3f, 300.0f));
    auto image = snapshot();
    EXPECT_TRUE (changed (image, (int) std::round (xOf (440.0f)) + 2, (int) strip.getBottom() - 2));

    // A#4 (466.16 Hz), a black key: its upper 62 % only, apart from the cursor's own line.
    view.mouseMove (mouseAt (view, xOf (466.16f), 300.0f));
    image = snapshot();
    const int x = (int) std::round (xOf (466.16f)) + 2;
    EXPECT_TRUE (changed (image, x, (int) strip.getY() + 4));
    EXPECT_FALSE (changed (image, x, (int) strip.getBottom() - 2));
}
