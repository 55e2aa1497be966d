/*
 * Tests LookTab, the appearance tab, built on the fixture's view. The fixture's callbacks record
 * the last UI scale, the last band-hint and piano-key values, and how many times the theme was
 * announced. The tests check which scale item a stored value selects, the items and ranges of the
 * controls, which controls write the settings file at once and which only change the view, that a
 * brightness drag writes the file once, that a theme change is only a preview until it is saved,
 * what revert restores and leaves, the defaults that reset writes, and the layout.
 */
#include "ui/prefs/LookTab.h"
#include "ui/prefs/PrefsTestSupport.h"

using namespace ovelin::test;

namespace
{
class LookTabTest : public PrefsFixture
{
protected:
    std::unique_ptr<LookTab> makeTab()
    {
        // The callbacks are passed by address, so the std::function members must outlive the tab.
        // They do, because each tab is local to its test.
        auto tab = std::make_unique<LookTab> (view, nullptr, &uiScaleChanged, &bandHintsChanged, &pianoKeysChanged,
                                              [this] { ++themeAnnouncements; });
        // This size is what the layout test's rectangles assume.
        tab->setSize (580, 440);
        return tab;
    }

    std::function<void (float)> uiScaleChanged = [this] (float s) { lastScale = s; };
    std::function<void (bool)> bandHintsChanged = [this] (bool on) { lastBandHints = on; };
    std::function<void (bool)> pianoKeysChanged = [this] (bool on) { lastPianoKeys = on; };
    float lastScale = 0.0f;
    // Empty until the matching callback fires, so the tests can tell "not called" from false.
    std::optional<bool> lastBandHints, lastPianoKeys;
    int themeAnnouncements = 0;
};
} // namespace

TEST_F (LookTabTest, StoredUiScaleSelectsItsItemByThresholdsBetweenTheItems)
{
    // Each stored value picks the nearest item, and a value exactly halfway goes up: 1.75 gives
    // 200% and 0.625 gives 75%. 1.4 lies above the 1.375 midpoint and gives 150%. A negative value
    // gives 100%, the same as no value.
    const std::pair<std::optional<double>, const char*> cases[] = {
        { 1.3, "125%" }, { 1.74, "150%" }, { 0.6, "50%" }, { std::nullopt, "100%" }, { 1.75, "200%" },
        { 1.4, "150%" }, { 1.15, "125%" }, { 0.875, "100%" }, { 0.625, "75%" }, { -3.0, "100%" },
    };

    for (const auto& [stored, item] : cases)
    {
        // Clears the file on each pass, so a value saved by the previous case cannot carry over.
        resetSettingsFile();
        if (stored)
            saveSettingDouble (SettingsKeys::uiScale, *stored);
        auto tab = makeTab();
        // Reports 0.0 in a failure message when nothing was stored.
        EXPECT_EQ (tab->uiScaleBox.getText(), item) << (stored ? *stored : 0.0);
    }
}

TEST_F (LookTabTest, ControlsHaveTheirItemsAndRange)
{
    auto tab = makeTab();
    const auto items = [] (juce::ComboBox& box)
    {
        juce::StringArray texts;
        for (int i = 0; i < box.getNumItems(); ++i)
            texts.add (box.getItemText (i));
        return texts;
    };
    EXPECT_EQ (items (tab->themeBox), juce::StringArray ({ "Balanced", "Dark", "Light" }));
    EXPECT_EQ (items (tab->uiScaleBox), juce::StringArray ({ "50%", "75%", "100%", "125%", "150%", "200%" }));
    EXPECT_EQ (items (tab->fillBox), juce::StringArray ({ "No Fill", "Gradient (high CPU)", "Solid" }));
    EXPECT_DOUBLE_EQ (tab->brightnessSlider.getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ (tab->brightnessSlider.getMaximum(), 2.0);
    EXPECT_NEAR (tab->brightnessSlider.getInterval(), 0.01, 1e-9);
    EXPECT_EQ (tab->brightnessSlider.getTextBoxWidth(), 50);
    EXPECT_EQ (tab->themeBox.getText(), "Balanced");

    // The view still paints the Dark palette, but the box falls back to the default item.
    applyThemePalette (7); // an index outside 0..2 paints Dark but shows "Balanced"
    EXPECT_EQ (makeTab()->themeBox.getText(), "Balanced");
}

TEST_F (LookTabTest, TogglesWriteTheirKeysAtOnceAndCallTheEditor)
{
    auto tab = makeTab();

    // Item 5 is 150%, stored as 1.5 and passed to the editor callback.
    choose (tab->uiScaleBox, 5);
    EXPECT_EQ (storedDouble (SettingsKeys::uiScale), 1.5);
    EXPECT_EQ (lastScale, 1.5f);

    // Band hints start on and piano keys start off (see the reset test), so each click flips them.
    click (tab->bandHintsToggle);
    EXPECT_EQ (storedBool (SettingsKeys::bandHints), false);
    EXPECT_EQ (lastBandHints, false);

    click (tab->pianoKeysToggle);
    EXPECT_EQ (storedBool (SettingsKeys::pianoKeyboard), true);
    EXPECT_EQ (lastPianoKeys, true);

    click (tab->splitScopeToggle);
    EXPECT_EQ (storedBool (SettingsKeys::splitView), true);
    click (tab->scopeDbCursorToggle);
    EXPECT_EQ (storedBool (SettingsKeys::scopeDbCursor), false);
    click (tab->splitSpectrumToggle);
    EXPECT_EQ (storedBool (SettingsKeys::splitSpectrum), true);
    // Split spectrum also switches the view into its split view.
    EXPECT_TRUE (view.isSplitView());

    // Fill and tooltip act on the view only; the panel's Save writes them.
    choose (tab->fillBox, 3);
    click (tab->tooltipToggle);
    // Item 3 is "Solid", which the view stores as mode 2.
    EXPECT_EQ (view.getFillMode(), 2);
    EXPECT_FALSE (view.isShowTooltip());
    EXPECT_FALSE (storedText (SettingsKeys::fillMode).has_value());
    EXPECT_FALSE (storedText (SettingsKeys::showTooltip).has_value());
}

TEST_F (LookTabTest, ABrightnessDragMovesTheViewAtEveryStepAndWritesOnceAtTheEnd)
{
    auto tab = makeTab();
    auto& slider = tab->brightnessSlider;
    slider.setBounds (0, 0, 300, 30);

    // Watch each step of the drag: the view follows the thumb, the file stays unwritten.
    std::vector<std::pair<float, bool>> steps;
    // Wraps the tab's own handler, captured by value, so the tab still handles each step. The
    // wrapper then records whether the file already held a brightness.
    slider.onValueChange = [tabsOwn = slider.onValueChange, &steps, &slider, this]
    {
        tabsOwn();
        EXPECT_FLOAT_EQ (view.getBrightness(), (float) slider.getValue());
        steps.push_back ({ view.getBrightness(), storedDouble (SettingsKeys::displayBrightness).has_value() });
    };

    drag (slider, { 60.0f, 90.0f, 120.0f, 150.0f });

    // At least three steps, so the check below covers the middle of a drag and not just its end.
    ASSERT_GE (steps.size(), 3u);
    for (const auto& step : steps)
        EXPECT_FALSE (step.second) << "written during the drag at " << step.first;

    // Written once the drag ends, with the slider's final value.
    ASSERT_TRUE (storedDouble (SettingsKeys::displayBrightness).has_value());
    EXPECT_NEAR (*storedDouble (SettingsKeys::displayBrightness), slider.getValue(), 1e-6);

    // A typed value is written at once.
    type (slider, 0.25);
    EXPECT_NEAR (*storedDouble (SettingsKeys::displayBrightness), 0.25, 1e-6);
    EXPECT_FLOAT_EQ (view.getBrightness(), 0.25f);
}

TEST_F (LookTabTest, ThemeChoiceAppliesThePaletteWithoutWritingAndCancelPutsItBack)
{
    auto tab = makeTab();
    // Item 3 is Light. Choosing it applies the palette and announces it once, but writes nothing.
    choose (tab->themeBox, 3);
    EXPECT_EQ (ThemeColours::theme, UiTheme::Light);
    EXPECT_EQ (themeAnnouncements, 1);
    EXPECT_FALSE (storedText (SettingsKeys::uiTheme).has_value());

    // Putting Balanced back counts as a second announcement.
    tab->revert();
    EXPECT_EQ (ThemeColours::theme, UiTheme::Balanced);
    EXPECT_EQ (tab->themeBox.getText(), "Balanced");
    EXPECT_EQ (themeAnnouncements, 2);
    EXPECT_FALSE (storedText (SettingsKeys::uiTheme).has_value());
}

TEST_F (LookTabTest, CancelRestoresTheCapturedSwitchesAndLeavesScaleBrightnessHintsAndKeys)
{
    // Set before the tab is built, so the tab captures mode 1 as the value to restore.
    view.setFillMode (1);
    auto tab = makeTab();
    choose (tab->fillBox, 1);
    click (tab->tooltipToggle);
    click (tab->splitSpectrumToggle);
    click (tab->splitScopeToggle);
    click (tab->scopeDbCursorToggle);
    choose (tab->uiScaleBox, 6);
    click (tab->bandHintsToggle);
    click (tab->pianoKeysToggle);
    type (tab->brightnessSlider, 1.5);

    tab->revert();

    EXPECT_EQ (view.getFillMode(), 1);
    EXPECT_EQ (tab->fillBox.getText(), "Gradient (high CPU)");
    EXPECT_TRUE (view.isShowTooltip());
    EXPECT_FALSE (view.isSplitView());
    EXPECT_EQ (storedBool (SettingsKeys::splitSpectrum), false);
    EXPECT_EQ (storedBool (SettingsKeys::splitView), false);
    EXPECT_EQ (storedBool (SettingsKeys::scopeDbCursor), true);
    // Not reverted: already saved as the user left them.
    EXPECT_EQ (storedDouble (SettingsKeys::uiScale), 2.0);
    EXPECT_EQ (storedBool (SettingsKeys::bandHints), false);
    EXPECT_EQ (storedBool (SettingsKeys::pianoKeyboard), true);
    EXPECT_NEAR (*storedDouble (SettingsKeys::displayBrightness), 1.5, 1e-6);
    EXPECT_FLOAT_EQ (view.getBrightness(), 1.5f);
}

TEST_F (LookTabTest, ResetWritesTheDefaultsAndAppliesBalanced)
{
    applyThemePalette (UiTheme::Dark);
    auto tab = makeTab();
    choose (tab->fillBox, 3);
    click (tab->tooltipToggle);
    type (tab->brightnessSlider, 0.5);
    choose (tab->uiScaleBox, 1);

    // Writes the defaults and passes them to every callback, including the theme.
    tab->resetToDefaults();

    EXPECT_EQ (view.getFillMode(), 0);
    EXPECT_TRUE (view.isShowTooltip());
    EXPECT_EQ (ThemeColours::theme, UiTheme::Balanced);
    EXPECT_EQ (storedBool (SettingsKeys::splitView), false);
    EXPECT_EQ (storedBool (SettingsKeys::scopeDbCursor), true);
    EXPECT_EQ (storedBool (SettingsKeys::splitSpectrum), false);
    EXPECT_EQ (storedDouble (SettingsKeys::uiScale), 1.0);
    EXPECT_EQ (storedBool (SettingsKeys::bandHints), true);
    EXPECT_EQ (storedBool (SettingsKeys::pianoKeyboard), false);
    EXPECT_EQ (storedDouble (SettingsKeys::displayBrightness), 1.0);
    EXPECT_FLOAT_EQ (view.getBrightness(), 1.0f);
    EXPECT_EQ (lastScale, 1.0f);
    EXPECT_EQ (lastBandHints, true);
    EXPECT_EQ (lastPianoKeys, false);
    EXPECT_EQ (tab->uiScaleBox.getText(), "100%");
    EXPECT_EQ (tab->brightnessSlider.getValue(), 1.0);
}

TEST_F (LookTabTest, WithoutAnOscilloscopeTheScopeTogglesStartFromTheStore)
{
    // Saved before the tab is built, so the toggles start from these values.
    saveSplitView (true);
    saveScopeDbCursor (false);
    auto tab = makeTab();
    EXPECT_TRUE (tab->splitScopeToggle.getToggleState());
    EXPECT_FALSE (tab->scopeDbCursorToggle.getToggleState());
}

TEST_F (LookTabTest, LaysOutAppearanceAndTwoBoxesSideBySide)
{
    auto tab = makeTab();
    const auto& boxes = tab->getSectionBoxes();
    ASSERT_EQ (boxes.size(), 3u);
    EXPECT_EQ (boxes[0], juce::Rectangle<int> (0, 0, 580, 182));
    // Two boxes of 284 with a 12 px gap (284 + 12 + 284 = 580) below the first box and an 8 px
    // gap.
    EXPECT_EQ (boxes[1], juce::Rectangle<int> (0, 190, 284, 148));
    EXPECT_EQ (boxes[2], juce::Rectangle<int> (296, 190, 284, 148));
    EXPECT_EQ (tab->themeBox.getBounds(), juce::Rectangle<int> (118, 42, 454, 30));
    // The y value comes to 300: the box top plus 8, one 30 px row, two 34 px rows and 4.
    EXPECT_EQ (tab->pianoKeysToggle.getBounds(), juce::Rectangle<int> (118, 198 + 30 + 2 * 34 + 4, 158, 30));
}
