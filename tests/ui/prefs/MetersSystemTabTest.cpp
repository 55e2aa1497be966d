/*
 * Tests two preference tabs. MetersTab sets the loudness scale range, the target and reset on
 * play; SystemTab sets analytics consent and high DPI. Each fixture records every callback in a
 * vector, so the tests can check how many calls came, in what order and with what values. The
 * tests cover the starting values from the settings file, the 6 LU link between the two ends of
 * the scale, a drag that announces each step but writes once, a revert that writes back the stored
 * values unchanged, the defaults written by reset, and the layout.
 */
#include "ui/prefs/MetersTab.h"
#include "ui/prefs/PrefsTestSupport.h"
#include "ui/prefs/SystemTab.h"

using namespace ovelin::test;

namespace
{
class MetersTabTest : public PrefsFixture
{
protected:
    std::unique_ptr<MetersTab> makeTab()
    {
        // Callbacks are passed by address and must outlive the tab.
        auto tab = std::make_unique<MetersTab> (&rangeChanged, &targetChanged, &resetOnPlayChanged);
        tab->setSize (580, 440);
        return tab;
    }

    // Each call appends, so repeated or missing calls show up.
    std::function<void (float, float)> rangeChanged = [this] (float lo, float hi) { ranges.push_back ({ lo, hi }); };
    std::function<void (float)> targetChanged = [this] (float t) { targets.push_back (t); };
    std::function<void (bool)> resetOnPlayChanged = [this] (bool on) { resets.push_back (on); };
    std::vector<std::pair<float, float>> ranges;
    std::vector<float> targets;
    std::vector<bool> resets;
};

class SystemTabTest : public PrefsFixture
{
protected:
    std::function<void (bool)> highDpiChanged = [this] (bool on) { highDpi.push_back (on); };
    std::vector<bool> highDpi;
};
} // namespace

TEST_F (MetersTabTest, SlidersHaveTheirRangesAndStartFromTheStore)
{
    // The two ends are only 2 LU apart and the target lies above the slider's range.
    saveLufsScale (-20.0f, -18.0f);
    saveLufsTarget (3.0f);
    saveLufsResetOnPlay (true);
    auto tab = makeTab();

    EXPECT_DOUBLE_EQ (tab->minSlider.getMinimum(), -60.0);
    EXPECT_DOUBLE_EQ (tab->minSlider.getMaximum(), 6.0);
    // Each bound of the max slider is 6 above that of the min slider, so every min value leaves
    // room for a max 6 LU higher.
    EXPECT_DOUBLE_EQ (tab->maxSlider.getMinimum(), -54.0);
    EXPECT_DOUBLE_EQ (tab->maxSlider.getMaximum(), 12.0);
    EXPECT_DOUBLE_EQ (tab->targetSlider.getMinimum(), -40.0);
    EXPECT_DOUBLE_EQ (tab->targetSlider.getMaximum(), 0.0);
    EXPECT_DOUBLE_EQ (tab->targetSlider.getInterval(), 0.5);
    EXPECT_EQ (tab->minSlider.getTextValueSuffix(), " LUFS");
    EXPECT_EQ (tab->targetSlider.getTextBoxWidth(), 90);

    // Shown as stored (no 6 LU distance imposed until the user moves one), target clamped.
    EXPECT_EQ (tab->minSlider.getValue(), -20.0);
    EXPECT_EQ (tab->maxSlider.getValue(), -18.0);
    // 3.0 is clamped to the slider's maximum of 0.
    EXPECT_EQ (tab->targetSlider.getValue(), 0.0);
    EXPECT_TRUE (tab->resetOnPlayToggle.getToggleState());
    // Loading the stored values into the controls must not fire any callback.
    EXPECT_TRUE (ranges.empty() && targets.empty() && resets.empty()) << "nothing is called while building";
}

TEST_F (MetersTabTest, MovingOneScaleEndPushesTheOtherAndWritesThePairOnce)
{
    auto tab = makeTab();

    type (tab->minSlider, 0.0);
    // Min 0 pushes max to 0 + 6. Both ends are written, with one range callback for the pair.
    EXPECT_EQ (tab->maxSlider.getValue(), 6.0);
    EXPECT_EQ (storedDouble (SettingsKeys::lufsScaleMin), 0.0);
    EXPECT_EQ (storedDouble (SettingsKeys::lufsScaleMax), 6.0);
    ASSERT_EQ (ranges.size(), 1u);
    EXPECT_EQ (ranges[0], std::make_pair (0.0f, 6.0f));

    type (tab->maxSlider, -50.0);
    // Max -50 pulls min down to -50 - 6 = -56.
    EXPECT_EQ (tab->minSlider.getValue(), -56.0);
    EXPECT_EQ (storedDouble (SettingsKeys::lufsScaleMin), -56.0);
    EXPECT_EQ (ranges.size(), 2u);
}

TEST_F (MetersTabTest, ADragAnnouncesEveryStepButWritesTheFileOnceWhenItEnds)
{
    auto tab = makeTab();
    auto& slider = tab->targetSlider;
    slider.setBounds (0, 0, 400, 30);

    std::vector<bool> writtenDuringDrag;
    // Wraps the tab's handler to record, after each step, whether the target is already in the
    // file.
    slider.onValueChange = [tabsOwn = slider.onValueChange, &writtenDuringDrag]
    {
        tabsOwn();
        writtenDuringDrag.push_back (storedDouble (SettingsKeys::lufsTarget).has_value());
    };

    drag (slider, { 100.0f, 150.0f, 200.0f, 250.0f });

    // The editor gets every step, not just the final value.
    ASSERT_GE (targets.size(), 3u) << "the loudness panel follows the thumb";
    for (auto written : writtenDuringDrag)
        EXPECT_FALSE (written);
    ASSERT_TRUE (storedDouble (SettingsKeys::lufsTarget).has_value());
    EXPECT_DOUBLE_EQ (*storedDouble (SettingsKeys::lufsTarget), slider.getValue());
    EXPECT_FLOAT_EQ (targets.back(), (float) slider.getValue());
}

TEST_F (MetersTabTest, CancelWritesBackTheStoredValuesExactlyAsStored)
{
    saveLufsScale (-20.4f, 3.7f);
    saveSettingDouble (SettingsKeys::lufsTarget, -23.3);
    auto tab = makeTab();
    // -23.3 lies 0.2 from -23.5 and 0.3 from -23.0, so the 0.5 step takes -23.5.
    EXPECT_EQ (tab->targetSlider.getValue(), -23.5) << "the slider snaps to its step";

    // Revert writes and announces the stored -23.3, not the snapped -23.5, so opening and
    // cancelling changes nothing.
    tab->revert(); // no change made

    EXPECT_NEAR (*storedDouble (SettingsKeys::lufsTarget), -23.3, 1e-5);
    EXPECT_NEAR (*storedDouble (SettingsKeys::lufsScaleMin), -20.4, 1e-5);
    EXPECT_NEAR (*storedDouble (SettingsKeys::lufsScaleMax), 3.7, 1e-5);
    // Nothing was stored for reset on play, so revert writes false.
    EXPECT_EQ (storedBool (SettingsKeys::lufsResetOnPlay), false);
    ASSERT_EQ (targets.size(), 1u);
    EXPECT_FLOAT_EQ (targets[0], -23.3f);
    ASSERT_EQ (ranges.size(), 1u);
    EXPECT_FLOAT_EQ (ranges[0].first, -20.4f);
    EXPECT_EQ (resets, std::vector<bool> { false });
}

TEST_F (MetersTabTest, ResetWritesAndAnnouncesTheDefaults)
{
    auto tab = makeTab();
    click (tab->resetOnPlayToggle);
    EXPECT_EQ (storedBool (SettingsKeys::lufsResetOnPlay), true);

    tab->resetToDefaults();

    EXPECT_EQ (storedDouble (SettingsKeys::lufsScaleMin), -15.0);
    EXPECT_EQ (storedDouble (SettingsKeys::lufsScaleMax), 2.0);
    EXPECT_EQ (storedDouble (SettingsKeys::lufsTarget), -23.0);
    EXPECT_EQ (storedBool (SettingsKeys::lufsResetOnPlay), false);
    EXPECT_EQ (ranges.back(), std::make_pair (-15.0f, 2.0f));
    EXPECT_EQ (targets.back(), -23.0f);
    // The true comes from the click and the false from the reset.
    EXPECT_EQ (resets, (std::vector<bool> { true, false }));
    EXPECT_FALSE (tab->resetOnPlayToggle.getToggleState());
}

TEST_F (MetersTabTest, LaysOutThreeSections)
{
    auto tab = makeTab();
    const auto& boxes = tab->getSectionBoxes();
    ASSERT_EQ (boxes.size(), 3u);
    EXPECT_EQ (boxes[0].getHeight(), 114);
    // The sections stack with no gap: 0 + 114 = 114 and 114 + 80 = 194.
    EXPECT_EQ (boxes[1], juce::Rectangle<int> (0, 114, 580, 80));
    EXPECT_EQ (boxes[2], juce::Rectangle<int> (0, 194, 580, 80));
    // The y value comes to 236: the section top plus 8 and one 34 px row.
    EXPECT_EQ (tab->resetOnPlayToggle.getBounds(), juce::Rectangle<int> (128, 194 + 8 + 34, 444, 30));
}

TEST_F (SystemTabTest, WithoutSettingsAnalyticsIsOffAndHighDpiOn)
{
    // No setting is stored, so analytics starts off and high DPI starts on.
    SystemTab tab (&highDpiChanged);
    EXPECT_EQ (tab.analyticsBox.getText(), "Off");
    EXPECT_EQ (tab.highDpiBox.getText(), "On");
}

TEST_F (SystemTabTest, ChoicesAreWrittenAtOnceAndHighDpiReachesTheEditor)
{
    SystemTab tab (&highDpiChanged);
    choose (tab.analyticsBox, SystemTab::onItem);
    EXPECT_EQ (storedBool (SettingsKeys::analyticsConsent), true);
    choose (tab.highDpiBox, SystemTab::offItem);
    EXPECT_EQ (storedBool (SettingsKeys::highDpiSpectrum), false);
    // Only the high DPI choice has a callback; analytics is only written.
    EXPECT_EQ (highDpi, std::vector<bool> { false });

    // Choices are written at once, so revert has no stored value to restore.
    tab.revert(); // nothing to put back
    EXPECT_EQ (storedBool (SettingsKeys::analyticsConsent), true);

    tab.resetToDefaults();
    EXPECT_EQ (storedBool (SettingsKeys::analyticsConsent), false);
    EXPECT_EQ (storedBool (SettingsKeys::highDpiSpectrum), true);
    EXPECT_EQ (tab.analyticsBox.getText(), "Off");
    EXPECT_EQ (tab.highDpiBox.getText(), "On");
    EXPECT_EQ (highDpi, (std::vector<bool> { false, true }));

    tab.resetToDefaults(); // also when the box already shows "On"
    // Reset announces high DPI even when the value does not change.
    EXPECT_EQ (highDpi, (std::vector<bool> { false, true, true }));
}

TEST_F (SystemTabTest, LaysOutOneSectionOfTwoRowsThatShrinkToWhatIsLeft)
{
    SystemTab tab (&highDpiChanged);
    tab.setSize (580, 440);
    EXPECT_EQ (tab.getSectionBoxes().at (0), juce::Rectangle<int> (0, 0, 580, 80));
    EXPECT_EQ (tab.highDpiBox.getBounds(), juce::Rectangle<int> (128, 42, 444, 30));

    tab.setSize (580, 60);
    EXPECT_EQ (tab.analyticsBox.getHeight(), 30);
    // The first row keeps its 30 px, and the second gets only the 10 px left in a 60 px tab.
    EXPECT_EQ (tab.highDpiBox.getHeight(), 10);
}
