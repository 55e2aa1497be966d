// The footer bar's channel pill, output buttons, REF and GHOST, and the tracking of
// the two output parameters, which may change on any thread.
#include "ui/look/FooterBar.h"

#include "ui/look/FooterBarIcons.h"

namespace
{
constexpr float iconSize = 10.0f;
// Mode 3 shows only the primary trace; it is also the highest mode passed on to the channel state.
constexpr int monoSumMode = 3;

struct ChannelLabels
{
    const char* primary;
    const char* secondary; // null: unchanged (the secondary button is hidden)
};

// Every output label is five characters long, trailing blanks included.
ChannelLabels labelsFor (int mode)
{
    // Any mode outside 1..3, including 0 and negative values, gets the MID/SIDE labels. For mode 3
    // the secondary label is null, so the hidden secondary button keeps its previous text.
    switch (mode)
    {
        case 1: return { "LEFT ", "RIGHT" };
        case 2: return { "TRANS", "TONAL" };
        case monoSumMode: return { "L+R  ", nullptr };
        default: return { "MID  ", "SIDE " };
    }
}

// Treats a normalised parameter value as a boolean: 0.5 and above count as on.
bool isOn (float value) { return value >= 0.5f; }
} // namespace

void FooterBar::setUpChannelControls()
{
    channelPill.setIcon (FooterBarIcons::midSide, iconSize);
    channelPill.setSelectedIndex (0);
    channelPill.onChange = [this] (int mode) { onChannelModeChanged (mode); };
    addAndMakeVisible (channelPill);

    // Each button's toggle state holds the trace's visibility, read from the channel state. Its
    // iconOn holds whether the component is heard, and only storeOutputState sets that. Icon
    // clicks and modified clicks both flip the output parameter; the modifier keys are ignored.
    auto setUpOutput = [this] (ToggleButton& button, bool visible,
                               std::function<void()> onToggle, std::function<void()> onOutput)
    {
        button.setIcon (FooterBarIcons::speaker, iconSize);
        button.setOffIcon (FooterBarIcons::mutedSpeaker);
        button.ownClickHandling = true;
        button.setClickingTogglesState (false);
        button.onClick = nullptr;
        button.iconZoneEnabled = true;
        button.repaint();
        button.setToggleState (visible, juce::dontSendNotification);
        button.onToggle = std::move (onToggle);
        button.onIconClick = onOutput;
        // onOutput is captured by copy because the lambda outlives this call.
        button.onModifiedClick = [onOutput] (const juce::ModifierKeys&) { onOutput(); };
        addAndMakeVisible (button);
    };

    setUpOutput (primaryButton, channelState->isPrimaryVisible(),
                 [this] { onPrimaryToggled(); }, [this] { onPrimaryOutputToggled(); });
    setUpOutput (secondaryButton, channelState->isSecondaryVisible(),
                 [this] { onSecondaryToggled(); }, [this] { onSecondaryOutputToggled(); });
}

void FooterBar::onChannelModeChanged (int mode)
{
    const auto labels = labelsFor (mode);
    primaryButton.setButtonText (labels.primary);
    if (labels.secondary != nullptr)
        secondaryButton.setButtonText (labels.secondary);
    channelPill.setIcon (FooterBarIcons::forChannelMode (mode), iconSize);

    // monoMode is set before updateModeControls and resized so that visibility and layout see the
    // new mode.
    monoMode = mode == monoSumMode;

    updateModeControls();
    resized();

    // In mono mode the views are told the secondary trace is hidden, but the button's state is
    // left alone. Switching back to a stereo mode recomputes this from the button and restores the
    // trace.
    const bool secondaryShown = ! monoMode && secondaryButton.getToggleState();
    forEachView ([mode] (IVisualizerControls& v) { v.setChannelMode (mode); });
    forEachView ([secondaryShown] (IVisualizerControls& v) { v.setSecondaryVisible (secondaryShown); });

    // Modes outside 1..3 are stored as 0. For example, mode 5 gives MID/SIDE labels and channel
    // state 0, while the views and the callback still receive 5.
    channelState->setChannelMode (mode >= 1 && mode <= monoSumMode ? mode : 0);

    if (channelModeCallback)
        channelModeCallback (mode);
}

void FooterBar::onPrimaryToggled()
{
    // Views and processor state are both updated from the button's state, so the two stay in
    // agreement.
    const bool visible = primaryButton.getToggleState();
    forEachView ([visible] (IVisualizerControls& v) { v.setPrimaryVisible (visible); });
    channelState->setPrimaryVisible (visible);
}

void FooterBar::onSecondaryToggled()
{
    const bool visible = secondaryButton.getToggleState();
    forEachView ([visible] (IVisualizerControls& v) { v.setSecondaryVisible (visible); });
    channelState->setSecondaryVisible (visible);
}

// Flipping reads the current value: 0.7 becomes 0.0 and 0.2 becomes 1.0. If the parameter is
// missing, nothing happens.
void FooterBar::flipOutputParameter (const char* parameterId)
{
    // The button's look follows when the change comes back through parameterChanged.
    if (auto* parameter = parameterState->getParameter (parameterId))
        parameter->setValueNotifyingHost (isOn (parameter->getValue()) ? 0.0f : 1.0f);
}

void FooterBar::onPrimaryOutputToggled() { flipOutputParameter (primaryParameterId); }
void FooterBar::onSecondaryOutputToggled() { flipOutputParameter (secondaryParameterId); }

void FooterBar::toggleOutputEnabled (bool secondary)
{
    flipOutputParameter (secondary ? secondaryParameterId : primaryParameterId);
}

void FooterBar::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Any thread, the audio thread included: compare, store, return. The timer on the
    // message thread brings the state to the button.
    OutputState* state = nullptr;
    // Changes to any other parameter the bar listens to are ignored.
    if (parameterID == primaryParameterId)
        state = &primaryOutput;
    else if (parameterID == secondaryParameterId)
        state = &secondaryOutput;
    else
        return;

    state->on.store (isOn (newValue));
    // The state is stored before the count is incremented, and both use sequentially consistent
    // order. A reader that sees the new count therefore sees the new state. The counter wraps
    // harmlessly because takeOutputState compares for equality only.
    state->changes.fetch_add (1); // published after the state
}

void FooterBar::timerCallback()
{
    takeOutputState (primaryOutput, primaryButton);
    takeOutputState (secondaryOutput, secondaryButton);
}

void FooterBar::takeOutputState (OutputState& state, ToggleButton& button)
{
    // Only changes that arrived since the last look: a state set directly by
    // refreshOutputButtons is not overwritten by an older stored one.
    const auto changes = state.changes.load();
    // If the count is unchanged since the last look, nothing new has arrived.
    if (changes == state.changesTaken)
        return;

    state.changesTaken = changes;
    storeOutputState (button, state.on.load());
}

void FooterBar::storeOutputState (ToggleButton& button, bool on)
{
    // Skips the repaint when the icon already shows this state.
    if (button.iconOn == on)
        return;

    button.iconOn = on;
    button.repaint();
}

// Reads the parameters directly on the message thread and leaves changesTaken as it is, so a
// change stored later by parameterChanged is still applied.
void FooterBar::refreshOutputButtons()
{
    auto refresh = [this] (const char* parameterId, ToggleButton& button)
    {
        if (auto* parameter = parameterState->getParameter (parameterId))
            storeOutputState (button, isOn (parameter->getValue()));
    };

    refresh (primaryParameterId, primaryButton);
    refresh (secondaryParameterId, secondaryButton);
}

void FooterBar::onGhostClicked()
{
    const bool on = ghostButton.getToggleState();
    forEachView ([on] (IVisualizerControls& v) { v.setGhostVisible (on); });
}

void FooterBar::setGhostVisible (bool on)
{
    ghostButton.setToggleState (on, juce::dontSendNotification);
    // If GHOST is on while the sidechain is unavailable, the views get false but the button stays
    // on. A later setSidechainAvailable (true) then shows the trace again.
    const bool shown = on && ghostButton.isEnabled();
    forEachView ([shown] (IVisualizerControls& v) { v.setGhostVisible (shown); });
}

void FooterBar::setSidechainAvailable (bool available)
{
    // REF's toggle state is not touched here; only GHOST affects what the views show.
    refButton.setEnabled (available);
    ghostButton.setEnabled (available);
    refButton.repaint();
    ghostButton.repaint();

    const bool shown = available && ghostButton.getToggleState();
    forEachView ([shown] (IVisualizerControls& v) { v.setGhostVisible (shown); });
}

void FooterBar::setReferenceOverlay (bool on)
{
    // Neither the views nor any callback are told of this change.
    refButton.setToggleState (on, juce::dontSendNotification);
}
