#pragma once

#include "ui/look/PillButton.h"
#include "ui/prefs/KeysTab.h"
#include "ui/prefs/LookTab.h"
#include "ui/prefs/MetersTab.h"
#include "ui/prefs/RefLinesTab.h"
#include "ui/prefs/SpectrumTab.h"
#include "ui/prefs/StoredSettingsSnapshot.h"
#include "ui/prefs/SystemTab.h"
#include "ui/prefs/TracesTab.h"

#include <array>
#include <functional>
#include <memory>

class SpectrumAnalyzer;
class UIController;

/** The "Settings" overlay: seven tabs ("Analyzer", "Traces", "Guidelines", "Display",
    "Meters", "System", "Keys") under a row of tab buttons, and "Save", "Cancel" and "Reset".

    Every control acts on the live objects at once; some also write their settings key at once.
    Save writes what the tabs leave unwritten (the spectrum settings block, "uiTheme", the key
    remaps) and closes; Cancel has every tab put back what it captured when the panel opened, and
    closes; Reset applies every tab's defaults, writes the spectrum block and the theme, and stays
    open. Cancel after a Reset takes the Reset back entirely: the live objects and the settings
    file return to what they were when the panel opened (the file apart from what the analyser
    shortcuts stored meanwhile). The owner builds a new panel for each opening and destroys it
    after onClose.

    While the panel is open the spectrum view carries its unsaved edits: the owner stores a
    change made outside the panel (an analyser shortcut) through storeAnalysisSettings, never by
    writing the view's whole settings block.

    Owner's order when opening: construct; set the on... hooks (the tabs hold pointers to them,
    so they may be set after construction); setKeyController; loadKeys; set onClose; add the
    panel and lay it out. cancel() is public for the owner's other ways of closing (backdrop,
    Escape, the settings button, another overlay).

    Message thread only. The view, the parameter state, the oscilloscope (may be null) and the
    key controller must outlive the panel. */
class PreferencePanel : public juce::Component
{
public:
    PreferencePanel (ISpectrumDisplaySettings& displaySettings, juce::AudioProcessorValueTreeState& parameterState,
                     SpectrumAnalyzer& spectrum, IOscilloscopeControls* oscilloscope,
                     std::function<void()> themeChangedCallback);
    ~PreferencePanel() override;

    /** Called by Save before onClose. */
    std::function<void()> onSaved;
    /** The last step of Save and of cancel(); the owner hides and deletes the panel. */
    std::function<void()> onClose;
    /** A trace colour changed (Traces tab). */
    std::function<void()> onColoursChanged;
    /** New user-interface scale (Display tab). */
    std::function<void (float)> onUiScaleChanged;
    /** New high-DPI spectrum flag (System tab). */
    std::function<void (bool)> onHighDpiChanged;
    /** Band hints on or off (Display tab). */
    std::function<void (bool)> onBandHintsChanged;
    /** Piano keyboard on or off (Display tab). */
    std::function<void (bool)> onPianoKeysChanged;
    /** New loudness scale minimum and maximum (Meters tab). */
    std::function<void (float, float)> onLufsRangeChanged;
    /** New LU target (Meters tab). */
    std::function<void (float)> onLufsTargetChanged;
    /** Reset-on-play flag (Meters tab). */
    std::function<void (bool)> onResetOnPlayChanged;
    /** New display brightness (Display tab), for the views the tab does not reach itself. */
    std::function<void (float)> onBrightnessChanged;

    static constexpr int numTabs = 7;
    /** Radio group of the tab buttons. */
    static constexpr int tabRadioGroup = 42;

    /** Shows tab index and hides the other six. */
    void showTab (int index);
    int getCurrentTab() const noexcept { return currentTab; }

    /** The Cancel action: ends a key capture, reverts every tab (after a Reset also what the
        reset stored), then onClose. */
    void cancel();

    /** Stores the analysis values (FFT size, overlap, smoothing, decay, slope) that changed
        outside the panel, and nothing of the panel's unsaved edits. */
    void storeAnalysisSettings();

    /** The live key table the Keys tab loads from and commits to. */
    void setKeyController (UIController* controller);
    /** Fills the Keys tab from the controller (the defaults without one). */
    void loadKeys();

    /** Theme handler of the Display tab: the owner's callback, then every tab's applyTheme. */
    void onThemeChanged();

    void paint (juce::Graphics&) override;
    void resized() override;

    // The tabs and buttons, for the owner's tests.
    SpectrumTab spectrumTab;
    TracesTab tracesTab;
    RefLinesTab refLinesTab;
    LookTab lookTab;
    MetersTab metersTab;
    SystemTab systemTab;
    KeysTab keysTab;
    std::array<PreferenceTab*, numTabs> tabs;
    std::array<std::unique_ptr<PillButton>, numTabs> tabButtons;
    PillButton saveButton, cancelButton, resetButton;

private:
    void save();
    void reset();
    void saveSpectrumBlock();

    ISpectrumDisplaySettings& displaySettings;
    SpectrumAnalyzer& spectrum;
    std::function<void()> themeChangedCallback;
    int currentTab = 0;
    StoredSettingsSnapshot storedSettings;
    bool resetSinceOpening = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferencePanel)
};
