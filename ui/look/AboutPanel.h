#pragma once

#include "ui/look/PillButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The About overlay: logo icon, product name, subtitle, version, the maker's site,
    the credits and a "Close" button. Built anew each time it opens; the owner
    closes it through onClose (also on Escape or Return).

    Message thread only. Colours are copied from the theme when built and read again
    when painting. */
class AboutPanel : public juce::Component
{
public:
    /** versionText is shown as given, for example "Version 1.2.3". */
    explicit AboutPanel (juce::String versionText);
    ~AboutPanel() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    /** Set by the owner; called by "Close", Escape and Return. */
    std::function<void()> onClose;

    static constexpr int defaultWidth = 360;
    static constexpr int defaultHeight = 300;

    // Children, public for the owner's tests of layout and texts.
    std::unique_ptr<juce::Drawable> logoDrawable; // null when the icon could not be built
    juce::Label titleLabel, subtitleLabel, versionLabel, developerCreditLabel, designerCreditLabel;
    juce::HyperlinkButton siteLink;
    PillButton closeButton;

    juce::Rectangle<int> getSeparatorBounds() const { return separatorBounds; }

private:
    void configureLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::Colour colour);

    juce::Rectangle<int> separatorBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
