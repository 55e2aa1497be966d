// LufsMeterPanel: construction, setters, polling of the loudness source, text and colour
// rules and the layout. Painting is in LufsMeterPanelRendering.cpp, mouse and controls in
// LufsMeterPanelMouse.cpp.
#include "ui/views/LufsMeterPanel.h"

#include "ui/look/ThemeColours.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float targetMin = -40.0f, targetMax = 0.0f;
// setScaleRange clamps the bottom into -60..6 and caps the top at 12. Because the bottom is at
// most 6 and the span is at least 6 LU, the top always ends between bottom + 6 and 12.
constexpr float scaleLowest = -60.0f, scaleLowestMax = 6.0f, scaleHighest = 12.0f;
constexpr float minScaleSpan = 6.0f; // the scale always shows at least 6 LU

// Opaque colours used by the loudness, peak and LU colour rules below.
constexpr juce::uint32 red = 0xffcc4444;
constexpr juce::uint32 amber = 0xffd9881f;
constexpr juce::uint32 green = 0xff2ea862;

// Layout, in logical pixels.
constexpr int outerMargin = 6;
// The header row holds the two pills, the caption and the reset button.
constexpr int headerHeight = 22;
constexpr int resetSlot = 18;
constexpr int pillGap = 4;
constexpr int captionGap = 6;
constexpr int separatorGap = 5;
constexpr int contentInset = 6;
constexpr int meterWidth = 48;
constexpr int columnGap = 6;
// With the four small boxes that cases 2 to 5 of getBoxReadout describe, this fits exactly: 2 × 50
// + 12 + 4 × 40 = 272.
constexpr int readoutHeight = 272;
constexpr int largeBoxHeight = 50;
constexpr int boxGroupGap = 12;
constexpr int smallBoxHeight = 40;
// This fits the three maximum rows exactly: 2 × 43 + 40 = 126.
constexpr int maxAreaHeight = 126;
constexpr int maxRowPitch = 43;
constexpr int maxRowHeight = 40;

// The meter bar inside meterArea: a label column at the left, the bar after it.
constexpr int barLeft = 32;
// The bar starts 32 px into meterArea and is 34 px narrower, so it leaves 2 px at the right. With
// meterWidth 48, the bar is 14 px wide.
constexpr int barWidthLoss = 34;
constexpr int barInset = 6;

// chooseTickStep takes the first of these steps whose spacing reaches minTickSpacing.
constexpr int minTickSpacing = 14; // px between scale ticks at least
constexpr int tickSteps[] = { 1, 2, 3, 5, 10, 20 };

// Values at or below noValueThreshold mean "no reading": they are formatted as "--" and coloured
// muted.
bool hasValue (float v) noexcept { return v > LufsMeterPanel::noValueThreshold; }
} // namespace

// Two values match when they differ by less than the smallest normal float, or by at most 4 float
// epsilons of the larger magnitude. A NaN on either side never matches, because every comparison
// with it is false.
bool loudnessValuesMatch (float a, float b) noexcept
{
    constexpr float stepsOfTolerance = 4.0f;
    const float difference = std::abs (a - b);
    return difference < std::numeric_limits<float>::min()
        || difference <= stepsOfTolerance * std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}

// Both pills start with the control text colour. Clicking a pill switches between absolute and
// relative readouts.
LufsMeterPanel::LufsMeterPanel (ILufsSource* lufsSource)
    : AudioVisualizerBase (fifoCapacity, historyLength),
      source (lufsSource),
      lufsPill ("LUFS", ThemeColours::controlText, 12.0f),
      luPill ("LU", ThemeColours::controlText, 12.0f)
{
    setOpaque (true); // render fills every pixel with the background first
    addAndMakeVisible (resetButton);
    resetButton.onClick = [this] { requestReset(); };

    // The pills share one radio group, so selecting one clears the other.
    for (auto* pill : { &lufsPill, &luPill })
    {
        pill->setRadioGroupId (pillRadioGroup);
        addAndMakeVisible (*pill);
    }

    // dontSendNotification keeps this initial selection from running relativePillClicked.
    lufsPill.setToggleState (true, juce::dontSendNotification);
    lufsPill.onClick = [this] { relativePillClicked (false); };
    luPill.onClick = [this] { relativePillClicked (true); };
    updateTooltip();
}

LufsMeterPanel::~LufsMeterPanel()
{
    // The timer is stopped first, so no polling callback runs while the panel is torn down.
    stopTimer();
    hintHandle.release();
}

void LufsMeterPanel::pushBuffer (const juce::AudioBuffer<float>& buffer)
{
    AudioVisualizerBase::pushBuffer (buffer);
}

void LufsMeterPanel::setSampleRate (double rate)
{
    AudioVisualizerBase::setSampleRate (rate);
}

//==============================================================================
void LufsMeterPanel::setTarget (float newTarget)
{
    // Example: setTarget (-50) stores -40. A value matching the current target within tolerance
    // changes nothing and repaints nothing.
    const float value = std::isfinite (newTarget) ? std::clamp (newTarget, targetMin, targetMax) : defaultTarget;

    if (loudnessValuesMatch (value, target))
        return;

    target = value;
    updateTooltip();

    // Only relative readouts depend on the target, so absolute mode needs no repaint here. The
    // tooltip was still refreshed above.
    if (relativeMode)
        repaint();
}

void LufsMeterPanel::setScaleRange (float newMin, float newMax)
{
    const float lo = std::isfinite (newMin) ? std::clamp (newMin, scaleLowest, scaleLowestMax) : defaultScaleMin;
    float hi = std::isfinite (newMax) ? newMax : defaultScaleMax;
    // Example: setScaleRange (-20, -16) keeps -20 and raises the top to -14 for the 6 LU span.
    // setScaleRange (-30, 20) caps the top at 12.
    hi = lo + minScaleSpan > hi ? lo + minScaleSpan : std::min (hi, scaleHighest);

    if (loudnessValuesMatch (lo, scaleMin) && loudnessValuesMatch (hi, scaleMax))
        return;

    scaleMin = lo;
    scaleMax = hi;
    repaint();
}

void LufsMeterPanel::setRelativeMode (bool on)
{
    // The pills are set even when the mode is unchanged, so they always show relativeMode. Setting
    // them without notification does not call their onClick handlers.
    lufsPill.setToggleState (! on, juce::dontSendNotification);
    luPill.setToggleState (on, juce::dontSendNotification);

    if (on != relativeMode)
    {
        relativeMode = on;
        repaint();
    }
}

void LufsMeterPanel::setHintManager (HintManager* manager)
{
    // Any handle from the previous manager is released before the pointer changes.
    hintHandle.release();
    hints = manager;
}

void LufsMeterPanel::requestReset()
{
    if (source != nullptr)
        source->requestLufsReset();
}

void LufsMeterPanel::updateTooltip()
{
    const auto tip = "Absolute LUFS, or LU relative to " + ReadoutText::fixed (target, 1) + " LUFS (set in Meters preferences)";
    lufsPill.setTooltip (tip);
    luPill.setTooltip (tip);
}

void LufsMeterPanel::setLayerCaching (bool on)
{
    // The cached layer is dropped, so the next paint draws under the new setting.
    layerCaching = on;
    staticLayer.reset();
    repaint();
}

//==============================================================================
void LufsMeterPanel::timerCallback()
{
    // The FIFO is drained into the history before the base class runs its own timer work.
    fifo.drainToHistory();
    AudioVisualizerBase::timerCallback();
}

void LufsMeterPanel::processNewAudio (int)
{
    if (source == nullptr)
        return;

    // The readouts are captured before the new values are polled, so only the parts whose text,
    // colour or bar value changed are repainted.
    const auto before = shownValues();
    shortTerm = source->getShortTermLufs();
    integrated = source->getIntegratedLufs();
    dynamics = source->getDynamics();
    crest = source->getCrestDb();
    loudnessRange = source->getLoudnessRange();
    averageDynamics = source->getAverageDynamics();
    maxMomentary = source->getMaxMomentaryLufs();
    maxShortTerm = source->getMaxShortTermLufs();
    maxPeak = source->getMaxPeakDb();
    repaintChangedParts (before);
}

LufsMeterPanel::ShownValues LufsMeterPanel::shownValues() const
{
    const float maxima[] = { maxMomentary, maxShortTerm, maxPeak };
    // A negative selectedMaxRow means no maximum is selected, and the meter's selected maximum
    // then holds noValue.
    ShownValues shown { shortTerm, integrated, selectedMaxRow >= 0 ? maxima[selectedMaxRow] : noValue, {}, {} };

    for (int i = 0; i < (int) shown.boxes.size(); ++i)
        shown.boxes[(size_t) i] = getBoxReadout (i);
    for (int i = 0; i < (int) shown.rows.size(); ++i)
        shown.rows[(size_t) i] = getMaxRowReadout (i);

    return shown;
}

void LufsMeterPanel::repaintChangedParts (const ShownValues& before)
{
    const auto now = shownValues();
    // Only the value text and the colour count as changes. A label or unit change is not detected
    // here.
    auto differs = [] (const Readout& a, const Readout& b) { return a.value != b.value || a.colour != b.colour; };

    // Exact comparison on purpose: any change moves the bar or a marker by some fraction of a pixel.
    if (now.shortTerm != before.shortTerm || now.integrated != before.integrated
        || now.selectedMaximum != before.selectedMaximum)
        repaint (getMeterColumn());

    for (size_t i = 0; i < now.boxes.size(); ++i)
        if (differs (now.boxes[i], before.boxes[i]))
            repaint (boxAreas[i]);

    for (size_t i = 0; i < now.rows.size(); ++i)
    {
        if (! differs (now.rows[i], before.rows[i]))
            continue;

        // The selected row's body takes the value's colour, which lives in the static layer.
        if ((int) i == selectedMaxRow && now.rows[i].colour != before.rows[i].colour)
            repaint();
        else
            repaint (maxRowAreas[i]);
    }
}

//==============================================================================
juce::String LufsMeterPanel::formatValue (float lufs) const
{
    // Example in relative mode: -16 LUFS with target -14 becomes "-2.0".
    if (! hasValue (lufs))
        return "--";

    return relativeMode ? formatSignedLu (lufs - target) : ReadoutText::fixed (lufs, 1);
}

juce::String LufsMeterPanel::formatSignedLu (float difference)
{
    if (! std::isfinite (difference))
        return "--";

    // std::round sends halves away from zero: 0.25 becomes 0.3. A result like -0.04 rounds to
    // -0.0, and the check below turns it into "+0.0" instead of a signed zero.
    float tenths = std::round (difference * 10.0f) / 10.0f; // halves away from zero
    if (std::abs (tenths) < 0.0001f)
        tenths = 0.0f;

    return (tenths >= 0.0f ? "+" : "") + ReadoutText::fixed (tenths, 1);
}

juce::String LufsMeterPanel::formatPlain (float value)
{
    return ReadoutText::orMissing (value, 1);
}

juce::Colour LufsMeterPanel::loudnessColour (float lufs)
{
    // Loudness colour bands: -1 and above is red, -8 to -1 is amber, -23 to -8 is green, and
    // anything quieter is muted. For example, -14 is green and -0.5 is red.
    if (! hasValue (lufs))
        return juce::Colour (ThemeColours::mutedText);
    if (lufs >= -1.0f)
        return juce::Colour (red);
    if (lufs >= -8.0f)
        return juce::Colour (amber);
    if (lufs >= -23.0f)
        return juce::Colour (green);
    return juce::Colour (ThemeColours::mutedText);
}

juce::Colour LufsMeterPanel::peakColour (float db)
{
    // Peak colour bands: 0 dB and above is red, -1 to 0 is amber, and below -1 is green.
    if (! hasValue (db))
        return juce::Colour (ThemeColours::mutedText);
    if (db >= 0.0f)
        return juce::Colour (red);
    if (db >= -1.0f)
        return juce::Colour (amber);
    return juce::Colour (green);
}

juce::Colour LufsMeterPanel::luValueColour (float lu)
{
    // Unlike the loudness colours, larger values are better here: 8 and above is green, 4 to 8 is
    // amber, and below 4 is red.
    if (! hasValue (lu))
        return juce::Colour (ThemeColours::mutedText);
    if (lu >= 8.0f)
        return juce::Colour (green);
    if (lu >= 4.0f)
        return juce::Colour (amber);
    return juce::Colour (red);
}

LufsMeterPanel::Readout LufsMeterPanel::getBoxReadout (int box) const
{
    // Box indices follow boxAreas: 0 and 1 are the large boxes, and 2 to 5 are the small ones. Any
    // other index gives an empty readout.
    const juce::String loudnessUnit = relativeMode ? "LU" : "LUFS";

    switch (box)
    {
        case 0:  return { "SHORT TERM", formatValue (shortTerm), loudnessUnit, loudnessColour (shortTerm) };
        case 1:  return { "INTEGRATED", formatValue (integrated), loudnessUnit, loudnessColour (integrated) };
        case 2:  return { "LOUDNESS RANGE", formatPlain (loudnessRange), "LU", juce::Colour (ThemeColours::strongText) };
        case 3:  return { "DYNAMICS", formatPlain (dynamics), "LU", luValueColour (dynamics) };
        case 4:  return { "AVG DYNAMICS", formatPlain (averageDynamics), "LU", luValueColour (averageDynamics) };
        case 5:  return { "CREST", formatPlain (crest), "dB", luValueColour (crest) };
        default: return {};
    }
}

LufsMeterPanel::Readout LufsMeterPanel::getMaxRowReadout (int row) const
{
    const juce::String loudnessUnit = relativeMode ? "LU" : "LUFS";

    switch (row)
    {
        case 0:  return { "MOMENTARY MAX", formatValue (maxMomentary), loudnessUnit, loudnessColour (maxMomentary) };
        case 1:  return { "SHORT TERM MAX", formatValue (maxShortTerm), loudnessUnit, loudnessColour (maxShortTerm) };
        case 2:  return { "PEAK MAX", formatPlain (maxPeak), "dB", peakColour (maxPeak) };
        default: return {};
    }
}

//==============================================================================
void LufsMeterPanel::resized()
{
    auto inner = getLocalBounds().reduced (outerMargin);
    auto header = inner.removeFromTop (headerHeight);

    const int resetSide = std::min (resetSlot, header.getHeight());
    // The reset slot always takes 18 px from the right, and the button is centred square inside
    // it. If the header is shorter than 18 px, the button shrinks to the header height.
    resetBounds = header.removeFromRight (resetSlot).withSizeKeepingCentre (resetSide, resetSide);

    // The LUFS pill gets at most half of the width left after the gap. The LU pill gets at most
    // what remains, so on a narrow header neither pill crowds out the other.
    const int lufsWidth = std::max (0, std::min (lufsPill.getIdealWidth(), (header.getWidth() - pillGap) / 2));
    lufsPillBounds = header.removeFromLeft (lufsWidth);
    header.removeFromLeft (pillGap);
    luPillBounds = header.removeFromLeft (std::max (0, std::min (luPill.getIdealWidth(), header.getWidth())));
    header.removeFromLeft (captionGap);
    captionBounds = header.withTrimmedRight (captionGap);
    captionBounds.setWidth (std::max (0, captionBounds.getWidth()));

    inner.removeFromTop (separatorGap);
    // separatorY is the 1 px line between the header and the content, with separatorGap above and
    // below it.
    separatorY = inner.getY();
    inner.removeFromTop (1);
    inner.removeFromTop (separatorGap);
    auto content = inner.withTrimmedTop (contentInset).withTrimmedBottom (contentInset);

    meterArea = content.removeFromLeft (meterWidth);
    content.removeFromLeft (columnGap);
    // The readout column keeps its fixed height. The maximum rows are cut from the bottom of what
    // remains.
    readoutArea = content.removeFromTop (readoutHeight);

    auto boxes = readoutArea;
    boxAreas[0] = boxes.removeFromTop (largeBoxHeight);
    boxAreas[1] = boxes.removeFromTop (largeBoxHeight);
    boxes.removeFromTop (boxGroupGap);
    for (size_t i = 2; i < boxAreas.size(); ++i)
        boxAreas[i] = boxes.removeFromTop (smallBoxHeight);

    // The rows keep their size and pitch whatever is left: on a short panel they start right
    // below the boxes and the lower ones run past the bottom edge.
    maxArea = content.removeFromBottom (maxAreaHeight);
    for (size_t i = 0; i < maxRowAreas.size(); ++i)
        maxRowAreas[i] = { maxArea.getX(), maxArea.getY() + (int) i * maxRowPitch, maxArea.getWidth(), maxRowHeight };

    resetButton.setBounds (resetBounds);
    lufsPill.setBounds (lufsPillBounds);
    luPill.setBounds (luPillBounds);
}

juce::Rectangle<int> LufsMeterPanel::getMeterColumn() const noexcept
{
    // The integrated marker reaches into the gap right of the meter area.
    return meterArea.withWidth (meterArea.getWidth() + columnGap);
}

juce::Rectangle<int> LufsMeterPanel::getBarBounds() const noexcept
{
    // Both sizes are floored at 0, so a tiny panel gives an empty bar instead of negative bounds.
    return { meterArea.getX() + barLeft, meterArea.getY() + barInset,
             std::max (0, meterArea.getWidth() - barWidthLoss), std::max (0, meterArea.getHeight() - 2 * barInset) };
}

float LufsMeterPanel::valueToY (float lufs) const noexcept
{
    const auto bar = getBarBounds();
    const float v = std::clamp (lufs, scaleMin, scaleMax);
    // Example: a scale of -30..0 on a bar with bottom 200 and height 100 maps -15 to y = 150.
    // Values outside the scale are pinned to the bar ends.
    return (float) bar.getBottom() - (v - scaleMin) / (scaleMax - scaleMin) * (float) bar.getHeight();
}

int LufsMeterPanel::chooseTickStep() const
{
    const float range = scaleMax - scaleMin;
    // This guard keeps the division below from dividing by zero or a negative range.
    if (! (range > 0.0f))
        return 1;

    const float pixelsPerLu = (float) getBarBounds().getHeight() / range;

    // Example: a 300 px bar over 60 LU gives 5 px per LU. Steps 1 and 2 give 5 and 10 px, so step
    // 3, at 15 px, is the first that fits.
    for (const int step : tickSteps)
        if ((float) step * pixelsPerLu >= (float) minTickSpacing)
            return step;

    // When even 20 LU steps are closer than 14 px, the largest step is used anyway.
    return tickSteps[std::size (tickSteps) - 1];
}
