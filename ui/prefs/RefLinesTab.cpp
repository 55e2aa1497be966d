/*
 * Implements the Guidelines tab: up to ReferenceLine::maxLines rows, row i editing reference line
 * i through IReferenceLineSettings. All rows are created and wired once at construction.
 * refreshRows shows the first count rows and refills them silently from the settings, so adding or
 * removing a line changes only visibility and contents. The constructor captures the count and
 * each line for revert; resetToDefaults installs the first four presets. Each control writes to
 * the settings as it changes. resized sizes the single section from the current line count.
 */
#include "ui/prefs/RefLinesTab.h"

#include "ui/look/Fonts.h"
#include "ui/look/ThemeColours.h"

namespace
{
constexpr float pillTextHeight = 14.0f;
constexpr int textBoxWidth = 46, textBoxHeight = 20;

// Row geometry, left to right.
constexpr int toggleWidth = 26, swatchWidth = 26, sliderWidth = 140, gap = 4;
constexpr int removeSize = 20;
/** Where the slope slider starts in a row: the headers line up with it. */
constexpr int slidersLeft = toggleWidth + gap + swatchWidth + gap;

// Tab geometry.
constexpr int headerHeight = 18;
constexpr int lineRowHeight = 30, lineRowGap = 8;
constexpr int addButtonWidth = 74, addButtonHeight = 30;
/** Section content: header, gaps and "+ Add" (52), plus 38 per line. */
constexpr int baseContentHeight = 52, perLineHeight = lineRowHeight + lineRowGap;

// The presets that Reset installs.
constexpr int presetCount = 4;
} // namespace

RefLinesTab::Row::Row()
    : removeButton ("x", ThemeColours::strongText, pillTextHeight)
{
    // The toggle and the swatch show no text of their own; the column headers name them.
    enableToggle.setButtonText ({});
    swatch.caption = {};

    for (auto* slider : { &slopeSlider, &anchorSlider })
        PrefsStyle::makeHorizontalSlider (*slider, textBoxWidth, textBoxHeight);
    // One decimal, matching the slope slider's 0.1 step set in wireRow.
    slopeSlider.setNumDecimalPlacesToDisplay (1);

    labelEditor.setMultiLine (false);

    for (auto* c : std::initializer_list<juce::Component*> { &enableToggle, &swatch, &slopeSlider, &anchorSlider,
                                                              &labelEditor, &removeButton })
        addAndMakeVisible (c);

    removeButton.setClickingTogglesState (false);
    setComponentID ("ovelin.guidelineRow");
}

void RefLinesTab::Row::resized()
{
    auto area = getLocalBounds();
    // Each piece is clipped to the width left, so a narrow row ends with zero-width controls.
    const auto take = [&area] (int w) { return area.removeFromLeft (juce::jmin (w, area.getWidth())); };

    enableToggle.setBounds (take (toggleWidth));
    take (gap);
    swatch.setBounds (take (swatchWidth));
    take (gap);
    slopeSlider.setBounds (take (sliderWidth));
    take (gap);
    anchorSlider.setBounds (take (sliderWidth));
    take (gap);
    // The label editor takes what remains after reserving room for a gap and the remove button.
    // Example: a 600 px row leaves 252 px after the first six pieces, so the editor gets 252 - 24
    // = 228 px.
    labelEditor.setBounds (take (juce::jmax (0, area.getWidth() - removeSize - gap)));
    take (gap);
    const auto last = take (removeSize);
    // The remove button is a 20 px square, centred vertically in the row.
    removeButton.setBounds (last.getX(), (getHeight() - removeSize) / 2, last.getWidth(), removeSize);
}

RefLinesTab::RefLinesTab (IReferenceLineSettings& lines)
    : addButton ("+ Add", ThemeColours::strongText, pillTextHeight),
      settings (lines)
{
    // Captured once; revert restores these values for as long as the tab exists.
    capturedCount = settings.getReferenceLineCount();

    for (int i = 0; i < capturedCount; ++i)
    {
        auto& line = capturedLines[(size_t) i];
        line.slope = settings.getReferenceLineSlope (i);
        line.anchorDb = settings.getReferenceLineAnchorDb (i);
        line.colour = settings.getReferenceLineColour (i);
        line.label = settings.getReferenceLineLabel (i);
        line.enabled = settings.isReferenceLineEnabled (i);
    }

    PrefsStyle::addLabel (*this, slopeHeader, "Slope dB/oct", juce::Justification::centredLeft);
    PrefsStyle::addLabel (*this, anchorHeader, "Anchor dB", juce::Justification::centredLeft);
    PrefsStyle::addLabel (*this, labelHeader, "Label", juce::Justification::centredLeft);

    // Every possible row is added hidden and wired with its fixed index; refreshRows decides which
    // rows show.
    for (int i = 0; i < ReferenceLine::maxLines; ++i)
    {
        addChildComponent (rows[(size_t) i]);
        wireRow (i);
    }

    addButton.setClickingTogglesState (false);
    addButton.onClick = [this]
    {
        // Rows are refreshed only when the add call returns a non-negative result.
        if (settings.addReferenceLine() >= 0)
            refreshRows();
    };
    addAndMakeVisible (addButton);

    refreshRows();
}

void RefLinesTab::wireRow (int i)
{
    auto& row = rows[(size_t) i];

    // Handlers use the fixed index i, so a row always edits whichever line currently sits at that
    // index.
    row.enableToggle.onClick = [this, i, &row] { settings.setReferenceLineEnabled (i, row.enableToggle.getToggleState()); };
    row.swatch.onChange = [this, i] (juce::Colour c) { settings.setReferenceLineColour (i, c); };

    row.slopeSlider.setRange (-ReferenceLine::maxSlope, ReferenceLine::maxSlope, 0.1);
    row.slopeSlider.onValueChange = [this, i, &row] { settings.setReferenceLineSlope (i, (float) row.slopeSlider.getValue()); };

    row.anchorSlider.setRange (-60.0, 12.0, 1.0);
    row.anchorSlider.setTextValueSuffix ("dB");
    row.anchorSlider.onValueChange = [this, i, &row] { settings.setReferenceLineAnchorDb (i, (float) row.anchorSlider.getValue()); };

    row.labelEditor.onTextChange = [this, i, &row] { settings.setReferenceLineLabel (i, row.labelEditor.getText()); };

    row.removeButton.onClick = [this, i, &row]
    {
        // The editor of a row that now shows another line must not keep typing into it.
        if (row.labelEditor.hasKeyboardFocus (true))
            row.labelEditor.giveAwayKeyboardFocus();

        settings.removeReferenceLine (i);
        // Row contents are rebuilt from the settings after the removal.
        refreshRows();
    };
}

void RefLinesTab::refreshRows()
{
    const auto count = settings.getReferenceLineCount();

    for (int i = 0; i < ReferenceLine::maxLines; ++i)
    {
        auto& row = rows[(size_t) i];
        // Rows from count upward are hidden and not refilled.
        row.setVisible (i < count);

        if (i >= count)
            continue;

        // Silent, so refilling does not write back through the row handlers.
        row.enableToggle.setToggleState (settings.isReferenceLineEnabled (i), juce::dontSendNotification);
        row.slopeSlider.setValue (settings.getReferenceLineSlope (i), juce::dontSendNotification);
        row.anchorSlider.setValue (settings.getReferenceLineAnchorDb (i), juce::dontSendNotification);
        row.labelEditor.setText (settings.getReferenceLineLabel (i), juce::dontSendNotification);
        row.swatch.colour = settings.getReferenceLineColour (i);
        row.swatch.repaint();
        row.removeButton.setEnabled (count > 0);
    }

    // Adding is disabled once the maximum number of lines is reached.
    addButton.setEnabled (count < ReferenceLine::maxLines);
    // The section height depends on the line count.
    resized();
}

void RefLinesTab::applyLine (int i, const ReferenceLine& line)
{
    settings.setReferenceLineEnabled (i, line.enabled);
    settings.setReferenceLineSlope (i, line.slope);
    settings.setReferenceLineAnchorDb (i, line.anchorDb);
    settings.setReferenceLineColour (i, line.colour);
    settings.setReferenceLineLabel (i, line.label);
}

void RefLinesTab::revert()
{
    // The count is set first, so every index written below exists.
    settings.setReferenceLineCount (capturedCount);

    for (int i = 0; i < capturedCount; ++i)
        applyLine (i, capturedLines[(size_t) i]);

    refreshRows();
}

void RefLinesTab::resetToDefaults()
{
    // Any lines beyond the first four are dropped by the count before the presets are applied.
    settings.setReferenceLineCount (presetCount);

    const auto& presets = ReferenceLine::presets();
    for (int i = 0; i < presetCount; ++i)
        applyLine (i, presets[(size_t) i]);

    refreshRows();
}

void RefLinesTab::applyTheme()
{
    // Column headers use controlText, unlike the row labels of other tabs.
    for (auto* header : { &slopeHeader, &anchorHeader, &labelHeader })
        PrefsStyle::styleLabel (*header, monospaceFont (PrefsStyle::textHeight), juce::Colour (ThemeColours::controlText));

    const auto strong = juce::Colour (ThemeColours::strongText);
    const auto background = juce::Colour (ThemeColours::panelBackground);

    // Hidden rows are styled too, so a row shown later already matches the theme.
    for (auto& row : rows)
    {
        PrefsStyle::styleSliderTextBox (row.slopeSlider);
        PrefsStyle::styleSliderTextBox (row.anchorSlider);

        row.labelEditor.setColour (juce::TextEditor::textColourId, strong);
        row.labelEditor.setColour (juce::TextEditor::backgroundColourId, background);
        row.labelEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000u));
        // Re-fonts text already typed in the editor as well.
        row.labelEditor.applyFontToAllText (monospaceFont (PrefsStyle::textHeight));

        row.removeButton.accentColour = ThemeColours::controlText;
        row.removeButton.repaint();
    }

    addButton.accentColour = ThemeColours::strongText;
    addButton.repaint();
}

void RefLinesTab::resized()
{
    auto area = beginLayout();
    const auto count = settings.getReferenceLineCount();
    // The section grows by 38 px per line.
    auto content = addSection (area, baseContentHeight + perLineHeight * count);

    auto header = content.removeFromTop (juce::jmin (headerHeight, content.getHeight()));
    // Skips the toggle and swatch width so each header lines up with its slider column.
    header.removeFromLeft (juce::jmin (slidersLeft, header.getWidth()));
    slopeHeader.setBounds (header.removeFromLeft (juce::jmin (sliderWidth, header.getWidth())));
    header.removeFromLeft (juce::jmin (gap, header.getWidth()));
    anchorHeader.setBounds (header.removeFromLeft (juce::jmin (sliderWidth, header.getWidth())));
    header.removeFromLeft (juce::jmin (gap, header.getWidth()));
    labelHeader.setBounds (header);

    content.removeFromTop (juce::jmin (gap, content.getHeight()));

    // Bounded by maxLines as well as count, so the loop never indexes past the rows array.
    for (int i = 0; i < count && i < ReferenceLine::maxLines; ++i)
    {
        rows[(size_t) i].setBounds (content.removeFromTop (juce::jmin (lineRowHeight, content.getHeight())));
        content.removeFromTop (juce::jmin (lineRowGap, content.getHeight()));
    }

    // The add button sits under the last row, clipped to the content left.
    addButton.setBounds (content.getX(), content.getY(), juce::jmin (addButtonWidth, content.getWidth()),
                         juce::jmin (addButtonHeight, content.getHeight()));
}
