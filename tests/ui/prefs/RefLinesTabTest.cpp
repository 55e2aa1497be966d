/*
 * Tests the reference-lines tab against the fixture's real spectrum view. Each row's controls
 * write straight into the view's line at the same index. Add stops at six lines, and removing a
 * line moves the later lines up into the same rows. Reset applies four presets, and revert puts
 * back the lines the view held when the tab was built. The layout checks pin the header and row
 * geometry at 580 by 440.
 */
#include "ui/prefs/PrefsTestSupport.h"
#include "ui/prefs/RefLinesTab.h"

using namespace ovelin::test;

namespace
{
class RefLinesTabTest : public PrefsFixture
{
protected:
    RefLinesTabTest()
    {
        // Every layout expectation below (row at y 30, row pitch 38, section heights) is computed
        // for this size, so changing it changes those numbers.
        tab.setSize (580, 440);
    }

    int visibleRows() const
    {
        // Rows past the view's line count stay in the array but are hidden, so this count follows
        // the line count rather than the array size.
        int n = 0;
        for (auto& row : tab.rows)
            n += row.isVisible() ? 1 : 0;
        return n;
    }

    // Built after the fixture base, so the view it reads already exists and has its four starting
    // lines.
    RefLinesTab tab { view };
};
} // namespace

TEST_F (RefLinesTabTest, RowControlsHaveTheirRangesAndTheRowItsId)
{
    auto& row = tab.rows[0];
    EXPECT_EQ (row.getComponentID(), "ovelin.guidelineRow");
    EXPECT_DOUBLE_EQ (row.slopeSlider.getMinimum(), -12.0);
    EXPECT_DOUBLE_EQ (row.slopeSlider.getMaximum(), 12.0);
    EXPECT_NEAR (row.slopeSlider.getInterval(), 0.1, 1e-9);
    EXPECT_EQ (row.slopeSlider.getNumDecimalPlacesToDisplay(), 1);
    EXPECT_DOUBLE_EQ (row.anchorSlider.getMinimum(), -60.0);
    EXPECT_DOUBLE_EQ (row.anchorSlider.getMaximum(), 12.0);
    EXPECT_DOUBLE_EQ (row.anchorSlider.getInterval(), 1.0);
    EXPECT_EQ (row.anchorSlider.getTextValueSuffix(), "dB");
    EXPECT_EQ (row.slopeSlider.getTextBoxWidth(), 46);
    EXPECT_EQ (row.slopeSlider.getTextBoxHeight(), 20);

    // The anchor stops at its ends and moves in whole dB.
    type (row.anchorSlider, -80.0);
    // The -80 typed above is clamped to the slider's -60 minimum, and the 7.4 below snaps to 7 by
    // the 1 dB interval, before either reaches the view.
    EXPECT_EQ (view.getReferenceLineAnchorDb (0), -60.0f);
    type (row.anchorSlider, 7.4);
    EXPECT_EQ (view.getReferenceLineAnchorDb (0), 7.0f);
}

TEST_F (RefLinesTabTest, AddRunsUpToSixLinesThenIsDisabled)
{
    // The fixture's view starts with four lines, so two clicks reach the cap of six. That cap
    // disables the button and fills the new row with a default label.
    ASSERT_EQ (view.getReferenceLineCount(), 4);
    EXPECT_EQ (visibleRows(), 4);
    EXPECT_TRUE (tab.addButton.isEnabled());

    click (tab.addButton);
    click (tab.addButton);
    EXPECT_EQ (view.getReferenceLineCount(), 6);
    EXPECT_EQ (visibleRows(), 6);
    EXPECT_FALSE (tab.addButton.isEnabled());
    EXPECT_EQ (tab.rows[5].labelEditor.getText(), "Line 6");

    // Calling the handler directly skips the disabled button, so this shows the handler itself
    // refuses a seventh line.
    tab.addButton.onClick(); // even when called at six lines: nothing changes
    EXPECT_EQ (view.getReferenceLineCount(), 6);
}

TEST_F (RefLinesTabTest, RemovingAMiddleLineShiftsTheLaterLinesIntoTheSameRows)
{
    const auto formerThird = view.getReferenceLineLabel (2);
    const auto sectionBefore = tab.getSectionBoxes()[0].getHeight();

    click (tab.rows[1].removeButton);

    EXPECT_EQ (view.getReferenceLineCount(), 3);
    EXPECT_EQ (visibleRows(), 3);
    EXPECT_FALSE (tab.rows[3].isVisible());
    EXPECT_EQ (tab.rows[1].labelEditor.getText(), formerThird);
    EXPECT_EQ (tab.getSectionBoxes()[0].getHeight(), sectionBefore - 38);
}

TEST_F (RefLinesTabTest, EditsReachTheViewAtOnceIncludingEveryKeystrokeOfALabel)
{
    auto& row = tab.rows[2];
    // Compared with the toggle's own state because the click flips whatever state the row started
    // in.
    click (row.enableToggle);
    EXPECT_EQ (view.isReferenceLineEnabled (2), row.enableToggle.getToggleState());
    type (row.slopeSlider, 4.5);
    EXPECT_FLOAT_EQ (view.getReferenceLineSlope (2), 4.5f);
    // The swatch's callback is invoked directly, as a picked colour would invoke it, without
    // opening a picker.
    row.swatch.onChange (juce::Colours::orange);
    EXPECT_EQ (view.getReferenceLineColour (2), juce::Colours::orange);

    // Cleared without a notification so the view keeps its label until the first keystroke
    // arrives.
    row.labelEditor.setText ({}, juce::dontSendNotification);
    for (auto c : juce::String ("Mix"))
    {
        row.labelEditor.insertTextAtCaret (juce::String::charToString (c));
        runPosted(); // the editor announces a change through a posted message
        EXPECT_EQ (view.getReferenceLineLabel (2), row.labelEditor.getText());
    }
    EXPECT_EQ (view.getReferenceLineLabel (2), "Mix");
}

TEST_F (RefLinesTabTest, ResetGivesTheFourPresetsAndCancelRestoresTheCapturedLines)
{
    // The view as the tab found it: two lines of our own.
    view.setReferenceLineCount (2);
    view.setReferenceLineSlope (0, 1.5f);
    view.setReferenceLineLabel (1, "Mine");
    view.setReferenceLineEnabled (1, true);
    // Built only after the view was changed, so it captures two lines with these values for revert
    // to restore.
    RefLinesTab opened (view);

    opened.resetToDefaults();

    struct Preset { const char* label; float slope; juce::uint32 colour; };
    const Preset presets[] = { { "Flat", 0.0f, 0xff888888 }, { "Pink", -3.0f, 0xff44aa88 },
                               { "Beige", -4.5f, 0xff8844aa }, { "Red", -6.0f, 0xffaa4444 } };
    ASSERT_EQ (view.getReferenceLineCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (view.getReferenceLineLabel (i), presets[i].label);
        EXPECT_FLOAT_EQ (view.getReferenceLineSlope (i), presets[i].slope);
        EXPECT_EQ (view.getReferenceLineColour (i).getARGB(), presets[i].colour);
        // Every preset is anchored at -30 dB and starts disabled, whatever the captured lines
        // held.
        EXPECT_FLOAT_EQ (view.getReferenceLineAnchorDb (i), -30.0f);
        EXPECT_FALSE (view.isReferenceLineEnabled (i));
        EXPECT_EQ (opened.rows[(size_t) i].labelEditor.getText(), presets[i].label);
    }

    opened.revert();
    EXPECT_EQ (view.getReferenceLineCount(), 2);
    EXPECT_FLOAT_EQ (view.getReferenceLineSlope (0), 1.5f);
    EXPECT_EQ (view.getReferenceLineLabel (1), "Mine");
    EXPECT_TRUE (view.isReferenceLineEnabled (1));
}

TEST_F (RefLinesTabTest, WithNoLinesOnlyTheHeadersAndAddAreShown)
{
    view.setReferenceLineCount (0);
    tab.refreshRows();
    EXPECT_EQ (visibleRows(), 0);
    // With no rows the section is the 18 px header, a 4 px gap and the 30 px add button (52), plus
    // the 8 px inset on each side (16).
    EXPECT_EQ (tab.getSectionBoxes()[0], juce::Rectangle<int> (0, 0, 580, 52 + 16));
    EXPECT_EQ (tab.addButton.getBounds(), juce::Rectangle<int> (8, 8 + 18 + 4, 74, 30));
}

TEST_F (RefLinesTabTest, RowsLineUpWithTheHeaders)
{
    auto& row = tab.rows[0];
    // Row inset 8 and placed below the 18 px header and 4 px gap. Slope at 60, anchor at 60 + 140
    // + 4 = 204, label at 204 + 140 + 4 = 348 ending 24 px short of the row. The 20 px remove
    // button sits at 544, centred in 30 by its y of 5.
    EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (8, 30, 564, 30));
    EXPECT_EQ (row.slopeSlider.getBounds(), juce::Rectangle<int> (60, 0, 140, 30));
    EXPECT_EQ (row.anchorSlider.getBounds(), juce::Rectangle<int> (204, 0, 140, 30));
    EXPECT_EQ (row.labelEditor.getBounds().getX(), 348);
    EXPECT_EQ (row.labelEditor.getRight(), 564 - 24);
    EXPECT_EQ (row.removeButton.getBounds(), juce::Rectangle<int> (544, 5, 20, 20));
    EXPECT_EQ (tab.rows[1].getY(), 30 + 38);
}
