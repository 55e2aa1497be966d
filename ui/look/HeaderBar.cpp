/*
 * Builds the strip across the top of the editor: a logo, a preset pill that opens a preset menu, a
 * divider, and push pills for snapshot, calibration, settings and help. The constructor wires each
 * pill either to a menu or to a callback. Each menu is split into a build step, an asynchronous
 * show step and a handle step, and the handle steps act through the PresetManager pointer or the
 * editor's std::function members. Hovering over a pill pushes a hint to the HintManager and keeps
 * its handle in hoverHint until the mouse leaves. resized() lays everything out in one FlexBox
 * row, and paintOverChildren draws a dot on the help pill while an update is known.
 */
#include "ui/look/HeaderBar.h"

#include "ui/look/OkCancelBox.h"
#include "ui/look/OvelinLookAndFeel.h"
#include "ui/look/ThemeColours.h"

namespace
{
// Sizes in pixels. itemHeight is given to every flex item, so the logo and the pills centre on the
// same line.
constexpr float pillFontSize = 14.0f;
constexpr float itemHeight = 28.0f;
constexpr float dividerWidth = 12.0f;
constexpr float iconPillWidth = 28.0f;
constexpr float iconPillGap = 8.0f;
constexpr float dividerVerticalMargin = 8.0f;
constexpr float dividerHorizontalMargin = 4.0f;
// The priority passed with every hover hint to HintManager::push.
constexpr int hoverPriority = 20;
constexpr int helpMenuMinimumWidth = 160;
constexpr float updateDotSize = 6.0f;
constexpr int updateDotInsetRight = 8; // from the help pill's right edge
constexpr int updateDotInsetTop = 2;
// The alpha applied to the theme's border colour for the bottom rule.
constexpr juce::uint8 ruleAlpha = 0x4c;

// Used for the preset pill's first text, the menu's first item and the delete item's enabled test,
// so the menu never offers to delete a preset named exactly Init.
const char* const initName = "Init";

// The evenodd fill rule makes the second subpath cut a hole out of the first; the gear icon below
// works the same way.
const char* const cameraIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 14 12">)"
    R"(<path fill="#000000" fill-rule="evenodd" d="M4.6,1.5 L9.4,1.5 L10.3,3 L12.5,3 A1,1 0 0 1 13.5,4 L13.5,10 )"
    R"(A1,1 0 0 1 12.5,11 L1.5,11 A1,1 0 0 1 0.5,10 L0.5,4 A1,1 0 0 1 1.5,3 L3.7,3 Z )"
    R"(M9.4,7 A2.4,2.4 0 1 0 4.6,7 A2.4,2.4 0 1 0 9.4,7 Z"/></svg>)";

const char* const gearIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">)"
    R"(<path fill="#000000" fill-rule="evenodd" d="M11.71,6.50 L13.45,7.24 L13.45,8.77 L11.71,9.50 L11.15,10.46 )"
    R"(L11.39,12.33 L10.06,13.10 L8.56,11.96 L7.44,11.96 L5.94,13.10 L4.61,12.33 L4.85,10.46 L4.29,9.50 )"
    R"(L2.55,8.77 L2.55,7.24 L4.29,6.50 L4.85,5.54 L4.61,3.67 L5.94,2.90 L7.44,4.04 L8.56,4.04 L10.06,2.90 )"
    R"(L11.39,3.67 L11.15,5.54 Z M10,8 A2,2 0 1 0 6,8 A2,2 0 1 0 10,8 Z"/></svg>)";

const char* const questionIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 13">)"
    R"(<path fill="none" stroke="#000000" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round" )"
    R"(d="M2,3.5 C2,1 8,1 8,4 C8,6.5 5,6.5 5,9"/>)"
    R"(<circle fill="#000000" cx="5" cy="12" r="1.2"/></svg>)";

// Makes a pill act as a push button: clicking runs onClick and never latches a toggled look.
void initPushPill (PillButton& pill)
{
    pill.setClickingTogglesState (false);
    pill.setToggleState (false, juce::dontSendNotification);
}
} // namespace

// onSettings and onCalibration are moved into the pills' onClick, so an empty onCalibration leaves
// the CAL pill with no action.
HeaderBar::HeaderBar (std::function<void()> onSettings, std::function<void()> onCalibration)
    : presetPill (initName, ThemeColours::controlText, pillFontSize),
      snapshotPill ("SNAPSHOT", ThemeColours::controlText, pillFontSize),
      calibrationPill ("CAL", ThemeColours::controlText, pillFontSize),
      settingsPill ("SETTINGS", ThemeColours::controlText, pillFontSize),
      helpPill ("Help", ThemeColours::controlText, pillFontSize)
{
    divider.verticalMargin = dividerVerticalMargin;
    divider.horizontalMargin = dividerHorizontalMargin;

    // Every pill starts as a push pill, including the preset and help pills, whose clicks open
    // menus.
    for (auto* pill : { &presetPill, &snapshotPill, &calibrationPill, &settingsPill, &helpPill })
        initPushPill (*pill);
    snapshotPill.setIcon (cameraIcon);
    settingsPill.setIcon (gearIcon);
    helpPill.setIcon (questionIcon);

    addAndMakeVisible (logo);
    addAndMakeVisible (presetPill);
    addAndMakeVisible (divider);
    addAndMakeVisible (snapshotPill);
    addAndMakeVisible (calibrationPill);
    addAndMakeVisible (settingsPill);
    addAndMakeVisible (helpPill);

    // The lambdas read the member callbacks when they fire, not at construction, so the editor can
    // set onLogoLetterClick and onLogoAnimationToggled after the bar is built.
    logo.onLetterClick = [this]
    {
        if (onLogoLetterClick)
            onLogoLetterClick();
    };
    logo.onAnimationToggled = [this] (bool animating)
    {
        if (onLogoAnimationToggled)
            onLogoAnimationToggled (animating);
    };

    presetPill.onClick = [this] { showPresetMenu(); };
    // The snapshot click is bound late in the same way. The preset and help pills call member
    // functions directly.
    snapshotPill.onClick = [this]
    {
        if (onSnapshot)
            onSnapshot();
    };
    helpPill.onClick = [this] { showHelpMenu(); };
    // Unlike the late-bound callbacks, these two actions are fixed at construction.
    settingsPill.onClick = std::move (onSettings);
    calibrationPill.onClick = std::move (onCalibration);
}

HeaderBar::~HeaderBar()
{
    hoverHint.release();
}

void HeaderBar::setPresetManager (PresetManager* manager)
{
    presetManager = manager;
    refreshPresetLabel();
}

void HeaderBar::setHintManager (HintManager* manager)
{
    hintManager = manager;
    // The bar listens to each pill's mouse events so it can push hints. With a null manager the
    // listeners stay registered, but mouseEnter and mouseExit return at once.
    for (auto* pill : { &presetPill, &snapshotPill, &calibrationPill, &settingsPill, &helpPill })
    {
        pill->removeMouseListener (this); // never registered twice
        pill->addMouseListener (this, false);
    }
}

void HeaderBar::refreshPresetLabel()
{
    if (presetManager == nullptr)
        return;

    // A preset named Warm that has been edited shows as Warm*.
    auto label = presetManager->getCurrentPresetName();
    if (presetManager->isModified())
        label << "*";

    presetPill.setButtonText (label);
    // Lays the bar out again, because the preset pill's flex width comes from getIdealWidth, which
    // changes with the text.
    resized();
}

void HeaderBar::setUpdateInfo (bool available, juce::String version)
{
    // Repeated calls with the same values return before the repaint.
    if (available == updateAvailable && version == latestVersion)
        return;

    updateAvailable = available;
    latestVersion = std::move (version);
    repaint();
}

//==============================================================================
juce::PopupMenu HeaderBar::buildPresetMenu (const juce::Array<PresetInfo>& presets) const
{
    // Item ids: Init is 1, Save and Delete are 50 and 51, and preset i is 100 + i, which can never
    // collide with 1, 50 or 51 whatever the length of the list.
    juce::PopupMenu menu;
    menu.addItem (initItemId, initName, true, false);
    menu.addSeparator();

    const auto current = presetManager != nullptr ? presetManager->getCurrentPresetName() : juce::String();
    const bool modified = presetManager != nullptr && presetManager->isModified();

    for (int i = 0; i < presets.size(); ++i)
    {
        const auto& name = presets.getReference (i).name;
        // Ticks only the entry whose name matches the current preset, and only while it is
        // unmodified; after an edit no entry is ticked.
        menu.addItem (firstPresetItemId + i, name, true, name == current && ! modified);
    }

    // The separator is added only when presets exist, so two separators never sit together.
    if (! presets.isEmpty())
        menu.addSeparator();

    menu.addItem (savePresetItemId, "Save Preset...", true, false);
    // The delete item names the current preset and is disabled while that preset is Init.
    menu.addItem (deletePresetItemId, "Delete \"" + current + "\"", current != initName, false);
    return menu;
}

void HeaderBar::showPresetMenu()
{
    if (presetManager == nullptr)
        return;

    // The list is captured by value in the callback, so the result is resolved against the same
    // list the menu showed.
    const auto presets = presetManager->getPresetList();
    auto menu = buildPresetMenu (presets);

    // The menu opens asynchronously and this returns at once. The safe pointer drops the result if
    // the bar is deleted first, and a dismissed menu gives 0, which matches no id.
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (&presetPill)
                            .withMinimumWidth (presetPill.getWidth()),
                        [safeThis = juce::Component::SafePointer<HeaderBar> (this), presets] (int result)
                        {
                            if (safeThis != nullptr)
                                safeThis->handlePresetMenuResult (result, presets);
                        });
}

void HeaderBar::handlePresetMenuResult (int result, const juce::Array<PresetInfo>& presets)
{
    if (presetManager == nullptr)
        return;

    if (result == initItemId)
    {
        presetManager->resetToInit();
        refreshPresetLabel();
        if (onPresetLoaded)
            onPresetLoaded (initName);
    }
    else if (result == savePresetItemId)
    {
        if (onSavePreset)
            onSavePreset();
    }
    else if (result == deletePresetItemId)
    {
        // Delete looks the current name up in a fresh list rather than the one shown, and does
        // nothing if no stored preset has that name, as after Init.
        const auto current = presetManager->getCurrentPresetName();
        for (const auto& entry : presetManager->getPresetList())
        {
            if (entry.name == current)
            {
                confirmDelete (entry);
                break;
            }
        }
    }
    else if (result >= firstPresetItemId && result < firstPresetItemId + presets.size())
    {
        // The range check above keeps the index valid: result 102 selects presets[2].
        const auto entry = presets[result - firstPresetItemId];
        presetManager->loadPreset (entry); // a failed load still refreshes and reports the name
        refreshPresetLabel();
        if (onPresetLoaded)
            onPresetLoaded (entry.name);
    }
}

void HeaderBar::confirmDelete (const PresetInfo& entry)
{
    // Opens an asynchronous confirmation box. Only result 1 deletes; any other result, or a bar or
    // manager that is gone by then, leaves the preset in place.
    showOkCancelBoxAsync (juce::MessageBoxIconType::WarningIcon,
                          "Delete Preset",
                          deleteConfirmationMessage (entry.name),
                          "Delete",
                          "Cancel",
                          this,
                          [safeThis = juce::Component::SafePointer<HeaderBar> (this), entry,
                           lnf = OvelinLnfHolder::getShared()] (int result)
                          {
                              // lnf keeps the look-and-feel alive while the box is open.
                              juce::ignoreUnused (lnf);
                              if (result != 1 || safeThis == nullptr || safeThis->presetManager == nullptr)
                                  return;

                              // Deletes the entry captured when the box opened, even if the
                              // current preset has changed since.
                              safeThis->presetManager->deletePreset (entry);
                              safeThis->refreshPresetLabel();
                          });
}

// Static, so the text can be checked without a bar: Warm gives Delete "Warm"? This cannot be
// undone.
juce::String HeaderBar::deleteConfirmationMessage (const juce::String& presetName)
{
    return "Delete \"" + presetName + "\"? This cannot be undone.";
}

juce::PopupMenu HeaderBar::buildHelpMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (aboutItemId, "About Ovelin", true, false);
    // Only this item's text follows the stored update state, for example "Update available: "
    // followed by latestVersion; its id and callback stay the same.
    menu.addItem (updatesItemId, updateAvailable ? "Update available: " + latestVersion : juce::String ("Check for Updates"),
                  true, false);
    menu.addSeparator();
    menu.addItem (manualItemId, "Manual", true, false);
    if (onAudioSettings)
    {
        menu.addSeparator();
        menu.addItem (audioSettingsItemId, "Audio Settings...", true, false);
    }
    return menu;
}

void HeaderBar::showHelpMenu()
{
    buildHelpMenu().showMenuAsync (juce::PopupMenu::Options()
                                       .withTargetComponent (&helpPill)
                                       .withMinimumWidth (helpMenuMinimumWidth),
                                   [safeThis = juce::Component::SafePointer<HeaderBar> (this)] (int result)
                                   {
                                       if (safeThis != nullptr)
                                           safeThis->handleHelpMenuResult (result);
                                   });
}

void HeaderBar::handleHelpMenuResult (int result)
{
    // Runs a callback only when it is set, so choosing an item whose callback is empty does
    // nothing.
    auto call = [] (const std::function<void()>& f)
    {
        if (f)
            f();
    };

    switch (result)
    {
        case aboutItemId: call (onAbout); break;
        case updatesItemId: call (onCheckForUpdates); break;
        case manualItemId: call (onManual); break;
        case audioSettingsItemId: call (onAudioSettings); break;
        default: break;
    }
}

//==============================================================================
void HeaderBar::mouseEnter (const juce::MouseEvent& e)
{
    // Events that belong to the bar itself are ignored; only events relayed from the pill
    // listeners choose a hint.
    if (hintManager == nullptr || e.eventComponent == this)
        return;

    const char* caption = nullptr;
    const char* text = nullptr;
    if (e.eventComponent == &presetPill)
    {
        caption = "CLICK";
        text = "Preset menu";
    }
    else if (e.eventComponent == &snapshotPill)
    {
        caption = "CLICK | KEY E";
        text = "Save a PNG of this view";
    }
    else if (e.eventComponent == &calibrationPill)
    {
        caption = "CLICK";
        text = "Calibration: test signal and expected readings";
    }
    else if (e.eventComponent == &settingsPill)
    {
        caption = "CLICK";
        text = "Analyzer settings";
    }
    else if (e.eventComponent == &helpPill)
    {
        caption = "CLICK";
        text = "Help menu";
    }

    // Assigning here replaces whatever handle hoverHint held before.
    if (caption != nullptr)
        hoverHint = hintManager->push (caption, text, hoverPriority);
}

void HeaderBar::mouseExit (const juce::MouseEvent& e)
{
    if (hintManager == nullptr || e.eventComponent == this)
        return;

    // Assigning a default-constructed handle is how the bar lets go of the pill's hover hint;
    // entering another pill pushes a new one.
    hoverHint = HintManager::Handle();
}

void HeaderBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (ThemeColours::background));
    // The one-pixel rule along the bottom edge is drawn only when the bar has width.
    if (getWidth() > 0)
    {
        g.setColour (juce::Colour (ThemeColours::border).withAlpha (ruleAlpha));
        g.fillRect (0, getHeight() - 1, getWidth(), 1);
    }
}

void HeaderBar::paintOverChildren (juce::Graphics& g)
{
    if (! updateAvailable)
        return;

    // helpPill is a direct child, so its bounds are already in the bar's coordinates. A help pill
    // spanning x 300 to 328 at y 6 gets a 6-pixel dot at (320, 8).
    const auto help = helpPill.getBounds();
    g.setColour (juce::Colour (ThemeColours::primaryTrace));
    g.fillEllipse (static_cast<float> (help.getRight() - updateDotInsetRight),
                   static_cast<float> (help.getY() + updateDotInsetTop),
                   updateDotSize, updateDotSize);
}

void HeaderBar::resized()
{
    using Item = juce::FlexItem;

    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::row;
    box.flexWrap = juce::FlexBox::Wrap::noWrap;
    box.alignItems = juce::FlexBox::AlignItems::center;
    box.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    // Fixed-width items that never grow (grow 0) but can shrink (shrink 1) when the bar is too
    // narrow.
    auto item = [] (Item i, float width)
    {
        return i.withWidth (width).withHeight (itemHeight).withFlex (0.0f, 1.0f);
    };

    // The logo is the only item that grows. It takes all the spare width and so pushes every other
    // item against the right edge.
    box.items.add (Item (logo).withHeight (itemHeight).withFlex (1.0f, 1.0f));
    box.items.add (item (Item (presetPill), static_cast<float> (presetPill.getIdealWidth())));
    box.items.add (item (Item (divider), dividerWidth));
    box.items.add (item (Item (snapshotPill), iconPillWidth));
    // Empty items serve as fixed 8-pixel gaps between the pills.
    box.items.add (item (Item(), iconPillGap));
    box.items.add (item (Item (calibrationPill), static_cast<float> (calibrationPill.getIdealWidth())));
    box.items.add (item (Item(), iconPillGap));
    box.items.add (item (Item (settingsPill), iconPillWidth));
    box.items.add (item (Item(), iconPillGap));
    box.items.add (item (Item (helpPill), iconPillWidth));

    box.performLayout (getLocalBounds());
}
