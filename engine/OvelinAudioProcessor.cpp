/*
 * Runs the plug-in's audio processing and state handling. Each block, processBlock may overwrite
 * the main input with the sidechain (the reference overlay) and then with the test signal, hands
 * that input and the host transport to the sinks, then runs the DSP in place over the whole buffer
 * and times the work. getStateInformation writes a versioned root tree holding the parameter tree
 * and the display state; setStateInformation takes only a block of the same version, sanitises it,
 * and swaps the display state and the generation together under displayStateLock. Display-state
 * readers and writers all go through that lock.
 */
#include "engine/OvelinAudioProcessor.h"
#include "engine/IDisplayStateSync.h"
#include "engine/ParameterLayout.h"
#include "engine/ParameterListener.h"
#include "engine/PluginState.h"
#include "ui/editor/OvelinAudioProcessorEditor.h"

namespace
{
// Property names inside the display-state tree; the two visibility flags read as true when absent.
const juce::Identifier channelModeProperty ("channelMode");
const juce::Identifier primaryVisibleProperty ("primaryVisible");
const juce::Identifier secondaryVisibleProperty ("secondaryVisible");

// Plain values of a bool parameter: above this it is on.
constexpr float boolThreshold = 0.5f;
} // namespace

OvelinAudioProcessor::OvelinAudioProcessor (const NetworkEndpoints& endpoints)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "Parameters", createParameterLayout()),
      displayState (PluginState::displayType),
      updateChecker (OVELIN_VERSION_STRING, endpoints.updateFeed)
{
    // The standalone program has no host to route a sidechain: its inputs 3 and 4 are the
    // reference input, so the bus is on from the start.
    if (wrapperType == wrapperType_Standalone)
        if (auto* sidechainBus = getBus (true, 1))
            sidechainBus->enable (true);

    parameterListener = std::make_unique<ParameterListener> (parameters, dsp);
    parameterListener->pushAllToDsp();

    // Pointers to the tree's own value atomics, read once per block by processBlock without a
    // lock; each use checks for null, as a missing ID gives null.
    testSignalEnable = parameters.getRawParameterValue (ParameterIds::testSignalEnable);
    testSignalType = parameters.getRawParameterValue (ParameterIds::testSignalType);
    testSignalFreq = parameters.getRawParameterValue (ParameterIds::testSignalFreq);
    testSignalLevelDb = parameters.getRawParameterValue (ParameterIds::testSignalLevelDb);
    testSignalStereoMode = parameters.getRawParameterValue (ParameterIds::testSignalStereoMode);
    testSignalSweepRate = parameters.getRawParameterValue (ParameterIds::testSignalSweepRate);

    // Both send nothing without the user's consent (analytics) or when today's check was
    // already made (update check).
    analytics = std::make_unique<AnalyticsManager> (wrapperType, endpoints.analytics);
    updateChecker.checkIfDue();
}

OvelinAudioProcessor::~OvelinAudioProcessor() = default;

//==============================================================================
void OvelinAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // jmax clamps a negative count to 0 before the unsigned cast, so a -1 from a host becomes 0,
    // not a huge uint32.
    dsp.prepare ({ sampleRate, (juce::uint32) juce::jmax (0, maximumExpectedSamplesPerBlock),
                   (juce::uint32) juce::jmax (0, getTotalNumInputChannels()) });

    testSignal.prepare (sampleRate); // runs at 44100 Hz when the host rate is not positive

    wasPlaying = false; // the first playing block from here on counts as a transport start
    // The sinks learn the new rate before the next processBlock.
    sinks.broadcastSampleRate (sampleRate);
}

void OvelinAudioProcessor::reset()
{
    dsp.reset();
    testSignal.reset();
}

// Main output must be stereo and the main input must match it, so mono is refused; the sidechain
// may be disabled (no channels) or stereo, nothing else.
bool OvelinAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;
    if (layouts.getMainInputChannelSet() != layouts.getMainOutputChannelSet())
        return false;

    if (layouts.inputBuses.size() > 1)
    {
        const auto& sidechain = layouts.inputBuses.getReference (1);
        if (sidechain.size() > 0 && sidechain != juce::AudioChannelSet::stereo())
            return false;
    }
    return true;
}

juce::AudioProcessorParameter* OvelinAudioProcessor::getBypassParameter() const
{
    // Named so that the VST3 wrapper uses it instead of adding a bypass of its own.
    return parameters.getParameter (ParameterIds::bypass);
}

//==============================================================================
void OvelinAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // An empty block returns before any broadcast or timing, so it never reaches the sinks or the
    // stats.
    const int numSamples = buffer.getNumSamples();
    if (numSamples == 0)
        return;

    const auto startTicks = juce::Time::getHighResolutionTicks();
    juce::ScopedNoDenormals noDenormals;

    // Clears output channels beyond the inputs; with the stereo sidechain enabled the inputs (4)
    // outnumber the outputs (2) and the loop does nothing.
    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    // Bus buffers refer to the block's own channels: nothing is copied or allocated.
    const auto sidechain = getBusCount (true) > 1 ? getBusBuffer (buffer, true, 1) : juce::AudioBuffer<float>();
    // A disabled sidechain bus gives a buffer with no channels.
    const bool hasSidechain = sidechain.getNumChannels() > 0;
    const bool reference = referenceOverlay.load();
    sidechainPresent.exchange (hasSidechain);

    auto mainInput = getBusBuffer (buffer, true, 0);

    // mainInput refers to the block's own channels, so this copy replaces what the sinks see and
    // what dsp.process later works on and outputs; a main channel with no sidechain counterpart is
    // silenced.
    if (reference && hasSidechain)
    {
        for (int ch = 0; ch < mainInput.getNumChannels(); ++ch)
        {
            if (ch < sidechain.getNumChannels())
                mainInput.copyFrom (ch, 0, sidechain, ch, 0, numSamples);
            else
                mainInput.clear (ch, 0, numSamples);
        }
    }

    // The test signal, when on, replaces the main input (and so a sidechain copied above).
    if (testSignalEnable != nullptr && testSignalEnable->load() > boolThreshold)
    {
        // The settings are re-read every block, so a parameter change takes effect at the next
        // block; the float values of type and stereo mode are rounded to the nearest whole number.
        testSignal.setEnabled (true);
        if (testSignalType != nullptr)
            testSignal.setType (juce::roundToInt (testSignalType->load()));
        if (testSignalStereoMode != nullptr)
            testSignal.setStereoMode (juce::roundToInt (testSignalStereoMode->load()));
        if (testSignalFreq != nullptr)
            testSignal.setFrequency (testSignalFreq->load());
        if (testSignalLevelDb != nullptr)
            testSignal.setLevelDb (testSignalLevelDb->load());
        if (testSignalSweepRate != nullptr)
            testSignal.setSweepRate (testSignalSweepRate->load());
        testSignal.render (mainInput);
    }
    else
    {
        // Switched off every block in which the parameter is off, not only at the moment it
        // changes.
        testSignal.setEnabled (false);
    }

    const auto transport = readTransport (numSamples);
    // Only the change from stopped to playing requests a reset; prepareToPlay clears wasPlaying,
    // so a host that is already playing triggers it in the first block after preparing.
    if (transport.playing && ! wasPlaying && lufsResetOnPlay.load())
        requestLufsReset(); // a transport start, and the user asked for a fresh measurement
    wasPlaying = transport.playing;

    // The sinks receive the input after the overlay and test signal but before the DSP; the ghost
    // sinks get the untouched sidechain as well.
    sinks.broadcastBuffer (mainInput);
    sinks.broadcastTransport (transport.ppqAtBlockEnd, transport.playing, transport.loopLengthPpq);
    sinks.broadcastGhostBuffer (mainInput, sidechain, hasSidechain, reference);

    // Processes the full buffer, sidechain channels included, in place.
    dsp.process (buffer);

    // Covers everything from the start of the block, broadcasts and DSP included, converted from
    // ticks to milliseconds.
    const auto elapsedTicks = juce::Time::getHighResolutionTicks() - startTicks;
    const double elapsedMs = juce::Time::highResolutionTicksToSeconds (elapsedTicks) * 1000.0;
    timeStats.update (elapsedMs, getSampleRate(), numSamples);
}

OvelinAudioProcessor::Transport OvelinAudioProcessor::readTransport (int numSamples)
{
    // A missing play head or position leaves the defaults: ppq 0, stopped, no loop.
    Transport transport;
    auto* playHead = getPlayHead();
    if (playHead == nullptr)
        return transport;

    const auto position = playHead->getPosition();
    if (! position.hasValue())
        return transport;

    if (const auto bpm = position->getBpm())
    {
        // hostBpm keeps its last value while the host reports no tempo; without a tempo,
        // ppqAtBlockEnd stays 0 even when a position is known.
        hostBpm.exchange (*bpm);
        const double sampleRate = getSampleRate();
        // Adds the beats the block spans to its start: 480 samples at 48000 Hz and 120 bpm give
        // 480 × 120 / (48000 × 60) = 0.02 beats.
        if (const auto ppq = position->getPpqPosition(); ppq && sampleRate > 0.0)
            transport.ppqAtBlockEnd = *ppq + numSamples * *bpm / (sampleRate * 60.0);
    }

    transport.playing = position->getIsPlaying();

    // The loop length stays 0 unless the host is looping and reports its loop points.
    if (position->getIsLooping())
        if (const auto loop = position->getLoopPoints())
            transport.loopLengthPpq = loop->ppqEnd - loop->ppqStart;

    return transport;
}

//==============================================================================
juce::AudioProcessorEditor* OvelinAudioProcessor::createEditor()
{
    if (analytics != nullptr)
        analytics->trackEvent (AnalyticsEvent ("editor_opened"));
    // The host takes ownership of the returned editor.
    return new OvelinAudioProcessorEditor (*this);
}

void OvelinAudioProcessor::pushAllToDsp()
{
    if (parameterListener != nullptr)
        parameterListener->pushAllToDsp();
}

void OvelinAudioProcessor::disableTestSignal()
{
    // The host is told only when the test signal is actually on, so a switched-off signal causes
    // no parameter change.
    if (auto* enable = parameters.getParameter (ParameterIds::testSignalEnable))
        if (enable->getValue() > 0.0f)
            enable->setValueNotifyingHost (0.0f);
}

//==============================================================================
void OvelinAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Only on the message thread may the editor be asked to refresh the display state.
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
        messageManager != nullptr && messageManager->isThisTheMessageThread())
    {
        // Refreshes the display state only when the active editor implements IDisplayStateSync;
        // without an editor the cast yields null.
        if (auto* editor = dynamic_cast<IDisplayStateSync*> (getActiveEditor()))
            editor->syncDisplayStateToProcessor();
    }

    juce::ValueTree state (PluginState::rootType);
    state.setProperty (PluginState::versionProperty, PluginState::currentVersion, nullptr);
    auto parameterState = parameters.copyState();
    PluginState::widenParameterValues (parameterState);
    state.appendChild (parameterState, nullptr);

    // An invalid display state is left out, not written as an empty child.
    if (auto display = getDisplayState(); display.isValid())
        state.appendChild (display, nullptr);

    // When toXml gives nothing, destData stays as it was.
    if (const auto xml = PluginState::toXml (state)) // numbers in their shortest exact form
        copyXmlToBinary (*xml, destData);
}

void OvelinAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Each failed check below returns and leaves the current parameters and display state as they
    // are.
    const auto xml = PluginState::parseBlock (data, sizeInBytes);
    if (xml == nullptr)
        return;

    const auto state = juce::ValueTree::fromXml (*xml);
    if (! state.isValid() || ! state.hasType (PluginState::rootType))
        return;
    // A block of any other version, or one without the property (read as 0), is refused as a
    // whole.
    if ((int) state.getProperty (PluginState::versionProperty, 0) != PluginState::currentVersion)
        return;

    // A copy, so the restored parameter tree shares nothing with the parsed state.
    auto restoredParameters = state.getChildWithName (parameters.state.getType()).createCopy();
    if (! restoredParameters.isValid())
        return;

    // Sanitised before replaceState, so the parameter tree never holds the unchecked values.
    PluginState::sanitiseParameters (restoredParameters, parameters);
    parameters.replaceState (restoredParameters);

    {
        // The display state and the generation change together, so an editor can never
        // write its old controls over a display state restored after it last looked.
        const std::lock_guard<std::mutex> hold (displayStateLock);

        auto displayChild = state.getChildWithName (displayState.getType());
        // The legacy child name is tried only when the processor's own display type is the current
        // one.
        if (! displayChild.isValid() && displayState.hasType (PluginState::displayType))
            displayChild = state.getChildWithName (PluginState::legacyDisplayType);

        if (displayChild.isValid())
        {
            auto restoredDisplay = displayChild.createCopy();
            PluginState::sanitiseDisplayState (restoredDisplay);
            displayState = restoredDisplay;
        }
        // Incremented even when no display child was found, so an editor that adopted an earlier
        // generation still has its write refused.
        stateGeneration.fetch_add (1);
    }

    disableTestSignal(); // a restored instance never starts with the test signal on
    // After replaceState, so the DSP receives the restored values, with the test signal already
    // off.
    if (parameterListener != nullptr)
        parameterListener->pushAllToDsp();

    // Listeners such as the editor learn that a restore happened and can re-read the state.
    sendChangeMessage();
}

//==============================================================================
juce::ValueTree OvelinAudioProcessor::getDisplayState() const
{
    const std::lock_guard<std::mutex> hold (displayStateLock);
    // The caller gets a deep copy, never a tree shared with the processor.
    return displayState.createCopy();
}

void OvelinAudioProcessor::replaceDisplayState (const juce::ValueTree& newState)
{
    // The deep copy is made before taking the lock, so the lock is held only for the assignment.
    auto copy = newState.createCopy();
    const std::lock_guard<std::mutex> hold (displayStateLock);
    displayState = copy;
}

bool OvelinAudioProcessor::replaceDisplayStateIfCurrent (const juce::ValueTree& newState, int adoptedGeneration)
{
    auto copy = newState.createCopy();
    const std::lock_guard<std::mutex> hold (displayStateLock);
    // A restore since the editor adopted its generation makes the write fail, so old controls
    // cannot overwrite the restored display state.
    if (stateGeneration.load() != adoptedGeneration)
        return false;
    displayState = copy;
    return true;
}

void OvelinAudioProcessor::notifyDisplayStateChanged()
{
    updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

void OvelinAudioProcessor::setDisplayProperty (const juce::Identifier& property, const juce::var& value)
{
    const std::lock_guard<std::mutex> hold (displayStateLock);
    // Changes the tree in place under the lock; an invalid tree is left unchanged.
    if (displayState.isValid())
        displayState.setProperty (property, value, nullptr);
}

bool OvelinAudioProcessor::getDisplayFlag (const juce::Identifier& property) const
{
    const std::lock_guard<std::mutex> hold (displayStateLock);
    // A missing flag reads as true, so the views show by default.
    return (bool) displayState.getProperty (property, true);
}

void OvelinAudioProcessor::setChannelMode (int mode)
{
    // The DSP receives the mode as given; the display state stores its normalised value.
    dsp.setChannelMode (mode);
    setDisplayProperty (channelModeProperty, ChannelMode::normalise (mode));
}

void OvelinAudioProcessor::setPrimaryVisible (bool visible) { setDisplayProperty (primaryVisibleProperty, visible); }
bool OvelinAudioProcessor::isPrimaryVisible() const { return getDisplayFlag (primaryVisibleProperty); }
void OvelinAudioProcessor::setSecondaryVisible (bool visible) { setDisplayProperty (secondaryVisibleProperty, visible); }
bool OvelinAudioProcessor::isSecondaryVisible() const { return getDisplayFlag (secondaryVisibleProperty); }

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Uses the default endpoints for the update feed and analytics.
    return new OvelinAudioProcessor();
}
