// The standalone program's application: JUCE's standalone window and plug-in holder, with
// the four device inputs the reference input needs, the audio settings reachable from the
// editor's help menu, and the system's title bar (the editor switches it on); it ends with a
// clear message where there is no X display, and saves what closing its window saves however
// the session ends it. Compiled into the standalone program only
// (JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP).
#include "platform/Folders.h"
#include "platform/QuitSignals.h"
#include "platform/X11Display.h"
#include "platform/X11Window.h"
#include "ui/editor/OvelinStandaloneWindow.h"
#include "ui/editor/StandaloneDeviceSettings.h"
#include "ui/editor/StandaloneHooks.h"
#include "ui/editor/StandaloneSidechainAdapter.h"

#include <cstdio>

namespace
{
/** The audio settings: device, rate and block size, up to four inputs (1 and 2 the main
    input, 3 and 4 the reference input) and two outputs, and the input mute that JUCE starts
    with as its guard against a feedback loop. */
class AudioSettingsContent : public juce::Component
{
public:
    explicit AudioSettingsContent (juce::StandalonePluginHolder& holder)
        : selector (holder.deviceManager, 0, StandaloneSidechainAdapter::deviceInputs,
                    0, StandaloneSidechainAdapter::deviceOutputs, false, false, true, false)
    {
        muteInput.getToggleStateValue().referTo (holder.getMuteInputValue());
        muteInput.setButtonText ("Mute audio input (avoids a feedback loop from speakers to microphone)");
        note.setText ("Inputs 1+2: the signal to analyse. Inputs 3+4: the reference (REF, GHOST).",
                      juce::dontSendNotification);
        addAndMakeVisible (selector);
        addAndMakeVisible (muteInput);
        addAndMakeVisible (note);
        setSize (520, 560);
    }

    /** The dialog's title for EWMH tools, whenever its window is made anew. */
    void parentHierarchyChanged() override
    {
        if (auto* peer = getPeer())
            X11Window::setTitle (*peer, getTopLevelComponent()->getName());
    }

    void resized() override
    {
        auto area = getLocalBounds().reduced (8);
        note.setBounds (area.removeFromBottom (24));
        muteInput.setBounds (area.removeFromBottom (28));
        selector.setBounds (area);
    }

private:
    juce::AudioDeviceSelectorComponent selector;
    juce::ToggleButton muteInput;
    juce::Label note;
};

class OvelinStandaloneApp : public juce::JUCEApplication
{
public:
    OvelinStandaloneApp() = default;

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // Without a display JUCE would open the audio device, then show nothing or crash
        // placing the window: the user is told at once, and nothing is opened or written.
        if (const auto reason = X11Display::unusableReason (JucePlugin_Name))
        {
            std::fprintf (stderr, "%s\n", reason->c_str());
            setApplicationReturnValue (1);
            quit();
            return;
        }

        // Ctrl+C, the session's end and a closed terminal end the program as its window's
        // close button does.
        QuitSignals::install ([this] { systemRequestedQuit(); });
        // The server gone: what needs no server is saved before the program ends.
        X11Display::onConnectionLost ([this] { saveWithoutTheServer(); });

        // Installed before the window builds the editor, which offers "Audio Settings..." in
        // its help menu only when an opener exists.
        StandaloneHooks::setAudioSettingsOpener ([this] { showAudioSettings(); });

        // Four inputs, two outputs: the device opens the reference input too.
        juce::Array<juce::StandalonePluginHolder::PluginInOuts> channels;
        channels.add ({ (short) StandaloneSidechainAdapter::deviceInputs, (short) StandaloneSidechainAdapter::deviceOutputs });
        mainWindow = std::make_unique<OvelinStandaloneWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            &deviceSettings, false, juce::String(), nullptr, channels);

        auto* holder = mainWindow->getPluginHolder();
        adapter = std::make_unique<StandaloneSidechainAdapter> (*holder->processor);
        holder->player.setProcessor (adapter.get());

        mainWindow->show();
    }

    void shutdown() override
    {
        QuitSignals::remove();
        StandaloneHooks::setAudioSettingsOpener ({});
        if (mainWindow != nullptr)
            mainWindow->getPluginHolder()->player.setProcessor (nullptr);
        mainWindow = nullptr;
        adapter = nullptr;
        deviceSettings.saveIfNeeded();
        X11Display::onConnectionLost ({}); // nothing left to save, and this object dies next
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->getPluginHolder()->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
                                         {
                                             if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
        }
        else
        {
            quit();
        }
    }

private:
    /** What quitting saves, where the X server is gone: the plug-in state, the window's place
        as last known and the audio device setup. Touches no window: the connection is dead. */
    void saveWithoutTheServer()
    {
        if (mainWindow != nullptr)
        {
            auto* holder = mainWindow->getPluginHolder();
            holder->savePluginState();
            if (auto* props = holder->settings.get())
            {
                // As JUCE's window stores them when it closes.
                props->setValue ("windowX", mainWindow->getX());
                props->setValue ("windowY", mainWindow->getY());
            }
            holder->saveAudioDeviceState();
        }
        deviceSettings.saveIfNeeded();
    }

    void showAudioSettings()
    {
        if (mainWindow == nullptr)
            return;

        juce::DialogWindow::LaunchOptions o;
        o.content.setOwned (new AudioSettingsContent (*mainWindow->getPluginHolder()));
        o.dialogTitle = "Audio Settings";
        o.dialogBackgroundColour = o.content->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        o.escapeKeyTriggersCloseButton = true;
        o.useNativeTitleBar = true;
        o.resizable = false;
        o.launchAsync();
    }

    StandaloneDeviceSettings deviceSettings { StandaloneDeviceSettings::getDefaultFile() };
    std::unique_ptr<StandaloneSidechainAdapter> adapter;
    std::unique_ptr<OvelinStandaloneWindow> mainWindow; // dies before the adapter
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    // JUCE turns HOME and the XDG folders into text without checking their bytes; invalid
    // ones count as unset, for JUCE as for the rest of the program.
    Folders::dropInvalidFolderVariables();
    return new OvelinStandaloneApp();
}
