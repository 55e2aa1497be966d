/*
 * Tests a calibration panel that sets a processor's test-signal parameters and shows the levels
 * the meters should then read. The fixture builds the panel on the processor's parameters,
 * connects the view as an audio sink and prepares the processor at 32 kHz with 512-sample blocks.
 * The first tests check the panel alone: its reading text, how the controls and parameters stay in
 * step, the red bar, the hints and the layout. The end-to-end tests pick a type, switch the signal
 * on and run silent blocks, calling the view's timer as they go, then parse numbers from the
 * reading and compare them with the processor's peak and the view's spectrum.
 */
#include "engine/ParameterLayout.h"
#include "support/ProcessorFixtures.h"
#include "ui/look/LookTestSupport.h"
#include "ui/prefs/CalibrationPanel.h"
#include "ui/prefs/PrefsTestSupport.h"

#include <numeric>

using namespace ovelin::test;

namespace
{
/** 1000 Hz lies exactly on a bin at this rate for every FFT size of the view (N / 32). */
constexpr double binAlignedRate = 32000.0;
// Used both to prepare the processor and to size each block in run(), so one second is 32000 / 512
// = 62.5 blocks.
constexpr int blockSize = 512;

/** The number after `label` in the reading text ("Peak:  -18.0 dBFS" gives -18). */
std::optional<double> numberAfter (const juce::String& text, const juce::String& label)
{
    // Only the first occurrence of the label counts.
    const auto at = text.indexOf (label);
    if (at < 0)
        return std::nullopt;
    // Skips the spaces between the label and its value, such as the two after "Peak:".
    const auto rest = text.substring (at + label.length()).trimStart();
    // Keeps the leading sign, digits and point, so "-18.0 dBFS" gives "-18.0". A tilde stops the
    // scan, which is why callers put "~" in the label.
    const auto number = rest.initialSectionContainingOnly ("-+.0123456789");
    // Nothing numeric right after the label counts as a missing reading, which the tests catch
    // with ASSERT_TRUE before they dereference the value.
    if (number.isEmpty())
        return std::nullopt;
    return number.getDoubleValue();
}

class CalibrationTest : public PrefsFixture
{
protected:
    CalibrationTest()
    {
        // At a height of 390 the close button is 30 px high (see the layout test).
        panel.setSize (420, 390);
        // Without this sink the view would get no samples to analyse. The destructor removes it in
        // its body, which runs before any member is destroyed.
        processor.addAudioSink (&view);
        prepareProcessor (processor, binAlignedRate, blockSize);
    }

    ~CalibrationTest() override { processor.removeAudioSink (&view); }

    // Combo item numbers start at 1, so type index 0 (Sine) is item 1.
    void chooseType (int index) { choose (panel.typeCombo, index + 1); }

    /** Runs the processor over silent input for the given seconds; the view analyses as its timer would. */
    void run (double seconds)
    {
        // Two channels; each block is cleared before processing, so only the test signal reaches
        // the meters.
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // Truncates, so 1 s gives 62 blocks and 12 s gives 750.
        const auto blocks = (int) (seconds * binAlignedRate / blockSize);
        view.timerCallback(); // takes the sample rate

        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            // Every 16 blocks is 8192 samples (0.256 s), so the FIFO is drained before it can
            // overflow.
            if (b % 16 == 15) // well inside the view's FIFO
                view.timerCallback();
        }
        // Analyses whatever arrived after the last call in the loop.
        view.timerCallback();
    }

    // Rounds hz * N / 32000 to a bin; with N = 4096, 1000 Hz is bin 128.
    int binOf (double hz) const { return (int) std::lround (hz * view.getFftSize() / binAlignedRate); }

    /** The mean of the displayed primary levels over the bins of [lowHz, highHz). */
    double meanDb (const std::vector<float>& levels, double lowHz, double highHz) const
    {
        const auto first = binOf (lowHz), last = binOf (highHz);
        // Averages the half-open range [first, last) and needs last > first. Works on dB values,
        // not on power.
        return std::accumulate (levels.begin() + first, levels.begin() + last, 0.0) / (double) (last - first);
    }

    juce::String reading() const { return panel.readingText.getText(); }

    // Declared in the derived class, so the base fixture's processor already exists when the panel
    // is built.
    CalibrationPanel panel { processor.parameters };
};
} // namespace

TEST_F (CalibrationTest, DefaultsReadSineAtMinus18AtOneKilohertz)
{
    EXPECT_EQ (panel.typeCombo.getText(), "Sine");
    EXPECT_EQ (reading(), "Peak:  -18.0 dBFS\nFFT bin (bin-aligned):  -18.0 dB  at  1000.0 Hz");
    EXPECT_FALSE (panel.sweepSlider.isEnabled());
    EXPECT_EQ (panel.freqSlider.getTextFromValue (panel.freqSlider.getValue()), "1000.0 Hz");
    EXPECT_EQ (panel.levelSlider.getTextFromValue (panel.levelSlider.getValue()), "-18.0 dBFS");
    EXPECT_EQ (panel.sweepSlider.getTextFromValue (panel.sweepSlider.getValue()), "10.0 s/dec");
}

TEST_F (CalibrationTest, ExpectedReadingPerType)
{
    // The level -12.5 shows up in the texts for types 1 and 2, while the frequency 440 never does.
    // Type -1 is not a known type and gives two empty lines.
    const std::pair<int, const char*> rows[] = {
        { 1, "Peak:  -12.5 dBFS\nFFT:  flat line at -12.5 dB over 20 Hz-20 kHz" },
        { 2, "Peak:  bursts up to ~-12.5 dBFS (random)\nFFT:  flat spectrum (white); noise floor depends on bin width" },
        { 3, "Peak:  bursts (random)\nFFT:  -3 dB per octave slope" },
        { 4, "Peak:  -inf dBFS\nFFT:  noise floor only" },
        { -1, "\n" },
    };
    for (const auto& [type, text] : rows)
        EXPECT_EQ (CalibrationPanel::expectedReading (type, -12.5, 440.0), text) << type;
}

TEST_F (CalibrationTest, ControlsFollowTheParametersBothWays)
{
    // Type 1 is the sweep, and it alone enables the sweep slider here.
    chooseType (1);
    EXPECT_EQ (plain (processor, ParameterIds::testSignalType), 1.0f);
    EXPECT_TRUE (panel.sweepSlider.isEnabled());
    chooseType (2);
    EXPECT_FALSE (panel.sweepSlider.isEnabled());

    // Item 4 is stored as 3, since items count from 1.
    choose (panel.stereoCombo, 4);
    EXPECT_EQ (plain (processor, ParameterIds::testSignalStereoMode), 3.0f);
    const auto before = reading();
    choose (panel.stereoCombo, 2);
    EXPECT_EQ (reading(), before) << "the stereo mode does not enter the text";

    // Type 2 is still chosen, so the text is the white-noise one, with "~" before the level.
    type (panel.levelSlider, -6.0);
    EXPECT_NEAR (plain (processor, ParameterIds::testSignalLevelDb), -6.0f, 1e-4f);
    EXPECT_TRUE (reading().contains ("~-6.0 dBFS"));

    // A state restore switches the test signal off; the toggle shows it.
    click (panel.testSignalToggle);
    EXPECT_EQ (plain (processor, ParameterIds::testSignalEnable), 1.0f);
    // The toggle follows this change only after runPosted() runs the queued messages.
    processor.disableTestSignal();
    runPosted();
    EXPECT_FALSE (panel.testSignalToggle.getToggleState());
}

TEST_F (CalibrationTest, TheRedBarShowsWhileTheTestSignalIsOn)
{
    // The top 6 px strip of the panel; row 1 lies inside the 3 px bar and row 4 below it.
    const auto bar = [this] { return panel.createComponentSnapshot ({ 0, 0, 420, 6 }, true, 1.0f); };
    EXPECT_NE (bar().getPixelAt (200, 1), juce::Colour (CalibrationPanel::testSignalRed));
    click (panel.testSignalToggle);
    EXPECT_EQ (bar().getPixelAt (200, 1), juce::Colour (CalibrationPanel::testSignalRed));
    EXPECT_NE (bar().getPixelAt (200, 4), juce::Colour (CalibrationPanel::testSignalRed)) << "3 px high";
    click (panel.testSignalToggle);
    EXPECT_NE (bar().getPixelAt (200, 1), juce::Colour (CalibrationPanel::testSignalRed));
}

TEST_F (CalibrationTest, HoveringAControlShowsTheHintAndTheEmptyPanelNone)
{
    HintManager hints;
    panel.setHintManager (&hints);

    // The panel's own background has no hint, so the caption stays empty.
    panel.mouseEnter (mouseAt (panel, { 5, 5 }, { 5, 5 }, false)); // the panel itself
    EXPECT_TRUE (hints.getCurrentContent().caption.isEmpty());

    auto onLevel = mouseAt (panel.levelSlider, { 5, 5 }, { 5, 5 }, false);
    panel.mouseEnter (onLevel);
    EXPECT_EQ (hints.getCurrentContent().caption, "CLICK | DRAG");
    EXPECT_EQ (hints.getCurrentContent().text, "Test signal  |  Verify meters read expected levels");
    // Leaving the control clears the hint again.
    panel.mouseExit (onLevel);
    EXPECT_TRUE (hints.getCurrentContent().caption.isEmpty());
}

TEST_F (CalibrationTest, AtTheEditorsHeightOf380TheCloseButtonIs20High)
{
    // The close button ends at 352 + 20 = 372, 8 px above the bottom. The 10 px extra at a height
    // of 390 all go to the button.
    panel.setSize (420, 380);
    EXPECT_EQ (panel.testSignalToggle.getBounds(), juce::Rectangle<int> (120, 38, 284, 30));
    EXPECT_EQ (panel.sweepSlider.getBounds(), juce::Rectangle<int> (128, 208, 276, 30));
    EXPECT_EQ (panel.readingText.getBounds(), juce::Rectangle<int> (8, 280, 396, 60));
    EXPECT_EQ (panel.closeButton.getBounds(), juce::Rectangle<int> (128, 352, 74, 20));
    panel.setSize (420, 390);
    EXPECT_EQ (panel.closeButton.getHeight(), 30);
}

// --- End to end: the panel sets the parameters, the processor plays, the meters read ------------

TEST_F (CalibrationTest, SineReadsItsLevelOnThePeakMeterAndInTheBinAlignedBin)
{
    chooseType (0);
    click (panel.testSignalToggle);
    run (1.0);

    const auto peak = numberAfter (reading(), "Peak:");
    const auto bin = numberAfter (reading(), "FFT bin (bin-aligned):");
    const auto at = numberAfter (reading(), "dB  at");
    // All three numbers must parse before they are dereferenced below.
    ASSERT_TRUE (peak && bin && at);
    EXPECT_DOUBLE_EQ (*peak, -18.0);

    // One decimal in the text: within 0.05 dB.
    EXPECT_NEAR (processor.getMaxPeakDb(), *peak, 0.05);
    // The displayed level of the bin at the reported frequency matches the text to within its
    // one-decimal rounding.
    EXPECT_NEAR (view.getDisplayPrimaryDb()[(size_t) binOf (*at)], *bin, 0.05);
    // 1000 * N / 32000 = N / 32 is a whole bin, so converting back gives exactly 1000.
    EXPECT_EQ (binOf (*at) * binAlignedRate / view.getFftSize(), 1000.0) << "bin-aligned";
}

TEST_F (CalibrationTest, SweepReadsItsLevelOnThePeakMeterAndAFlatHoldAtThatLevel)
{
    chooseType (1);
    type (panel.sweepSlider, 60.0); // slowest: 111 Hz/s, so the hold catches each bin near its centre
    // Peak hold keeps each bin's highest level as the sweep passes through it, which the loop
    // below checks.
    view.setFftOrder (10);
    view.setPeakHold (true);
    click (panel.testSignalToggle);
    run (12.0); // 20 Hz to about 1.35 kHz

    const auto level = numberAfter (reading(), "flat line at");
    ASSERT_TRUE (level.has_value());
    EXPECT_NEAR (processor.getMaxPeakDb(), *numberAfter (reading(), "Peak:"), 0.05);

    // Within the window's worst loss between two bins (0.83 dB for the 4-term Blackman-Harris
    // window): the sweep moves on while a frame is taken, so no frame sits exactly on a bin.
    const auto& hold = view.getHoldPrimaryDb();
    // Bins from 100 Hz to 1200 Hz, all of which the sweep passes within the 12 s.
    for (int bin = binOf (100.0); bin <= binOf (1200.0); ++bin)
        EXPECT_NEAR (hold[(size_t) bin], *level, 0.83) << bin * binAlignedRate / view.getFftSize() << " Hz";
}

TEST_F (CalibrationTest, WhiteNoisePeaksNearItsLevelWithAFlatSpectrum)
{
    chooseType (2);
    click (panel.testSignalToggle);
    run (2.0);

    const auto level = numberAfter (reading(), "bursts up to ~");
    ASSERT_TRUE (level.has_value());
    // The noise never goes above the level in the text, and it reaches within 0.5 dB of it in 2 s.
    EXPECT_LE (processor.getMaxPeakDb(), *level + 0.01);
    EXPECT_GE (processor.getMaxPeakDb(), *level - 0.5);

    const auto& db = view.getDisplayPrimaryDb();
    // The octaves 250-500 Hz and 4-8 kHz should have the same mean level within 1.5 dB.
    EXPECT_NEAR (meanDb (db, 250.0, 500.0), meanDb (db, 4000.0, 8000.0), 1.5) << "flat";
}

TEST_F (CalibrationTest, PinkNoiseFallsThreeDecibelsPerOctave)
{
    chooseType (3);
    click (panel.testSignalToggle);
    run (2.0);

    EXPECT_TRUE (reading().contains ("-3 dB per octave"));
    // A peak at or below -99.5 dB counts as no signal (see the silence test), so this shows that
    // bursts reached the meter.
    EXPECT_GT (processor.getMaxPeakDb(), -99.5) << "bursts";
    const auto& db = view.getDisplayPrimaryDb();
    // From 125-250 Hz up to 4-8 kHz is five octaves (4000 / 125 = 32 = 2^5), so -3 dB per octave
    // gives -15 dB.
    const auto fiveOctaves = meanDb (db, 4000.0, 8000.0) - meanDb (db, 125.0, 250.0);
    EXPECT_NEAR (fiveOctaves, -15.0, 1.5);
}

TEST_F (CalibrationTest, SilenceReadsNoPeakAndOnlyTheFloor)
{
    chooseType (4);
    click (panel.testSignalToggle);
    run (1.0);

    EXPECT_TRUE (reading().startsWith ("Peak:  -inf dBFS"));
    EXPECT_LE (processor.getMaxPeakDb(), -99.5) << "shown as missing";
    const auto& db = view.getDisplayPrimaryDb();
    // The highest bin anywhere lies at or below the engine's floor.
    EXPECT_LE (*std::max_element (db.begin(), db.end()), view.getEngine().getFloorDb() + 0.01f);
}
