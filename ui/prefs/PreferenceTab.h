#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** Base of the seven preference tabs: the rounded section boxes behind a tab's controls and
    the three operations the preferences panel calls on every tab.

    A tab acts on the live objects at once and captures, when it is built, what revert puts
    back. Every tab's resized first clears the boxes and records them again through addSection
    and addBox, so paint always draws the boxes of the last layout.

    Message thread only. */
class PreferenceTab : public juce::Component
{
public:
    PreferenceTab() = default;
    ~PreferenceTab() override = default;

    /** Re-reads the theme colours and fonts of the tab's controls. */
    virtual void applyTheme() {}
    /** Puts back what the tab captured when it was built (Cancel). */
    virtual void revert() {}
    /** Applies the tab's defaults (Reset); the panel stays open. */
    virtual void resetToDefaults() {}
    /** Cancel after a Reset, after revert: puts back on the live objects what the reset changed
        and revert leaves alone (the values the controls store at once), as they were when the
        tab was built. The panel has put the settings file back before. */
    virtual void revertReset() {}

    void paint (juce::Graphics& g) override;

    /** The boxes recorded by the last layout, in recording order. */
    const std::vector<juce::Rectangle<int>>& getSectionBoxes() const noexcept { return sectionBoxes; }

protected:
    /** Starts a layout: forgets the recorded boxes and returns the tab's local bounds. */
    juce::Rectangle<int> beginLayout();

    /** Takes min(contentHeight + 16, area height) off the top of area, records that strip and
        returns it inset by 8 (never of negative size). */
    juce::Rectangle<int> addSection (juce::Rectangle<int>& area, int contentHeight);

    /** Records box and returns it inset by 8 (never of negative size). */
    juce::Rectangle<int> addBox (juce::Rectangle<int> box);

    std::vector<juce::Rectangle<int>> sectionBoxes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferenceTab)
};

/** Text and arrow in textColour, body in backgroundColour, no outline; repaints the box. */
void styleComboBox (juce::ComboBox& box, juce::Colour textColour, juce::Colour backgroundColour);

// --- Helpers the tabs and the calibration panel share -----------------------------------

namespace PrefsStyle
{
/** Text height of every label and control text of the panels. */
inline constexpr float textHeight = 14.0f;
/** Width of the row labels left of the controls. */
inline constexpr int labelWidth = 120;
/** Height of a row and of a section heading. */
inline constexpr int rowHeight = 30;
/** Vertical gap between rows. */
inline constexpr int rowGap = 4;
/** Gap between two sections. */
inline constexpr int sectionGap = 8;

/** Sets the font (only when it differs, so an unchanged label does not repaint), a minimum
    horizontal scale of 1 (text is never squeezed) and the text colour. */
void styleLabel (juce::Label& label, const juce::Font& font, juce::Colour colour);

/** Row label in the plain monospace font, strongText. */
void styleRowLabel (juce::Label& label);
/** Section heading in the bold monospace font, strongTextDim. */
void styleHeading (juce::Label& label);

/** styleComboBox in the theme's colours: strongText on panelBackground. */
void styleThemedComboBox (juce::ComboBox& box);

/** The slider's text box: strongText on panelBackground, no outline; repaints. */
void styleSliderTextBox (juce::Slider& slider);

/** A linear horizontal slider with an editable text box of the given size on the right. */
void makeHorizontalSlider (juce::Slider& slider, int textBoxWidth, int textBoxHeight);

/** A label that shows text, justified as given, added to parent and made visible. */
void addLabel (juce::Component& parent, juce::Label& label, const juce::String& text, juce::Justification justification);

/** Takes a row of height h (after a gap, each clipped to what is left) off the top of area;
    the label gets the left min(width, labelW) and the control the rest. */
void layoutRow (juce::Rectangle<int>& area, juce::Component& label, juce::Component& control,
                int gap = rowGap, int h = rowHeight, int labelW = labelWidth);

/** Takes a heading of rowHeight off the top of area (clipped). */
void layoutHeading (juce::Rectangle<int>& area, juce::Component& heading);

/** Wires a slider whose value is written to the settings file: apply runs at every value
    change (the live objects follow the thumb), persist only once a drag has ended with a
    changed value, or at once for a change outside a drag (a typed value, a key). Each write
    parses and rewrites the whole settings file, so a drag must not write at every step. */
void onSliderCommit (juce::Slider& slider, std::function<void()> apply, std::function<void()> persist);
} // namespace PrefsStyle
