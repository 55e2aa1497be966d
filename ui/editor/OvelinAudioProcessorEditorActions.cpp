// What the editor does for its children's callbacks: view switch, side panels, reference
// mode, sidechain availability, channel mode, CRT effect, theme, the analysis pills.
#include "ui/editor/OvelinAudioProcessorEditor.h"

#include "engine/OvelinAudioProcessor.h"
#include "engine/SettingsStore.h"
#include "ui/editor/Snapshot.h"
#include "ui/look/ThemeColours.h"

void OvelinAudioProcessorEditor::trackEvent (const juce::String& name, const juce::String& key, const juce::String& value)
{
    // The manager itself drops the event without the user's consent.
    if (audioProcessor.analytics != nullptr)
        audioProcessor.analytics->trackEvent (AnalyticsEvent (name).with (key, value));
}

//==============================================================================
void OvelinAudioProcessorEditor::setViewMode (int mode)
{
    if (mode == viewMode)
        return;

    viewMode = mode;
    trackEvent ("view_mode_changed", "mode", Snapshot::viewName (mode));

    spectrumView.setVisible (mode == 0);
    scopeView.setVisible (mode == 1);
    waterfallView.setVisible (mode == 2);

    hintBar.setAnalysisControlsVisible (mode == 0);
    hintBar.repaint();

    if (headerBar != nullptr)
        resized();
}

void OvelinAudioProcessorEditor::onChannelModeChanged (int mode)
{
    waterfallView.setChannelMode (mode); // cleared only when the mode really changes
    trackEvent ("channel_mode_changed", "mode", Snapshot::channelName (mode));
}

//==============================================================================
void OvelinAudioProcessorEditor::setSidePanels (bool stereo, bool lufs)
{
    stereoVisible = stereo;
    lufsVisible = lufs && ! stereo;
    footerBar.stereoButton.setToggleState (stereoVisible, juce::dontSendNotification);
    footerBar.lufsButton.setToggleState (lufsVisible, juce::dontSendNotification);
    stereoPanel.setVisible (stereoVisible && ! fullscreen);
    lufsPanel.setVisible (lufsVisible && ! fullscreen);
}

void OvelinAudioProcessorEditor::onStereoButton()
{
    // Turning one panel on turns the other off; turning it off never turns the other on.
    const bool on = footerBar.stereoButton.getToggleState();
    setSidePanels (on, lufsVisible && ! on);
    resized();
}

void OvelinAudioProcessorEditor::onLufsButton()
{
    const bool on = footerBar.lufsButton.getToggleState();
    stereoVisible = stereoVisible && ! on;
    setSidePanels (stereoVisible, on);
    resized();
}

//==============================================================================
void OvelinAudioProcessorEditor::onReferenceButton()
{
    setReferenceMode (footerBar.refButton.getToggleState());
}

void OvelinAudioProcessorEditor::setReferenceMode (bool on)
{
    audioProcessor.referenceOverlay.exchange (on);
    spectrumView.setReferenceOverlay (on);
    scopeView.setReferenceOverlay (on);
}

void OvelinAudioProcessorEditor::onSidechainAvailabilityChanged (bool present)
{
    // REF and GHOST stay visible (a hidden button would come back at every view switch);
    // they are enabled only while there is a sidechain to show.
    footerBar.setSidechainAvailable (present);
    spectrumView.setSidechainAvailable (present);
    scopeView.setSidechainAvailable (present);

    footerBar.setReferenceOverlay (false);
    setReferenceMode (false);
}

//==============================================================================
void OvelinAudioProcessorEditor::setCrtEffect (bool on)
{
    spectrumView.setPhosphorEffectEnabled (on);
    scopeView.setPhosphorEffectEnabled (on);
    waterfallView.setPhosphorEffectEnabled (on);
}

void OvelinAudioProcessorEditor::refreshTheme()
{
    lnfHolder->lookAndFeel.applyPalette();
    footerBar.applyThemeColours();
    spectrumView.applyThemeColours();
    scopeView.applyThemeColours();
    waterfallView.applyThemeColours();
    stereoPanel.applyThemeColours();
    lufsPanel.applyThemeColours();
    syncScopeTraceColours();

    // The hint bar's pills copy their accent when built: give them the current one.
    for (auto* pill : { &hintBar.fftPill, &hintBar.overlapPill, &hintBar.decayPill, &hintBar.slopePill, &hintBar.smoothingPill })
        pill->accentColour = ThemeColours::accent;

    repaint();
    std::function<void (juce::Component&)> repaintAll = [&repaintAll] (juce::Component& c)
    {
        c.repaint();
        for (auto* child : c.getChildren())
            repaintAll (*child);
    };
    repaintAll (contentRoot);
}

void OvelinAudioProcessorEditor::syncScopeTraceColours()
{
    scopeView.setTraceColours (spectrumView.getPrimaryColour(), spectrumView.getSecondaryColour(),
                               spectrumView.getReferencePrimaryColour(), spectrumView.getReferenceSecondaryColour());
}

//==============================================================================
void OvelinAudioProcessorEditor::saveSpectrumSettings()
{
    // An open preferences panel's unsaved edits live in the view: only what changed outside it
    // may be stored, or Cancel could not take them back.
    if (preferencePanel != nullptr)
        return preferencePanel->storeAnalysisSettings();

    ::saveSpectrumSettings (spectrumView, spectrumView, spectrumView, spectrumView, ThemeColours::theme);
}

void OvelinAudioProcessorEditor::initAnalysisPills()
{
    auto show = [] (DropdownPill& pill, int index)
    {
        pill.setSelectedIndex (index);
        pill.repaint();
    };
    show (hintBar.fftPill, spectrumView.getFftOrder() - DisplayTables::fftOrder (0));
    show (hintBar.overlapPill, DisplayTables::overlapIndex (spectrumView.getOverlapFactor()));
    show (hintBar.decayPill, decayToPillIndex (spectrumView.getCurveDecay(), decayPillTolerance));
    show (hintBar.slopePill, slopeToPillIndex (spectrumView.getSlopeDb(), slopePillTolerance));
    show (hintBar.smoothingPill, spectrumView.getSmoothingMode());

    // The index is used as the pill delivers it; each change rewrites the settings block.
    auto connect = [this] (DropdownPill& pill, std::function<void (int)> apply)
    {
        pill.onChange = [this, apply = std::move (apply)] (int index)
        {
            apply (index);
            saveSpectrumSettings();
        };
    };
    connect (hintBar.fftPill, [this] (int i) { spectrumView.setFftOrder (DisplayTables::fftOrder (i)); });
    connect (hintBar.overlapPill, [this] (int i) { spectrumView.setOverlapFactor (DisplayTables::overlapFactor (i)); });
    connect (hintBar.decayPill, [this] (int i) { spectrumView.setCurveDecay (DisplayTables::curveDecay (i)); });
    connect (hintBar.slopePill, [this] (int i) { spectrumView.setSlopeDb (DisplayTables::slope (i)); });
    connect (hintBar.smoothingPill, [this] (int i) { spectrumView.setSmoothingMode (i); });
}
