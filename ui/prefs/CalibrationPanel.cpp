/*
 * Builds the calibration panel's controls, binds each one to its test-signal parameter when the
 * state has that parameter, and keeps the two-line expected reading in step with the controls. The
 * type, stereo, frequency and level handlers rebuild the reading. The type handler also enables
 * the sweep row only for the sweep type. A 100 ms timer rebuilds the reading while the sweep is
 * selected. Hovering a nested control pushes a hint once a hint manager is set. The constructor
 * ends by syncing the sweep row and the reading from the values the attachments loaded, and then
 * starts the timer.
 */
#include "ui/prefs/CalibrationPanel.h"

#include "engine/ParameterLayout.h"
#include "ui/look/Fonts.h"
#include "ui/look/ReadoutText.h"
#include "ui/look/ThemeColours.h"
#include "ui/prefs/PreferenceTab.h"

namespace
{
// Combo item index of the sweep type, the second choice; both the sweep row's enablement and the
// timer's refresh test against it.
constexpr int sweepTypeIndex = 1;
constexpr int textBoxWidth = 90, textBoxHeight = 24;
constexpr int margin = 8;
constexpr int toggleIndent = 112;
constexpr int readingGap = 12;
constexpr int readingTextHeight = 60;
constexpr int closeWidth = 74;
constexpr int hintPriority = 20;

// The choice texts of a choice parameter. A missing or non-choice parameter yields a static empty
// list, so the combo gets no items and the returned reference stays valid.
const juce::StringArray& choicesOf (juce::AudioProcessorValueTreeState& state, const char* id)
{
    static const juce::StringArray none;
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id)))
        return choice->choices;
    return none;
}

void fillCombo (juce::ComboBox& box, const juce::StringArray& items)
{
    // Item ids are the choice index plus 1, because a ComboBox keeps id 0 for no selection; empty
    // texts get no item.
    for (int i = 0; i < items.size(); ++i)
        if (items[i].isNotEmpty())
            box.addItem (items[i], i + 1);
}

juce::String oneDecimal (double v)
{
    return ReadoutText::fixed (v, 1);
}
} // namespace

CalibrationPanel::CalibrationPanel (juce::AudioProcessorValueTreeState& parameterState)
    : closeButton ("Close", ThemeColours::controlText, PrefsStyle::textHeight),
      state (parameterState)
{
    using Apvts = juce::AudioProcessorValueTreeState;
    // Each attachment below is made only when its parameter exists; without one, the control stays
    // unbound.
    const auto has = [this] (const char* id) { return state.getParameter (id) != nullptr; };
    const auto right = juce::Justification::centredRight;

    setOpaque (true);

    addAndMakeVisible (testSignalToggle);
    testSignalToggle.onClick = [this]
    {
        updateExpectedReading();
        repaint(); // the red bar along the top follows the toggle
    };
    if (has (ParameterIds::testSignalEnable))
        enableAttachment = std::make_unique<Apvts::ButtonAttachment> (state, ParameterIds::testSignalEnable, testSignalToggle);

    addAndMakeVisible (typeCombo);
    fillCombo (typeCombo, choicesOf (state, ParameterIds::testSignalType));
    typeCombo.onChange = [this]
    {
        updateSweepRow();
        updateExpectedReading();
    };
    if (has (ParameterIds::testSignalType))
        typeAttachment = std::make_unique<Apvts::ComboBoxAttachment> (state, ParameterIds::testSignalType, typeCombo);
    PrefsStyle::addLabel (*this, typeLabel, "Type", right);

    addAndMakeVisible (stereoCombo);
    fillCombo (stereoCombo, choicesOf (state, ParameterIds::testSignalStereoMode));
    stereoCombo.onChange = [this] { updateExpectedReading(); };
    if (has (ParameterIds::testSignalStereoMode))
        stereoAttachment = std::make_unique<Apvts::ComboBoxAttachment> (state, ParameterIds::testSignalStereoMode, stereoCombo);
    PrefsStyle::addLabel (*this, stereoLabel, "Stereo", right);

    // Holding references lets one loop set up each slider, its label and its handler, and write
    // the attachment straight into its member.
    struct SliderSpec
    {
        juce::Slider& slider;
        juce::Label& label;
        const char* text;
        const char* suffix;
        const char* parameterId;
        std::unique_ptr<Apvts::SliderAttachment>& attachment;
        bool updatesReading;
    };

    const SliderSpec sliders[] = {
        { freqSlider, freqLabel, "Freq", " Hz", ParameterIds::testSignalFreq, freqAttachment, true },
        { levelSlider, levelLabel, "Level", " dBFS", ParameterIds::testSignalLevelDb, levelAttachment, true },
        // The reading does not depend on the sweep rate.
        { sweepSlider, sweepLabel, "Sweep", " s/dec", ParameterIds::testSignalSweepRate, sweepAttachment, false },
    };

    for (const auto& s : sliders)
    {
        addAndMakeVisible (s.slider);
        PrefsStyle::makeHorizontalSlider (s.slider, textBoxWidth, textBoxHeight);
        s.slider.setTextValueSuffix (s.suffix);
        s.slider.setNumDecimalPlacesToDisplay (1);
        if (s.updatesReading)
            s.slider.onValueChange = [this] { updateExpectedReading(); };
        if (has (s.parameterId))
        {
            // The attachment installs the parameter's own text conversion, so the one-decimal
            // override has to be set after it.
            s.attachment = std::make_unique<Apvts::SliderAttachment> (state, s.parameterId, s.slider);
            // The attachment shows the parameter's own text (999.9999390 for the skewed 1 kHz): keep one decimal.
            s.slider.textFromValueFunction = [] (double v) { return ReadoutText::fixed (v, 1); };
            // Reformats the text box at once; otherwise the attachment's text would stay until the
            // value next changes.
            s.slider.updateText();
        }
        PrefsStyle::addLabel (*this, s.label, s.text, right);
    }

    PrefsStyle::addLabel (*this, readingHeading, "Expected meter reading", juce::Justification::centredLeft);
    PrefsStyle::addLabel (*this, readingText, {}, juce::Justification::centredLeft);
    // A scale of 1 forbids horizontal squashing of the monospace reading lines.
    readingText.setMinimumHorizontalScale (1.0f);

    // Close acts as a plain push button: a click only calls onClose and never latches.
    closeButton.setClickingTogglesState (false);
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);

    // Colours and fonts, read once.
    const auto strong = juce::Colour (ThemeColours::strongText);
    const auto background = juce::Colour (ThemeColours::panelBackground);

    for (auto* label : { &typeLabel, &stereoLabel, &freqLabel, &levelLabel, &sweepLabel })
        PrefsStyle::styleRowLabel (*label);
    PrefsStyle::styleLabel (readingHeading, monospaceBoldFont (PrefsStyle::textHeight), juce::Colour (ThemeColours::controlText));
    PrefsStyle::styleLabel (readingText, monospaceFont (PrefsStyle::textHeight), strong);

    for (auto* box : { &typeCombo, &stereoCombo })
        styleComboBox (*box, strong, background);
    for (auto* slider : { &freqSlider, &levelSlider, &sweepSlider })
        PrefsStyle::styleSliderTextBox (*slider);

    testSignalToggle.setColour (juce::ToggleButton::textColourId, strong);
    testSignalToggle.setColour (juce::ToggleButton::tickColourId, juce::Colour (testSignalRed));

    // Runs after the attachments have loaded the parameter values, so the sweep row and the
    // reading start from the stored state.
    updateSweepRow();
    updateExpectedReading();
    startTimer (timerMs);
}

CalibrationPanel::~CalibrationPanel()
{
    // The timer is stopped first so that no tick runs during teardown. The mouse listener is
    // removed only while a manager is set, matching setHintManager, which is where it was added.
    stopTimer();
    hintHandle.release();
    if (hintManager != nullptr)
        removeMouseListener (this);
}

void CalibrationPanel::setHintManager (HintManager* manager)
{
    // The panel registers as its own mouse listener once, on the first non-null manager, with
    // nested children included, so mouseEnter and mouseExit also arrive for every child control;
    // later calls only replace the pointer.
    if (hintManager == nullptr && manager != nullptr)
        addMouseListener (this, true); // enter and exit of every nested control
    hintManager = manager;
}

void CalibrationPanel::updateSweepRow()
{
    const auto isSweep = typeCombo.getSelectedItemIndex() == sweepTypeIndex;
    sweepSlider.setEnabled (isSweep);
    sweepLabel.setEnabled (isSweep);
}

juce::String CalibrationPanel::expectedReading (int typeIndex, double levelDb, double frequencyHz)
{
    // Example: type 0 at level -18 and 1000 Hz quotes the level on both lines and the frequency on
    // the second. Types 1 and 2 use only the level, types 3 and 4 use neither, and only type 0
    // reads frequencyHz.
    const auto level = oneDecimal (levelDb);

    switch (typeIndex)
    {
        case 0:
            return "Peak:  " + level + " dBFS\nFFT bin (bin-aligned):  " + level + " dB  at  " + oneDecimal (frequencyHz) + " Hz";
        case 1:
            return "Peak:  " + level + " dBFS\nFFT:  flat line at " + level + " dB over 20 Hz-20 kHz";
        case 2:
            // The generator scales the noise by the level: its bursts reach the level, not full scale.
            return "Peak:  bursts up to ~" + level + " dBFS (random)\nFFT:  flat spectrum (white); noise floor depends on bin width";
        case 3:
            return "Peak:  bursts (random)\nFFT:  -3 dB per octave slope";
        case 4:
            return "Peak:  -inf dBFS\nFFT:  noise floor only";
        default:
            return "\n";
    }
}

void CalibrationPanel::updateExpectedReading()
{
    // With no selection, getSelectedItemIndex returns -1, which falls through to the default case.
    readingText.setText (expectedReading (typeCombo.getSelectedItemIndex(), levelSlider.getValue(), freqSlider.getValue()),
                         juce::dontSendNotification);
}

void CalibrationPanel::timerCallback()
{
    // Only the sweep type is refreshed on the timer; for the other types the text changes through
    // the control handlers alone.
    if (typeCombo.getSelectedItemIndex() == sweepTypeIndex)
        updateExpectedReading();
}

void CalibrationPanel::mouseEnter (const juce::MouseEvent& e)
{
    // Events for the panel itself are skipped, so only hovering a nested control pushes the hint
    // at priority 20, and leaving one releases it.
    if (hintManager != nullptr && e.eventComponent != this)
        hintHandle = hintManager->push ("CLICK | DRAG", "Test signal  |  Verify meters read expected levels", hintPriority);
}

void CalibrationPanel::mouseExit (const juce::MouseEvent& e)
{
    if (hintManager != nullptr && e.eventComponent != this)
        hintHandle.release();
}

void CalibrationPanel::paint (juce::Graphics& g)
{
    // The opaque fill that setOpaque(true) requires, then the title in the top row that resized()
    // leaves empty.
    g.fillAll (juce::Colour (ThemeColours::panelBackground));
    g.setFont (monospaceBoldFont (PrefsStyle::textHeight));
    g.setColour (juce::Colour (ThemeColours::strongTextDim));
    g.drawText ("Calibration", 0, 0, getWidth(), juce::jmin (PrefsStyle::rowHeight, getHeight()),
                juce::Justification::centred, true);

    // A 3 px red bar across the top marks the test signal as on; the toggle's onClick repaints so
    // that the bar follows.
    if (testSignalToggle.getToggleState())
    {
        g.setColour (juce::Colour (testSignalRed));
        g.fillRect (0, 0, getWidth(), 3);
    }
}

void CalibrationPanel::resized()
{
    using namespace PrefsStyle;
    // The right edge is inset by a second margin: a width of 400 gives a frame of 384 and a
    // content width of 376.
    const auto frameWidth = juce::jmax (0, getWidth() - 2 * margin);
    const auto w = frameWidth - juce::jmin (margin, frameWidth);
    const auto h = juce::jmax (0, getHeight() - 2 * margin);
    auto area = juce::Rectangle<int> (margin, margin, w, h);

    // Every slice is clamped to the height that is left, so a panel too small for all rows gives
    // the later controls zero height rather than negative bounds.
    area.removeFromTop (juce::jmin (rowHeight, area.getHeight())); // the painted title

    auto toggleRow = area.removeFromTop (juce::jmin (rowHeight, area.getHeight()));
    // The toggle starts 112 px in, or at the frame's right edge when the frame is narrower than
    // that.
    toggleRow.removeFromLeft (juce::jmin (w, toggleIndent));
    testSignalToggle.setBounds (toggleRow);

    const std::pair<juce::Label*, juce::Component*> rows[] = {
        { &typeLabel, &typeCombo }, { &stereoLabel, &stereoCombo }, { &freqLabel, &freqSlider },
        { &levelLabel, &levelSlider }, { &sweepLabel, &sweepSlider },
    };
    // Each label-and-control pair takes its row from the top of area through
    // PrefsStyle::layoutRow.
    for (const auto& [label, control] : rows)
        layoutRow (area, *label, *control);

    area.removeFromTop (juce::jmin (readingGap, area.getHeight()));
    readingHeading.setBounds (area.removeFromTop (juce::jmin (rowHeight, area.getHeight())));
    readingText.setBounds (area.removeFromTop (juce::jmin (readingTextHeight, area.getHeight())));

    area.removeFromTop (juce::jmin (readingGap, area.getHeight()));
    // Close lines up with the control column, labelWidth to the right of the margin, and is at
    // most 74 px wide.
    const auto controlsX = margin + juce::jmin (w, labelWidth);
    const auto controlsWidth = juce::jmax (0, w - juce::jmin (w, labelWidth));
    closeButton.setBounds (controlsX, area.getY(), juce::jmin (closeWidth, controlsWidth),
                           juce::jmin (rowHeight, area.getHeight()));
}
