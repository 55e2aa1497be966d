#pragma once

#include "ui/look/HintManager.h"
#include "ui/look/PillButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** The "Calibration" overlay: drives the processor's test-signal generator through its six
    parameters ("testSignalEnable", "testSignalType", "testSignalStereoMode", "testSignalFreq",
    "testSignalLevelDb", "testSignalSweepRate") and tells what the peak meter and the spectrum
    should then read. The controls follow the parameters both ways through attachments, so a
    change by the host or a state restore shows here too.

    Message thread only: construction, handlers, the 100 ms timer (which keeps the reading of a
    sweep current) and painting. The parameter state must outlive the panel. */
class CalibrationPanel : public juce::Component,
                         private juce::Timer
{
public:
    /** Colour of the tick and of the bar along the top while the test signal replaces the input. */
    static constexpr juce::uint32 testSignalRed = 0xffff5050;
    static constexpr int timerMs = 100;

    explicit CalibrationPanel (juce::AudioProcessorValueTreeState& state);
    ~CalibrationPanel() override;

    /** Called by "Close"; the editor's handler closes the panel. */
    std::function<void()> onClose;

    /** The editor's hint service (null for none): hovering over a control shows the panel's hint. */
    void setHintManager (HintManager* manager);

    /** Rebuilds the two-line expected reading from the current control values. */
    void updateExpectedReading();
    /** The expected reading for a type index (0 sine .. 4 silence), level in dBFS and frequency
        in Hz; empty lines for any other index. */
    static juce::String expectedReading (int typeIndex, double levelDb, double frequencyHz);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    juce::ToggleButton testSignalToggle { "Test Signal" };
    juce::ComboBox typeCombo, stereoCombo;
    juce::Slider freqSlider, levelSlider, sweepSlider;
    juce::Label readingHeading, readingText;
    PillButton closeButton;

private:
    void timerCallback() override;
    void updateSweepRow();

    juce::AudioProcessorValueTreeState& state;
    juce::Label typeLabel, stereoLabel, freqLabel, levelLabel, sweepLabel;

    // Declared after the controls they bind, so that they are destroyed first.
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> enableAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> typeAttachment, stereoAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> freqAttachment, levelAttachment,
        sweepAttachment;

    HintManager* hintManager = nullptr;
    HintManager::Handle hintHandle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CalibrationPanel)
};
