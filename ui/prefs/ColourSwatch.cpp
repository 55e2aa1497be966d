/*
 * A click replaces any open picker with a new ColourSelector in a CallOutBox anchored over the
 * swatch. Each change the picker broadcasts becomes the swatch's opaque colour, goes to onChange
 * and repaints the swatch. closePicker detaches the picker and dismisses the call-out; the next
 * click and the destructor both use it, so a swatch never has more than one picker listening to
 * it.
 */
#include "ui/prefs/ColourSwatch.h"

#include "ui/look/Fonts.h"
#include "ui/look/ThemeColours.h"

namespace
{
/** Colour at the top, sliders and colour space: no alpha slider, no editable colour text. */
constexpr int pickerFlags = juce::ColourSelector::showColourAtTop
                          | juce::ColourSelector::showSliders
                          | juce::ColourSelector::showColourspace;
constexpr int pickerEdgeGap = 4;
constexpr float corner = 3.0f;
constexpr float captionHeight = 14.0f;
/** How far the caption's colour lies from the swatch colour: readable on any colour. */
constexpr float captionContrast = 0.8f;
} // namespace

ColourSwatch::~ColourSwatch()
{
    closePicker();
}

void ColourSwatch::closePicker()
{
    // Listening stops before the dismissal, so the closing picker sends nothing more to this
    // swatch.
    if (auto* s = selector.getComponent())
        s->removeChangeListener (this);

    if (auto* box = callOut.getComponent())
        box->dismiss();

    // Cleared at once, so the getters report no picker even before JUCE deletes the dismissed
    // call-out.
    selector = nullptr;
    callOut = nullptr;
}

void ColourSwatch::mouseDown (const juce::MouseEvent&)
{
    closePicker(); // at most one picker per swatch

    auto picker = std::make_unique<juce::ColourSelector> (pickerFlags, pickerEdgeGap);
    picker->setCurrentColour (colour, juce::dontSendNotification);
    picker->setSize (pickerWidth, pickerHeight);
    picker->addChangeListener (this);
    selector = picker.get();

    // Walks up to the ancestor with the content-root id. With no such ancestor, root stays null,
    // the target is taken in screen coordinates and the call-out opens on the desktop.
    juce::Component* root = getParentComponent();
    while (root != nullptr && root->getComponentID() != contentRootId)
        root = root->getParentComponent();

    const auto target = root != nullptr ? root->getLocalArea (this, getLocalBounds()) : getScreenBounds();
    callOut = &juce::CallOutBox::launchAsynchronously (std::move (picker), target, root);
}

void ColourSwatch::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* picker = dynamic_cast<juce::ColourSelector*> (source);
    if (picker == nullptr)
        return;

    // Alpha is forced to full, so both onChange and the painted colour are always opaque.
    colour = picker->getCurrentColour().withAlpha ((juce::uint8) 0xff);

    if (onChange)
        onChange (colour);

    repaint();
}

void ColourSwatch::paint (juce::Graphics& g)
{
    // Inset by 1 px so that the 1 px outline stays inside the bounds.
    const auto box = juce::Rectangle<float> (1.0f, 1.0f, juce::jmax (0.0f, (float) getWidth() - 2.0f),
                                             juce::jmax (0.0f, (float) getHeight() - 2.0f));
    g.setColour (colour);
    g.fillRoundedRectangle (box, corner);
    g.setColour (juce::Colour (ThemeColours::textTranslucent));
    g.drawRoundedRectangle (box, corner, 1.0f);

    if (caption.isNotEmpty())
    {
        g.setFont (monospaceBoldFont (captionHeight));
        g.setColour (colour.contrasting (captionContrast));
        g.drawText (caption, getLocalBounds(), juce::Justification::centred, true);
    }
}
