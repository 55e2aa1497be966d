// Overlay panels and dialogs: the preferences, calibration and About panels over their
// backdrop, their deferred deletion, the game overlay, and the Save Preset dialog.
//
// A closed overlay is hidden at once and deleted by a posted message. The message names
// what it deletes by the serial number the overlay got when it opened, never by its
// address: a panel opened in the meantime (possibly at the address of the freed one)
// is left alone.
#include "ui/editor/OvelinAudioProcessorEditor.h"

#include "engine/OvelinAudioProcessor.h"

namespace
{
constexpr int resultHintPriority = 30; // above the hover hints (20)
constexpr int presetHintLifeMs = 4000;
const char* const presetHintCaption = "SAVE PRESET";
} // namespace

//==============================================================================
// Deferred deletion.

void OvelinAudioProcessorEditor::closePanel (OverlaySlot slot)
{
    auto* panel = panelIn (slot);
    const bool hadKeyboard = (panel != nullptr && panel->hasKeyboardFocus (true))
                          || (panelBackdrop != nullptr && panelBackdrop->hasKeyboardFocus (true));
    if (panel != nullptr)
        panel->setVisible (false);
    if (panelBackdrop != nullptr)
        panelBackdrop->setVisible (false);
    // The keyboard goes back to the editor and its shortcuts, not to whatever control JUCE
    // would pick next.
    if (hadKeyboard && isShowing())
        grabKeyboardFocus();

    juce::MessageManager::callAsync ([editor = juce::Component::SafePointer<OvelinAudioProcessorEditor> (this), slot,
                                      panel = serialOf (slot), backdrop = backdropSerial]
                                     {
                                         if (editor != nullptr)
                                             editor->deleteClosedPanel (slot, panel, backdrop);
                                     });
}

void OvelinAudioProcessorEditor::deleteClosedPanel (OverlaySlot slot, std::uint64_t panel, std::uint64_t backdrop)
{
    if (panel != 0 && serialOf (slot) == panel)
    {
        switch (slot)
        {
            case OverlaySlot::preferences: preferencePanel.reset(); break;
            case OverlaySlot::calibration: calibrationPanel.reset(); break;
            case OverlaySlot::about:       aboutPanel.reset(); break;
        }
        serialOf (slot) = 0;
    }

    if (backdrop != 0 && backdropSerial == backdrop)
    {
        panelBackdrop.reset();
        backdropSerial = 0;
    }
}

juce::Component* OvelinAudioProcessorEditor::panelIn (OverlaySlot slot) noexcept
{
    switch (slot)
    {
        case OverlaySlot::preferences: return preferencePanel.get();
        case OverlaySlot::calibration: return calibrationPanel.get();
        case OverlaySlot::about:       return aboutPanel.get();
    }
    return nullptr;
}

std::uint64_t& OvelinAudioProcessorEditor::serialOf (OverlaySlot slot) noexcept
{
    switch (slot)
    {
        case OverlaySlot::preferences: return panelSerials[0];
        case OverlaySlot::calibration: return panelSerials[1];
        case OverlaySlot::about:       break;
    }
    return panelSerials[2];
}

void OvelinAudioProcessorEditor::closePreferences() { closePanel (OverlaySlot::preferences); }
void OvelinAudioProcessorEditor::closeCalibration() { closePanel (OverlaySlot::calibration); }
void OvelinAudioProcessorEditor::closeAbout() { closePanel (OverlaySlot::about); }

//==============================================================================
// The three panels: each toggle closes the other two; a panel that exists (also one that
// is closing) counts as open, so its toggle closes it again and opens nothing.

void OvelinAudioProcessorEditor::cancelPreferencesIfOpen()
{
    if (preferencePanel != nullptr)
        preferencePanel->cancel();
}

void OvelinAudioProcessorEditor::closeCalibrationIfOpen()
{
    if (calibrationPanel != nullptr && calibrationPanel->onClose)
        calibrationPanel->onClose();
}

void OvelinAudioProcessorEditor::closeAboutIfOpen()
{
    if (aboutPanel != nullptr && aboutPanel->onClose)
        aboutPanel->onClose();
}

void OvelinAudioProcessorEditor::showPanel (juce::Component& panel, OverlaySlot slot, std::function<void()> onBackdropClick)
{
    serialOf (slot) = ++lastOverlaySerial;

    // A previous backdrop goes at once; the new one catches the clicks beside the new panel.
    panelBackdrop = std::make_unique<PanelBackdrop>();
    backdropSerial = ++lastOverlaySerial;
    panelBackdrop->onClick = std::move (onBackdropClick);
    contentRoot.addAndMakeVisible (*panelBackdrop);
    contentRoot.addAndMakeVisible (panel);
    layoutContent (contentRoot.getLocalBounds());
}

void OvelinAudioProcessorEditor::togglePreferences()
{
    closeCalibrationIfOpen();
    closeAboutIfOpen();
    if (preferencePanel != nullptr)
    {
        preferencePanel->cancel();
        return;
    }

    preferencePanel = std::make_unique<PreferencePanel> (spectrumView, audioProcessor.parameters, spectrumView, &scopeView,
                                                         [this] { refreshTheme(); });
    auto& panel = *preferencePanel;
    panel.onColoursChanged = [this] { syncScopeTraceColours(); };
    panel.onUiScaleChanged = [this] (float scale) { setUiScale (scale); };
    panel.onHighDpiChanged = [this] (bool on) { spectrumView.setHighDpi (on); };
    panel.onBandHintsChanged = [this] (bool on) { spectrumView.setBandHints (on); };
    panel.onPianoKeysChanged = [this] (bool on) { spectrumView.setPianoKeyboard (on); };
    panel.onLufsRangeChanged = [this] (float min, float max) { lufsPanel.setScaleRange (min, max); };
    panel.onLufsTargetChanged = [this] (float target) { lufsPanel.setTarget (target); };
    panel.onResetOnPlayChanged = [this] (bool on) { audioProcessor.lufsResetOnPlay.store (on); };
    panel.onBrightnessChanged = [this] (float brightness) { waterfallView.setBrightness (brightness); };
    panel.setKeyController (&uiController);
    panel.loadKeys();
    panel.onClose = [this] { closePreferences(); };

    showPanel (panel, OverlaySlot::preferences, [this] { cancelPreferencesIfOpen(); });
}

void OvelinAudioProcessorEditor::toggleCalibration()
{
    cancelPreferencesIfOpen();
    closeAboutIfOpen();
    if (calibrationPanel != nullptr)
    {
        closeCalibrationIfOpen();
        return;
    }

    calibrationPanel = std::make_unique<CalibrationPanel> (audioProcessor.parameters);
    calibrationPanel->setHintManager (&hintManager);
    calibrationPanel->onClose = [this] { closeCalibration(); };

    showPanel (*calibrationPanel, OverlaySlot::calibration, [this] { closeCalibrationIfOpen(); });
}

void OvelinAudioProcessorEditor::toggleAbout()
{
    cancelPreferencesIfOpen();
    closeCalibrationIfOpen();
    if (aboutPanel != nullptr)
    {
        closeAboutIfOpen();
        return;
    }

    aboutPanel = std::make_unique<AboutPanel> ("Version " OVELIN_VERSION_STRING);
    aboutPanel->onClose = [this] { closeAbout(); };

    showPanel (*aboutPanel, OverlaySlot::about, [this] { closeAboutIfOpen(); });
    aboutPanel->grabKeyboardFocus();
}

//==============================================================================
// The keyboard and the overlays.

juce::Component* OvelinAudioProcessorEditor::overlayOwningKeyboard() noexcept
{
    if (gameOverlay != nullptr)
        return gameOverlay.get();
    if (aboutPanel != nullptr && aboutPanel->isVisible())
        return aboutPanel.get();
    return nullptr;
}

void OvelinAudioProcessorEditor::focusGained (FocusChangeType)
{
    // The keyboard comes back to the editor when its window is activated again, for example
    // once a pop-up menu has gone, after the overlay chosen from that menu took it: it
    // belongs to that overlay.
    if (auto* overlay = overlayOwningKeyboard(); overlay != nullptr && overlay->isShowing())
        overlay->grabKeyboardFocus();
}

//==============================================================================
// The game.

void OvelinAudioProcessorEditor::toggleGame()
{
    if (gameOverlay != nullptr)
    {
        closeGame();
        return;
    }

    gameOverlay = std::make_unique<SpaceInvadersOverlay>();
    gameSerial = ++lastOverlaySerial;
    gameOverlay->onClose = [this] { closeGame(); };
    contentRoot.addAndMakeVisible (*gameOverlay);
    gameOverlay->setBounds (contentRoot.getLocalBounds());
    gameOverlay->toFront (false);
    gameOverlay->grabKeyboardFocus();
}

void OvelinAudioProcessorEditor::closeGame()
{
    // The overlay stays (and plays on) until the message arrives; a game opened later is not
    // this message's to close.
    juce::MessageManager::callAsync ([editor = juce::Component::SafePointer<OvelinAudioProcessorEditor> (this),
                                      serial = gameOverlay != nullptr ? gameSerial : std::uint64_t { 0 }]
                                     {
                                         if (editor == nullptr)
                                             return;
                                         if (serial != 0 && editor->gameOverlay != nullptr && editor->gameSerial == serial)
                                         {
                                             editor->gameOverlay.reset();
                                             editor->gameSerial = 0;
                                         }
                                         editor->grabKeyboardFocus();
                                     });
}

//==============================================================================
// The Save Preset dialog.

namespace
{
/** Owns the dialog window until its result has been handled (or the modal manager drops
    it), keeps the look-and-feel it draws with alive, and reaches the editor only through a
    weak reference. */
class SavePresetDialogCallback final : public juce::ModalComponentManager::Callback
{
public:
    SavePresetDialogCallback (juce::Component::SafePointer<OvelinAudioProcessorEditor> editorToUse,
                              std::unique_ptr<juce::AlertWindow> windowToOwn, std::shared_ptr<OvelinLnfHolder> lnf)
        : lnfHolder (std::move (lnf)), editor (editorToUse), window (std::move (windowToOwn))
    {
    }

    ~SavePresetDialogCallback() override
    {
        // The window lets go of the look-and-feel before the share of it is released.
        window->setLookAndFeel (nullptr);
        window.reset();
    }

    void modalStateFinished (int result) override
    {
        if (editor != nullptr)
            editor->savePresetFromDialog (result, window->getTextEditorContents ("name"));
    }

    juce::AlertWindow& getWindow() noexcept { return *window; }

private:
    std::shared_ptr<OvelinLnfHolder> lnfHolder; // declared first: released last
    juce::Component::SafePointer<OvelinAudioProcessorEditor> editor;
    std::unique_ptr<juce::AlertWindow> window;
};
} // namespace

void OvelinAudioProcessorEditor::showSavePresetDialog()
{
    auto window = std::make_unique<juce::AlertWindow> ("Save Preset", "Enter preset name:", juce::MessageBoxIconType::NoIcon, this);
    window->setLookAndFeel (&lnfHolder->lookAndFeel);

    const auto current = presetManager.getCurrentPresetName();
    window->addTextEditor ("name", current == "Init" ? juce::String() : current, {}, false);
    // First in the window's focus order: whatever gives the window the keyboard (entering the
    // modal state, the window system activating it) gives it to the field, text selected.
    window->getTextEditor ("name")->setExplicitFocusOrder (1);
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    auto* callback = new SavePresetDialogCallback (this, std::move (window), lnfHolder);
    callback->getWindow().enterModalState (true, callback, false);
}

void OvelinAudioProcessorEditor::savePresetFromDialog (int result, const juce::String& typedName)
{
    if (result != 1)
        return;

    const auto name = typedName.trim();
    if (name.isEmpty())
        return;

    const bool saved = presetManager.savePreset (name);
    if (headerBar != nullptr)
        headerBar->refreshPresetLabel();

    if (saved)
    {
        presetHint.release();
        trackEvent ("preset_saved", "name", name);
        return;
    }

    // Refused names and failed writes are the user's business: say so where hints appear.
    const auto text = PresetManager::isValidPresetName (name) ? "Preset \"" + name + "\" could not be saved"
                                                              : "\"" + name + "\" is not a usable preset name";
    presetHint = hintManager.push (presetHintCaption, text, resultHintPriority);
    const auto serial = ++presetHintSerial;
    juce::Timer::callAfterDelay (presetHintLifeMs,
                                 [editor = juce::Component::SafePointer<OvelinAudioProcessorEditor> (this), serial]
                                 {
                                     if (editor != nullptr && editor->presetHintSerial == serial)
                                         editor->presetHint.release();
                                 });
}
