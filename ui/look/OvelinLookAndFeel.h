#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Restyles the JUCE components used as they are (text buttons, JUCE toggle buttons,
    sliders, combo boxes, popup menus, alert windows, text editors, list boxes) to match the
    program's own controls: theme colours, the monospace typeface, rounded bodies.

    One instance per process, owned by OvelinLnfHolder. Message thread only (construction,
    applyPalette and every drawing call). */
class OvelinLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Applies the current palette. */
    OvelinLookAndFeel();
    ~OvelinLookAndFeel() override;

    /** Copies the palette into this look-and-feel's colours and JUCE colour ids, then has every
        component on the desktop repaint, so that components buffered to images (which a
        parent's repaint does not refresh) show the new theme too. Call after applyThemePalette. */
    void applyPalette();

    /** Text buttons draw the theme's body and the accent text, whatever colours they ask for,
        except buttons marked here: their colours carry meaning (a shared key, a key being
        waited for), so they draw their own body and text colours (TextButton::buttonColourId,
        buttonOnColourId, textColourOffId, textColourOnId, as the toggle state picks them). */
    static void drawOwnColours (juce::Button& button);
    static bool drawsOwnColours (const juce::Button& button);

    /** Every pop-up menu window: once it is hidden or gone, the program's windows paint again
        what it covered. */
    void preparePopupMenuWindow (juce::Component& menuWindow) override;

    /** The embedded regular face for every font; without it, the picked monospace family. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled,
                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;

private:
    void copyPalette();

    // Copies of palette roles, renewed by applyPalette.
    juce::Colour background, surface, border, accent, text, mutedText, panelBackground;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OvelinLookAndFeel)
};

/** Owner of the one OvelinLookAndFeel of the process. While a holder lives, its
    look-and-feel is JUCE's default. Shared through getShared: each editor keeps a share from
    construction to destruction; the last share to go clears JUCE's default. Message thread. */
struct OvelinLnfHolder
{
    OvelinLnfHolder();
    ~OvelinLnfHolder();

    /** The live holder, or a new one when none lives. The cache holds only a weak pointer. */
    static std::shared_ptr<OvelinLnfHolder> getShared();

    OvelinLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (OvelinLnfHolder)
};
