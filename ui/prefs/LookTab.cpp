/*
 * Builds and drives the Display tab. A table of scale items with thresholds is mapped both ways by
 * uiScaleItemFor and uiScaleOfItem. The constructor takes two snapshots: saved, which Cancel puts
 * back through applyRevertible, and storedAtOpening, the values whose controls write the store at
 * once and which only revertReset puts back. Each control's handler passes its value to the
 * spectrum settings, to the oscilloscope when there is one, and to the panel's callback pointers,
 * which go through call because they may be null or empty. resetToDefaults applies the defaults of
 * both groups.
 */
#include "ui/prefs/LookTab.h"

#include "engine/SettingsStore.h"
#include "ui/look/ThemeColours.h"

namespace
{
// Theme items: Balanced first, as the default.
constexpr int balancedItem = 1, darkItem = 2, lightItem = 3;
// Fill items.
constexpr int noFillItem = 1, gradientItem = 2, solidItem = 3;

struct ScaleItem
{
    int id;
    const char* text;
    float scale;
    float threshold; // the lowest stored scale that selects this item
};

// Items are in ascending threshold order, which uiScaleItemFor relies on when it scans from the
// end: a stored 1.1 fails 1.75, 1.4 and 1.15 and meets 0.875, so it shows as 100%.
constexpr ScaleItem scaleItems[] = {
    { 1, "50%", 0.5f, 0.0f },
    { 2, "75%", 0.75f, 0.625f },
    { 3, "100%", 1.0f, 0.875f },
    { 4, "125%", 1.25f, 1.15f },
    { 5, "150%", 1.5f, 1.4f },
    { 6, "200%", 2.0f, 1.75f },
};
// Item 3 is the 100% entry, matching the scale 1.0 that Reset stores.
constexpr int defaultScaleItem = 3;

// The heading row plus four control rows, each preceded by a gap.
constexpr int appearanceContentHeight = PrefsStyle::rowHeight + 4 * (PrefsStyle::rowGap + PrefsStyle::rowHeight);
// Upper limit on the height of the two side-by-side boxes.
constexpr int sideBySideHeight = 148;
constexpr int boxGap = 12;
constexpr int lookLabelWidth = 110;
constexpr int brightnessTextBoxWidth = 50, brightnessTextBoxHeight = 20;
} // namespace

int LookTab::uiScaleItemFor (float scale)
{
    for (auto it = std::rbegin (scaleItems); it != std::rend (scaleItems); ++it)
        if (scale >= it->threshold)
            return it->id;
    // Reached only when no threshold is met, for example with a negative scale.
    return scaleItems[0].id;
}

float LookTab::uiScaleOfItem (int itemId)
{
    for (const auto& item : scaleItems)
        if (item.id == itemId)
            return item.scale;
    // An unknown id falls back to 1.0, the same scale as the default item.
    return 1.0f;
}

// The oscilloscope's split and dB-cursor values come from the live scope when there is one,
// otherwise from the store.
LookTab::LookTab (ISpectrumDisplaySettings& settings, IOscilloscopeControls* oscilloscope,
                  std::function<void (float)>* uiScale, std::function<void (bool)>* bandHints,
                  std::function<void (bool)>* pianoKeys, std::function<void()> themeHandler,
                  std::function<void (float)>* brightness)
    : displaySettings (&settings),
      scope (oscilloscope),
      uiScaleChanged (uiScale),
      bandHintsChanged (bandHints),
      pianoKeysChanged (pianoKeys),
      onThemeChanged (std::move (themeHandler)),
      brightnessChanged (brightness),
      saved { settings.getFillMode(),
              settings.isShowTooltip(),
              oscilloscope != nullptr ? oscilloscope->isSplitView() : loadSplitView(),
              oscilloscope != nullptr ? oscilloscope->isDbCursorEnabled() : loadScopeDbCursor(),
              settings.isSplitView(),
              ThemeColours::theme },
      storedAtOpening { loadUiScale (1.0f), settings.getBrightness(),
                        loadBandHints(), loadPianoKeyboard() }
{
    using namespace PrefsStyle;
    const auto left = juce::Justification::centredLeft;
    const auto right = juce::Justification::centredRight;

    addLabel (*this, appearanceHeader, "Appearance", left);
    addLabel (*this, layoutHeader, "Layout", left);
    addLabel (*this, helpHeader, "On-screen help", left);

    themeBox.addItem ("Balanced", balancedItem);
    themeBox.addItem ("Dark", darkItem);
    themeBox.addItem ("Light", lightItem);
    // Shown without notification, so opening the tab does not reapply the palette.
    showTheme (saved.theme);
    themeBox.onChange = [this]
    {
        const auto id = themeBox.getSelectedId();
        // Any id other than Dark or Light maps to Balanced.
        applyPaletteAndAnnounce (id == darkItem ? UiTheme::Dark : id == lightItem ? UiTheme::Light : UiTheme::Balanced);
    };
    addAndMakeVisible (themeBox);
    addLabel (*this, themeLabel, "Theme", right);

    for (const auto& item : scaleItems)
        uiScaleBox.addItem (item.text, item.id);
    uiScaleBox.setSelectedId (uiScaleItemFor (storedAtOpening.uiScale), juce::dontSendNotification);
    uiScaleBox.onChange = [this]
    {
        // The scale is stored and announced on every change, not at Save.
        const auto scale = uiScaleOfItem (uiScaleBox.getSelectedId());
        saveUiScale (scale);
        call (uiScaleChanged, scale);
    };
    addAndMakeVisible (uiScaleBox);
    addLabel (*this, uiScaleLabel, "UI Scale", right);

    makeHorizontalSlider (brightnessSlider, brightnessTextBoxWidth, brightnessTextBoxHeight);
    // 0 to 2 in steps of 0.01, with 1 as the default set by Reset.
    brightnessSlider.setRange (0.0, 2.0, 0.01);
    brightnessSlider.setValue (settings.getBrightness(), juce::dontSendNotification);
    // The two actions are kept apart: the first only sets the brightness on the views, the second
    // only stores it.
    onSliderCommit (brightnessSlider,
                    [this] { setBrightnessEverywhere ((float) brightnessSlider.getValue()); },
                    [this] { saveDisplayBrightness ((float) brightnessSlider.getValue()); });
    addAndMakeVisible (brightnessSlider);
    addLabel (*this, brightnessLabel, "Brightness", right);

    fillBox.addItem ("No Fill", noFillItem);
    fillBox.addItem ("Gradient (high CPU)", gradientItem);
    fillBox.addItem ("Solid", solidItem);
    showFill (saved.fillMode);
    fillBox.onChange = [this]
    {
        const auto id = fillBox.getSelectedId();
        // Item to mode: No Fill 0, Gradient 1, Solid 2; showFill maps back the other way.
        displaySettings->setFillMode (id == gradientItem ? 1 : id == solidItem ? 2 : 0);
    };
    addAndMakeVisible (fillBox);
    addLabel (*this, fillLabel, "Fill", right);

    struct ToggleSpec
    {
        juce::ToggleButton& toggle;
        juce::Label& label;
        const char* text;
        bool initial;
        std::function<void (bool)> action;
    };

    // Each entry pairs a toggle with its start value and its action; the start value comes from
    // saved or storedAtOpening, whichever group restores that toggle.
    const ToggleSpec toggles[] = {
        { tooltipToggle, tooltipLabel, "Show Tooltip", saved.showTooltip,
          [this] (bool on) { displaySettings->setShowTooltip (on); } },
        { bandHintsToggle, bandHintsLabel, "Band Hints", storedAtOpening.bandHints,
          [this] (bool on) { saveBandHints (on); call (bandHintsChanged, on); } },
        { pianoKeysToggle, pianoKeysLabel, "Piano Keys", storedAtOpening.pianoKeys,
          [this] (bool on) { savePianoKeyboard (on); call (pianoKeysChanged, on); } },
        { splitScopeToggle, splitScopeLabel, "Split Scope", saved.splitScope,
          [this] (bool on) { setScopeSplit (on); saveSplitView (on); } },
        { scopeDbCursorToggle, scopeDbCursorLabel, "Scope dB Cursor", saved.scopeDbCursor,
          [this] (bool on) { setScopeDbCursor (on); saveScopeDbCursor (on); } },
        { splitSpectrumToggle, splitSpectrumLabel, "Split Spectrum", saved.splitSpectrum,
          [this] (bool on) { displaySettings->setSplitView (on); saveSplitSpectrum (on); } },
    };

    for (const auto& t : toggles)
    {
        t.toggle.setToggleState (t.initial, juce::dontSendNotification);
        // The toggle is bound by reference to the tab's member and the action is copied, because
        // the toggles array is local and ends with the constructor.
        t.toggle.onClick = [&toggle = t.toggle, action = t.action] { action (toggle.getToggleState()); };
        addAndMakeVisible (t.toggle);
        addLabel (*this, t.label, t.text, right);
    }
}

void LookTab::call (std::function<void (float)>* f, float value)
{
    // Skips both a null pointer and an empty function.
    if (f != nullptr && *f)
        (*f) (value);
}

void LookTab::call (std::function<void (bool)>* f, bool value)
{
    if (f != nullptr && *f)
        (*f) (value);
}

void LookTab::showTheme (int theme)
{
    // Any value other than Dark or Light shows Balanced.
    themeBox.setSelectedId (theme == UiTheme::Dark ? darkItem : theme == UiTheme::Light ? lightItem : balancedItem,
                            juce::dontSendNotification);
}

void LookTab::showFill (int mode)
{
    fillBox.setSelectedId (mode == 1 ? gradientItem : mode == 2 ? solidItem : noFillItem, juce::dontSendNotification);
}

void LookTab::applyPaletteAndAnnounce (int theme)
{
    // The palette is applied before the callback runs, so listeners already see the new colours.
    applyThemePalette (theme);
    if (onThemeChanged)
        onThemeChanged();
}

void LookTab::setBrightnessEverywhere (float value)
{
    displaySettings->setBrightness (value);
    // The oscilloscope is optional; every other view gets the brightness through
    // brightnessChanged.
    if (scope != nullptr)
        scope->setBrightness (value);
    call (brightnessChanged, value);
}

void LookTab::setScopeSplit (bool on)
{
    if (scope != nullptr)
        scope->setSplitView (on);
}

void LookTab::setScopeDbCursor (bool on)
{
    if (scope != nullptr)
        scope->setDbCursorEnabled (on);
}

void LookTab::revert()
{
    applyRevertible (saved);
}

void LookTab::applyRevertible (const RevertibleValues& values)
{
    // Each value is set on its target and shown without notification, so the control handlers do
    // not fire again. The split and cursor values are also stored, because their controls write
    // the store at once; fill and tooltip are not stored here.
    displaySettings->setFillMode (values.fillMode);
    showFill (values.fillMode);

    displaySettings->setShowTooltip (values.showTooltip);
    tooltipToggle.setToggleState (values.showTooltip, juce::dontSendNotification);

    setScopeSplit (values.splitScope);
    splitScopeToggle.setToggleState (values.splitScope, juce::dontSendNotification);
    saveSplitView (values.splitScope);

    setScopeDbCursor (values.scopeDbCursor);
    scopeDbCursorToggle.setToggleState (values.scopeDbCursor, juce::dontSendNotification);
    saveScopeDbCursor (values.scopeDbCursor);

    displaySettings->setSplitView (values.splitSpectrum);
    splitSpectrumToggle.setToggleState (values.splitSpectrum, juce::dontSendNotification);
    saveSplitSpectrum (values.splitSpectrum);

    showTheme (values.theme);
    // The theme comes last, with the palette applied and announced.
    applyPaletteAndAnnounce (values.theme);
}

void LookTab::resetToDefaults()
{
    // In field order: no fill, tooltip on, scope split off, dB cursor on, spectrum split off,
    // Balanced.
    applyRevertible ({ 0, true, false, true, false, UiTheme::Balanced });

    saveUiScale (1.0f);
    uiScaleBox.setSelectedId (defaultScaleItem, juce::dontSendNotification);
    call (uiScaleChanged, 1.0f);

    saveBandHints (true);
    bandHintsToggle.setToggleState (true, juce::dontSendNotification);
    call (bandHintsChanged, true);

    savePianoKeyboard (false);
    pianoKeysToggle.setToggleState (false, juce::dontSendNotification);
    call (pianoKeysChanged, false);

    // The views get brightness 1 first; then it is stored and the slider is moved silently.
    setBrightnessEverywhere (1.0f);
    saveDisplayBrightness (1.0f);
    brightnessSlider.setValue (1.0, juce::dontSendNotification);
}

void LookTab::revertReset()
{
    // Only the controls and callbacks are set back here; nothing in this method writes to the
    // store.
    uiScaleBox.setSelectedId (uiScaleItemFor (storedAtOpening.uiScale), juce::dontSendNotification);
    call (uiScaleChanged, storedAtOpening.uiScale);

    bandHintsToggle.setToggleState (storedAtOpening.bandHints, juce::dontSendNotification);
    call (bandHintsChanged, storedAtOpening.bandHints);

    pianoKeysToggle.setToggleState (storedAtOpening.pianoKeys, juce::dontSendNotification);
    call (pianoKeysChanged, storedAtOpening.pianoKeys);

    setBrightnessEverywhere (storedAtOpening.brightness);
    brightnessSlider.setValue (storedAtOpening.brightness, juce::dontSendNotification);
}

void LookTab::applyTheme()
{
    for (auto* label : { &themeLabel, &uiScaleLabel, &brightnessLabel, &fillLabel, &tooltipLabel, &bandHintsLabel,
                         &pianoKeysLabel, &splitScopeLabel, &scopeDbCursorLabel, &splitSpectrumLabel })
        PrefsStyle::styleRowLabel (*label);

    for (auto* header : { &appearanceHeader, &layoutHeader, &helpHeader })
        PrefsStyle::styleHeading (*header);

    for (auto* box : { &themeBox, &uiScaleBox, &fillBox })
        PrefsStyle::styleThemedComboBox (*box);
}

void LookTab::resized()
{
    using namespace PrefsStyle;
    auto area = beginLayout();
    // Every row of this tab uses the wider lookLabelWidth label column.
    const auto row = [] (juce::Rectangle<int>& a, juce::Component& label, juce::Component& control)
    {
        layoutRow (a, label, control, rowGap, rowHeight, lookLabelWidth);
    };

    auto appearance = addSection (area, appearanceContentHeight);
    layoutHeading (appearance, appearanceHeader);
    row (appearance, themeLabel, themeBox);
    row (appearance, uiScaleLabel, uiScaleBox);
    row (appearance, brightnessLabel, brightnessSlider);
    row (appearance, fillLabel, fillBox);

    // jmin keeps a short area from being cut below zero height.
    area.removeFromTop (juce::jmin (sectionGap, area.getHeight()));
    const auto w = getWidth();
    const auto boxesHeight = juce::jmin (area.getHeight(), sideBySideHeight);
    // With w = 500, the left box is (500 - 12) / 2 = 244 wide and the right box starts at 256 with
    // a width of 244. With w = 6, jlimit turns -3 into 0, and the right box starts at 6 with a
    // width of 0.
    const auto leftWidth = juce::jlimit (0, w, (w - boxGap) / 2);
    const auto rightX = leftWidth + juce::jmin (w - leftWidth, boxGap);

    // The boxes are placed at x = 0 and span the tab's full width, not the area's.
    auto layoutBox = addBox ({ 0, area.getY(), leftWidth, boxesHeight });
    layoutHeading (layoutBox, layoutHeader);
    row (layoutBox, splitScopeLabel, splitScopeToggle);
    row (layoutBox, splitSpectrumLabel, splitSpectrumToggle);
    row (layoutBox, pianoKeysLabel, pianoKeysToggle);

    auto helpBox = addBox ({ rightX, area.getY(), w - rightX, boxesHeight });
    layoutHeading (helpBox, helpHeader);
    row (helpBox, tooltipLabel, tooltipToggle);
    row (helpBox, scopeDbCursorLabel, scopeDbCursorToggle);
    row (helpBox, bandHintsLabel, bandHintsToggle);
}
