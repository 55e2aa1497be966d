/*
 * Builds the analyser tab, whose controls act at once: the four range sliders and the scale,
 * interpolation and simplify controls call the view's display settings, and the transient slider
 * drives the processor parameter through a slider attachment. The constructor records each value
 * as it was at that moment. revert writes those values back, and resetToDefaults writes the
 * defaults from the anonymous namespace, each first to the view and then to the controls. Control
 * updates there use dontSendNotification, so no callback sends a value a second time. Transient
 * length always goes through setTransientLength, which tells the host only of a real change.
 */
#include "ui/prefs/SpectrumTab.h"

#include "engine/ParameterLayout.h"
#include "ui/look/ThemeColours.h"

namespace
{
// One id both looks up the parameter and binds the attachment; getParameter gives null when no
// parameter has this id, and the tab then leaves transient length out of every step.
constexpr const char* transientLengthId = ParameterIds::transientLength;
constexpr int textBoxWidth = 90, textBoxHeight = 24;

// Box contents: four rows; a heading and two rows.
constexpr int optionsContentHeight = 4 * PrefsStyle::rowHeight + 3 * PrefsStyle::rowGap;
// Options: four rows with three gaps between them. Each range box: a heading and two slider rows,
// so three rows with two gaps.
constexpr int rangeContentHeight = 3 * PrefsStyle::rowHeight + 2 * PrefsStyle::rowGap;

// Defaults that Reset applies.
constexpr float defaultMinDb = -90.0f, defaultMaxDb = 3.0f;
constexpr float defaultMinHz = 20.0f, defaultMaxHz = 20000.0f;

// Combo item ids must not be 0, because a ComboBox uses 0 for "nothing selected"; the view's scale
// values are 0 for Log and 1 for Linear.
constexpr int logItemId = 1, linearItemId = 2;
} // namespace

// All saved values are read before any control exists, so revert brings back the view as it stood
// when the tab was built, not as the controls first showed it.
SpectrumTab::SpectrumTab (ISpectrumDisplaySettings& settings, juce::AudioProcessorValueTreeState& state)
    : displaySettings (&settings),
      parameterState (&state),
      transientParameter (state.getParameter (transientLengthId)),
      savedMinDb (settings.getMinDb()),
      savedMaxDb (settings.getMaxDb()),
      savedMinHz (settings.getMinFrequency()),
      savedMaxHz (settings.getMaxFrequency()),
      savedFrequencyScale (settings.getFrequencyScale()),
      savedInterpolation (settings.isInterpolation()),
      savedSimplify (settings.isCurveSimplify()),
      // Without the parameter there is nothing to put back; the value is then never used.
      savedTransientLength (transientParameter != nullptr
                                ? transientParameter->convertFrom0to1 (transientParameter->getValue())
                                : resetTransientLengthMs)
{
    using namespace PrefsStyle;
    const auto left = juce::Justification::centredLeft;
    const auto right = juce::Justification::centredRight;

    addLabel (*this, frequencyHeader, "Frequency range", left);
    addLabel (*this, levelHeader, "Level range", left);

    // Holds references to the member sliders and labels, so one loop sets up all four range rows
    // the same way.
    struct SliderSpec
    {
        juce::Slider& slider;
        juce::Label& label;
        const char* text;
        double low, high, step, value;
        const char* suffix;
    };

    // Ranges in dB and Hz. Each Reset default lies on its row's step, for example 20000 Hz on the
    // 100 Hz steps of 5000 to 24000.
    const SliderSpec specs[] = {
        { minDbSlider, minDbLabel, "Min dB", -120.0, -12.0, 1.0, savedMinDb, "" },
        { maxDbSlider, maxDbLabel, "Max dB", -24.0, 12.0, 1.0, savedMaxDb, "" },
        { minHzSlider, minHzLabel, "Min Hz", 10.0, 200.0, 1.0, savedMinHz, " Hz" },
        { maxHzSlider, maxHzLabel, "Max Hz", 5000.0, 24000.0, 100.0, savedMaxHz, " Hz" },
    };

    for (const auto& s : specs)
    {
        makeHorizontalSlider (s.slider, textBoxWidth, textBoxHeight);
        // The range is set before the value because Slider::setValue clamps to the current range;
        // in the other order a saved value would be clamped to the slider's default range.
        s.slider.setRange (s.low, s.high, s.step);
        s.slider.setTextValueSuffix (s.suffix);
        // No callback is wired yet, and the flag sends nothing anyway, so building the tab writes
        // nothing to the view.
        s.slider.setValue (s.value, juce::dontSendNotification);
        addAndMakeVisible (s.slider);
        addLabel (*this, s.label, s.text, right);
    }

    // Both sliders of a pair send both values: the view gets the pair as the sliders show it.
    minDbSlider.onValueChange = [this] { sendDbRange(); };
    maxDbSlider.onValueChange = [this] { sendDbRange(); };
    minHzSlider.onValueChange = [this] { sendFrequencyRange(); };
    maxHzSlider.onValueChange = [this] { sendFrequencyRange(); };

    scaleBox.addItem ("Log", logItemId);
    scaleBox.addItem ("Linear", linearItemId);
    showScale (savedFrequencyScale);
    // Any id other than Linear's, including 0 for an empty selection, sends 0 (Log).
    scaleBox.onChange = [this] { displaySettings->setFrequencyScale (scaleBox.getSelectedId() == linearItemId ? 1 : 0); };
    addAndMakeVisible (scaleBox);
    addLabel (*this, scaleLabel, "Freq Scale", right);

    // Set silently before onClick is wired, so the saved state is not written back to the view.
    interpolationToggle.setToggleState (savedInterpolation, juce::dontSendNotification);
    interpolationToggle.onClick = [this] { displaySettings->setInterpolation (interpolationToggle.getToggleState()); };
    addAndMakeVisible (interpolationToggle);
    addLabel (*this, interpolationLabel, "Interpolation", right);

    simplifyToggle.setToggleState (savedSimplify, juce::dontSendNotification);
    simplifyToggle.onClick = [this] { displaySettings->setCurveSimplify (simplifyToggle.getToggleState()); };
    addAndMakeVisible (simplifyToggle);
    addLabel (*this, simplifyLabel, "Simplify Curve", right);

    // The slider gets no value of its own: when the parameter exists, the attachment shows the
    // parameter's value. Without the parameter the slider shows its default and changes nothing
    // outside itself.
    makeHorizontalSlider (transientSlider, textBoxWidth, textBoxHeight);
    transientSlider.setRange (0.1, 10.0, 0.1);
    transientSlider.setNumDecimalPlacesToDisplay (1);
    transientSlider.setTextValueSuffix (" ms");
    addAndMakeVisible (transientSlider);
    addLabel (*this, transientLabel, "Trans Len", right);

    if (transientParameter != nullptr)
        transLenAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            state, transientLengthId, transientSlider);
}

void SpectrumTab::sendDbRange()
{
    // Both values are read from the sliders, so the view gets the pair as shown whichever one
    // moved; this method orders neither value against the other.
    displaySettings->setDbRange ((float) minDbSlider.getValue(), (float) maxDbSlider.getValue());
}

void SpectrumTab::sendFrequencyRange()
{
    displaySettings->setFrequencyRange ((float) minHzSlider.getValue(), (float) maxHzSlider.getValue());
}

void SpectrumTab::showScale (int scale)
{
    // Only 1 shows Linear; every other value shows Log.
    scaleBox.setSelectedId (scale == 1 ? linearItemId : logItemId, juce::dontSendNotification);
}

void SpectrumTab::setTransientLength (float ms)
{
    if (transientParameter == nullptr)
        return;

    // The host hears of a change only: an unchanged value would still mark the preset modified.
    // Compared in ms with room for the round trip through 0..1, far below the 0.1 ms step.
    constexpr float sameValueMs = 1.0e-4f;
    // The requested ms is snapped to the parameter's own range first, so the comparison and the
    // value sent use the same legal value. Example: revert to 2.0 ms while the parameter already
    // holds 2.0 ms sends nothing to the host.
    const auto target = transientParameter->getNormalisableRange().snapToLegalValue (ms);
    if (std::abs (target - transientParameter->convertFrom0to1 (transientParameter->getValue())) > sameValueMs)
        transientParameter->setValueNotifyingHost (transientParameter->convertTo0to1 (target));
    // Shown silently, so the slider's attachment does not send the value again.
    transientSlider.setValue (ms, juce::dontSendNotification);
}

// Each control is set without notification, so the view is written only by the explicit calls
// here. The min and max sliders of a pair are set after the pair itself is sent.
void SpectrumTab::revert()
{
    displaySettings->setDbRange (savedMinDb, savedMaxDb);
    displaySettings->setFrequencyRange (savedMinHz, savedMaxHz);
    minDbSlider.setValue (savedMinDb, juce::dontSendNotification);
    maxDbSlider.setValue (savedMaxDb, juce::dontSendNotification);
    minHzSlider.setValue (savedMinHz, juce::dontSendNotification);
    maxHzSlider.setValue (savedMaxHz, juce::dontSendNotification);

    displaySettings->setFrequencyScale (savedFrequencyScale);
    showScale (savedFrequencyScale);

    displaySettings->setInterpolation (savedInterpolation);
    interpolationToggle.setToggleState (savedInterpolation, juce::dontSendNotification);
    displaySettings->setCurveSimplify (savedSimplify);
    simplifyToggle.setToggleState (savedSimplify, juce::dontSendNotification);

    setTransientLength (savedTransientLength);
}

// The same steps as revert, with the file-local defaults: Log scale, both toggles off and
// resetTransientLengthMs.
void SpectrumTab::resetToDefaults()
{
    displaySettings->setDbRange (defaultMinDb, defaultMaxDb);
    displaySettings->setFrequencyRange (defaultMinHz, defaultMaxHz);
    displaySettings->setFrequencyScale (0);
    showScale (0);
    displaySettings->setInterpolation (false);
    interpolationToggle.setToggleState (false, juce::dontSendNotification);
    displaySettings->setCurveSimplify (false);
    simplifyToggle.setToggleState (false, juce::dontSendNotification);

    minDbSlider.setValue (defaultMinDb, juce::dontSendNotification);
    maxDbSlider.setValue (defaultMaxDb, juce::dontSendNotification);
    minHzSlider.setValue (defaultMinHz, juce::dontSendNotification);
    maxHzSlider.setValue (defaultMaxHz, juce::dontSendNotification);

    setTransientLength (resetTransientLengthMs);
}

void SpectrumTab::applyTheme()
{
    using namespace PrefsStyle;

    for (auto* label : { &minDbLabel, &maxDbLabel, &minHzLabel, &maxHzLabel, &scaleLabel, &transientLabel,
                         &interpolationLabel, &simplifyLabel })
        styleRowLabel (*label);

    styleHeading (frequencyHeader);
    styleHeading (levelHeader);

    PrefsStyle::styleThemedComboBox (scaleBox);

    for (auto* slider : { &minDbSlider, &maxDbSlider, &minHzSlider, &maxHzSlider, &transientSlider })
        styleSliderTextBox (*slider);
}

// The sections stack top to bottom: options, then frequency range, then level range, with
// sectionGap before each of the last two.
void SpectrumTab::resized()
{
    using namespace PrefsStyle;
    auto area = beginLayout();

    auto options = addSection (area, optionsContentHeight);
    // The first options row passes 0 where the other rows take the default, so the four rows take
    // the three gaps counted in optionsContentHeight.
    layoutRow (options, interpolationLabel, interpolationToggle, 0);
    layoutRow (options, simplifyLabel, simplifyToggle);
    layoutRow (options, scaleLabel, scaleBox);
    layoutRow (options, transientLabel, transientSlider);

    area.removeFromTop (juce::jmin (sectionGap, area.getHeight()));
    auto frequency = addSection (area, rangeContentHeight);
    layoutHeading (frequency, frequencyHeader);
    layoutRow (frequency, minHzLabel, minHzSlider);
    layoutRow (frequency, maxHzLabel, maxHzSlider);

    area.removeFromTop (juce::jmin (sectionGap, area.getHeight()));
    auto level = addSection (area, rangeContentHeight);
    layoutHeading (level, levelHeader);
    layoutRow (level, minDbLabel, minDbSlider);
    layoutRow (level, maxDbLabel, maxDbSlider);
}
