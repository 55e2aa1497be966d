#pragma once

#include "ui/prefs/PreferenceTab.h"
#include "ui/spectrum/ISpectrumSettings.h"
#include "ui/views/IOscilloscopeControls.h"

#include <functional>

/** The "Display" tab: theme, user-interface scale, brightness and fill; the cursor readout,
    the oscilloscope's dB cursor, band hints, piano keys and the split views of the oscilloscope
    and the spectrum.

    Acts at once on the spectrum view, the oscilloscope (when there is one), the theme palette
    and, through the panel's callbacks, the editor. UI scale, brightness, band hints, piano keys,
    the scope's dB cursor and both split views are written to the settings store by the control
    itself (brightness once a drag ends); the theme, fill and tooltip are written by the panel's
    Save and Reset. Cancel puts back fill, tooltip, both split views, the dB cursor and the theme;
    after a Reset also the UI scale, brightness, band hints and piano keys. Brightness reaches the
    spectrum view and the oscilloscope directly and every other view through brightnessChanged.

    Message thread only. The view, the oscilloscope and the callback members must outlive the tab. */
class LookTab : public PreferenceTab
{
public:
    LookTab (ISpectrumDisplaySettings& displaySettings, IOscilloscopeControls* scope,
             std::function<void (float)>* uiScaleChanged, std::function<void (bool)>* bandHintsChanged,
             std::function<void (bool)>* pianoKeysChanged, std::function<void()> onThemeChanged,
             std::function<void (float)>* brightnessChanged = nullptr);

    void resized() override;
    void applyTheme() override;
    void revert() override;
    void resetToDefaults() override;
    void revertReset() override;

    /** The UI-scale item for a stored scale: the thresholds lie between the items, not half-way. */
    static int uiScaleItemFor (float scale);
    /** The scale of a UI-scale item (1 for an unknown item). */
    static float uiScaleOfItem (int itemId);

    juce::ComboBox themeBox, uiScaleBox, fillBox;
    juce::Slider brightnessSlider;
    juce::ToggleButton tooltipToggle, bandHintsToggle, pianoKeysToggle, splitScopeToggle, scopeDbCursorToggle,
                       splitSpectrumToggle;

private:
    void showTheme (int theme);
    void showFill (int mode);
    void applyPaletteAndAnnounce (int theme);
    void setBrightnessEverywhere (float value);
    void setScopeSplit (bool on);
    void setScopeDbCursor (bool on);
    static void call (std::function<void (float)>* f, float value);
    static void call (std::function<void (bool)>* f, bool value);

    ISpectrumDisplaySettings* displaySettings;
    IOscilloscopeControls* scope;
    std::function<void (float)>* uiScaleChanged;
    std::function<void (bool)>* bandHintsChanged;
    std::function<void (bool)>* pianoKeysChanged;
    std::function<void()> onThemeChanged;
    std::function<void (float)>* brightnessChanged;

    /** What Cancel puts back and Reset sets to its defaults, in the order it is applied. */
    struct RevertibleValues
    {
        int fillMode;
        bool showTooltip;
        bool splitScope;
        bool scopeDbCursor;
        bool splitSpectrum;
        int theme;
    };

    /** Sets the view, the oscilloscope, the controls, the stored split and cursor settings and the
        theme to these values. */
    void applyRevertible (const RevertibleValues& values);

    RevertibleValues saved;

    /** What only Cancel after a Reset puts back: the controls store these at once. */
    struct StoredAtOnce
    {
        float uiScale;
        float brightness;
        bool bandHints;
        bool pianoKeys;
    };

    StoredAtOnce storedAtOpening;

    juce::Label appearanceHeader, layoutHeader, helpHeader;
    juce::Label themeLabel, uiScaleLabel, brightnessLabel, fillLabel, tooltipLabel, bandHintsLabel, pianoKeysLabel,
                splitScopeLabel, scopeDbCursorLabel, splitSpectrumLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookTab)
};
