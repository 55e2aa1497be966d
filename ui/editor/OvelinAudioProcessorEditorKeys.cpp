// Keyboard routing of the editor and the 25 shortcut callbacks it installs in its
// UIController. Every key event asks the settings store whether shortcuts are on.
#include "ui/editor/OvelinAudioProcessorEditor.h"

#include "engine/OvelinAudioProcessor.h"
#include "engine/SettingsStore.h"

namespace
{
// Moves a hint-bar analysis pill to its next entry (wrapping) without calling its onChange,
// and returns the new index. The shortcut then applies the entry itself.
int stepPill (DropdownPill& pill, int entries)
{
    const int next = (pill.getSelectedIndex() + 1) % entries;
    pill.setSelectedIndex (next);
    pill.repaint();
    return next;
}

// The next main view: spectrum, oscilloscope, waterfall, spectrum again.
int nextViewMode (int mode)
{
    return mode == 0 ? 1 : mode == 1 ? 2 : 0;
}
} // namespace

UIController::Routing OvelinAudioProcessorEditor::makeKeyRouting()
{
    UIController::Routing routing;
    routing.gameOpen = gameOverlay != nullptr;
    // Slider text boxes, label editors, the Save Preset field (in its own window, so asked of
    // the whole program, not of this editor).
    routing.textEntryFocused = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr;
    routing.shortcutsEnabled = [] { return loadKeyboardShortcutsEnabled(); };
    routing.closeGame = [this] { closeGame(); };
    routing.closePanelOnEscape = [this]
    {
        if (preferencePanel != nullptr)
        {
            preferencePanel->cancel();
            return true;
        }
        if (calibrationPanel != nullptr && calibrationPanel->onClose)
        {
            calibrationPanel->onClose();
            return true;
        }
        return false;
    };
    return routing;
}

bool OvelinAudioProcessorEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    return uiController.routeKeyPress (key, makeKeyRouting());
}

bool OvelinAudioProcessorEditor::keyStateChanged (bool isKeyDown, juce::Component*)
{
    return uiController.routeKeyState (isKeyDown, makeKeyRouting());
}

void OvelinAudioProcessorEditor::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    // X11 reports a press of Ctrl alone only as a modifier change, never as a key state;
    // the controller's edge test keeps a press reported both ways from toggling twice.
    uiController.routeKeyState (false, makeKeyRouting());
    juce::AudioProcessorEditor::modifierKeysChanged (modifiers);
}

void OvelinAudioProcessorEditor::setFrozen (bool on)
{
    spectrumView.setFrozen (on);
    scopeView.setFrozen (on);
    waterfallView.setFrozen (on);
    footerBar.freezeButton.setToggleState (on, juce::dontSendNotification);
}

void OvelinAudioProcessorEditor::togglePerformance()
{
    performanceVisible = ! performanceVisible;
    performanceDisplay.setVisible (performanceVisible);
    if (performanceVisible)
        performanceDisplay.toFront (false);
}

UIController::Callbacks OvelinAudioProcessorEditor::makeShortcutCallbacks()
{
    UIController::Callbacks c;
    auto& footer = footerBar;

    c.sidechainPresent = [this] { return audioProcessor.sidechainPresent.load(); };
    c.setReferenceQuiet = [this] (bool on) { setReferenceMode (on); };
    c.onSidechainAvailabilityChanged = [this] (bool present) { onSidechainAvailabilityChanged (present); };
    c.getPillState = [this, &footer]
    {
        UIController::PillState state;
        state.frozen = spectrumView.isFrozen();
        state.primaryOn = footer.primaryButton.getToggleState();
        state.secondaryOn = footer.secondaryButton.getToggleState();
        state.referenceOn = footer.refButton.getToggleState();
        state.stereoOn = footer.stereoButton.getToggleState();
        return state;
    };
    c.setFrozen = [this] (bool on) { setFrozen (on); };
    c.clickPrimary = [&footer] { footer.primaryButton.triggerClick(); };
    c.clickSecondary = [&footer] { footer.secondaryButton.triggerClick(); };
    c.togglePrimaryOutput = [&footer] { footer.toggleOutputEnabled (false); };
    c.toggleSecondaryOutput = [&footer] { footer.toggleOutputEnabled (true); };
    c.setReference = [this, &footer] (bool on)
    {
        footer.refButton.setToggleState (on, juce::dontSendNotification);
        setReferenceMode (on);
    };
    c.toggleGhost = [&footer] { footer.setGhostVisible (! footer.ghostButton.getToggleState()); };
    c.toggleHold = [&footer] { footer.setPeakHold (! footer.holdButton.getToggleState()); };
    c.toggleFullscreen = [this] { setFullscreen (! fullscreen); };
    c.cycleChannelMode = [&footer]
    {
        const int mode = stepPill (footer.channelPill, 4);
        if (footer.channelPill.onChange)
            footer.channelPill.onChange (mode); // the same path as a choice from the pill's menu
    };
    c.cycleSlope = [this]
    {
        spectrumView.setSlopeDb (HintBar::slopeForIndex (stepPill (hintBar.slopePill, HintBar::slopeItems().size())));
        saveSpectrumSettings();
    };
    c.cycleDecay = [this]
    {
        spectrumView.setCurveDecay (HintBar::decayForIndex (stepPill (hintBar.decayPill, HintBar::decayItems().size())));
        saveSpectrumSettings();
    };
    c.cycleOverlap = [this]
    {
        spectrumView.setOverlapFactor (HintBar::overlapForIndex (stepPill (hintBar.overlapPill, HintBar::overlapItems().size())));
        saveSpectrumSettings();
    };
    c.cycleFft = [this]
    {
        spectrumView.setFftOrder (HintBar::fftOrderForIndex (stepPill (hintBar.fftPill, HintBar::fftItems().size())));
        saveSpectrumSettings();
    };
    c.showStereoPanel = [this, &footer] (bool on)
    {
        footer.stereoButton.setToggleState (on, juce::dontSendNotification);
        onStereoButton();
    };
    c.toggleTarget = [this, &footer]
    {
        if (! footer.targetButton.isEnabled()) // parents included
            return;
        const bool on = ! footer.targetButton.getToggleState();
        footer.targetButton.setToggleState (on, juce::dontSendNotification);
        spectrumView.setTargetVisible (on);
    };
    c.togglePerformance = [this] { togglePerformance(); };
    c.cycleView = [this, &footer]
    {
        const int next = nextViewMode (viewMode);
        setViewMode (next);
        footer.setViewMode (static_cast<ViewMode> (next));
    };
    c.toggleSpectralColour = [this, &footer]
    {
        if (viewMode != 1)
            return;
        const bool on = ! footer.spectralButton.getToggleState();
        footer.spectralButton.setToggleState (on, juce::dontSendNotification);
        scopeView.setSpectralColouring (on);
    };
    c.toggleSplit = [this]
    {
        if (viewMode == 1)
        {
            const bool on = ! scopeView.isSplitView();
            scopeView.setSplitView (on);
            saveSplitView (on);
        }
        else if (viewMode == 0)
        {
            const bool on = ! spectrumView.isSplitView();
            spectrumView.setSplitView (on);
            saveSplitSpectrum (on);
        }
    };
    c.snapshot = [this] { takeSnapshot(); };
    return c;
}
