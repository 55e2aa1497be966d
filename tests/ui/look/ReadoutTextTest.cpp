// Numbers in the readouts: a value that rounds to zero at the precision shown reads without a
// minus sign, in every readout that shows one at that precision, and a loudness or peak without
// a value reads "--".
#include "ui/look/ReadoutText.h"

#include "ui/look/PerformanceDisplay.h"
#include "ui/prefs/CalibrationPanel.h"
#include "ui/prefs/PreferenceTab.h"
#include "ui/spectrum/CursorReadout.h"
#include "ui/views/LufsMeterPanel.h"
#include "ui/views/StereoMeteringPanel.h"

#include <gtest/gtest.h>

namespace
{
/** A preference slider's text for the value, at the given decimals. */
juce::String sliderText (double value, int decimals)
{
    juce::Slider slider;
    PrefsStyle::makeHorizontalSlider (slider, 90, 24);
    slider.setRange (-100.0, 100.0);
    slider.setNumDecimalPlacesToDisplay (decimals);
    return slider.getTextFromValue (value);
}
} // namespace

TEST (ReadoutText, ZeroAtTheShownPrecisionHasNoMinusSignInAnyReadout)
{
    struct Case
    {
        double value;
        int decimals;
        const char* text;
    };

    const Case cases[] = {
        { -0.04, 1, "0.0" },   { -0.004, 1, "0.0" },  { 0.0, 1, "0.0" },  { 0.04, 1, "0.0" },
        { -0.04, 2, "-0.04" }, { -0.004, 2, "0.00" }, { 0.0, 2, "0.00" }, { 0.04, 2, "0.04" },
        { -0.4, 0, "0" },      { -0.6, 0, "-1" },     { -12.34, 1, "-12.3" },
    };

    for (const auto& c : cases)
    {
        const juce::String text (c.text);
        EXPECT_EQ (ReadoutText::fixed (c.value, c.decimals), text) << c.value << " at " << c.decimals;
        EXPECT_EQ (sliderText (c.value, c.decimals), text) << "preference slider " << c.value;

        const auto v = (float) c.value;

        if (c.decimals == 0)
        {
            EXPECT_EQ (PerformanceDisplay::linesFor (0.0, c.value, -1.0, -1.0)[1].text, "DSP: " + text + "%");
        }
        else if (c.decimals == 1)
        {
            // DYNAMICS, AVG DYNAMICS, CREST, LOUDNESS RANGE and PEAK MAX of the loudness panel.
            EXPECT_EQ (LufsMeterPanel::formatPlain (v), text) << c.value;
            EXPECT_EQ (CursorReadout::levelText (v), text + " dB") << c.value;
            EXPECT_TRUE (CalibrationPanel::expectedReading (0, c.value, 1000.0).startsWith ("Peak:  " + text + " dBFS\n"))
                << CalibrationPanel::expectedReading (0, c.value, 1000.0);
        }
        else
        {
            EXPECT_EQ (StereoMeteringPanel::correlationText (v), text) << c.value;
            EXPECT_EQ (PerformanceDisplay::linesFor (c.value, 0.0, -1.0, -1.0)[0].text, "Avg: " + text + " ms");
        }
    }

    // A readout without a value: the engine's -100, and anything at or below -99.5.
    EXPECT_EQ (ReadoutText::orMissing (-100.0, 1), "--");
    EXPECT_EQ (LufsMeterPanel::formatPlain (-100.0f), "--");
    EXPECT_EQ (LufsMeterPanel::formatPlain (-99.5f), "--");
    EXPECT_EQ (LufsMeterPanel::formatPlain (-99.4f), "-99.4");
    EXPECT_EQ (ReadoutText::orMissing (-0.04, 1), "0.0");
}
