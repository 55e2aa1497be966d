/*
 * Builds and lays out the About overlay. The constructor loads the logo from embedded SVG data,
 * fills five centred labels, and wires up the site link and the Close button. resized stacks those
 * children from top to bottom in fixed-height bands and records where the separator goes. paint
 * draws the parts that are not children: background, top strip, heading, logo and separator. The
 * Close button, Escape and Return all end in onClose, and the owner must set it for the panel to
 * go away.
 */
#include "ui/look/AboutPanel.h"

#include "BinaryData.h"
#include "ui/look/Fonts.h"
#include "ui/look/SiteLinks.h"
#include "ui/look/ThemeColours.h"

namespace
{
constexpr const char* productName = "Ovelin";
constexpr const char* developerName = "Mara Lindqvist";
constexpr const char* designerName = "Tomas Ferreira";

// Pixel layout values. margin is trimmed from every side before resized stacks the children and
// before it places the Close button's bottom band. separatorInset shortens the separator at each
// end.
constexpr int margin = 12;
constexpr int separatorInset = 20;
constexpr int headingHeight = 30;
constexpr int topBarHeight = 2;
constexpr int logoTop = 30;
constexpr int logoHeight = 60;
constexpr int closeWidth = 74;
constexpr int closeHeight = 28;

juce::Colour themeColour (juce::uint32 argb) { return juce::Colour (argb); }

// Returns null when the "logoicon_svg" resource is missing, empty or not valid XML, or when the
// XML yields no drawable; the panel then paints no logo and keeps the rest of its layout
// unchanged.
std::unique_ptr<juce::Drawable> buildLogo()
{
    int size = 0;
    const char* data = BinaryData::getNamedResource ("logoicon_svg", size);
    if (data == nullptr || size <= 0)
        return nullptr;

    const auto svg = juce::String::fromUTF8 (data, size);
    const auto xml = juce::parseXML (svg);
    if (xml == nullptr)
        return nullptr;

    auto drawable = juce::Drawable::createFromSVG (*xml);
    // The icon's white parts take the primary trace colour. This happens once, when the panel is
    // built, so the logo keeps that colour for the panel's lifetime.
    if (drawable != nullptr)
        drawable->replaceColour (juce::Colours::white, themeColour (ThemeColours::primaryTrace));
    return drawable;
}
} // namespace

AboutPanel::AboutPanel (juce::String versionText)
    : siteLink (SiteLinks::domain(), SiteLinks::homePage()),
      closeButton ("Close", ThemeColours::controlText, 14.0f)
{
    // Opaque because paint fills every pixel, so nothing behind the panel needs drawing.
    setOpaque (true);

    logoDrawable = buildLogo();

    configureLabel (titleLabel, productName, monospaceBoldFont (20.0f), themeColour (ThemeColours::strongText));
    configureLabel (subtitleLabel, "Spectrum Analyzer", monospaceFont (14.0f), themeColour (ThemeColours::text));
    configureLabel (versionLabel, versionText, monospaceFont (12.0f), themeColour (ThemeColours::mutedText));
    configureLabel (developerCreditLabel, juce::String (developerName) + " - development",
                    monospaceFont (12.0f), themeColour (ThemeColours::mutedText));
    configureLabel (designerCreditLabel, juce::String (designerName) + " - visuals, concepts",
                    monospaceFont (12.0f), themeColour (ThemeColours::mutedText));

    siteLink.setFont (monospaceFont (14.0f), false, juce::Justification::centred);
    siteLink.setColour (juce::HyperlinkButton::textColourId, themeColour (ThemeColours::accent));
    addAndMakeVisible (siteLink);

    // The button fires onClick without keeping a toggled state after the click.
    closeButton.setClickingTogglesState (false); // a plain push button
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);

    // Needed so keyPressed receives Escape and Return while the panel has the keyboard focus.
    setWantsKeyboardFocus (true);
    setSize (defaultWidth, defaultHeight);
}

AboutPanel::~AboutPanel() = default;

void AboutPanel::configureLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::Colour colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, colour);
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

bool AboutPanel::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const auto mods = key.getModifiers();
    // Any held Shift, Ctrl or Alt makes the key not plain. Shift+Escape, for example, returns
    // false and passes on to the parents.
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());

    if (plain && (code == juce::KeyPress::escapeKey || code == juce::KeyPress::returnKey))
    {
        if (onClose)
            onClose();
        return true; // handled even without a callback: the panel owns these keys
    }
    return false;
}

void AboutPanel::resized()
{
    // Each removeFromTop takes the next band off the top of area, so the order of these calls
    // fixes the vertical positions. The title band starts at 12 + 18 + 60 + 8 = 98, and the stack
    // ends at y 245.
    auto area = getLocalBounds().reduced (margin);

    area.removeFromTop (18);
    // Margin 12 plus this 18 equals logoTop, so the reserved band lines up with the 60 px band in
    // which paint draws the logo.
    area.removeFromTop (logoHeight); // the logo is painted into its fixed place
    area.removeFromTop (8);
    titleLabel.setBounds (area.removeFromTop (28));
    subtitleLabel.setBounds (area.removeFromTop (20));
    versionLabel.setBounds (area.removeFromTop (18));
    area.removeFromTop (12);
    // A 1 px band inset 20 px at each side, kept for paint to fill. At the default width of 360 it
    // spans x 32 to 328 (12 + 20 to 348 - 20).
    separatorBounds = area.removeFromTop (1).reduced (separatorInset, 0);
    area.removeFromTop (12);
    siteLink.setBounds (area.removeFromTop (20));
    area.removeFromTop (4);
    developerCreditLabel.setBounds (area.removeFromTop (16));
    designerCreditLabel.setBounds (area.removeFromTop (16));

    // Placed from a fresh copy of the bounds, so the button always sits in the bottom 28 px band,
    // independent of the stack above. At 360 x 300 it covers x 143 to 217 and y 260 to 288.
    auto closeArea = getLocalBounds().reduced (margin);
    closeArea = closeArea.removeFromBottom (closeHeight);
    closeButton.setBounds (closeArea.withSizeKeepingCentre (closeWidth, closeHeight));
}

void AboutPanel::paint (juce::Graphics& g)
{
    g.fillAll (themeColour (ThemeColours::panelBackground));

    g.setColour (themeColour (ThemeColours::primaryTrace));
    g.fillRect (0, 0, getWidth(), topBarHeight);

    g.setColour (themeColour (ThemeColours::strongTextDim));
    g.setFont (monospaceBoldFont (14.0f));
    // The heading is painted text, not a label. Its height is capped at the component height, so a
    // panel shorter than 30 px clips it.
    g.drawText ("About", 0, 0, getWidth(), juce::jmin (getHeight(), headingHeight), juce::Justification::centred, true);

    // Scaled to fit and centred in a full-width band from y 30 to 90; nothing is drawn when
    // buildLogo returned null.
    if (logoDrawable != nullptr)
        logoDrawable->drawWithin (g, juce::Rectangle<float> (0.0f, static_cast<float> (logoTop),
                                                             static_cast<float> (getWidth()), static_cast<float> (logoHeight)),
                                  juce::RectanglePlacement::centred, 1.0f);

    g.setColour (themeColour (ThemeColours::border));
    g.fillRect (separatorBounds);
}
