/*
 * Tests the spectrum tab built on the fixture's view and the processor's parameter tree. It checks
 * control ranges and initial values. Edits must reach the view and the transient-length parameter
 * at once without touching the settings file. Reset applies the tab's defaults, and revert
 * restores what was captured when the tab was built. The last test pins the three-section layout.
 */
#include "engine/ParameterLayout.h"
#include "ui/prefs/PrefsTestSupport.h"
#include "ui/prefs/SpectrumTab.h"

using namespace ovelin::test;

namespace
{
class SpectrumTabTest : public PrefsFixture
{
protected:
    // Built after the fixture base, so the view and processor it binds to already exist and its
    // initial values come from them.
    SpectrumTab tab { view, processor.parameters };
};
} // namespace

TEST_F (SpectrumTabTest, ControlsHaveTheirRangesStepsAndItems)
{
    struct Row
    {
        // Each row holds a reference to a slider so one loop checks all five with the same
        // assertions.
        const char* name;
        juce::Slider& slider;
        double low, high, step;
        juce::String suffix;
    };
    const Row rows[] = {
        { "Min dB", tab.minDbSlider, -120.0, -12.0, 1.0, "" },
        { "Max dB", tab.maxDbSlider, -24.0, 12.0, 1.0, "" },
        { "Min Hz", tab.minHzSlider, 10.0, 200.0, 1.0, " Hz" },
        { "Max Hz", tab.maxHzSlider, 5000.0, 24000.0, 100.0, " Hz" },
        { "Trans Len", tab.transientSlider, 0.1, 10.0, 0.1, " ms" },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        // The parameter's own range (single precision) for "Trans Len".
        EXPECT_NEAR (r.slider.getMinimum(), r.low, 1e-6);
        EXPECT_NEAR (r.slider.getMaximum(), r.high, 1e-6);
        EXPECT_NEAR (r.slider.getInterval(), r.step, 1e-6);
        EXPECT_EQ (r.slider.getTextValueSuffix(), r.suffix);
        EXPECT_EQ (r.slider.getSliderStyle(), juce::Slider::LinearHorizontal);
        EXPECT_EQ (r.slider.getTextBoxWidth(), 90);
        EXPECT_EQ (r.slider.getTextBoxHeight(), 24);
    }

    ASSERT_EQ (tab.scaleBox.getNumItems(), 2);
    EXPECT_EQ (tab.scaleBox.getItemText (0), "Log");
    EXPECT_EQ (tab.scaleBox.getItemText (1), "Linear");

    // Initial values from the view and the parameter.
    EXPECT_EQ (tab.minDbSlider.getValue(), -90.0);
    EXPECT_EQ (tab.maxDbSlider.getValue(), 3.0);
    EXPECT_EQ (tab.minHzSlider.getValue(), 20.0);
    EXPECT_EQ (tab.maxHzSlider.getValue(), 20000.0);
    // Item ids are one more than the view's scale index: id 1 is "Log" and scale 0, and id 2 is
    // "Linear" and scale 1, as the choice below shows.
    EXPECT_EQ (tab.scaleBox.getSelectedId(), 1);
    EXPECT_NEAR (tab.transientSlider.getValue(), 1.0, 1e-6);
}

TEST_F (SpectrumTabTest, ChangesReachTheViewAndTheParameterAtOnceAndWriteNoSetting)
{
    // A snapshot of the file's text: any save by the tab would change it and fail the last check.
    const auto before = settingsFileContent();

    type (tab.maxDbSlider, -24.0);
    type (tab.minDbSlider, -12.0); // inverted pair: the view keeps max at least min + 1
    // Traced: max is set to -24 first, then min to -12 lands above it, so the view raises max to
    // -12 + 1 = -11.
    EXPECT_EQ (view.getMinDb(), -12.0f);
    EXPECT_EQ (view.getMaxDb(), -11.0f);

    type (tab.minHzSlider, 50.0);
    type (tab.maxHzSlider, 10000.0);
    EXPECT_EQ (view.getMinFrequency(), 50.0f);
    EXPECT_EQ (view.getMaxFrequency(), 10000.0f);

    choose (tab.scaleBox, 2);
    EXPECT_EQ (view.getFrequencyScale(), 1);

    click (tab.interpolationToggle);
    click (tab.simplifyToggle);
    EXPECT_TRUE (view.isInterpolation());
    EXPECT_TRUE (view.isCurveSimplify());

    type (tab.transientSlider, 4.5);
    // Compared with a tolerance because the parameter holds the value in single precision.
    EXPECT_NEAR (plain (processor, ParameterIds::transientLength), 4.5f, 1e-4f);

    EXPECT_EQ (settingsFileContent(), before);
}

TEST_F (SpectrumTabTest, CancelPutsBackViewAndParameterAndResetAppliesTheDefaults)
{
    view.setDbRange (-100.0f, 0.0f);
    view.setFrequencyScale (1);
    // Its construction captures -100 to 0 dB, linear scale and the fixture's transient length of 1
    // ms.
    SpectrumTab opened (view, processor.parameters); // captures this state
    type (opened.minDbSlider, -60.0);
    choose (opened.scaleBox, 1);
    click (opened.interpolationToggle);
    type (opened.transientSlider, 7.0);

    opened.resetToDefaults();
    EXPECT_EQ (view.getMinDb(), -90.0f);
    EXPECT_EQ (view.getMaxDb(), 3.0f);
    EXPECT_EQ (view.getMinFrequency(), 20.0f);
    EXPECT_EQ (view.getMaxFrequency(), 20000.0f);
    EXPECT_EQ (view.getFrequencyScale(), 0);
    EXPECT_FALSE (view.isInterpolation());
    EXPECT_FALSE (view.isCurveSimplify());
    EXPECT_NEAR (plain (processor, ParameterIds::transientLength), 2.0f, 1e-4f) << "2 ms, not the parameter's default";
    EXPECT_EQ (opened.minDbSlider.getValue(), -90.0);
    // Reset selects Log, item id 1, matching the view's scale 0 above.
    EXPECT_EQ (opened.scaleBox.getSelectedId(), 1);

    opened.revert();
    EXPECT_EQ (view.getMinDb(), -100.0f);
    EXPECT_EQ (view.getMaxDb(), 0.0f);
    EXPECT_EQ (view.getFrequencyScale(), 1);
    // Linear is id 2, the captured scale 1. The transient slider follows the parameter back to the
    // captured 1 ms.
    EXPECT_EQ (opened.scaleBox.getSelectedId(), 2);
    EXPECT_FALSE (view.isInterpolation());
    EXPECT_NEAR (plain (processor, ParameterIds::transientLength), 1.0f, 1e-4f);
    EXPECT_NEAR (opened.transientSlider.getValue(), 1.0, 1e-4);
}

TEST_F (SpectrumTabTest, LaysOutThreeBoxesOf148And114And114)
{
    tab.setSize (580, 440);
    const auto& boxes = tab.getSectionBoxes();
    ASSERT_EQ (boxes.size(), 3u);
    // Sections are 148 (four 30 px rows with 4 px gaps, 120 + 12, plus 16 inset) and 114 (three
    // rows, 90 + 8 + 16). They are 8 apart, so they start at 0, 148 + 8 = 156 and 156 + 114 + 8 =
    // 278.
    EXPECT_EQ (boxes[0], juce::Rectangle<int> (0, 0, 580, 148));
    EXPECT_EQ (boxes[1], juce::Rectangle<int> (0, 156, 580, 114));
    EXPECT_EQ (boxes[2], juce::Rectangle<int> (0, 278, 580, 114));
    // Controls sit 120 px right of the 8 px inset (x 128, width 564 - 120 = 444). Row tops step by
    // 34: the transient slider is row 4 at 8 + 3 × 34 = 110. Max dB is row 3 of the last section,
    // at 278 + 8 + 2 × 34 = 354.
    EXPECT_EQ (tab.interpolationToggle.getBounds(), juce::Rectangle<int> (128, 8, 444, 30));
    EXPECT_EQ (tab.transientSlider.getBounds(), juce::Rectangle<int> (128, 110, 444, 30));
    EXPECT_EQ (tab.maxDbSlider.getBounds(), juce::Rectangle<int> (128, 354, 444, 30));
}
