#pragma once

#include "engine/IDisplayStateSync.h"
#include "engine/PresetManager.h"
#include "platform/X11Window.h"
#include "ui/editor/DisplayStateBinding.h"
#include "ui/editor/SpaceInvadersOverlay.h"
#include "ui/editor/UIController.h"
#include "ui/look/AboutPanel.h"
#include "ui/look/FooterBar.h"
#include "ui/look/HeaderBar.h"
#include "ui/look/HintBar.h"
#include "ui/look/HintManager.h"
#include "ui/look/OvelinLookAndFeel.h"
#include "ui/look/PanelDivider.h"
#include "ui/look/PerformanceDisplay.h"
#include "ui/prefs/CalibrationPanel.h"
#include "ui/prefs/PreferencePanel.h"
#include "ui/spectrum/SpectrumAnalyzer.h"
#include "ui/views/LufsMeterPanel.h"
#include "ui/views/OscilloscopeView.h"
#include "ui/views/StereoMeteringPanel.h"
#include "ui/views/WaterfallView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class OvelinAudioProcessor;

/** The plug-in window of both deliverables. It owns every visible part of the user interface
    (the main views, the side panels, the header, footer and hint bars, the preset manager, the
    hint service, the overlay slots and the performance readout), builds and wires them, keeps
    the processor's display state and its own controls in step, and lays everything out inside
    one scaled content root.

    The class is split by concern:
    - OvelinAudioProcessorEditor.cpp: construction, tear-down, the 200 ms timer, state sync;
    - OvelinAudioProcessorEditorLayout.cpp: layout, UI scale, the side-column width rule;
    - OvelinAudioProcessorEditorActions.cpp: what the controls' callbacks do;
    - OvelinAudioProcessorEditorOverlays.cpp: overlay panels, dialogs, game;
    - OvelinAudioProcessorEditorSnapshot.cpp: the snapshot action;
    - OvelinAudioProcessorEditorKeys.cpp: keyboard routing and the shortcut bindings.

    Lifetimes: members are declared so that every service outlives its clients (members die in
    reverse order): the hint bar, then the hint service, then the views and bars that push hints
    into it; the views before the footer bar, which drives them; the preset manager before the
    header bar, which shows it. The views are unregistered from the processor's sink registry in
    the destructor's body, before any member dies.

    Threads: message thread only, from construction to destruction. The audio thread reaches the
    views through the processor's sink registry, never through the editor. */
class OvelinAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::KeyListener,
                                   public juce::ChangeListener,
                                   public IDisplayStateSync,
                                   private juce::Timer
{
public:
    explicit OvelinAudioProcessorEditor (OvelinAudioProcessor&);
    ~OvelinAudioProcessorEditor() override;

    // juce::Component
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    /** Passes the keyboard on to an open About panel or game (Overlays.cpp). */
    void focusGained (FocusChangeType) override;
    /** Ctrl alone reaches the editor only as a modifier change on X11 (Keys.cpp). */
    void modifierKeysChanged (const juce::ModifierKeys&) override;

    // juce::KeyListener (OvelinAudioProcessorEditorKeys.cpp)
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    bool keyStateChanged (bool isKeyDown, juce::Component*) override;

    // juce::ChangeListener: the processor's message after a state restore.
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** IDisplayStateSync: copies the captured display state and the preset name into the
        processor, unless a restored state is still waiting for its change message. When the
        copy differs from the one the host last knew of, the host is told once. */
    void syncDisplayStateToProcessor() override;

    /** The root of every child, laid out in logical pixels and shown scaled by the UI scale.
        Component id "ovelin.contentRoot" (colour pickers find their parent by it). */
    class ContentRoot : public juce::Component
    {
    public:
        ContentRoot();
        std::function<void()> onResized;
        void resized() override;
    };

    /** Transparent catcher of the clicks outside an open overlay panel. */
    class PanelBackdrop : public juce::Component
    {
    public:
        std::function<void()> onClick;
        void mouseDown (const juce::MouseEvent&) override;
    };

    // Logical sizes and limits.
    static constexpr int defaultWidth = 1100;
    static constexpr int defaultHeight = 600;
    static constexpr int sideMargin = 12;
    static constexpr int dividerWidth = 5;
    static constexpr int defaultMeteringPanelWidth = 180;
    static constexpr int minMeteringPanelWidth = 160, maxMeteringPanelWidth = 320;
    static constexpr int timerPeriodMs = 200;

    //==============================================================================
    // Operations the controls' callbacks, the shortcuts and the overlays share.

    /** Shows one main view (0 spectrum, 1 oscilloscope, 2 waterfall); the same mode again does nothing. */
    void setViewMode (int mode);
    int getViewMode() const noexcept { return viewMode; }

    /** Applies a "Display" tree through the binding; a view mode found there reaches the footer bar too. */
    void applyDisplayState (const juce::ValueTree& tree);
    /** The display state the controls show, with the current view mode. */
    juce::ValueTree captureDisplayState() const;

    /** Places every child of the content root over the given area (logical pixels). */
    void layoutContent (juce::Rectangle<int> area);
    /** Changes the UI scale and keeps the logical size. */
    void setUiScale (float newScale);
    float getUiScale() const noexcept { return uiScale; }
    /** The side-column width rule behind the divider: grows by delta / scale, within its limits. */
    void onDividerDragged (float delta);

    void setFullscreen (bool on);
    bool isFullscreen() const noexcept { return fullscreen; }

    /** STEREO's and LUFS's clicks: at most one side panel is shown. */
    void onStereoButton();
    void onLufsButton();
    /** REF's click: reference mode follows the button. */
    void onReferenceButton();
    /** Reference mode on or off: the processor's flag and both ghost views. */
    void setReferenceMode (bool on);
    /** The 200 ms poll's answer, on the first poll and on every change. */
    void onSidechainAvailabilityChanged (bool present);
    /** The footer bar's channel-mode change, after the bar has told the views and the processor. */
    void onChannelModeChanged (int mode);
    /** The CRT-style effect of the three main views. */
    void setCrtEffect (bool on);

    /** Re-applies the current ThemeColours everywhere the editor themes. */
    void refreshTheme();
    /** The oscilloscope draws with the spectrum view's trace colours. */
    void syncScopeTraceColours();
    /** Sets the hint bar's five analysis pills from the spectrum view and installs their actions. */
    void initAnalysisPills();
    /** Writes the spectrum view's settings block to the settings store. */
    void saveSpectrumSettings();

    // Overlays and dialogs (OvelinAudioProcessorEditorOverlays.cpp).
    void togglePreferences();
    void toggleCalibration();
    void toggleAbout();
    void toggleGame();
    void showSavePresetDialog();
    /** The dialog's result: 1 Save (the typed name, trimmed, through the preset manager's checks). */
    void savePresetFromDialog (int result, const juce::String& typedName);
    /** Each panel's onClose: hides it and its backdrop at once, deletes both later. */
    void closePreferences();
    void closeCalibration();
    void closeAbout();
    /** Deletes the game later; the editor takes the keyboard focus back. */
    void closeGame();
    void takeSnapshot();
    /** The Performance shortcut (P): shows or hides the performance readout. */
    void togglePerformance();

    //==============================================================================
    // The parts, reachable for the overlays, the shortcuts and the tests.
    ContentRoot& getContentRoot() noexcept { return contentRoot; }
    SpectrumAnalyzer& getSpectrumView() noexcept { return spectrumView; }
    OscilloscopeView& getScopeView() noexcept { return scopeView; }
    WaterfallView& getWaterfallView() noexcept { return waterfallView; }
    StereoMeteringPanel& getStereoPanel() noexcept { return stereoPanel; }
    LufsMeterPanel& getLufsPanel() noexcept { return lufsPanel; }
    FooterBar& getFooterBar() noexcept { return footerBar; }
    HeaderBar* getHeaderBar() noexcept { return headerBar.get(); }
    HintBar& getHintBar() noexcept { return hintBar; }
    HintManager& getHintManager() noexcept { return hintManager; }
    PresetManager& getPresetManager() noexcept { return presetManager; }
    PanelDivider& getPanelDivider() noexcept { return panelDivider; }
    PerformanceDisplay& getPerformanceDisplay() noexcept { return performanceDisplay; }
    AboutPanel* getAboutPanel() noexcept { return aboutPanel.get(); }
    PreferencePanel* getPreferencePanel() noexcept { return preferencePanel.get(); }
    CalibrationPanel* getCalibrationPanel() noexcept { return calibrationPanel.get(); }
    PanelBackdrop* getPanelBackdrop() noexcept { return panelBackdrop.get(); }
    SpaceInvadersOverlay* getGameOverlay() noexcept { return gameOverlay.get(); }
    UIController& getUIController() noexcept { return uiController; }
    bool isStereoVisible() const noexcept { return stereoVisible; }
    bool isLufsVisible() const noexcept { return lufsVisible; }
    int getMeteringPanelWidth() const noexcept { return meteringPanelW; }
    int getAdoptedStateGeneration() const noexcept { return stateGeneration; }

    /** The current view component (spectrum for any mode it does not know). */
    juce::Component& getCurrentView() noexcept;

private:
    void timerCallback() override;
    void pollSidechain();
    void trackEvent (const juce::String& name, const juce::String& key, const juce::String& value);
    void setSidePanels (bool stereo, bool lufs);
    void installFooterHooks();
    void installHeaderHooks();
    void readSettingsAtOpen();
    void readLoudnessSettings();
    void writeSettingsAtClose();
    /** The display state the controls show, with the current preset name. */
    juce::ValueTree displayStateWithPresetName() const;

    // Keyboard (OvelinAudioProcessorEditorKeys.cpp).
    UIController::Callbacks makeShortcutCallbacks();
    UIController::Routing makeKeyRouting();
    void setFrozen (bool on);

    // Overlays (OvelinAudioProcessorEditorOverlays.cpp, OvelinAudioProcessorEditorSnapshot.cpp).
    enum class OverlaySlot { preferences, calibration, about };
    void showPanel (juce::Component& panel, OverlaySlot slot, std::function<void()> onBackdropClick);
    void closePanel (OverlaySlot slot);
    void deleteClosedPanel (OverlaySlot slot, std::uint64_t panelSerial, std::uint64_t backdropSerialToDelete);
    juce::Component* panelIn (OverlaySlot slot) noexcept;
    std::uint64_t& serialOf (OverlaySlot slot) noexcept;
    void cancelPreferencesIfOpen();
    void closeCalibrationIfOpen();
    void closeAboutIfOpen();
    void clearSnapshotHint();
    /** The open overlay that takes the keyboard (the game, else a shown About panel), or null. */
    juce::Component* overlayOwningKeyboard() noexcept;

    // The processor the editor belongs to.
    OvelinAudioProcessor& audioProcessor;

    // X events that Xlib read ahead of JUCE reach every window of the process within a timer
    // tick while an editor is open: in a host nothing else hands them over (its run loop reports
    // the connection only when it has bytes to read), and a click read along with a paint's
    // reply waited for the next event; in the standalone program a close request did. One for
    // the whole process, shared by every open editor.
    juce::SharedResourcePointer<X11Window::QueuedEventDispatcher> queuedEvents;

    // Keyboard shortcuts; outlives every overlay (the Keys tab clears its capture hook when it dies).
    UIController uiController;

    // Applies the stored theme before any control below is built, so that every control takes
    // the stored theme's colours, then keeps the one look-and-feel alive.
    std::shared_ptr<OvelinLnfHolder> lnfHolder;

    ContentRoot contentRoot;
    float uiScale = 1.0f;

    // Services before their clients: the hint bar shows what the hint service announces, and
    // every view and bar below releases its hints into the service when it dies.
    HintBar hintBar;
    HintManager hintManager;

    SpectrumAnalyzer spectrumView;
    OscilloscopeView scopeView;
    WaterfallView waterfallView;
    int viewMode = 0;
    StereoMeteringPanel stereoPanel;
    bool stereoVisible = false;
    LufsMeterPanel lufsPanel;
    bool lufsVisible = false;
    int meteringPanelW = defaultMeteringPanelWidth;

    PresetManager presetManager;
    std::unique_ptr<HeaderBar> headerBar;
    FooterBar footerBar;
    DisplayStateBinding displayStateBinding;

    // Overlay slots, empty while closed (OvelinAudioProcessorEditorOverlays.cpp).
    std::unique_ptr<PreferencePanel> preferencePanel;
    std::unique_ptr<CalibrationPanel> calibrationPanel;
    std::unique_ptr<AboutPanel> aboutPanel;
    std::unique_ptr<PanelBackdrop> panelBackdrop;

    PanelDivider panelDivider;
    std::unique_ptr<SpaceInvadersOverlay> gameOverlay;
    PerformanceDisplay performanceDisplay;
    bool performanceVisible = false;
    HintManager::Handle snapshotHint;
    HintManager::Handle presetHint; // a refused or failed preset save
    std::uint64_t presetHintSerial = 0;

    // Serial numbers of the open overlays (0: slot empty), all from one counter. A deferred
    // deletion names what it deletes by these, never by address.
    std::uint64_t lastOverlaySerial = 0;
    std::array<std::uint64_t, 3> panelSerials {}; // by OverlaySlot
    std::uint64_t backdropSerial = 0;
    std::uint64_t gameSerial = 0;

    int stateGeneration = 0;
    // What the host knows of the display state: the copy the processor last took from this
    // editor, or what the editor showed right after it opened or applied a restore. A copy
    // that differs from it is a change of the user's, told to the host once. It is compared
    // with the editor's own copy, not the processor's tree, because the footer's channel
    // controls write into that tree directly.
    juce::ValueTree hostKnownDisplayState;
    bool fullscreen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OvelinAudioProcessorEditor)
};
