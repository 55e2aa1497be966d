// The plug-in's first real client: JUCE's own VST3 hosting loads the built Ovelin.vst3
// (its path comes from the build as OVELIN_VST3_PATH) and drives it as a host would.
#include "engine/SettingsStore.h"
#include "support/HostNotices.h"
#include "support/SignalBuilders.h"
#include "support/XTestInput.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <dlfcn.h>

using namespace ovelin::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
// Blocks to run after a parameter change: past the 50 ms ramps of gain and dry/wet.
constexpr int settleBlocks = 12;
// Float products of a sample and a gain, as in the processor's own tests.
constexpr float rounding = 1.0e-5f;

class Vst3Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, OVELIN_VST3_PATH);
        ASSERT_EQ (found.size(), 1) << "one plug-in class in " << OVELIN_VST3_PATH;
        description = *found[0];

        juce::String error;
        plugin = format.createInstanceFromDescription (description, rate, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->setRateAndBufferSizeDetails (rate, blockSize);
        plugin->prepareToPlay (rate, blockSize);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
        plugin.reset();
    }

    juce::AudioProcessorParameter* parameter (const juce::String& name)
    {
        for (auto* p : plugin->getParameters())
            if (p->getName (100) == name)
                return p;
        ADD_FAILURE() << "no parameter " << name;
        return nullptr;
    }

    /** Sets a parameter from its plain value through its own text conversion-free range. */
    void setNormalised (const juce::String& name, float normalised)
    {
        if (auto* p = parameter (name))
            p->setValueNotifyingHost (normalised);
    }

    /** Runs the stereo test block through the plug-in until the ramps have settled; returns the last output. */
    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input)
    {
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        for (int i = 0; i < settleBlocks; ++i)
        {
            buffer.makeCopyOf (input);
            plugin->processBlock (buffer, midi);
        }
        return buffer;
    }

    static juce::AudioBuffer<float> stereoSine() { return makeSines (2, blockSize, 1000.0, rate, 0.5f); }

    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

// Normalised values of the plain values used below (linear ranges).
float gainNormalised (float db) { return (db + 60.0f) / 72.0f; }
} // namespace

TEST_F (Vst3Host, DescribesItselfAsTheOvelinEffect)
{
    EXPECT_EQ (description.name, juce::String ("Ovelin"));
    EXPECT_EQ (description.manufacturerName, juce::String ("Kestrune"));
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (plugin->getName(), juce::String ("Ovelin"));
}

// A Linux VST3 module exports the factory and ModuleEntry / ModuleExit, which the host calls
// around its use of the module.
TEST (Vst3Module, ExportsTheLinuxEntryPoints)
{
    // The bundle holds the module in a folder named after the architecture (Contents/x86_64-linux).
    const auto modules = juce::File (OVELIN_VST3_PATH).getChildFile ("Contents")
                             .findChildFiles (juce::File::findFiles, true, "Ovelin.so");
    ASSERT_EQ (modules.size(), 1);
    const auto library = modules.getFirst();

    void* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();
    for (const auto* symbol : { "GetPluginFactory", "ModuleEntry", "ModuleExit" })
        EXPECT_NE (dlsym (handle, symbol), nullptr) << symbol;
    dlclose (handle);
}

TEST_F (Vst3Host, ShowsExactlyTheTwelveParameters)
{
    const juce::StringArray expected { "Gain", "Dry/Wet", "Bypass", "mid", "Side", "Transient Length",
                                       "Test Signal", "Test Type", "Test Freq", "Test Level", "Stereo", "Sweep Rate" };
    juce::StringArray names;
    for (auto* p : plugin->getParameters())
        names.add (p->getName (100));
    EXPECT_EQ (names, expected) << names.joinIntoString (", ").toStdString();

    auto* bypass = parameter ("Bypass");
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (plugin->getBypassParameter(), bypass) << "the plug-in's own bypass, no second one";
    EXPECT_TRUE (parameter ("Gain")->isAutomatable());
    EXPECT_FALSE (parameter ("Test Signal")->isAutomatable());
}

TEST_F (Vst3Host, HasTheMainAndSidechainBuses)
{
    ASSERT_EQ (plugin->getBusCount (true), 2);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (true, 0)->getName(), juce::String ("Input"));
    EXPECT_EQ (plugin->getBus (true, 1)->getName(), juce::String ("Sidechain"));
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), juce::String ("Output"));
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);
    EXPECT_FALSE (plugin->getBus (true, 1)->isEnabled()) << "the sidechain starts disabled";

    // A host may switch the sidechain on as stereo, but not as mono; a mono main bus is refused.
    plugin->releaseResources();
    auto layout = plugin->getBusesLayout();
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::mono();
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout));
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    EXPECT_TRUE (plugin->setBusesLayout (layout));
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 4);

    auto mono = plugin->getBusesLayout();
    mono.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    mono.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (mono));

    // With the sidechain on, the block carries four channels and the main pair still passes.
    plugin->prepareToPlay (rate, blockSize);
    auto buffer = makeSines (4, blockSize, 1000.0, rate, 0.5f);
    const auto input = buffer;
    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);
    EXPECT_EQ (maxDifference (buffer.getReadPointer (0), input.getReadPointer (0), blockSize), 0.0f);
    EXPECT_EQ (maxDifference (buffer.getReadPointer (1), input.getReadPointer (1), blockSize), 0.0f);
}

// Gain, dry/wet, bypass and the output enables of the default channel mode (mid/side),
// each against the output worked out by hand from the input.
TEST_F (Vst3Host, AudioFollowsTheParameters)
{
    struct Case
    {
        const char* name;
        float gainDb;
        float dryWetNormalised;
        float bypass;
        float midOn;
        float sideOn;
        float leftFromLeft, leftFromRight, rightFromLeft, rightFromRight;
    };
    const float g = gainFromDb (-12.0f);
    const Case cases[] = {
        { "gain -12 dB", -12.0f, 1.0f, 0.0f, 1.0f, 1.0f, g, 0.0f, 0.0f, g },
        { "dry/wet 0 ignores the gain", -12.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f },
        { "dry/wet 50 %", -12.0f, 0.5f, 0.0f, 1.0f, 1.0f, 0.5f + 0.5f * g, 0.0f, 0.0f, 0.5f + 0.5f * g },
        { "bypass passes the input", -12.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f },
        // Mid only: both channels (L + R) / 2; side only: L = (L - R) / 2, R = (R - L) / 2.
        { "mid only", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f },
        { "side only", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.5f, -0.5f, -0.5f, 0.5f },
    };

    const auto input = stereoSine();
    for (const auto& c : cases)
    {
        setNormalised ("Gain", gainNormalised (c.gainDb));
        setNormalised ("Dry/Wet", c.dryWetNormalised);
        setNormalised ("Bypass", c.bypass);
        setNormalised ("mid", c.midOn);
        setNormalised ("Side", c.sideOn);
        const auto output = run (input);

        for (int n = 0; n < blockSize; ++n)
        {
            const float l = input.getSample (0, n), r = input.getSample (1, n);
            ASSERT_NEAR (output.getSample (0, n), c.leftFromLeft * l + c.leftFromRight * r, rounding) << c.name << " n " << n;
            ASSERT_NEAR (output.getSample (1, n), c.rightFromLeft * l + c.rightFromRight * r, rounding) << c.name << " n " << n;
        }
    }
}

TEST_F (Vst3Host, StateRoundTripRestoresTheParameters)
{
    setNormalised ("Gain", gainNormalised (-30.0f));
    setNormalised ("Dry/Wet", 0.25f);
    setNormalised ("Side", 0.0f);
    run (stereoSine()); // lets the changes reach the plug-in

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    juce::String error;
    auto second = format.createInstanceFromDescription (description, rate, blockSize, error);
    ASSERT_NE (second, nullptr) << error;
    second->setStateInformation (state.getData(), (int) state.getSize());

    for (const auto* name : { "Gain", "Dry/Wet", "Side", "mid", "Bypass" })
    {
        const auto* original = parameter (name);
        const juce::AudioProcessorParameter* restored = nullptr;
        for (auto* p : second->getParameters())
            if (p->getName (100) == name)
                restored = p;
        ASSERT_NE (restored, nullptr) << name;
        EXPECT_NEAR (restored->getValue(), original->getValue(), 1.0e-4f) << name;
    }
    EXPECT_NEAR (parameter ("Gain")->getValue(), gainNormalised (-30.0f), 1.0e-3f);
}

namespace
{
/** The plug-in's state with "channelMode" of its display state set to mode. JUCE's VST3
    host wraps the plug-in's own state: an XML "VST3PluginState" whose "IComponent" element
    holds, in Base64, what the plug-in's component wrote (its binary XML first). */
juce::MemoryBlock stateWithChannelMode (juce::AudioPluginInstance& plugin, int mode)
{
    juce::MemoryBlock hostBlock;
    plugin.getStateInformation (hostBlock);
    auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostBlock.getData(), (int) hostBlock.getSize());
    auto* component = hostXml != nullptr ? hostXml->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
        return {};

    juce::MemoryBlock pluginBlock;
    if (! pluginBlock.fromBase64Encoding (component->getAllSubText()))
        return {};
    auto pluginXml = juce::AudioProcessor::getXmlFromBinary (pluginBlock.getData(), (int) pluginBlock.getSize());
    if (pluginXml == nullptr)
        return {};

    auto state = juce::ValueTree::fromXml (*pluginXml);
    auto display = state.getChildWithName ("Display");
    if (! display.isValid())
    {
        display = juce::ValueTree ("Display");
        state.appendChild (display, nullptr);
    }
    display.setProperty ("channelMode", mode, nullptr);

    juce::MemoryBlock newPluginBlock;
    juce::AudioProcessor::copyXmlToBinary (*state.createXml(), newPluginBlock);
    component->deleteAllTextElements();
    component->addTextElement (newPluginBlock.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*hostXml, result);
    return result;
}

void pumpMessages (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}
} // namespace

// The host opens and closes the window again and again, with the pointer over the plot (the
// views hold hover hints when they die) and with restored states of every channel mode; the
// window's close must touch nothing it already freed, and the audio runs in the restored mode.
TEST_F (Vst3Host, EditorOpensAndClosesRepeatedlyAndAppliesTheRestoredChannelMode)
{
    ASSERT_TRUE (plugin->hasEditor());
    setNormalised ("mid", 0.0f); // the primary output off: each mode leaves its own trace
    const auto input = stereoSine();

    for (int round = 0; round < 2; ++round)
    {
        for (int mode = 1; mode <= 3; ++mode)
        {
            SCOPED_TRACE ("channel mode " + std::to_string (mode));
            const auto state = stateWithChannelMode (*plugin, mode);
            ASSERT_GT (state.getSize(), 0u);
            plugin->setStateInformation (state.getData(), (int) state.getSize());

            {
                std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
                ASSERT_NE (editor, nullptr);
                editor->setTopLeftPosition (40, 40);
                editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
                editor->setVisible (true);
                pumpMessages (150);

                auto mouse = juce::Desktop::getInstance().getMainMouseSource();
                const auto centre = editor->getScreenBounds().getCentre().toFloat();
                mouse.setScreenPosition (centre);
                pumpMessages (100);
                mouse.setScreenPosition (centre + juce::Point<float> (20.0f, 10.0f));
                pumpMessages (250); // the views' timers and the editor's 200 ms poll run
                plugin->editorBeingDeleted (editor.get());
            }
            pumpMessages (50);

            const auto output = run (input);
            for (int n = 0; n < blockSize; ++n)
            {
                const float r = input.getSample (1, n);
                const float outL = output.getSample (0, n), outR = output.getSample (1, n);
                if (mode == 1) // left/right: the left channel off, the right one passes
                {
                    ASSERT_NEAR (outL, 0.0f, rounding) << n;
                    ASSERT_NEAR (outR, r, rounding) << n;
                }
                else if (mode == 3) // mono sum: the one output is off
                {
                    ASSERT_NEAR (outL, 0.0f, rounding) << n;
                    ASSERT_NEAR (outR, 0.0f, rounding) << n;
                }
            }
            if (mode == 2) // tonal/transient: the tonal part alone, neither silent nor the side
            {
                EXPECT_GT (output.getMagnitude (0, 0, blockSize), 0.01f);
                float sideDifference = 0.0f;
                for (int n = 0; n < blockSize; ++n)
                    sideDifference = juce::jmax (sideDifference, std::abs (output.getSample (0, n) - 0.5f * (input.getSample (0, n) - input.getSample (1, n))));
                EXPECT_GT (sideDifference, 0.01f);
            }
        }
    }
}

// The host shows the editor at the size the user left it at (the settings file), at the UI
// scale, and the close stores that size again (unscaled), not a default.
TEST_F (Vst3Host, EditorOpensAtTheStoredSizeAndKeepsItOnClose)
{
    ASSERT_TRUE (saveEditorSize (1300, 700));
    ASSERT_TRUE (saveUiScale (1.5f));
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1950);
        EXPECT_EQ (editor->getHeight(), 1050);
        plugin->editorBeingDeleted (editor.get());
    }
    const auto stored = loadEditorSize();
    EXPECT_EQ (stored.width, 1300);
    EXPECT_EQ (stored.height, 700);
    saveUiScale (1.0f);
}

namespace
{
// The editor copies its display state into the processor every 200 ms.
constexpr int editorTickMs = 200;

/** The plug-in's editor in a window of its own on the test's X display, closed as a host closes it. */
struct OpenEditor
{
    explicit OpenEditor (juce::AudioPluginInstance& pluginToShow) : plugin (pluginToShow)
    {
        editor.reset (plugin.createEditorIfNeeded());
        if (editor == nullptr)
            return;
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        pumpMessages (150);
    }

    ~OpenEditor()
    {
        if (editor != nullptr)
            plugin.editorBeingDeleted (editor.get());
        editor.reset();
        pumpMessages (50);
    }

    juce::AudioPluginInstance& plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

/** What the plug-in itself wrote, from the host's wrapping of it (see stateWithChannelMode). */
juce::String pluginStateText (const juce::MemoryBlock& hostBlock)
{
    auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostBlock.getData(), (int) hostBlock.getSize());
    auto* component = hostXml != nullptr ? hostXml->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock pluginBlock;
    if (component == nullptr || ! pluginBlock.fromBase64Encoding (component->getAllSubText()) || pluginBlock.getSize() < 9)
        return {};
    return juce::String::fromUTF8 (static_cast<const char*> (pluginBlock.getData()) + 8, (int) pluginBlock.getSize() - 9);
}
} // namespace

// Hosts compare state blocks to tell whether a session changed: after a restore (which
// switches the test signal off), saves with nothing changed in between give the same bytes,
// with the editor open and its periodic copies running, and again after the host reloaded
// what it saved.
TEST_F (Vst3Host, SavesAfterARestoreAreByteForByteEqualWithTheEditorOpen)
{
    setNormalised ("Test Signal", 1.0f);
    run (stereoSine());
    juce::MemoryBlock original;
    plugin->getStateInformation (original);
    ASSERT_TRUE (pluginStateText (original).contains ("id=\"testSignalEnable\" value=\"1.0\""));

    OpenEditor open (*plugin);
    ASSERT_NE (open.editor, nullptr);
    plugin->setStateInformation (original.getData(), (int) original.getSize());
    pumpMessages (editorTickMs); // the editor applies the restored display state

    juce::MemoryBlock first, second, reloaded;
    plugin->getStateInformation (first);
    pumpMessages (2 * editorTickMs);
    plugin->getStateInformation (second);
    EXPECT_EQ (pluginStateText (second), pluginStateText (first));
    EXPECT_TRUE (pluginStateText (first).contains ("id=\"testSignalEnable\" value=\"0.0\""));

    plugin->setStateInformation (first.getData(), (int) first.getSize());
    pumpMessages (2 * editorTickMs);
    plugin->getStateInformation (reloaded);
    EXPECT_EQ (pluginStateText (reloaded), pluginStateText (first));
}

// A DAW marks its session as changed, and asks to save it at quit, only when told. Changes of
// what the display state holds, made in the editor alone, are told once each, by real keys to
// the plug-in's window; opening, closing, a restore and the editor's periodic copy with
// nothing changed tell nothing.
TEST_F (Vst3Host, HostIsToldOfEachEditorChangeOnceAndOfNothingElse)
{
    ovelin::test::XTestInput input;
    ASSERT_TRUE (input.isAvailable());
    ovelin::test::HostNotices notices;
    plugin->addListener (&notices);

    {
        OpenEditor open (*plugin);
        ASSERT_NE (open.editor, nullptr);
        pumpMessages (4 * editorTickMs);
    }
    EXPECT_EQ (notices.count, 0) << "the editor opened and closed";

    {
        OpenEditor open (*plugin);
        ASSERT_NE (open.editor, nullptr);
        const auto restored = stateWithChannelMode (*plugin, 1);
        plugin->setStateInformation (restored.getData(), (int) restored.getSize());
        pumpMessages (3 * editorTickMs);
        EXPECT_EQ (notices.count, 0) << "a restore and the editor's re-apply";

        // A click into the plot gives the plug-in's editor the keyboard; the click changes nothing.
        input.clickOn (*open.editor);
        input.sync (3 * editorTickMs);
        EXPECT_EQ (notices.count, 0) << "a click";

        const std::pair<unsigned long, const char*> keys[] = { { XK_v, "V: next view" }, { XK_s, "S: next slope" } };
        int expected = 0;
        for (const auto& [key, name] : keys)
        {
            input.tapKey (key);
            input.sync();
            // The notice comes with the editor's next copy, however late a busy machine runs it...
            EXPECT_TRUE (XTestInput::pumpUntil ([&] { return notices.count > expected; }, 30000)) << name;
            input.sync (5 * editorTickMs); // ...and many ticks after the one change, no other
            EXPECT_EQ (notices.count, ++expected) << name;
        }

        juce::MemoryBlock saved;
        plugin->getStateInformation (saved);
        EXPECT_TRUE (pluginStateText (saved).contains ("viewMode=\"1\"")) << "the change reached the state block";
    }
    EXPECT_EQ (notices.count, 2) << "closing after the changes";
    plugin->removeListener (&notices);
}
