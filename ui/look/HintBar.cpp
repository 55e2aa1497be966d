/*
 * Draws a bottom bar that shows the current hint on the left and, on the right, five dropdown
 * pills for the analyser's FFT size, overlap, decay, slope and smoothing. Each pill's items come
 * from a static list, and paired helpers convert between a pill index and the analyser's value,
 * clamping the index into range. connectTo makes each pill change write to an IFftSettings, and
 * showSettingsOf reads the values back into the pills. resized places the label and pill groups
 * from the right edge, and paint uses those label bounds to end the hint before the leftmost
 * visible label.
 */
#include "ui/look/HintBar.h"

#include "ui/look/Fonts.h"
#include "ui/look/ThemeColours.h"

namespace
{
// Groups are placed from the right edge leftwards, one every groupStride pixels.
constexpr int groupStride = 116;
constexpr int labelWidth = 28;
constexpr int pillGap = 4;
constexpr int pillWidth = 64;
constexpr int pillHeight = 20;
constexpr int dividerWidth = 12;
constexpr int textInset = 12;        // the hint starts and ends this far inside its area
constexpr int textToLabelGap = 8;    // free space left of the leftmost visible label
constexpr float dividerVerticalMargin = 8.0f;
constexpr float dividerHorizontalMargin = 4.0f;
constexpr float fontHeight = 12.0f;

// Entry i labels pill i in pills() order; labelOf indexes this array directly, so groups run from
// 0 to 4.
const char* const groupLabels[] = { "FFT", "OVL", "DCY", "SLP", "SMT" };

// Clamps to 0 through size - 1: index 9 with 7 items gives 6.
int limitIndex (int index, int size) { return juce::jlimit (0, size - 1, index); }
} // namespace

const juce::StringArray& HintBar::fftItems()
{
    // Function-local statics are built on first use and shared by every bar.
    static const juce::StringArray items { "256", "512", "1024", "2048", "4096", "8192", "16384" };
    return items;
}

const juce::StringArray& HintBar::overlapItems()
{
    static const juce::StringArray items { "2x", "4x", "8x", "16x" };
    return items;
}

const juce::StringArray& HintBar::decayItems()
{
    static const juce::StringArray items { "Off", "Fast", "Med", "Slow" };
    return items;
}

const juce::StringArray& HintBar::slopeItems()
{
    static const juce::StringArray items { "0", "+1.5", "+3", "+4.5", "+6" };
    return items;
}

const juce::StringArray& HintBar::smoothingItems()
{
    static const juce::StringArray items { "Off", "1/3", "1/6", "1/12" };
    return items;
}

// Entry i is order 8 + i, so index 2 gives order 10, the 1024 entry.
int HintBar::fftOrderForIndex (int index)
{
    constexpr int smallestOrder = 8; // 256 points
    return smallestOrder + limitIndex (index, fftItems().size());
}

int HintBar::overlapForIndex (int index)
{
    static constexpr int overlaps[] = { 2, 4, 8, 16 };
    // Clamped to the table's 4 entries, which match overlapItems.
    return overlaps[limitIndex (index, 4)];
}

float HintBar::decayForIndex (int index)
{
    static constexpr float decays[] = { 0.0f, 0.85f, 0.95f, 0.99f };
    return decays[limitIndex (index, 4)];
}

float HintBar::slopeForIndex (int index)
{
    constexpr float slopeStep = 1.5f; // dB per octave per entry
    // Index 3 gives 4.5, matching the +4.5 label.
    return slopeStep * static_cast<float> (limitIndex (index, slopeItems().size()));
}

int HintBar::smoothingForIndex (int index)
{
    // The smoothing mode is the clamped index itself.
    return limitIndex (index, smoothingItems().size());
}

int HintBar::indexForFftOrder (int order)
{
    // The inverse of fftOrderForIndex: order 12 gives index 4, and orders outside 8 through 14
    // clamp to the ends.
    return limitIndex (order - fftOrderForIndex (0), fftItems().size());
}

int HintBar::indexForOverlap (int overlap)
{
    // Matches exactly; any other factor, such as 3, falls through to index 1.
    for (int i = 0; i < overlapItems().size(); ++i)
        if (overlapForIndex (i) == overlap)
            return i;
    return 1; // the analyser's default overlap, 4
}

int HintBar::indexForDecay (float decay)
{
    // Picks the entry with the smallest absolute difference: 0.5 is 0.35 from Fast and 0.5 from
    // Off, so it picks Fast.
    int best = 0;
    for (int i = 1; i < decayItems().size(); ++i)
        if (std::abs (decayForIndex (i) - decay) < std::abs (decayForIndex (best) - decay))
            best = i;
    return best;
}

int HintBar::indexForSlope (float slopeDb)
{
    // Divides by one step (slopeForIndex (1), which is 1.5) and rounds, so 4 dB gives 2.67, which
    // rounds to 3, the +4.5 entry.
    return limitIndex (juce::roundToInt (slopeDb / slopeForIndex (1)), slopeItems().size());
}

int HintBar::indexForSmoothing (int mode)
{
    return limitIndex (mode, smoothingItems().size());
}

void HintBar::connectTo (IFftSettings& analyser, std::function<void()> afterChange)
{
    // Wraps each setter so that a pill change first applies the value, then runs afterChange if it
    // is set. The setters capture analyser by reference, so it must outlive the pills' callbacks.
    auto connect = [this, afterChange] (DropdownPill& pill, std::function<void (int)> apply)
    {
        pill.onChange = [apply = std::move (apply), afterChange] (int index)
        {
            apply (index);
            if (afterChange)
                afterChange();
        };
    };

    connect (fftPill, [&analyser] (int i) { analyser.setFftOrder (fftOrderForIndex (i)); });
    connect (overlapPill, [&analyser] (int i) { analyser.setOverlapFactor (overlapForIndex (i)); });
    connect (decayPill, [&analyser] (int i) { analyser.setCurveDecay (decayForIndex (i)); });
    connect (slopePill, [&analyser] (int i) { analyser.setSlopeDb (slopeForIndex (i)); });
    connect (smoothingPill, [&analyser] (int i) { analyser.setSmoothingMode (smoothingForIndex (i)); });
}

void HintBar::showSettingsOf (const IFftSettings& analyser)
{
    // Each value maps to its nearest or clamped index, so values with no exact entry still select
    // an item.
    fftPill.setSelectedIndex (indexForFftOrder (analyser.getFftOrder()));
    overlapPill.setSelectedIndex (indexForOverlap (analyser.getOverlapFactor()));
    decayPill.setSelectedIndex (indexForDecay (analyser.getCurveDecay()));
    slopePill.setSelectedIndex (indexForSlope (analyser.getSlopeDb()));
    smoothingPill.setSelectedIndex (indexForSmoothing (analyser.getSmoothingMode()));
}

HintBar::HintBar()
    : fftPill (fftItems(), ThemeColours::accent),
      overlapPill (overlapItems(), ThemeColours::accent),
      decayPill (decayItems(), ThemeColours::accent),
      slopePill (slopeItems(), ThemeColours::accent),
      smoothingPill (smoothingItems(), ThemeColours::accent)
{
    for (auto& d : dividers)
    {
        d.verticalMargin = dividerVerticalMargin;
        d.horizontalMargin = dividerHorizontalMargin;
    }

    // The bar lets clicks through to its pills but takes none itself.
    setInterceptsMouseClicks (false, true);

    // The dividers are added after the pills, so they come later in the child order.
    for (auto* pill : pills())
        addAndMakeVisible (*pill);
    for (auto& d : dividers)
        addAndMakeVisible (d);
}

HintBar::~HintBar() = default;

std::array<DropdownPill*, 5> HintBar::pills()
{
    return { &fftPill, &overlapPill, &decayPill, &slopePill, &smoothingPill };
}

void HintBar::setHint (const HintManager::HintContent& content)
{
    // An identical caption and text skip the repaint.
    if (content.caption == currentHint.caption && content.text == currentHint.text)
        return;

    currentHint = content;
    repaint();
}

void HintBar::setAnalysisControlsVisible (bool visible)
{
    // Shows or hides all five pills and four dividers together. The labels follow, because paint
    // draws a label only for a visible pill.
    for (auto* pill : pills())
        pill->setVisible (visible);
    for (auto& d : dividers)
        d.setVisible (visible);
    repaint();
}

void HintBar::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int pillY = (h - pillHeight) / 2;
    const auto all = pills();

    // Group i's label starts groupStride * (i + 1) from the right edge. In a 1000-pixel bar, the
    // FFT label is at 884 with its pill from 916 to 980, and the SMT label is at 420.
    for (int i = 0; i < 5; ++i)
    {
        const int labelX = w - groupStride * (i + 1);
        labelBounds[(size_t) i] = { labelX, 0, labelWidth, h };
        all[(size_t) i]->setBounds (labelX + labelWidth + pillGap, pillY, pillWidth, pillHeight);
    }

    // Divider i stands left of label area i, between group i and group i + 1.
    for (int i = 0; i < 4; ++i)
    {
        auto& d = dividers[(size_t) i];
        d.setBounds (labelBounds[(size_t) i].getX() - dividerWidth, 0, dividerWidth, h);
        // A divider is shown only when the pills on both sides of it are visible.
        d.setVisible (all[(size_t) i]->isVisible() && all[(size_t) i + 1]->isVisible());
    }

    repaint();
}

void HintBar::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    // Alpha 0xf2 leaves the background slightly see-through.
    g.fillAll (juce::Colour (ThemeColours::background).withAlpha (static_cast<juce::uint8> (0xf2)));

    // The hint ends left of the leftmost visible label.
    int right = w;
    // The groups are checked from the leftmost: the first of smoothing, slope and decay that is
    // visible sets the limit, and otherwise the hint may use the full width.
    if (smoothingPill.isVisible())
        right = labelBounds[4].getX() - textToLabelGap;
    else if (slopePill.isVisible())
        right = labelBounds[3].getX() - textToLabelGap;
    else if (decayPill.isVisible())
        right = labelBounds[2].getX() - textToLabelGap;

    juce::AttributedString hint;
    hint.setJustification (juce::Justification::centredLeft);
    hint.setWordWrap (juce::AttributedString::byWord);
    // The caption is bold and followed by two spaces. Either part may be empty and is then left
    // out.
    if (currentHint.caption.isNotEmpty())
        hint.append (currentHint.caption + "  ", monospaceBoldFont (fontHeight), juce::Colour (ThemeColours::strongText));
    if (currentHint.text.isNotEmpty())
        hint.append (currentHint.text, monospaceFont (fontHeight), juce::Colour (ThemeColours::mutedText));

    // With the SMT label at 420, right is 412 and the text box runs from 12 to 400, 388 wide; jmax
    // keeps the width from going below 0 on a very narrow bar.
    const int textWidth = juce::jmax (0, right - 2 * textInset);
    juce::TextLayout layout;
    layout.createLayout (hint, static_cast<float> (textWidth), static_cast<float> (h));
    layout.draw (g, juce::Rectangle<int> (textInset, 0, textWidth, h).toFloat());

    g.setFont (monospaceBoldFont (fontHeight));
    g.setColour (juce::Colour (ThemeColours::mutedText));
    const auto all = pills();
    // Each visible group's label is drawn right-aligned in its label area, just left of its pill.
    for (int i = 0; i < 5; ++i)
        if (all[(size_t) i]->isVisible())
            g.drawText (labelOf (i), labelBounds[(size_t) i], juce::Justification::centredRight, true);
}

juce::String HintBar::labelOf (int group) const
{
    return groupLabels[group];
}
