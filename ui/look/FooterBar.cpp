/*
 * Implements the footer bar under the analyser views: a row of dropdown pills, toggle buttons and
 * dividers whose set changes with the view mode. Clicks and menu choices go to the spectrum or
 * oscilloscope controls, to every view through forEachView, or out through the owner's callbacks.
 * The output buttons also follow two processor parameters the bar listens to. setViewMode runs
 * updateModeControls for visibility and then resized for the FlexBox layout, whose item widths
 * come from measured text. Once a hint manager is set, the bar listens to its children's mouse
 * events and pushes a hint for the control under the pointer.
 */
#include "ui/look/FooterBar.h"

#include "ui/look/FooterBarIcons.h"
#include "ui/look/Fonts.h"
#include "ui/look/ThemeColours.h"

namespace
{
// Pixel sizes for the layout. Every row item is itemHeight tall, and resized puts itemGap between
// consecutive items.
constexpr float buttonFontSize = 14.0f;
constexpr float iconSize = 10.0f;
constexpr float dotIconSize = 6.0f;
constexpr float itemHeight = 28.0f;
constexpr float itemGap = 4.0f;
constexpr float dividerWidth = 12.0f;
constexpr float dividerVerticalMargin = 8.0f;
constexpr float dividerHorizontalMargin = 4.0f;
// Pill width beyond its text: inner gaps, separator and marker padding.
constexpr float pillPadding = 25.0f + 8.0f;
constexpr float pillIconPadding = 8.0f;
// Toggle width beyond text and icon: inner gaps; the icon zone adds its divider and gap.
constexpr float toggleIconPadding = 24.0f;
constexpr float toggleIconZoneExtra = 9.0f;
constexpr float toggleTextPadding = 16.0f;
constexpr juce::uint8 borderAlpha = 0x4c;
// Priority passed to the hint manager with every hover hint.
constexpr int hoverPriority = 20;

// Initial indices of the view-specific pills.
constexpr int initialVerticalScaleIndex = 1; // "0.75x"
constexpr int initialTimeDivisionIndex = 2;  // "1/4"
constexpr int initialWaterfallFftIndex = 1;  // "4k"
constexpr int initialColourSchemeIndex = 0;  // "JET"
constexpr int initialScrollSpeedIndex = 2;   // "120"

// Uses the same bold monospace font the dropdown pills paint with, so the computed widths match
// the drawn text.
float textWidth (const juce::String& text, float fontSize)
{
    return monospaceBoldFont (fontSize).getStringWidthFloat (text);
}
} // namespace

//==============================================================================
const juce::StringArray& FooterBar::viewList()
{
    // The trailing spaces pad every entry to five characters. In the monospace face this gives
    // each entry the same measured width, so the view pill does not change width when the view
    // changes.
    static const juce::StringArray list { "SPEC ", "SCOPE", "WTF  " };
    return list;
}

const juce::StringArray& FooterBar::channelList()
{
    static const juce::StringArray list { "M/S", "L/R", "TRN", "L+R" };
    return list;
}

const juce::StringArray& FooterBar::fftSizeList()
{
    static const juce::StringArray list { "2k", "4k", "8k" };
    return list;
}

const juce::StringArray& FooterBar::speedList()
{
    static const juce::StringArray list { "30", "60", "120", "240" };
    return list;
}

const juce::StringArray& FooterBar::colourSchemeList()
{
    static const juce::StringArray list { "JET", "FIRE", "VIRID", "MONO" };
    return list;
}

const juce::StringArray& FooterBar::verticalScaleList()
{
    static const juce::StringArray list { "0.5x", "0.75x", "1x", "2x", "5x" };
    return list;
}

const juce::StringArray& FooterBar::timeDivisionList()
{
    static const juce::StringArray list { "1/16", "1/8", "1/4", "1/2", "1bar", "2bar", "4bar", "8bar" };
    return list;
}

// Follows the order of verticalScaleList, so index 1 gives 0.75. Any index outside 0 to 4 gives 0.
float FooterBar::verticalScaleForIndex (int index)
{
    static constexpr float scales[] = { 0.5f, 0.75f, 1.0f, 2.0f, 5.0f };
    return juce::isPositiveAndBelow (index, 5) ? scales[index] : 0.0f;
}

//==============================================================================
FooterBar::FooterBar (IChannelDisplayState& channel,
                      juce::AudioProcessorValueTreeState& parameters,
                      ISpectrumControls* spectrum,
                      IOscilloscopeControls* scope)
    : viewPill (viewList(), ThemeColours::accent),
      channelPill (channelList(), ThemeColours::accent),
      primaryButton ("MID  ", ThemeColours::primaryTrace, buttonFontSize),
      secondaryButton ("SIDE ", ThemeColours::secondaryTrace, buttonFontSize),
      refButton ("REF", ThemeColours::accent, buttonFontSize),
      ghostButton ("GHOST", ThemeColours::referencePrimary, buttonFontSize),
      freezeButton ("FREEZE", ThemeColours::accent, buttonFontSize),
      holdButton ("HOLD", ThemeColours::accent, buttonFontSize),
      saveButton ("SAVE", ThemeColours::accent, buttonFontSize),
      loadButton ("LOAD", ThemeColours::accent, buttonFontSize),
      targetButton ("TARGET", ThemeColours::accent, buttonFontSize),
      verticalScalePill (verticalScaleList(), ThemeColours::accent),
      timeDivisionPill (timeDivisionList(), ThemeColours::accent),
      spectralButton ("SPECTRAL", ThemeColours::primaryTrace, buttonFontSize),
      waterfallFftPill (fftSizeList(), ThemeColours::accent),
      colourSchemePill (colourSchemeList(), ThemeColours::accent),
      scrollSpeedPill (speedList(), ThemeColours::accent),
      sharpButton ("SHARP", ThemeColours::accent, buttonFontSize),
      lufsButton ("LUFS", ThemeColours::accent, buttonFontSize),
      stereoButton ("STEREO", ThemeColours::primaryTrace, buttonFontSize),
      channelState (&channel),
      parameterState (&parameters),
      spectrumControls (spectrum),
      scopeControls (scope),
      views { spectrum, scope }
{
    // All the dividers share one set of margins.
    for (auto* d : { &viewDivider, &outputDivider, &ghostDivider, &holdDivider, &targetDivider,
                     &scopeDivider, &waterfallDivider })
    {
        d->verticalMargin = dividerVerticalMargin;
        d->horizontalMargin = dividerHorizontalMargin;
    }

    // 1. View pill, the first dividers and REF.
    viewPill.setIcon (FooterBarIcons::bars, iconSize);
    // setSelectedIndex does not fire onChange, so this initial selection does not start a view
    // change.
    viewPill.setSelectedIndex (0);
    viewPill.onChange = [this] (int index) { onViewModeChosen (index); };
    addAndMakeVisible (viewPill);
    addAndMakeVisible (viewDivider);
    addAndMakeVisible (outputDivider);
    refButton.setToggleState (false, juce::dontSendNotification);
    addAndMakeVisible (refButton);

    // 2. Channel pill and output buttons, then the output parameters' states.
    setUpChannelControls();
    // The views receive the trace visibility only after the output buttons have been set up, so
    // they start from the buttons' settled states.
    refreshOutputButtons();
    forEachView ([this] (IVisualizerControls& v)
                 {
                     v.setPrimaryVisible (primaryButton.getToggleState());
                     v.setSecondaryVisible (secondaryButton.getToggleState());
                 });

    // 3. Listen to the two output parameters.
    parameterState->addParameterListener (primaryParameterId, this);
    parameterState->addParameterListener (secondaryParameterId, this);

    // 4. GHOST, LUFS and STEREO.
    ghostButton.setToggleState (true, juce::dontSendNotification);
    ghostButton.onClick = [this] { onGhostClicked(); };
    lufsButton.setIcon (FooterBarIcons::dot, dotIconSize);
    stereoButton.setIcon (FooterBarIcons::dot, dotIconSize);
    lufsButton.setToggleState (false, juce::dontSendNotification);
    stereoButton.setToggleState (false, juce::dontSendNotification);
    addAndMakeVisible (ghostButton);
    addAndMakeVisible (lufsButton);
    addAndMakeVisible (stereoButton);

    // 5. The remaining controls.
    freezeButton.setIcon (FooterBarIcons::asterisk, iconSize);
    freezeButton.onClick = [this] { onFreezeClicked(); };

    holdButton.setIcon (FooterBarIcons::padlock, iconSize);
    holdButton.onClick = [this] { onHoldClicked(); };

    saveButton.setIcon (FooterBarIcons::downloadTray, iconSize);
    saveButton.setClickingTogglesState (false); // momentary
    // SAVE starts disabled. From here on, updateSaveEnabled keeps it equal to HOLD's state.
    saveButton.setEnabled (false);
    saveButton.onClick = [this] { onSaveClicked(); };

    loadButton.setIcon (FooterBarIcons::folder, iconSize);
    loadButton.setClickingTogglesState (false); // momentary
    loadButton.onClick = [this] { onLoadClicked(); };

    targetButton.setIcon (FooterBarIcons::crosshair, iconSize);
    targetButton.setEnabled (false); // until a target curve was loaded
    targetButton.onClick = [this] { onTargetClicked(); };

    verticalScalePill.setSelectedIndex (initialVerticalScaleIndex);
    verticalScalePill.onChange = [this] (int index) { onVerticalScaleChosen (index); };
    timeDivisionPill.setSelectedIndex (initialTimeDivisionIndex);
    timeDivisionPill.onChange = [this] (int index) { onTimeDivisionChosen (index); };
    spectralButton.setIcon (FooterBarIcons::dot, dotIconSize);
    spectralButton.onClick = [this] { onSpectralClicked(); };

    waterfallFftPill.setIcon (FooterBarIcons::threeLines, iconSize);
    waterfallFftPill.setSelectedIndex (initialWaterfallFftIndex);
    waterfallFftPill.onChange = [this] (int index) { onWaterfallFftChosen (index); };
    colourSchemePill.setSelectedIndex (initialColourSchemeIndex);
    colourSchemePill.onChange = [this] (int index) { onColourSchemeChosen (index); };
    scrollSpeedPill.setSelectedIndex (initialScrollSpeedIndex);
    scrollSpeedPill.onChange = [this] (int index) { onScrollSpeedChosen (index); };
    sharpButton.setIcon (FooterBarIcons::dot, dotIconSize);
    sharpButton.setToggleState (true, juce::dontSendNotification);
    sharpButton.onClick = [this] { onSharpClicked(); };

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &ghostDivider, &freezeButton, &holdDivider, &holdButton, &saveButton, &targetDivider,
             &loadButton, &targetButton, &scopeDivider, &verticalScalePill, &timeDivisionPill,
             &spectralButton, &waterfallDivider, &waterfallFftPill, &scrollSpeedPill, &sharpButton,
             &colourSchemePill })
        addAndMakeVisible (c);

    // SAVE follows HOLD however HOLD changes (click, key, stored state).
    holdState.referTo (holdButton.getToggleStateValue());
    holdState.addListener (this);

    // 6. Colours and visibility.
    applyThemeColours();
    // Visibility is set before the first layout; the current viewMode decides which group of
    // controls shows.
    updateModeControls();

    // Starts polling every outputPollIntervalMs; the destructor stops the timer.
    startTimer (outputPollIntervalMs);
}

FooterBar::~FooterBar()
{
    // No parameter call may reach the bar once its controls start to go.
    parameterState->removeParameterListener (primaryParameterId, this);
    parameterState->removeParameterListener (secondaryParameterId, this);
    // The timer and the Value listener stop here, so neither calls back into a bar that is being
    // destroyed.
    stopTimer();
    holdState.removeListener (this);
    // Lets go of any hint still held, in the same way mouseExit does.
    hintHandle.release();
}

//==============================================================================
void FooterBar::onViewModeChosen (int index)
{
    // A menu choice updates the bar and then reports the mode to the owner. A direct call to
    // setViewMode does not call viewModeCallback.
    const auto mode = viewModeFromInt (index);
    setViewMode (mode);
    if (viewModeCallback)
        viewModeCallback (mode);
}

void FooterBar::setViewMode (ViewMode mode)
{
    // Choosing the current mode again returns early, so no icon change, scale push or layout runs.
    if (mode == viewMode)
        return;

    viewMode = mode;
    // The mode's integer value is used as the pill index, so ViewMode's order must match viewList.
    const int index = static_cast<int> (mode);
    viewPill.setSelectedIndex (index);
    viewPill.repaint();
    viewPill.setIcon (FooterBarIcons::forViewMode (index), iconSize);

    // Each time the scope becomes the view, it is given the factor the scale pill shows.
    if (mode == ViewMode::Oscilloscope && scopeControls != nullptr)
    {
        const int scaleIndex = verticalScalePill.getSelectedIndex();
        if (juce::isPositiveAndBelow (scaleIndex, 5))
            scopeControls->setVerticalScale (verticalScaleForIndex (scaleIndex));
    }

    // Visibility comes first, then layout, because resized adds only the current mode's controls
    // to the FlexBox.
    updateModeControls();
    resized();
}

void FooterBar::updateModeControls()
{
    const bool spectrum = viewMode == ViewMode::Spectrum;
    const bool scope = viewMode == ViewMode::Oscilloscope;
    const bool waterfall = viewMode == ViewMode::Waterfall;

    // The spectrum-only group: HOLD, SAVE, LOAD, TARGET and their dividers.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &holdDivider, &holdButton, &saveButton, &targetDivider, &loadButton, &targetButton })
        c->setVisible (spectrum);

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &scopeDivider, &verticalScalePill, &timeDivisionPill, &spectralButton })
        c->setVisible (scope);

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &waterfallDivider, &waterfallFftPill, &scrollSpeedPill, &sharpButton, &colourSchemePill })
        c->setVisible (waterfall);

    // The channel pill, MID, REF, GHOST and their dividers hide only in the waterfall view.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &channelPill, &primaryButton, &outputDivider, &refButton, &ghostButton, &ghostDivider })
        c->setVisible (! waterfall);

    // SIDE also hides in mono mode, even outside the waterfall view.
    secondaryButton.setVisible (! waterfall && ! monoMode);
}

void FooterBar::onFreezeClicked()
{
    // Applies the state the button shows now to every view, then tells the owner.
    const bool on = freezeButton.getToggleState();
    forEachView ([on] (IVisualizerControls& v) { v.setFrozen (on); });
    if (freezeCallback)
        freezeCallback (on);
}

void FooterBar::onHoldClicked()
{
    // Peak hold exists only on the spectrum controls; with no spectrum controls the click only
    // updates SAVE.
    if (spectrumControls != nullptr)
        spectrumControls->setPeakHold (holdButton.getToggleState());
    updateSaveEnabled();
}

// Sets HOLD from outside the bar without firing its onClick. It still pushes the state to the
// spectrum and updates SAVE.
void FooterBar::setPeakHold (bool on)
{
    holdButton.setToggleState (on, juce::dontSendNotification);
    if (spectrumControls != nullptr)
        spectrumControls->setPeakHold (on);
    updateSaveEnabled();
}

void FooterBar::valueChanged (juce::Value&)
{
    updateSaveEnabled();
}

void FooterBar::updateSaveEnabled()
{
    const bool on = holdButton.getToggleState();
    // SAVE is enabled or disabled and repainted only when its state actually differs from HOLD's.
    if (saveButton.isEnabled() != on)
    {
        saveButton.setEnabled (on);
        saveButton.repaint();
    }
}

void FooterBar::onSaveClicked()
{
    if (spectrumControls != nullptr)
        spectrumControls->saveTargetCurve();
}

void FooterBar::onLoadClicked()
{
    if (spectrumControls == nullptr)
        return;

    // Loading finishes asynchronously. The SafePointer drops the result if the bar has been
    // deleted by then.
    spectrumControls->loadTargetCurve ([safeThis = juce::Component::SafePointer<FooterBar> (this)] (bool loaded)
                                       {
                                           if (safeThis != nullptr)
                                               safeThis->onTargetLoaded (loaded);
                                       });
}

void FooterBar::onTargetLoaded (bool loaded)
{
    // A false result changes nothing, so TARGET keeps its enabled and toggle states.
    if (! loaded)
        return;

    // A loaded curve enables TARGET, switches it on without firing onClick, and shows the curve.
    targetButton.setEnabled (true);
    targetButton.setToggleState (true, juce::dontSendNotification);
    if (spectrumControls != nullptr)
        spectrumControls->setTargetVisible (true);
}

void FooterBar::onTargetClicked()
{
    // TARGET's toggle state is the curve's visibility.
    if (spectrumControls != nullptr)
        spectrumControls->setTargetVisible (targetButton.getToggleState());
}

void FooterBar::onVerticalScaleChosen (int index)
{
    // Only the five vertical scale entries pass; any other index is ignored.
    if (scopeControls != nullptr && juce::isPositiveAndBelow (index, 5))
        scopeControls->setVerticalScale (verticalScaleForIndex (index));
}

void FooterBar::onTimeDivisionChosen (int index)
{
    // Accepts the eight divisions, 1/16 through 8bar. The scope receives the index itself, not a
    // length.
    if (scopeControls != nullptr && juce::isPositiveAndBelow (index, 8))
        scopeControls->setTimeDivision (index);
}

void FooterBar::onSpectralClicked()
{
    if (scopeControls != nullptr)
        scopeControls->setSpectralColouring (spectralButton.getToggleState());
}

void FooterBar::onWaterfallFftChosen (int index)
{
    // The waterfall pills pass only the index, and the owner's callback maps it to a size, scheme
    // or speed.
    if (waterfallFftCallback)
        waterfallFftCallback (index);
}

void FooterBar::onColourSchemeChosen (int index)
{
    if (waterfallColoursCallback)
        waterfallColoursCallback (index);
}

void FooterBar::onScrollSpeedChosen (int index)
{
    if (waterfallSpeedCallback)
        waterfallSpeedCallback (index);
}

void FooterBar::onSharpClicked()
{
    if (sharpCallback)
        sharpCallback (sharpButton.getToggleState());
}

//==============================================================================
void FooterBar::applyThemeColours()
{
    // Rewrites every control's accent from the theme and then repaints each child, because the
    // pills' cached images still hold the old colours.
    const auto accentRole = ThemeColours::accent;
    for (auto* pill : { &viewPill, &channelPill, &verticalScalePill, &timeDivisionPill, &waterfallFftPill,
                        &scrollSpeedPill, &colourSchemePill })
        pill->accentColour = accentRole;
    for (auto* button : { &refButton, &freezeButton, &holdButton, &saveButton, &loadButton, &targetButton,
                          &sharpButton, &lufsButton })
        button->accentColour = accentRole;
    // GHOST and the trace-coloured buttons keep their own theme roles instead of the shared
    // accent.
    ghostButton.accentColour = ThemeColours::referencePrimary;
    primaryButton.accentColour = ThemeColours::primaryTrace;
    spectralButton.accentColour = ThemeColours::primaryTrace;
    stereoButton.accentColour = ThemeColours::primaryTrace;
    secondaryButton.accentColour = ThemeColours::secondaryTrace;

    for (auto* child : getChildren())
        child->repaint();
    repaint();
}

void FooterBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (ThemeColours::background));
    // Draws faint 1 px border lines along the top and bottom rows; both are skipped when the bar
    // has no width.
    if (getWidth() > 0)
    {
        g.setColour (juce::Colour (ThemeColours::border).withAlpha (borderAlpha));
        g.fillRect (0, 0, getWidth(), 1);
        g.fillRect (0, getHeight() - 1, getWidth(), 1);
    }
}

// Width for the pill's selection at layout time: text + 33 + marker width, plus 18 with an icon,
// rounded up. A 24 px text with an icon gives ceil(24 + 33 + marker + 18).
int FooterBar::pillWidth (const DropdownPill& pill, const juce::StringArray& items, bool hasIcon) const
{
    const int index = pill.getSelectedIndex();
    const auto text = juce::isPositiveAndBelow (index, items.size()) ? items[index] : juce::String();
    const float marker = textWidth (juce::String::fromUTF8 ("\xe2\x96\xbe"), buttonFontSize); // "▾"
    const float icon = hasIcon ? iconSize + pillIconPadding : 0.0f;
    return static_cast<int> (std::ceil (textWidth (text, buttonFontSize) + pillPadding + marker + icon));
}

void FooterBar::resized()
{
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::row;
    box.flexWrap = juce::FlexBox::Wrap::noWrap;
    box.alignContent = juce::FlexBox::AlignContent::stretch;
    box.alignItems = juce::FlexBox::AlignItems::center;
    box.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    // Inserts a 4 px gap before every item except the first. Each item is 28 px tall and centred
    // vertically.
    auto append = [&box] (juce::FlexItem item, float width)
    {
        if (! box.items.isEmpty())
            box.items.add (juce::FlexItem().withWidth (itemGap).withHeight (itemHeight));
        box.items.add (item.withWidth (width).withHeight (itemHeight));
    };
    auto divider = [&] (VerticalDivider& d) { append (juce::FlexItem (d), dividerWidth); };
    auto pill = [&] (DropdownPill& p, const juce::StringArray& items, bool hasIcon)
    {
        append (juce::FlexItem (p), static_cast<float> (pillWidth (p, items, hasIcon)));
    };
    auto toggle = [&] (ToggleButton& b, float icon)
    {
        const float text = textWidth (b.getButtonText(), buttonFontSize);
        // With an icon the width is text + icon + 24, plus 9 when the icon zone is on; without one
        // it is text + 16. A 40 px text with a 10 px icon and the zone on gives 40 + 10 + 24 + 9 =
        // 83.
        const float width = icon > 0.0f ? text + icon + toggleIconPadding + (b.iconZoneEnabled ? toggleIconZoneExtra : 0.0f)
                                        : text + toggleTextPadding;
        append (juce::FlexItem (b), std::ceil (width));
    };

    pill (viewPill, viewList(), true);
    divider (viewDivider);

    // Drops the channel, output, REF and GHOST group in the waterfall view, matching
    // updateModeControls.
    if (viewMode != ViewMode::Waterfall)
    {
        pill (channelPill, channelList(), true);
        toggle (primaryButton, iconSize);
        toggle (secondaryButton, iconSize);
        divider (outputDivider);
        toggle (refButton, 0.0f);
        toggle (ghostButton, 0.0f);
        divider (ghostDivider);
    }

    // FREEZE is laid out in every mode.
    toggle (freezeButton, iconSize);

    // Only the current mode's controls enter the box; the hidden ones keep their old bounds.
    switch (viewMode)
    {
        case ViewMode::Spectrum:
            divider (holdDivider);
            toggle (holdButton, iconSize);
            toggle (saveButton, iconSize);
            divider (targetDivider);
            toggle (loadButton, iconSize);
            toggle (targetButton, iconSize);
            break;
        case ViewMode::Oscilloscope:
            divider (scopeDivider);
            pill (verticalScalePill, verticalScaleList(), false);
            pill (timeDivisionPill, timeDivisionList(), false);
            toggle (spectralButton, dotIconSize);
            break;
        case ViewMode::Waterfall:
            divider (waterfallDivider);
            pill (waterfallFftPill, fftSizeList(), true);
            pill (scrollSpeedPill, speedList(), false);
            toggle (sharpButton, dotIconSize);
            pill (colourSchemePill, colourSchemeList(), false);
            break;
    }

    box.items.add (juce::FlexItem().withFlex (1.0f)); // pushes LUFS and STEREO to the right end
    // The spacer was added without append, so no gap comes before it, but LUFS still gets one
    // after it.
    toggle (lufsButton, dotIconSize);
    toggle (stereoButton, dotIconSize);

    // Sets the bounds of every component placed in the items.
    box.performLayout (getLocalBounds());
    repaint();
}

//==============================================================================
void FooterBar::setHintManager (HintManager* manager)
{
    hintManager = manager;
    // Each control reports its mouse events to the bar, which tells them apart by eventComponent.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &refButton, &ghostButton, &primaryButton, &secondaryButton, &freezeButton, &holdButton,
             &saveButton, &loadButton, &targetButton, &stereoButton, &lufsButton, &spectralButton,
             &channelPill, &viewPill, &verticalScalePill, &timeDivisionPill, &waterfallFftPill,
             &scrollSpeedPill, &sharpButton, &colourSchemePill })
    {
        c->removeMouseListener (this); // never registered twice
        // false: events come only from the control itself, not from its nested children.
        c->addMouseListener (this, false);
    }
}

void FooterBar::pushHint (const juce::String& caption, const juce::String& text)
{
    // Callers have already checked hintManager for null. The returned handle is kept so mouseExit
    // can release it.
    hintHandle = hintManager->push (caption, text, hoverPriority);
}

void FooterBar::updateOutputHint (ToggleButton& button, const juce::MouseEvent& e)
{
    // The hint's own boundary at 40 % of the width; clicks use the icon zone instead.
    constexpr float iconPartShare = 0.4f;
    // The left 40 % is part 0 and the rest is part 1. On an 80 px button, x 31 is part 0 and x 32
    // is part 1.
    const int part = static_cast<float> (e.getPosition().x) < iconPartShare * static_cast<float> (button.getWidth()) ? 0 : 1;
    // Movement within the same part pushes nothing; a hint is pushed only when the button or the
    // part changes.
    if (&button == hoveredOutputButton && part == hoveredOutputPart)
        return;

    hoveredOutputButton = &button;
    hoveredOutputPart = part;
    // The key named in the caption is 1 for the primary button and 2 for the other.
    const juce::String key = &button == &primaryButton ? "1" : "2";
    if (part == 1)
        pushHint ("CLICK | KEY " + key, "Show / hide display");
    else
        pushHint ("CLICK | KEY Shift+" + key, "Mute / unmute audio");
}

void FooterBar::mouseEnter (const juce::MouseEvent& e)
{
    // Events on the bar itself give no hint; only the registered children do, and only once a
    // manager is set.
    if (hintManager == nullptr || e.eventComponent == this)
        return;

    auto* c = e.eventComponent;
    // Each output button has two hints, chosen by the pointer's x; mouseMove keeps them up to
    // date.
    if (c == &primaryButton || c == &secondaryButton)
    {
        updateOutputHint (*static_cast<ToggleButton*> (c), e);
        return;
    }

    // Table of the fixed hints, matched against the event's component by address.
    struct Hint
    {
        const juce::Component* control;
        const char* caption;
        const char* text;
    };
    const Hint hints[] = {
        { &viewPill, "CLICK | KEY V", "Spectrum  |  Oscilloscope  |  Waterfall" },
        { &refButton, "CLICK | KEY R", "Reference overlay (sidechain required)" },
        { &ghostButton, "CLICK | KEY G", "Show / hide the sidechain (ghost) trace" },
        { &channelPill, "CLICK | KEY Tab", "M/S  |  L/R  |  Transient  |  L+R" },
        { &freezeButton, "CLICK | KEY Z", "Freeze / resume display" },
        { &holdButton, "CLICK | KEY H", "Infinite peak hold" },
        { &loadButton, "CLICK", "Load target curve from file" },
        { &targetButton, "CLICK | KEY T", "Show / hide target curve" },
        { &stereoButton, "CLICK", "Stereo metering panel" },
        { &lufsButton, "CLICK", "LUFS loudness meter  |  maximize coach" },
        { &verticalScalePill, "CLICK", "Vertical amplitude scale" },
        { &timeDivisionPill, "CLICK", "Time division (musical)" },
        { &waterfallFftPill, "CLICK", "FFT size  |  small = sharp transients, large = fine lows" },
        { &scrollSpeedPill, "CLICK", "Scroll speed (rows/sec)" },
        { &sharpButton, "CLICK", "Sharpen tones (reassignment)  |  off = plain" },
        { &colourSchemePill, "CLICK", "Colour scheme  |  Jet / Fire / Viridis / Mono" },
        { &spectralButton, "CLICK | KEY C", "Spectral coloring on waveform" },
    };

    // SAVE's hint depends on whether it is enabled, which updateSaveEnabled ties to HOLD.
    if (c == &saveButton)
    {
        if (saveButton.isEnabled())
            pushHint ("CLICK", "Save peak hold as target curve");
        else
            pushHint ("HOLD", "Enable HOLD to capture peaks");
        return;
    }

    // Linear search of the table; a control with no entry gets no hint.
    for (const auto& h : hints)
    {
        if (h.control == c)
        {
            pushHint (h.caption, h.text);
            return;
        }
    }
}

void FooterBar::mouseMove (const juce::MouseEvent& e)
{
    if (hintManager == nullptr || e.eventComponent == this)
        return;

    // Only the output buttons react to movement, because their hint depends on which part the
    // pointer is over.
    if (e.eventComponent == &primaryButton || e.eventComponent == &secondaryButton)
        updateOutputHint (*static_cast<ToggleButton*> (e.eventComponent), e);
}

void FooterBar::mouseExit (const juce::MouseEvent& e)
{
    if (hintManager == nullptr || e.eventComponent == this)
        return;

    // Leaving any control drops the hint and resets the part tracking, so entering the same button
    // again pushes its hint afresh.
    hintHandle.release();
    hoveredOutputButton = nullptr;
    hoveredOutputPart = -1;
}
