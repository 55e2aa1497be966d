#pragma once

#include "engine/IChannelDisplayState.h"
#include "ui/look/VerticalDivider.h"
#include "ui/look/DropdownPill.h"
#include "ui/look/HintManager.h"
#include "ui/look/ToggleButton.h"
#include "ui/look/ViewMode.h"
#include "ui/spectrum/ISpectrumControls.h"
#include "ui/views/IOscilloscopeControls.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>

/** The row of controls under the current view: view and channel choice, the two
    output buttons (trace shown / component heard), reference and ghost, freeze, and
    the controls of the current view (peak hold and target curves for the spectrum,
    scale, time division and spectral colouring for the oscilloscope, FFT size,
    speed, sharpening and colours for the waterfall), and LUFS and STEREO at the end.

    It drives the spectrum analyser and the oscilloscope through their control
    interfaces (either may be null: its calls are then skipped), the processor through
    IChannelDisplayState and the two output parameters, and the rest through the
    callbacks the editor sets. The controls are public: the editor sets them directly
    when it applies a stored display state or handles a shortcut.

    Threads: everything runs on the message thread except parameterChanged, which may
    run on any thread (the audio thread under host automation). It only stores the new
    output state in an atomic; a message-thread timer brings it to the buttons, so the
    calling thread never allocates, locks or posts a message. */
class FooterBar : public juce::Component,
                  public juce::AudioProcessorValueTreeState::Listener,
                  private juce::Timer,
                  private juce::Value::Listener
{
public:
    FooterBar (IChannelDisplayState& channelState,
               juce::AudioProcessorValueTreeState& parameterState,
               ISpectrumControls* spectrum,
               IOscilloscopeControls* scope);
    ~FooterBar() override;

    // Callbacks set by the editor; each is called only when set, after the bar's own reaction.
    std::function<void (ViewMode)> viewModeCallback;
    std::function<void (int)> waterfallFftCallback;
    std::function<void (int)> waterfallColoursCallback;
    std::function<void (int)> waterfallSpeedCallback;
    std::function<void (bool)> sharpCallback;
    std::function<void (bool)> freezeCallback;
    std::function<void (int)> channelModeCallback;

    /** Shows the controls of a view (nothing when it is already shown). */
    void setViewMode (ViewMode mode);
    ViewMode getViewMode() const { return viewMode; }
    /** Sets every mode-dependent control's visibility from the view and channel mode. */
    void updateModeControls();
    /** Copies the current theme colours into the controls and repaints. */
    void applyThemeColours();
    /** Not owned; without it the bar shows no hints and ignores mouse movement. */
    void setHintManager (HintManager* manager);

    /** Brings both output buttons' icon state into line with the output parameters. */
    void refreshOutputButtons();
    /** Sets GHOST; the views show the ghost trace only while GHOST is also enabled. */
    void setGhostVisible (bool on);
    /** Enables or disables REF and GHOST and shows or hides the views' ghost trace. */
    void setSidechainAvailable (bool available);
    /** Sets REF without notification. */
    void setReferenceOverlay (bool on);
    /** Flips "outputSecondaryEnable" (true) or "outputPrimaryEnable" (false). */
    void toggleOutputEnabled (bool secondary);
    /** Sets HOLD without notification, passes it to the spectrum analyser and lets SAVE
        follow; for the keyboard path and the display-state apply. */
    void setPeakHold (bool on);

    /** Any thread: stores an output parameter's new state for the message thread. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // Handlers, public so that the editor and tests can run them as a choice would.
    void onViewModeChosen (int index);
    void onChannelModeChanged (int mode);
    void onPrimaryToggled();
    void onSecondaryToggled();
    void onPrimaryOutputToggled();
    void onSecondaryOutputToggled();
    void onGhostClicked();
    void onFreezeClicked();
    void onHoldClicked();
    void onSaveClicked();
    void onLoadClicked();
    void onTargetLoaded (bool loaded);
    void onTargetClicked();
    void onVerticalScaleChosen (int index);
    void onTimeDivisionChosen (int index);
    void onSpectralClicked();
    void onWaterfallFftChosen (int index);
    void onColourSchemeChosen (int index);
    void onScrollSpeedChosen (int index);
    void onSharpClicked();

    // The choice lists, process-wide constants.
    static const juce::StringArray& viewList();
    static const juce::StringArray& channelList();
    static const juce::StringArray& fftSizeList();
    static const juce::StringArray& speedList();
    static const juce::StringArray& colourSchemeList();
    static const juce::StringArray& verticalScaleList();
    static const juce::StringArray& timeDivisionList();
    /** The vertical scale an index of the vertical-scale list stands for; 0 outside 0..4. */
    static float verticalScaleForIndex (int index);

    static constexpr const char* primaryParameterId = "outputPrimaryEnable";
    static constexpr const char* secondaryParameterId = "outputSecondaryEnable";
    static constexpr int preferredHeight = 52;

    // The controls, in order of declaration.
    DropdownPill viewPill;
    VerticalDivider viewDivider;
    DropdownPill channelPill;
    ToggleButton primaryButton;
    ToggleButton secondaryButton;
    VerticalDivider outputDivider;
    ToggleButton refButton;
    ToggleButton ghostButton;
    VerticalDivider ghostDivider;
    ToggleButton freezeButton;
    VerticalDivider holdDivider;
    ToggleButton holdButton;
    ToggleButton saveButton;
    VerticalDivider targetDivider;
    ToggleButton loadButton;
    ToggleButton targetButton;
    VerticalDivider scopeDivider;
    DropdownPill verticalScalePill;
    DropdownPill timeDivisionPill;
    ToggleButton spectralButton;
    VerticalDivider waterfallDivider;
    DropdownPill waterfallFftPill;
    DropdownPill colourSchemePill;
    DropdownPill scrollSpeedPill;
    ToggleButton sharpButton;
    ToggleButton lufsButton;
    ToggleButton stereoButton;

private:
    // How often the message thread looks for output states stored by parameterChanged.
    static constexpr int outputPollIntervalMs = 30;

    void setUpChannelControls();

    // Output parameter tracking.
    // The latest state of one output parameter as parameterChanged saw it (any thread),
    // and how many changes the message thread has taken over.
    struct OutputState
    {
        std::atomic<bool> on { false };
        std::atomic<juce::uint32> changes { 0 };
        juce::uint32 changesTaken = 0; // message thread only
    };

    void timerCallback() override;
    void takeOutputState (OutputState& state, ToggleButton& button);
    void storeOutputState (ToggleButton& button, bool on);
    void flipOutputParameter (const char* parameterId);

    // SAVE follows HOLD, whatever changed HOLD.
    void valueChanged (juce::Value&) override;
    void updateSaveEnabled();

    // Hints.
    void updateOutputHint (ToggleButton& button, const juce::MouseEvent& e);
    void pushHint (const juce::String& caption, const juce::String& text);

    /** Calls fn for each view that exists, the spectrum analyser first. */
    template <typename Fn>
    void forEachView (Fn&& fn)
    {
        for (auto* v : views)
            if (v != nullptr)
                fn (*v);
    }

    int pillWidth (const DropdownPill& pill, const juce::StringArray& items, bool hasIcon) const;

    IChannelDisplayState* channelState;
    juce::AudioProcessorValueTreeState* parameterState;
    ISpectrumControls* spectrumControls;
    IOscilloscopeControls* scopeControls;
    std::array<IVisualizerControls*, 2> views;

    ViewMode viewMode = ViewMode::Spectrum;
    bool monoMode = false;

    HintManager* hintManager = nullptr;
    HintManager::Handle hintHandle;
    ToggleButton* hoveredOutputButton = nullptr;
    int hoveredOutputPart = -1;

    OutputState primaryOutput, secondaryOutput;

    juce::Value holdState; // refers to HOLD's toggle state

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FooterBar)
};
