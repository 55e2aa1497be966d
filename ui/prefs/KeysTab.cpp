/*
 * Runs the Keys tab. The constructor builds the on/off combo and one row per remappable action,
 * and each row's button starts a capture when clicked. beginCapture installs a hook on the
 * controller, which hands the next key to onCapturedKey; that writes the key into the tab's own
 * keyCodes table, shows it again and recolours the conflicts. commitKeys copies the table to the
 * settings store and the controller, resetToDefaults writes the defaults at once, and revertReset
 * gives the controller back its table from the moment the tab took it over. cancelCapture runs
 * before every new capture, every controller change and at destruction, so at most one row waits
 * at a time.
 */
#include "ui/prefs/KeysTab.h"

#include "platform/KeyState.h"
#include "ui/editor/UIController.h"
#include "ui/look/Fonts.h"
#include "ui/look/OvelinLookAndFeel.h"
#include "ui/look/ThemeColours.h"

namespace
{
constexpr int headerContentHeight = PrefsStyle::rowHeight;
/** Kept free under the rows' box: the panel's bottom row lies over it. */
constexpr int bottomRowReserve = 38;
// Height of the scrolled content: one row height per action plus a gap between each pair of rows,
// with no gap after the last.
constexpr int rowsHeight = numRemappableShortcuts * PrefsStyle::rowHeight + (numRemappableShortcuts - 1) * PrefsStyle::rowGap;
/** How much lighter than the panel an idle key button is. */
constexpr float idleBrightening = 0.15f;
} // namespace

KeysTab::KeyButton::KeyButton()
{
    // Its colours tell a shared key and the waiting row.
    OvelinLookAndFeel::drawOwnColours (*this);
}

bool KeysTab::KeyButton::keyPressed (const juce::KeyPress& key)
{
    // Only a waiting (toggled-on) button diverts keys, and only when the callback reports the key
    // taken; any other key falls through to TextButton, so Return still clicks.
    if (getToggleState() && onKeyWhileWaiting && onKeyWhileWaiting (key))
        return true;

    return juce::TextButton::keyPressed (key);
}

// Both tables start as the defaults until setController supplies a controller; the shortcuts
// switch at opening is read once here and stays fixed for revertReset.
KeysTab::KeysTab()
    : keyCodes (UIController::getDefaultKeyCodes()),
      controllerKeysAtOpening (keyCodes),
      shortcutsEnabledAtOpening (loadKeyboardShortcutsEnabled())
{
    shortcutsCombo.addItem ("Off", offItem);
    shortcutsCombo.addItem ("On", onItem);
    // No notification, so building the tab does not write the stored switch again.
    shortcutsCombo.setSelectedId (shortcutsEnabledAtOpening ? onItem : offItem, juce::dontSendNotification);
    // Each change of the combo is written to the store at once, not at Save.
    shortcutsCombo.onChange = [this] { saveKeyboardShortcutsEnabled (shortcutsCombo.getSelectedId() == onItem); };
    addAndMakeVisible (shortcutsCombo);
    PrefsStyle::addLabel (*this, shortcutsLabel, "Shortcuts", juce::Justification::centredRight);

    for (int i = 0; i < numRemappableShortcuts; ++i)
    {
        auto& row = rows[(size_t) i];
        PrefsStyle::addLabel (rowsContent, row.nameLabel, UIController::getActionName (i), juce::Justification::centredRight);
        row.keyButton.setButtonText (KeyState::keyCodeToName (keyCodes[(size_t) i]));
        // i is captured by value, so each button starts a capture of its own row.
        row.keyButton.onClick = [this, i] { beginCapture (i); };
        // The same road as a key that reaches the editor: the controller's capture hook.
        row.keyButton.onKeyWhileWaiting = [this] (const juce::KeyPress& key)
        {
            // The key counts as taken only when a controller exists, a capture hook is set and
            // handleKey reports it handled; otherwise the button handles it as usual.
            return controller != nullptr && controller->keyCaptureHook && controller->handleKey (key);
        };
        rowsContent.addAndMakeVisible (row.keyButton);
    }

    // false: the viewport does not delete rowsContent, which is a member of this tab.
    viewport.setViewedComponent (&rowsContent, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
}

KeysTab::~KeysTab()
{
    // However the panel closes, the controller must not call into this tab afterwards.
    cancelCapture();
}

void KeysTab::setController (UIController* newController)
{
    // Clears the hook on the old controller before the pointer is replaced.
    cancelCapture();
    controller = newController;
    if (controller != nullptr)
        controllerKeysAtOpening = controller->keyCodes;
}

void KeysTab::showKey (int i)
{
    auto& button = rows[(size_t) i].keyButton;
    // Toggling off drops the waiting colours.
    button.setToggleState (false, juce::dontSendNotification);
    button.setButtonText (KeyState::keyCodeToName (keyCodes[(size_t) i]));
}

void KeysTab::loadKeys()
{
    keyCodes = controller != nullptr ? controller->keyCodes : UIController::getDefaultKeyCodes();

    for (int i = 0; i < numRemappableShortcuts; ++i)
        showKey (i);

    highlightConflicts();
}

void KeysTab::commitKeys()
{
    saveKeyRemaps (keyCodes);
    if (controller != nullptr)
        controller->keyCodes = keyCodes;
}

void KeysTab::beginCapture (int i)
{
    // Any earlier capture ends first and its row shows its stored key again.
    cancelCapture();

    // Without a controller, no hook can deliver a key, so the row never enters the waiting state.
    if (controller == nullptr)
        return;

    captureIndex = i;
    auto& button = rows[(size_t) i].keyButton;
    button.setToggleState (true, juce::dontSendNotification);
    button.setButtonText ("?");

    controller->keyCaptureHook = [this, i] (const juce::KeyPress& key) { return onCapturedKey (i, key); };
}

bool KeysTab::onCapturedKey (int i, const juce::KeyPress& key)
{
    // Escape leaves the stored key unchanged.
    const auto escape = key.getKeyCode() == juce::KeyPress::escapeKey;

    if (! escape)
        keyCodes[(size_t) i] = KeyState::captureCode (key); // the modifiers are not stored

    showKey (i);
    captureIndex = -1;

    if (! escape)
        highlightConflicts();

    // true reports the key as consumed, Escape included.
    return true;
}

void KeysTab::cancelCapture()
{
    // The range check keeps showKey away from the idle value -1.
    if (captureIndex >= 0 && captureIndex < numRemappableShortcuts)
        showKey (captureIndex);

    captureIndex = -1;

    if (controller != nullptr)
        controller->keyCaptureHook = nullptr;
}

juce::Colour KeysTab::idleButtonColour() const
{
    // Derived from the panel colour on each call, so it follows the current theme.
    return juce::Colour (ThemeColours::panelBackground).brighter (idleBrightening);
}

void KeysTab::highlightConflicts()
{
    for (int i = 0; i < numRemappableShortcuts; ++i)
    {
        bool shared = false;
        // Stops at the first match; for example, if rows 2 and 5 hold the same code, both get
        // conflictColour and every other row gets the idle colour.
        for (int j = 0; j < numRemappableShortcuts && ! shared; ++j)
            shared = j != i && keyCodes[(size_t) j] == keyCodes[(size_t) i];

        rows[(size_t) i].keyButton.setColour (juce::TextButton::buttonColourId,
                                              shared ? juce::Colour (conflictColour) : idleButtonColour());
    }
}

void KeysTab::resetToDefaults()
{
    // Unlike row edits, which wait for commitKeys, Reset stores the switch and the keys at once.
    saveKeyboardShortcutsEnabled (true);
    shortcutsCombo.setSelectedId (onItem, juce::dontSendNotification);

    keyCodes = UIController::getDefaultKeyCodes();
    if (controller != nullptr)
        controller->keyCodes = keyCodes;
    saveKeyRemaps (keyCodes);

    // A capture in progress goes on: the next key still lands in its row of the tab's copy.
    for (int i = 0; i < numRemappableShortcuts; ++i)
        showKey (i);

    highlightConflicts();
}

void KeysTab::revertReset()
{
    // The stored remaps and switch come back with the settings file, which the panel puts back.
    shortcutsCombo.setSelectedId (shortcutsEnabledAtOpening ? onItem : offItem, juce::dontSendNotification);
    // Only the live controller gets its old table back; the tab's keyCodes keep the defaults until
    // loadKeys runs.
    if (controller != nullptr)
        controller->keyCodes = controllerKeysAtOpening;
}

void KeysTab::applyTheme()
{
    PrefsStyle::styleRowLabel (shortcutsLabel);
    PrefsStyle::styleThemedComboBox (shortcutsCombo);

    for (auto& row : rows)
    {
        PrefsStyle::styleRowLabel (row.nameLabel);
        // highlightConflicts below replaces this idle colour on shared keys.
        row.keyButton.setColour (juce::TextButton::buttonColourId, idleButtonColour());
        row.keyButton.setColour (juce::TextButton::textColourOffId, juce::Colour (ThemeColours::strongText));
        row.keyButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (waitingColour));
        row.keyButton.setColour (juce::TextButton::textColourOnId, juce::Colour (waitingTextColour));
    }

    highlightConflicts();
}

void KeysTab::resized()
{
    using namespace PrefsStyle;
    auto area = beginLayout();

    auto header = addSection (area, headerContentHeight);
    layoutRow (header, shortcutsLabel, shortcutsCombo, 0);

    // The rest, 8 px lower and 38 px shorter: the panel's bottom row lies over its end.
    const juce::Rectangle<int> rowsBox (area.getX(), area.getY() + sectionGap, area.getWidth(),
                                        juce::jmax (0, area.getHeight() - bottomRowReserve));
    viewport.setBounds (addBox (rowsBox));

    // Same width as the viewport and a fixed height, so only vertical scrolling happens.
    rowsContent.setSize (viewport.getWidth(), rowsHeight);
    auto content = rowsContent.getLocalBounds();
    for (int i = 0; i < numRemappableShortcuts; ++i)
        layoutRow (content, rows[(size_t) i].nameLabel, rows[(size_t) i].keyButton, i == 0 ? 0 : rowGap);
}
