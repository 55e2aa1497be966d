/*
 * Implements the dropdown pill. mouseUp opens an asynchronous PopupMenu built by createMenu, and
 * its result comes back through menuClosed. menuClosed stores the close time, updates
 * selectedIndex and calls onChange. The stored close time gates the next mouseUp. paint lays the
 * body out as a FlexBox row of fixed gaps, an optional icon, flexible text, a separator line and
 * the marker, then draws into the bounds each item received.
 */
#include "ui/look/DropdownPill.h"

#include "ui/look/Fonts.h"
#include "ui/look/ThemeColours.h"

namespace
{
constexpr float gap = 8.0f;
constexpr float fontHeight = 14.0f;
constexpr juce::uint32 reopenGuardMs = 200; // the click that closed the menu must not open it again
const juce::String marker = juce::String::charToString ((juce::juce_wchar) 0x25be); // "▾"
} // namespace

DropdownPill::DropdownPill (juce::StringArray itemList, juce::uint32 accentArgb)
    : accentColour (accentArgb), items (std::move (itemList))
{
    // Painting is cached as an image, so every state change below ends in repaint to refresh the
    // cache.
    setBufferedToImage (true);
    // The keyboard stays where it was (with the editor and its shortcuts): a click must not
    // leave Return or Space able to press this control again.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

DropdownPill::~DropdownPill() = default;

void DropdownPill::setSelectedIndex (int index)
{
    // Any int is stored. When it is outside the items, paint shows empty text and createMenu ticks
    // no entry.
    selectedIndex = index;
    repaint();
}

void DropdownPill::setIcon (const juce::String& svgText, float size)
{
    // A text that fails to parse leaves the previous icon in place, but the new size still
    // applies.
    icon.setFromSvg (svgText);
    iconSize = size;
    repaint();
}

void DropdownPill::mouseEnter (const juce::MouseEvent&) { repaint(); }
void DropdownPill::mouseExit (const juce::MouseEvent&) { repaint(); }
void DropdownPill::enablementChanged() { repaint(); }

juce::PopupMenu DropdownPill::createMenu() const
{
    juce::PopupMenu menu;
    for (int i = 0; i < items.size(); ++i)
        menu.addItem (i + 1, items[i], true, i == selectedIndex);
    return menu;
}

void DropdownPill::mouseUp (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    // A menu closed at 10000 ms followed by a click at 10150 ms gives 150, which is below 200, so
    // the menu stays shut.
    if (juce::Time::getMillisecondCounter() - closeTime < reopenGuardMs) // unsigned: wraps correctly
        return;

    const auto options = juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth());
    // The SafePointer becomes null if the pill is deleted while the menu is open, so a late result
    // then does nothing.
    createMenu().showMenuAsync (options, [safeThis = juce::Component::SafePointer<DropdownPill> (this)] (int result)
    {
        if (safeThis != nullptr)
            safeThis->menuClosed (result);
    });
}

void DropdownPill::menuClosed (int resultId)
{
    closeTime = juce::Time::getMillisecondCounter(); // also when dismissed

    // Zero or less means no entry was chosen: the selection stays and onChange is not called.
    if (resultId <= 0)
        return;

    selectedIndex = resultId - 1;
    repaint();

    if (onChange)
        onChange (selectedIndex);
}

void DropdownPill::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto fh = (float) h;
    const auto font = monospaceBoldFont (fontHeight);
    // An out-of-range selection shows empty text rather than indexing outside the list.
    const auto shownText = juce::isPositiveAndBelow (selectedIndex, items.size()) ? items[selectedIndex] : juce::String();
    const auto body = controlpaint::insetBounds (w, h);

    juce::Colour content;

    if (! isEnabled())
    {
        // Disabled look: a flat body, with the outline, text, icon and marker all in faded muted
        // text.
        content = juce::Colour (ThemeColours::mutedText).withAlpha ((juce::uint8) 0x4c);
        g.setColour (juce::Colour (ThemeColours::buttonBackground));
        g.fillRoundedRectangle (body, controlpaint::bodyCorner);
        g.setColour (content);
        g.drawRoundedRectangle (body, controlpaint::bodyCorner, 1.0f);
    }
    else
    {
        // Hover swaps the flat fill for the shared vertical gradient. The content keeps the accent
        // colour either way.
        if (isMouseOver (false))
            g.setGradientFill (controlpaint::hoverGradient (h));
        else
            g.setColour (juce::Colour (ThemeColours::buttonBackground));

        g.fillRoundedRectangle (body, controlpaint::bodyCorner);
        content = juce::Colour (accentColour);
    }

    auto row = controlpaint::makeRow (juce::FlexBox::JustifyContent::flexStart);
    row.items.add (controlpaint::fixedItem (gap, fh));

    int iconItem = -1;
    if (icon.isSet())
    {
        // With no explicit size, the icon is 8 px shorter than the pill, so a 28 px pill gets a 20
        // px icon. jmax keeps a pill under 8 px from producing a negative size.
        const auto s = iconSize > 0.0f ? iconSize : fh - 8.0f;
        iconItem = row.items.size();
        row.items.add (controlpaint::fixedItem (juce::jmax (0.0f, s), juce::jmax (0.0f, s)));
        row.items.add (controlpaint::fixedItem (gap, fh));
    }

    const int textItem = row.items.size();
    // Only the text item can grow, so any spare width goes to the text. This pushes the separator
    // and marker to the right end.
    row.items.add (controlpaint::fixedItem (font.getStringWidthFloat (shownText), fh).withFlex (1.0f));
    row.items.add (controlpaint::fixedItem (gap, fh));
    const int separatorItem = row.items.size();
    row.items.add (controlpaint::fixedItem (1.0f, fh));
    row.items.add (controlpaint::fixedItem (gap, fh));
    const int markerItem = row.items.size();
    row.items.add (controlpaint::fixedItem (font.getStringWidthFloat (marker), fh));
    row.items.add (controlpaint::fixedItem (gap, fh));
    // The indices recorded while adding items find each item's bounds after layout, whether or not
    // the icon item was added.
    row.performLayout (juce::Rectangle<float> (0.0f, 0.0f, (float) w, fh));

    const auto separator = row.items[separatorItem].currentBounds;
    g.setColour (content.withAlpha ((juce::uint8) 0x40));
    // The separator runs at its item's centre, 8 px short of the top and bottom, in a faint copy
    // of the content colour.
    g.drawLine (separator.getCentreX(), 8.0f, separator.getCentreX(), fh - 8.0f, 1.0f);

    if (iconItem >= 0)
        icon.draw (g, row.items[iconItem].currentBounds, content);

    g.setColour (content);
    g.setFont (font);
    // The text may end in an ellipsis when it does not fit its item; the marker is never
    // shortened.
    g.drawText (shownText, row.items[textItem].currentBounds, juce::Justification::centredLeft, true);
    g.drawText (marker, row.items[markerItem].currentBounds, juce::Justification::centred, false);
}
