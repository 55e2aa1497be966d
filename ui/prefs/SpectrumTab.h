#pragma once

#include "ui/prefs/PreferenceTab.h"
#include "ui/spectrum/ISpectrumSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The "Analyzer" tab: the spectrum view's level and frequency range, frequency scale, time
    interpolation and curve simplification (through its display settings), and the processor
    parameter "transientLength". Every change acts at once on the view or the parameter; the
    tab writes nothing to the settings store (the panel's Save and Reset write the view's
    settings block; the parameter belongs to the plug-in state).

    Message thread only. */
class SpectrumTab : public PreferenceTab
{
public:
    /** Both must outlive the tab. */
    SpectrumTab (ISpectrumDisplaySettings& displaySettings, juce::AudioProcessorValueTreeState& parameterState);
    ~SpectrumTab() override = default;

    void resized() override;
    void applyTheme() override;
    void revert() override;
    void resetToDefaults() override;

    /** What Reset gives "transientLength", in ms (not the parameter's own default of 1 ms). */
    static constexpr float resetTransientLengthMs = 2.0f;

    // The controls, for the owner's tests and layout checks.
    juce::Slider minDbSlider, maxDbSlider, minHzSlider, maxHzSlider;
    juce::ComboBox scaleBox;
    juce::ToggleButton interpolationToggle, simplifyToggle;
    juce::Slider transientSlider;

private:
    void sendDbRange();
    void sendFrequencyRange();
    void setTransientLength (float ms);
    void showScale (int scale);

    ISpectrumDisplaySettings* displaySettings;
    juce::AudioProcessorValueTreeState* parameterState;
    juce::RangedAudioParameter* transientParameter;

    float savedMinDb, savedMaxDb, savedMinHz, savedMaxHz;
    int savedFrequencyScale;
    bool savedInterpolation, savedSimplify;
    float savedTransientLength;

    juce::Label frequencyHeader, levelHeader;
    juce::Label minDbLabel, maxDbLabel, minHzLabel, maxHzLabel;
    juce::Label scaleLabel, interpolationLabel, simplifyLabel, transientLabel;

    // Declared after the slider it binds, so that it is destroyed first.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> transLenAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumTab)
};
