// The editor's construction, tear-down, 200 ms timer and display-state synchronisation.
#include "ui/editor/OvelinAudioProcessorEditor.h"

#include "engine/OvelinAudioProcessor.h"
#include "engine/SettingsStore.h"
#include "platform/X11ErrorGuard.h"
#include "ui/editor/EditorGeometry.h"
#include "ui/editor/StandaloneHooks.h"
#include "ui/look/SiteLinks.h"
#include "ui/look/ThemeColours.h"

namespace
{
// The stored theme is applied before the first control is built, so that controls which copy
// their colours when built (the pills of the hint and footer bars) take the stored theme's.
std::shared_ptr<OvelinLnfHolder> applyStoredThemeAndShareLookAndFeel()
{
    applyThemePalette (loadUiTheme()); // 0 Dark, 1 Light, anything else Balanced
    auto holder = OvelinLnfHolder::getShared();
    holder->lookAndFeel.applyPalette();
    return holder;
}

const juce::String hoverCaption ("HOVER");
const juce::String hoverText ("To see tooltips");
} // namespace

//==============================================================================
OvelinAudioProcessorEditor::ContentRoot::ContentRoot()
{
    setComponentID ("ovelin.contentRoot");
}

void OvelinAudioProcessorEditor::ContentRoot::resized()
{
    if (onResized)
        onResized();
}

void OvelinAudioProcessorEditor::PanelBackdrop::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

//==============================================================================
OvelinAudioProcessorEditor::OvelinAudioProcessorEditor (OvelinAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      lnfHolder (applyStoredThemeAndShareLookAndFeel()),
      lufsPanel (&p),
      presetManager (p.parameters),
      footerBar (p, p.parameters, &spectrumView, &scopeView)
{
    // Before the editor's window exists: no X error of JUCE's connection may reach the
    // process's handler, which in a host is the host's (GDK's ends the host).
    X11ErrorGuard::installOnJuceConnection();

    // Theme: the palette is in force (see lnfHolder); the editor and its children draw with
    // the program's look-and-feel.
    if (&getLookAndFeel() != &lnfHolder->lookAndFeel)
        setLookAndFeel (&lnfHolder->lookAndFeel);
    refreshTheme();

    // Content root and the views, the hint bar above them.
    contentRoot.onResized = [this] { layoutContent (contentRoot.getLocalBounds()); };
    addAndMakeVisible (contentRoot);
    contentRoot.addAndMakeVisible (spectrumView);
    contentRoot.addChildComponent (scopeView);
    contentRoot.addChildComponent (waterfallView);
    contentRoot.addAndMakeVisible (hintBar);

    hintManager.setListener ([this] (const HintManager::HintContent& content) { hintBar.setHint (content); });
    hintManager.setDefaultContent ({ hoverCaption, hoverText });

    // The views receive audio from now on.
    for (auto* sink : std::initializer_list<IAudioDataSink*> { &spectrumView, &scopeView, &waterfallView })
        audioProcessor.addAudioSink (sink);
    audioProcessor.sinks.addGhostSink (&spectrumView);
    audioProcessor.sinks.addGhostSink (&scopeView);
    for (auto* sink : std::initializer_list<IAudioDataSink*> { &spectrumView, &scopeView, &waterfallView })
        sink->setSampleRate (audioProcessor.getSampleRate());

    // The side panels, hidden until the side column shows one.
    for (auto* panel : std::initializer_list<AudioVisualizerBase*> { &stereoPanel, &lufsPanel })
        contentRoot.addChildComponent (*panel);
    for (auto* sink : std::initializer_list<IAudioDataSink*> { &stereoPanel, &lufsPanel })
    {
        audioProcessor.addAudioSink (sink);
        sink->setSampleRate (audioProcessor.getSampleRate());
    }
    readLoudnessSettings();

    audioProcessor.lufsResetOnPlay.store (loadLufsResetOnPlay());

    contentRoot.addChildComponent (panelDivider);
    panelDivider.onDrag = [this] (float delta) { onDividerDragged (delta); };

    // Spectrum settings, the pills that show them, and the scope's colours.
    loadSpectrumSettings (spectrumView, spectrumView, spectrumView, spectrumView, ThemeColours::theme);
    initAnalysisPills();
    syncScopeTraceColours();

    const float brightness = loadDisplayBrightness();
    spectrumView.setBrightness (brightness);
    scopeView.setBrightness (brightness);
    waterfallView.setBrightness (brightness);

    displayStateBinding.footerBar = &footerBar;
    displayStateBinding.spectrumView = &spectrumView;
    displayStateBinding.scopeView = &scopeView;
    displayStateBinding.waterfallView = &waterfallView;
    displayStateBinding.hintBar = &hintBar;

    // The spectrum view starts with its ghost trace hidden while GHOST starts lit: make the
    // views follow the button, so that what GHOST shows is what the views do.
    footerBar.setGhostVisible (footerBar.ghostButton.getToggleState());

    // The view state saved with the plug-in state, or restored before the editor opened.
    applyDisplayState (audioProcessor.getDisplayState());

    spectrumView.setBandHints (loadBandHints());
    spectrumView.setPianoKeyboard (loadPianoKeyboard());
    spectrumView.setHighDpi (loadHighDpiSpectrum());
    spectrumView.setSplitView (loadSplitSpectrum());
    scopeView.setSplitView (loadSplitView());
    scopeView.setDbCursorEnabled (loadScopeDbCursor());

    spectrumView.onFullscreen = [this] (bool on) { setFullscreen (on); };
    spectrumView.onAudition = [this] (bool active, float frequency, float q)
    { audioProcessor.setAuditionBandPass (active, frequency, q); };
    spectrumView.onBandAudition = [this] (bool active, float centre, float q, bool reject)
    { audioProcessor.setAuditionFilter (active, centre, q, reject); };
    spectrumView.onDbRangeChanged = [this] { saveSpectrumSettings(); };
    installFooterHooks();

    // The footer's channel reaction was not installed when the display state was applied:
    // the waterfall takes the applied mode now (no analytics event for a restore).
    waterfallView.setChannelMode (footerBar.channelPill.getSelectedIndex());

    headerBar = std::make_unique<HeaderBar> ([this] { togglePreferences(); }, [this] { toggleCalibration(); });

    presetManager.captureDisplayState = [this] { return captureDisplayState(); };
    presetManager.onParametersReplaced = [this]
    {
        audioProcessor.pushAllToDsp();
        footerBar.refreshOutputButtons();
    };
    presetManager.setCurrentPresetName (audioProcessor.getDisplayState()
                                            .getProperty (DisplayIds::presetName)
                                            .toString());
    presetManager.applyDisplayState = [this] (const juce::ValueTree& tree) { applyDisplayState (tree); };

    installHeaderHooks();

    contentRoot.addAndMakeVisible (*headerBar);
    contentRoot.addAndMakeVisible (footerBar);

    performanceDisplay.processor = &audioProcessor;
    performanceDisplay.setVisible (performanceVisible);
    contentRoot.addChildComponent (performanceDisplay);

    readSettingsAtOpen();

    setWantsKeyboardFocus (true);
    // First in its window's focus order: a window that is activated gives the keyboard to the
    // editor and its shortcuts, not to another control of the window (the standalone's
    // notice band has a button).
    setExplicitFocusOrder (1);
    addKeyListener (this);

    headerBar->setHintManager (&hintManager);
    footerBar.setHintManager (&hintManager);
    spectrumView.setHintManager (&hintManager);
    scopeView.setHintManager (&hintManager);
    stereoPanel.setHintManager (&hintManager);
    lufsPanel.setHintManager (&hintManager);

    // Keyboard shortcuts: the spectrum view for Freeze, the 25 actions, the stored remaps.
    uiController.setSpectrumControls (&spectrumView);
    uiController.setCallbacks (makeShortcutCallbacks());
    UIController::loadKeyRemaps (uiController.keyCodes);

    // REF and GHOST reflect the sidechain from the first paint on.
    pollSidechain();

    startTimer (timerPeriodMs);
    stateGeneration = audioProcessor.getStateGeneration();
    // Opening the editor is no change of the user's, even where its first copy fills an empty
    // display state.
    hostKnownDisplayState = displayStateWithPresetName();
    audioProcessor.addChangeListener (this);
}

void OvelinAudioProcessorEditor::installFooterHooks()
{
    footerBar.viewModeCallback = [this] (ViewMode mode) { setViewMode (static_cast<int> (mode)); };
    footerBar.channelModeCallback = [this] (int mode) { onChannelModeChanged (mode); };
    footerBar.waterfallFftCallback = [this] (int index) { waterfallView.setFftOrder (DisplayTables::waterfallFftOrder (index)); };
    footerBar.waterfallColoursCallback = [this] (int index) { waterfallView.setColourScheme (index); };
    footerBar.waterfallSpeedCallback = [this] (int index) { waterfallView.setRowsPerSecond (DisplayTables::waterfallRowsPerSecond (index)); };
    footerBar.sharpCallback = [this] (bool on) { waterfallView.setReassignEnabled (on); };
    footerBar.freezeCallback = [this] (bool on) { waterfallView.setFrozen (on); };
    footerBar.refButton.onClick = [this] { onReferenceButton(); };
    footerBar.stereoButton.onClick = [this] { onStereoButton(); };
    footerBar.lufsButton.onClick = [this] { onLufsButton(); };
}

void OvelinAudioProcessorEditor::installHeaderHooks()
{
    auto& header = *headerBar;
    header.setPresetManager (&presetManager); // also refreshes the preset label
    header.onPresetLoaded = [this] (const juce::String& name) { trackEvent ("preset_loaded", "name", name); };
    header.onSavePreset = [this] { showSavePresetDialog(); };
    header.onSnapshot = [this] { takeSnapshot(); };
    header.onAbout = [this] { toggleAbout(); };
    header.onCheckForUpdates = [] { SiteLinks::openDownloadPage(); };
    header.onManual = [] { SiteLinks::openManual(); };
    if (audioProcessor.wrapperType == juce::AudioProcessor::wrapperType_Standalone && StandaloneHooks::hasAudioSettings())
        header.onAudioSettings = [] { StandaloneHooks::showAudioSettings(); };

    // The result may arrive after the editor closed: the safe pointer then drops it.
    audioProcessor.updateChecker.setCallback (
        [safeThis = juce::Component::SafePointer<OvelinAudioProcessorEditor> (this)] (juce::String latestVersion, bool available)
        {
            if (safeThis != nullptr && safeThis->headerBar != nullptr)
                safeThis->headerBar->setUpdateInfo (available, latestVersion);
        });
    header.setUpdateInfo (audioProcessor.updateChecker.isUpdateAvailableFromCache(),
                          audioProcessor.updateChecker.getLatestKnownVersion());

    header.onLogoLetterClick = [this] { toggleGame(); };
    header.onLogoAnimationToggled = [this] (bool on) { setCrtEffect (on); };
}

void OvelinAudioProcessorEditor::readLoudnessSettings()
{
    float scaleMin = LufsMeterPanel::defaultScaleMin, scaleMax = LufsMeterPanel::defaultScaleMax;
    loadLufsScale (scaleMin, scaleMax);
    lufsPanel.setScaleRange (scaleMin, scaleMax);
    float target = LufsMeterPanel::defaultTarget;
    loadLufsTarget (target);
    lufsPanel.setTarget (target);
    lufsPanel.setRelativeMode (loadLufsRelative());

    lufsPanel.onRelativeModeChanged = [] (bool relative) { saveLufsRelative (relative); };
    lufsPanel.onTargetChanged = [] (float newTarget) { saveLufsTarget (newTarget); };
}

void OvelinAudioProcessorEditor::readSettingsAtOpen()
{
    // Side column: at most one panel, the stereo panel first.
    bool meteringVisible = false;
    loadMeteringPanelLayout (meteringPanelW, meteringVisible, defaultMeteringPanelWidth);
    meteringPanelW = juce::jlimit (minMeteringPanelWidth, maxMeteringPanelWidth, meteringPanelW);
    const bool lufs = loadLufsVisible();
    setSidePanels (meteringVisible, ! meteringVisible && lufs);

    // Scale and size: the stored logical size within its limits, times the scale.
    uiScale = loadUiScale (1.0f);
    const auto stored = loadEditorSize();
    const int width = juce::jlimit (EditorGeometry::minWidth, EditorGeometry::maxWidth, stored.width);
    const int height = juce::jlimit (EditorGeometry::minHeight, EditorGeometry::maxHeight, stored.height);

    setResizable (true, true);
    EditorGeometry::applyResizeLimits (*this, uiScale);
    setSize (EditorGeometry::scaled (width, uiScale), EditorGeometry::scaled (height, uiScale));
}

OvelinAudioProcessorEditor::~OvelinAudioProcessorEditor()
{
    setVisible (false);
    stopTimer();
    removeKeyListener (this);
    audioProcessor.removeChangeListener (this);

    // The processor stops feeding the sidechain into the main bus once no REF can show it.
    audioProcessor.referenceOverlay.exchange (false);
    audioProcessor.updateChecker.setCallback ({});

    // The close keeps a restored state that is still waiting for its change message; otherwise
    // the processor takes what the window shows, and the host hears of a change made since
    // the last tick.
    syncDisplayStateToProcessor();
    presetManager.captureDisplayState = nullptr;
    presetManager.applyDisplayState = nullptr;
    presetManager.onParametersReplaced = nullptr;

    // No broadcast may reach a view once it is gone: ghost sinks first, then audio sinks.
    audioProcessor.removeGhostSink (&scopeView);
    audioProcessor.removeGhostSink (&spectrumView);
    for (auto* sink : std::initializer_list<IAudioDataSink*> { &lufsPanel, &stereoPanel, &waterfallView, &scopeView, &spectrumView })
        audioProcessor.removeAudioSink (sink);

    // Hooks that reach the processor or the editor from the children.
    spectrumView.onFullscreen = nullptr;
    spectrumView.onAudition = nullptr;
    spectrumView.onBandAudition = nullptr;
    spectrumView.onDbRangeChanged = nullptr;
    lufsPanel.onRelativeModeChanged = nullptr;
    lufsPanel.onTargetChanged = nullptr;
    footerBar.viewModeCallback = nullptr;
    footerBar.channelModeCallback = nullptr;
    footerBar.waterfallFftCallback = nullptr;
    footerBar.waterfallColoursCallback = nullptr;
    footerBar.waterfallSpeedCallback = nullptr;
    footerBar.sharpCallback = nullptr;
    footerBar.freezeCallback = nullptr;

    performanceDisplay.processor = nullptr;

    writeSettingsAtClose();

    setLookAndFeel (nullptr);
}

void OvelinAudioProcessorEditor::writeSettingsAtClose()
{
    saveEditorSize (EditorGeometry::unscaled (getWidth(), uiScale), EditorGeometry::unscaled (getHeight(), uiScale));
    saveMeteringPanelLayout (meteringPanelW, stereoVisible);
    saveLufsVisible (lufsVisible);
}

//==============================================================================
void OvelinAudioProcessorEditor::timerCallback()
{
    pollSidechain();
    if (headerBar != nullptr)
        headerBar->refreshPresetLabel();
    scopeView.setHostBpm (audioProcessor.hostBpm.load());
    syncDisplayStateToProcessor();
}

void OvelinAudioProcessorEditor::pollSidechain()
{
    // The controller asks the processor and reports the first answer and every change.
    uiController.pollSidechain();
}

void OvelinAudioProcessorEditor::syncDisplayStateToProcessor()
{
    if (! presetManager.captureDisplayState || audioProcessor.getStateGeneration() != stateGeneration)
        return;

    const auto state = displayStateWithPresetName();
    // The check is made again under the processor's lock: a restore between the comparison
    // above and the replacement keeps the restored state.
    if (! audioProcessor.replaceDisplayStateIfCurrent (state, stateGeneration) || state.isEquivalentTo (hostKnownDisplayState))
        return;

    // Told once per change, not per tick: the periodic copy of an unchanged state says nothing.
    hostKnownDisplayState = state;
    audioProcessor.notifyDisplayStateChanged();
}

juce::ValueTree OvelinAudioProcessorEditor::displayStateWithPresetName() const
{
    auto state = captureDisplayState();
    state.setProperty (DisplayIds::presetName, presetManager.getCurrentPresetName(), nullptr);
    return state;
}

void OvelinAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    stateGeneration = audioProcessor.getStateGeneration();
    const auto restored = audioProcessor.getDisplayState();
    applyDisplayState (restored);
    footerBar.refreshOutputButtons();
    if (restored.hasProperty (DisplayIds::presetName))
        presetManager.setCurrentPresetName (restored.getProperty (DisplayIds::presetName).toString());

    // The host restored this state itself: what the editor now shows is no change to tell.
    hostKnownDisplayState = displayStateWithPresetName();
}

void OvelinAudioProcessorEditor::applyDisplayState (const juce::ValueTree& tree)
{
    displayStateBinding.applyDisplayState (tree, [this] (int mode)
                                           {
                                               footerBar.setViewMode (viewModeFromInt (mode));
                                               setViewMode (mode);
                                           });
}

juce::ValueTree OvelinAudioProcessorEditor::captureDisplayState() const
{
    return displayStateBinding.captureDisplayState (viewMode);
}

//==============================================================================
void OvelinAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (ThemeColours::background));
}

void OvelinAudioProcessorEditor::parentHierarchyChanged()
{
    if (audioProcessor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;

    // The standalone program's window uses the system's title bar.
    if (auto* window = dynamic_cast<juce::DocumentWindow*> (getTopLevelComponent()))
        if (! window->isUsingNativeTitleBar())
        {
            // The switch recreates the window and lays its content out at the window's size
            // of that moment; while JUCE is still installing this editor that is the window's
            // initial size, which would squeeze the editor to its minimum. The editor keeps
            // the size it has, and the window then fits around it.
            const auto width = getWidth(), height = getHeight();
            if (window->isOnDesktop() && ! window->isVisible())
            {
                // JUCE maps a window that it makes anew for the title bar, shown or not: a
                // window still being built would appear at its initial size, and the window
                // manager would place it by that size. Switched off the desktop, it is made
                // anew only when its owner puts it on the screen, at its final size.
                window->removeFromDesktop();
            }
            window->setUsingNativeTitleBar (true);
            setSize (width, height);
        }
}
