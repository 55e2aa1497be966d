/*
 * Implements the settings overlay. It builds the seven tabs, handing some of them the addresses of
 * the panel's own hook members, plus one radio-grouped pill button per tab and the Save, Cancel
 * and Reset actions. showTab makes a single tab visible and lays out again. Save writes the
 * spectrum block, the theme and the keys, then closes. Reset applies every tab's defaults, writes
 * the spectrum block and stays open. Cancel reverts every tab; after a Reset it also puts back the
 * stored-settings snapshot, both before and after the tabs' reverts. resized splits the frame into
 * title, tab row, tab area and a bottom action row.
 */
#include "ui/prefs/PreferencePanel.h"

#include "engine/SettingsStore.h"
#include "ui/look/Fonts.h"
#include "ui/look/ThemeColours.h"
#include "ui/spectrum/SpectrumAnalyzer.h"

namespace
{
// Same order as the tabs array below: button i shows tabs[i].
const char* const tabNames[] = { "Analyzer", "Traces", "Guidelines", "Display", "Meters", "System", "Keys" };

constexpr float buttonTextHeight = 14.0f;
constexpr int frameInset = 8;
// Vertical bands above the tab area, top to bottom: title, gap, tab buttons, gap.
constexpr int titleHeight = 30, titleGap = 4, tabRowHeight = 28, tabRowGap = 8;
constexpr int minTabGap = 4, maxTabGap = 8;
/** Room the tab row keeps besides the buttons before they shrink to equal widths. */
constexpr int tabRowSlack = 24;
// The bottom row: a 120 px left margin, then Save, a gap, Cancel, a gap, and Reset in whatever
// width remains.
constexpr int bottomRowHeight = 30, bottomRowLeft = 120, actionWidth = 74, actionGap = 4;
} // namespace

PreferencePanel::PreferencePanel (ISpectrumDisplaySettings& settings, juce::AudioProcessorValueTreeState& parameterState,
                                  SpectrumAnalyzer& spectrumView, IOscilloscopeControls* oscilloscope,
                                  std::function<void()> themeCallback)
    : spectrumTab (settings, parameterState),
      tracesTab (spectrumView, &onColoursChanged, &spectrumView, CurveOrderPanel::asOscilloscopeView (oscilloscope)),
      refLinesTab (spectrumView),
      lookTab (settings, oscilloscope, &onUiScaleChanged, &onBandHintsChanged, &onPianoKeysChanged,
               [this] { onThemeChanged(); }, &onBrightnessChanged),
      metersTab (&onLufsRangeChanged, &onLufsTargetChanged, &onResetOnPlayChanged),
      systemTab (&onHighDpiChanged),
      tabs { &spectrumTab, &tracesTab, &refLinesTab, &lookTab, &metersTab, &systemTab, &keysTab },
      saveButton ("Save", ThemeColours::controlText, buttonTextHeight),
      cancelButton ("Cancel", ThemeColours::controlText, buttonTextHeight),
      resetButton ("Reset", ThemeColours::controlText, buttonTextHeight),
      displaySettings (settings),
      spectrum (spectrumView),
      themeChangedCallback (std::move (themeCallback)),
      storedSettings (spectrumView)
{
    // One pill button per tab name, owned by the panel.
    for (int i = 0; i < numTabs; ++i)
        tabButtons[(size_t) i] = std::make_unique<PillButton> (tabNames[i], ThemeColours::controlText, buttonTextHeight);

    // paint fills the whole area, so nothing behind the panel needs drawing.
    setOpaque (true);

    for (auto* tab : tabs)
        addAndMakeVisible (tab);

    for (int i = 0; i < numTabs; ++i)
    {
        auto& button = *tabButtons[(size_t) i];
        // Within the radio group, selecting one button clears the others.
        button.setRadioGroupId (tabRadioGroup);
        // Captures i by value, so each button opens its own tab.
        button.onClick = [this, i] { showTab (i); };
        addAndMakeVisible (button);
    }
    // Silent, to match showTab(0) below without running the button's handler.
    tabButtons[0]->setToggleState (true, juce::dontSendNotification);

    // The actions are momentary: they close the panel or stay as they were.
    for (auto* button : { &saveButton, &cancelButton, &resetButton })
    {
        // Actions stay untoggled after a click, as the comment above says.
        button->setClickingTogglesState (false);
        addAndMakeVisible (button);
    }
    saveButton.onClick = [this] { save(); };
    cancelButton.onClick = [this] { cancel(); };
    resetButton.onClick = [this] { reset(); };

    showTab (0);

    // Each tab takes the current theme once before it is first shown.
    for (auto* tab : tabs)
        tab->applyTheme();
}

PreferencePanel::~PreferencePanel() = default;

void PreferencePanel::showTab (int index)
{
    // Hides the other six tabs; resized then gives the bounds and repaint redraws.
    currentTab = index;
    for (int i = 0; i < numTabs; ++i)
        tabs[(size_t) i]->setVisible (i == currentTab);

    resized();
    repaint();
}

void PreferencePanel::saveSpectrumBlock()
{
    saveSpectrumSettings (displaySettings, spectrum, spectrum, spectrum, ThemeColours::theme);
    saveUiTheme (ThemeColours::theme);
}

void PreferencePanel::save()
{
    // Ends a key capture in progress before anything is written. Keys are committed after the
    // spectrum block.
    keysTab.cancelCapture();
    saveSpectrumBlock();
    keysTab.commitKeys();

    // onClose comes last because the owner deletes the panel in it; nothing may touch the panel
    // afterwards.
    if (onSaved)
        onSaved();
    if (onClose)
        onClose();
}

void PreferencePanel::cancel()
{
    keysTab.cancelCapture();

    // The file first: a revert that makes the editor read the settings (a theme change reloads
    // the trace colours) must find what was stored at opening, not what Reset wrote.
    if (resetSinceOpening)
        storedSettings.putBack();

    // Every tab puts back what it captured at construction. After a Reset the file was already
    // restored above, so reverts that read settings read the opening values.
    for (auto* tab : tabs)
        tab->revert();

    if (resetSinceOpening)
    {
        // Puts back on the live objects what the reset stored at once and revert leaves alone.
        for (auto* tab : tabs)
            tab->revertReset();

        // The reverts store their opening values again (the stacking order, the meter values),
        // which adds keys the file did not hold: it ends as it was at opening.
        storedSettings.putBack();
    }

    // Last step, as in save: the owner may delete the panel here.
    if (onClose)
        onClose();
}

void PreferencePanel::storeAnalysisSettings()
{
    // Only the analysis values changed outside the panel are stored, never the panel's unsaved
    // edits.
    storedSettings.storeAnalysisChanges (spectrum);
}

void PreferencePanel::reset()
{
    // A key capture in progress goes on (the Keys tab's reset keeps it).
    resetSinceOpening = true;

    for (auto* tab : tabs)
        tab->resetToDefaults();

    // After every tab has applied its defaults, the spectrum block and the theme are written with
    // those defaults.
    saveSpectrumBlock();
}

void PreferencePanel::setKeyController (UIController* controller)
{
    keysTab.setController (controller);
}

void PreferencePanel::loadKeys()
{
    keysTab.loadKeys();
}

void PreferencePanel::onThemeChanged()
{
    // The owner's callback runs first; every tab then rereads the theme colours and fonts.
    if (themeChangedCallback)
        themeChangedCallback();

    for (auto* tab : tabs)
        tab->applyTheme();

    repaint();
}

void PreferencePanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (ThemeColours::panelBackground));
    g.setFont (monospaceBoldFont (buttonTextHeight));
    g.setColour (juce::Colour (ThemeColours::strongTextDim));
    // At the very top, 8 px above the title row that the layout reserves.
    g.drawText ("Settings", 0, 0, getWidth(), juce::jmin (getHeight(), titleHeight), juce::Justification::centred, true);
}

void PreferencePanel::resized()
{
    // An 8 px inset on every side, with jmax keeping sizes non-negative.
    const auto frameHeight = juce::jmax (0, getHeight() - 2 * frameInset);
    const auto frameWidth = juce::jmax (0, getWidth() - 2 * frameInset);
    // The width loses a further 8 px. Example: a 600 px panel gives frameWidth 584 and w 576; jmin
    // stops w from going below zero.
    const auto w = frameWidth - juce::jmin (frameWidth, frameInset);
    auto frame = juce::Rectangle<int> (frameInset, frameInset, w, frameHeight);
    // Takes h off the top, clipped to what is left, so a small panel ends with empty bands rather
    // than negative sizes.
    const auto take = [] (juce::Rectangle<int>& r, int h) { return r.removeFromTop (juce::jmin (h, r.getHeight())); };

    // Title, tab row, tab area.
    auto area = frame;
    take (area, titleHeight);
    take (area, titleGap);
    const auto tabRow = take (area, tabRowHeight);
    take (area, tabRowGap);

    // Every tab, hidden or not, gets the same tab area.
    for (auto* tab : tabs)
        tab->setBounds (frameInset, area.getY(), w, area.getHeight());

    int sum = 0;
    for (auto& button : tabButtons)
        sum += button->getIdealWidth();

    // Buttons at their ideal widths need sum + 24 px; otherwise all shrink to equal widths.
    // Example: w = 576 and sum = 560 gives 584 > 576, so each = (576 - 24) / 7 = 78. The total is
    // then 7 * 78 + 6 * 4 = 570 px, which fits, because the 24 px slack covers the six 4 px gaps.
    if (sum + tabRowSlack > w)
    {
        const auto each = (w - tabRowSlack) / numTabs;
        auto x = frameInset;
        for (auto& button : tabButtons)
        {
            button->setBounds (x, tabRow.getY(), juce::jmax (0, each), tabRow.getHeight());
            x += each + minTabGap;
        }
    }
    else
    {
        // The spare width is spread over the six gaps, clamped to 4..8 px, and the row is centred.
        // Example: w = 576 and sum = 500 gives 76 / 6 = 12, clamped to 8; x starts at 8 + (576 -
        // 48 - 500) / 2 = 22.
        const auto gap = juce::jlimit (minTabGap, maxTabGap, (w - sum) / (numTabs - 1));
        auto x = frameInset + (w - (numTabs - 1) * gap - sum) / 2;
        for (auto& button : tabButtons)
        {
            const auto width = button->getIdealWidth();
            button->setBounds (x, tabRow.getY(), width, tabRow.getHeight());
            x += width + gap;
        }
    }

    // The bottom row lies over the bottom of the tab area.
    auto bottom = frame.removeFromBottom (juce::jmin (frame.getHeight(), bottomRowHeight));
    const auto takeLeft = [&bottom] (int width) { return bottom.removeFromLeft (juce::jmin (width, bottom.getWidth())); };
    takeLeft (bottomRowLeft);
    saveButton.setBounds (takeLeft (actionWidth));
    takeLeft (actionGap);
    cancelButton.setBounds (takeLeft (actionWidth));
    takeLeft (actionGap);
    // Reset gets whatever width is left after the margin, Save, Cancel and the two gaps.
    resetButton.setBounds (bottom);
}
