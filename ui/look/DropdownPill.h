#pragma once

#include "ui/look/ControlPainting.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A pill showing the selected entry of a short list; a click opens a pop-up menu of the list
    (the hint bar's analysis pills, the footer bar's view, channel, waterfall and scope pills).

    The menu is asynchronous; its result callback leaves the pill alone once the pill is gone.
    Buffered to an image: it repaints on hover, selection, enablement and theme changes.
    Message thread only. */
class DropdownPill : public juce::Component
{
public:
    DropdownPill (juce::StringArray items, juce::uint32 accentArgb);
    ~DropdownPill() override;

    /** Stores the index unchecked and repaints; does not call onChange (for applying stored state). */
    void setSelectedIndex (int index);
    int getSelectedIndex() const noexcept { return selectedIndex; }

    /** As PillButton::setIcon; size 0 or less means height - 8. */
    void setIcon (const juce::String& svgText, float size);

    const juce::StringArray& getItems() const noexcept { return items; }

    /** Called with the new index after the user chose an entry (also the same one again). */
    std::function<void (int)> onChange;

    /** Accent of text, icon and marker. Owners that follow theme changes rewrite it and repaint. */
    juce::uint32 accentColour;

    /** Builds the menu the pill shows: item i + 1 per entry, the selected one ticked. */
    juce::PopupMenu createMenu() const;

    /** What the menu's result callback does: records the close time and, for a chosen item
        (result id above 0), selects it and calls onChange. */
    void menuClosed (int resultId);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void enablementChanged() override;

private:
    juce::StringArray items;
    int selectedIndex = 0;
    juce::uint32 closeTime = 0; // juce::Time::getMillisecondCounter when the menu last closed
    SvgIcon icon;
    float iconSize = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropdownPill)
};
