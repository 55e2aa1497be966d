#include "engine/IDisplayStateSync.h"
#include "engine/OvelinAudioProcessor.h"
#include "engine/ParameterLayout.h"
#include "engine/PluginState.h"
#include "engine/SafeXmlReader.h"
#include "support/AllocationCounter.h"
#include "support/ExactNumbers.h"
#include "support/MessageLoop.h"
#include "support/ProcessorFixtures.h"
#include "support/SignalBuilders.h"
#include "support/StateBlocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// The display properties the editor keeps in the display state, in capture order.
const char* const displayProperties[] = {
    "channelMode", "viewMode", "vScale", "timeDivision", "spectralColoring", "primaryVisible",
    "secondaryVisible", "ghostVisible", "wtfFftIndex", "wtfScrollSpeed", "wtfReassign",
    "wtfColorScheme", "fftOrder", "overlapFactor", "curveDecay", "slope", "smoothing",
};

using ovelin::test::setPlain;
float plain (OvelinAudioProcessor& processor, const char* id) { return ovelin::test::plainValue (processor, id); }

/** A display state as an editor captures it, every property given, plus a preset name. */
juce::ValueTree capturedDisplay()
{
    juce::ValueTree display ("Display");
    display.setProperty ("channelMode", 2, nullptr);
    display.setProperty ("viewMode", 1, nullptr);
    display.setProperty ("vScale", 3, nullptr);
    display.setProperty ("timeDivision", 5, nullptr);
    display.setProperty ("spectralColoring", true, nullptr);
    display.setProperty ("primaryVisible", false, nullptr);
    display.setProperty ("secondaryVisible", true, nullptr);
    display.setProperty ("ghostVisible", true, nullptr);
    display.setProperty ("wtfFftIndex", 2, nullptr);
    display.setProperty ("wtfScrollSpeed", 3, nullptr);
    display.setProperty ("wtfReassign", true, nullptr);
    display.setProperty ("wtfColorScheme", 1, nullptr);
    display.setProperty ("fftOrder", 13, nullptr);
    display.setProperty ("overlapFactor", 8, nullptr);
    display.setProperty ("curveDecay", 0.95, nullptr);
    display.setProperty ("slope", 4.5, nullptr);
    display.setProperty ("smoothing", 2, nullptr);
    display.setProperty ("presetName", "Mastering <Bus> & \"Co\"", nullptr);
    return display;
}

/** Non-default plain values for all twelve parameters, each on its parameter's grid. */
const std::pair<const char*, float> changedValues[] = {
    { "gain", -12.5f },          { "dryWet", 37.0f },           { "bypass", 1.0f },
    { "outputPrimaryEnable", 0.0f }, { "outputSecondaryEnable", 0.0f }, { "transientLength", 4.2f },
    { "testSignalEnable", 1.0f }, { "testSignalType", 3.0f },   { "testSignalFreq", 2345.5f },
    { "testSignalLevelDb", -33.3f }, { "testSignalStereoMode", 4.0f }, { "testSignalSweepRate", 22.5f },
};

juce::MemoryBlock saveState (OvelinAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restore (OvelinAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

/** The framework's binary XML form, written by hand: magic, length, text, zero byte. */
juce::MemoryBlock binaryXml (const juce::String& text, int lengthField = -1)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    const auto utf8 = text.toUTF8();
    const int length = (int) std::strlen (utf8.getAddress());
    out.writeInt (lengthField >= 0 || lengthField < -1 ? lengthField : length);
    out.write (utf8.getAddress(), (size_t) length);
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::String stateXml (const juce::String& root, const juce::String& version, const juce::String& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + (version.isEmpty() ? juce::String() : " version=\"" + version + "\"") + ">"
         + children + "</" + root + ">";
}

juce::String parametersXml (const juce::String& gainValue)
{
    return "<Parameters><PARAM id=\"gain\" value=\"" + gainValue + "\"/><PARAM id=\"dryWet\" value=\"50\"/></Parameters>";
}

class ChangeCounter : public juce::ChangeListener
{
public:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};

/** Processes one block and checks that the output is finite (the processor still works). */
bool processesFinite (OvelinAudioProcessor& processor)
{
    auto buffer = ovelin::test::makeSines (2, blockSize, 1000.0, rate, 0.5f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < blockSize; ++n)
            if (! std::isfinite (buffer.getSample (ch, n)))
                return false;
    return true;
}

void prepare (OvelinAudioProcessor& processor) { ovelin::test::prepareProcessor (processor, rate, blockSize); }
} // namespace

TEST (PluginState, BlockHasTheDocumentedLayout)
{
    OvelinAudioProcessor processor;
    const auto block = saveState (processor);
    const auto* bytes = static_cast<const char*> (block.getData());

    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u) << "\"VC2!\"";
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto xml = juce::parseXML (juce::String::fromUTF8 (bytes + 8));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), juce::String ("PluginState"));
    EXPECT_EQ (xml->getIntAttribute ("version"), 1);
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), juce::String ("Parameters"));
    EXPECT_EQ (xml->getChildElement (0)->getNumChildElements(), 12);
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), juce::String ("Display"));
    EXPECT_EQ (xml->getChildElement (1)->getNumAttributes(), 0) << "no editor ever ran";
}

TEST (PluginState, RoundTripRestoresEveryFieldButTheTestSignal)
{
    OvelinAudioProcessor source;
    for (const auto& [id, value] : changedValues)
        setPlain (source, id, value);
    source.replaceDisplayState (capturedDisplay());
    const auto block = saveState (source);

    OvelinAudioProcessor target;
    prepare (target);
    ChangeCounter counter;
    target.addChangeListener (&counter);
    const int generationBefore = target.getStateGeneration();
    restore (target, block);

    for (const auto& [id, value] : changedValues)
    {
        const float expected = juce::String (id) == "testSignalEnable" ? 0.0f : plain (source, id);
        EXPECT_FLOAT_EQ (plain (target, id), expected) << id;
        EXPECT_NEAR (plain (target, id), juce::String (id) == "testSignalEnable" ? 0.0f : value, 1.0e-3f) << id;
    }

    const auto display = target.getDisplayState();
    const auto original = capturedDisplay();
    EXPECT_TRUE (display.hasType ("Display"));
    EXPECT_EQ (display.getNumProperties(), 18);
    for (const auto* property : displayProperties)
        EXPECT_EQ (display.getProperty (property).toString(), original.getProperty (property).toString()) << property;
    EXPECT_EQ (display.getProperty ("presetName").toString(), original.getProperty ("presetName").toString());

    EXPECT_EQ (target.getStateGeneration(), generationBefore + 1);
    ASSERT_TRUE (ovelin::test::runPosted()); // the change message, posted before, has been delivered
    EXPECT_EQ (counter.changes, 1);
    target.removeChangeListener (&counter);

    // The DSP received the restored audio parameters: bypass is on, so the block passes.
    EXPECT_TRUE (target.getDsp().isBypassed());
}

TEST (PluginState, RestoredAudioParametersReachTheDsp)
{
    OvelinAudioProcessor source;
    setPlain (source, "gain", -20.0f);
    const auto block = saveState (source);

    OvelinAudioProcessor target;
    prepare (target);
    restore (target, block);

    auto buffer = ovelin::test::makeSines (2, blockSize, 1000.0, rate, 0.5f);
    const auto input = buffer;
    juce::MidiBuffer midi;
    for (int i = 0; i < 20; ++i) // past the 50 ms gain ramp
    {
        buffer = input;
        target.processBlock (buffer, midi);
    }
    EXPECT_NEAR (buffer.getSample (0, 17), input.getSample (0, 17) * ovelin::test::gainFromDb (-20.0f), 1.0e-5f);
}

TEST (PluginState, AttributeLessDisplayRestoresAnEmptyDisplayState)
{
    OvelinAudioProcessor fresh;
    const auto block = saveState (fresh);

    OvelinAudioProcessor target;
    target.replaceDisplayState (capturedDisplay());
    restore (target, block);
    EXPECT_TRUE (target.getDisplayState().hasType ("Display"));
    EXPECT_EQ (target.getDisplayState().getNumProperties(), 0);
}

TEST (PluginState, StateWithoutDisplayKeepsTheCurrentDisplayState)
{
    OvelinAudioProcessor target;
    target.replaceDisplayState (capturedDisplay());
    const int generationBefore = target.getStateGeneration();
    restore (target, binaryXml (stateXml ("PluginState", "1", parametersXml ("-3"))));

    EXPECT_FLOAT_EQ (plain (target, "gain"), -3.0f);
    EXPECT_EQ (target.getDisplayState().getNumProperties(), 18);
    EXPECT_EQ (target.getStateGeneration(), generationBefore + 1);
}

// "DisplaySettings" is an older name of the display child: taken only while the processor's
// display state is a "Display" tree and the state has no "Display" child; the display state then
// keeps that name, is saved under it, and a later restore looks for that name first.
TEST (PluginState, OlderDisplaySettingsNameIsAcceptedAndKept)
{
    const auto legacy = binaryXml (stateXml ("PluginState", "1",
        parametersXml ("-1") + "<DisplaySettings channelMode=\"1\" presetName=\"Old\"/>"));
    const auto both = binaryXml (stateXml ("PluginState", "1",
        parametersXml ("-2") + "<DisplaySettings channelMode=\"3\"/><Display channelMode=\"2\"/>"));
    const auto modern = binaryXml (stateXml ("PluginState", "1", parametersXml ("-4") + "<Display channelMode=\"2\"/>"));

    {
        OvelinAudioProcessor processor;
        restore (processor, both);
        EXPECT_TRUE (processor.getDisplayState().hasType ("Display")) << "a Display child wins";
        EXPECT_EQ ((int) processor.getDisplayState().getProperty ("channelMode"), 2);
    }

    OvelinAudioProcessor processor;
    restore (processor, legacy);
    auto display = processor.getDisplayState();
    EXPECT_TRUE (display.hasType ("DisplaySettings"));
    EXPECT_EQ ((int) display.getProperty ("channelMode"), 1);

    const auto saved = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (saveState (processor).getData()) + 8));
    ASSERT_NE (saved, nullptr);
    EXPECT_NE (saved->getChildByName ("DisplaySettings"), nullptr);
    EXPECT_EQ (saved->getChildByName ("Display"), nullptr);

    restore (processor, modern);
    EXPECT_FLOAT_EQ (plain (processor, "gain"), -4.0f) << "the parameters are restored";
    EXPECT_TRUE (processor.getDisplayState().hasType ("DisplaySettings")) << "a Display child is not taken now";
    EXPECT_EQ ((int) processor.getDisplayState().getProperty ("channelMode"), 1);

    restore (processor, both);
    EXPECT_EQ ((int) processor.getDisplayState().getProperty ("channelMode"), 3) << "its own name first";

    processor.replaceDisplayState (juce::ValueTree ("Display")); // an editor replaces it
    restore (processor, modern);
    EXPECT_EQ ((int) processor.getDisplayState().getProperty ("channelMode"), 2);
}

// Every block below is either rejected outright (nothing changes, not even the test signal,
// no generation, no change message) or accepted with its bad values cleaned; in every case the
// processor keeps processing finite audio and no parameter holds a value outside its range.
TEST (PluginState, BadInputNeverBreaksTheProcessor)
{
    juce::Random random (1234);
    juce::MemoryBlock randomBytes (4096);
    random.fillBitsRandomly (randomBytes.getData(), randomBytes.getSize());

    OvelinAudioProcessor reference;
    const auto good = saveState (reference);
    const juce::MemoryBlock truncated (good.getData(), good.getSize() / 2);

    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[0] ^= 0x5a;

    auto hugeLength = good;
    juce::ByteOrder::littleEndianInt (hugeLength.getData());
    {
        const juce::uint32 huge = 0x7fffffff;
        std::memcpy (static_cast<char*> (hugeLength.getData()) + 4, &huge, 4);
    }
    auto negativeLength = good;
    {
        const juce::uint32 negative = 0xfffffff0;
        std::memcpy (static_cast<char*> (negativeLength.getData()) + 4, &negative, 4);
    }
    const auto entityBomb = binaryXml (
        "<?xml version=\"1.0\"?><!DOCTYPE PluginState [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><PluginState version=\"1\">" + parametersXml ("&c;") + "</PluginState>");

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
        bool accepted;
        float gainAfter; // when accepted
    };
    const Case cases[] = {
        { "empty", juce::MemoryBlock(), false, 0 },
        { "header only", juce::MemoryBlock (good.getData(), 8), false, 0 },
        { "truncated", truncated, false, 0 },
        { "random bytes", randomBytes, false, 0 },
        { "wrong magic", wrongMagic, false, 0 },
        { "length larger than the block: cut to the bytes present", hugeLength, true, 0.0f },
        { "negative length", negativeLength, false, 0 },
        { "not XML", binaryXml ("this is not xml <<<"), false, 0 },
        { "wrong root", binaryXml (stateXml ("Preset", "1", parametersXml ("-5"))), false, 0 },
        { "version 2", binaryXml (stateXml ("PluginState", "2", parametersXml ("-5"))), false, 0 },
        { "version 0", binaryXml (stateXml ("PluginState", "0", parametersXml ("-5"))), false, 0 },
        { "no version", binaryXml (stateXml ("PluginState", "", parametersXml ("-5"))), false, 0 },
        { "no Parameters", binaryXml (stateXml ("PluginState", "1", "<Display channelMode=\"1\"/>")), false, 0 },
        { "entity expansion", entityBomb, false, 0 },
        { "gain above its range: clamped", binaryXml (stateXml ("PluginState", "1", parametersXml ("1000"))), true, 12.0f },
        { "gain below its range: clamped", binaryXml (stateXml ("PluginState", "1", parametersXml ("-1e30"))), true, -60.0f },
        { "gain NaN: missing, so its default", binaryXml (stateXml ("PluginState", "1", parametersXml ("nan"))), true, 0.0f },
        { "gain infinite: missing", binaryXml (stateXml ("PluginState", "1", parametersXml ("inf"))), true, 0.0f },
        { "gain not a number: missing", binaryXml (stateXml ("PluginState", "1", parametersXml ("loud"))), true, 0.0f },
        { "display NaN and out of range", binaryXml (stateXml ("PluginState", "1",
              parametersXml ("-7") + "<Display channelMode=\"9\" curveDecay=\"nan\" slope=\"-inf\" fftOrder=\"99\" presetName=\"x\"/>")), true, -7.0f },
    };

    for (const auto& c : cases)
    {
        OvelinAudioProcessor processor;
        prepare (processor);
        setPlain (processor, "gain", -9.0f);
        setPlain (processor, "testSignalEnable", 1.0f);
        processor.replaceDisplayState (capturedDisplay());
        ChangeCounter counter;
        processor.addChangeListener (&counter);

        processor.setStateInformation (c.block.getData(), (int) c.block.getSize());
        ASSERT_TRUE (ovelin::test::runPosted()) << c.name; // a change message, if one was posted, is delivered

        if (c.accepted)
        {
            EXPECT_FLOAT_EQ (plain (processor, "gain"), c.gainAfter) << c.name;
            EXPECT_EQ (plain (processor, "testSignalEnable"), 0.0f) << c.name;
            EXPECT_EQ (processor.getStateGeneration(), 1) << c.name;
            EXPECT_EQ (counter.changes, 1) << c.name;
        }
        else
        {
            EXPECT_FLOAT_EQ (plain (processor, "gain"), -9.0f) << c.name;
            EXPECT_EQ (plain (processor, "testSignalEnable"), 1.0f) << c.name << ": a rejected block changes nothing";
            EXPECT_EQ (processor.getDisplayState().getNumProperties(), 18) << c.name;
            EXPECT_EQ (processor.getStateGeneration(), 0) << c.name;
            EXPECT_EQ (counter.changes, 0) << c.name;
        }

        for (auto* parameter : processor.getParameters())
        {
            const float value = parameter->getValue();
            EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << c.name;
        }
        processor.setStateInformation (nullptr, 0);
        EXPECT_TRUE (processesFinite (processor)) << c.name;
        processor.removeChangeListener (&counter);
    }
}

TEST (PluginState, DisplayValuesAreCleanedOnRestore)
{
    OvelinAudioProcessor processor;
    restore (processor, binaryXml (stateXml ("PluginState", "1", parametersXml ("0")
        + "<Display channelMode=\"9\" curveDecay=\"nan\" slope=\"-inf\" fftOrder=\"99\" overlapFactor=\"1\" "
          "smoothing=\"2\" primaryVisible=\"0\" presetName=\"nan\"/>")));

    const auto display = processor.getDisplayState();
    EXPECT_EQ ((int) display.getProperty ("channelMode"), 3);
    EXPECT_FALSE (display.hasProperty ("curveDecay"));
    EXPECT_FALSE (display.hasProperty ("slope"));
    EXPECT_EQ ((int) display.getProperty ("fftOrder"), 14);
    EXPECT_EQ ((int) display.getProperty ("overlapFactor"), 2);
    EXPECT_EQ ((int) display.getProperty ("smoothing"), 2);
    EXPECT_FALSE (processor.isPrimaryVisible());
    EXPECT_EQ (display.getProperty ("presetName").toString(), juce::String ("nan")) << "a name is text, not a number";
}

// The host may save on any thread while the editor replaces the display state: every saved
// display child must be one whole tree, never a mix of two.
TEST (PluginState, SavingOnAnotherThreadNeverSeesAHalfReplacedDisplayState)
{
    OvelinAudioProcessor processor;
    std::atomic<bool> running { true };
    std::atomic<int> saves { 0 }, torn { 0 };

    std::thread host ([&] {
        while (running.load())
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8));
            if (xml == nullptr)
            {
                ++torn;
                continue;
            }
            if (const auto* display = xml->getChildByName ("Display"); display != nullptr && display->getNumAttributes() > 0)
            {
                const auto stamp = display->getStringAttribute ("presetName");
                for (const auto* property : displayProperties)
                    if (display->getStringAttribute (property) != stamp)
                        ++torn;
            }
            ++saves;
        }
    });

    for (int i = 0; saves.load() < 200 || i < 2000; ++i)
    {
        juce::ValueTree display ("Display");
        for (const auto* property : displayProperties)
            display.setProperty (property, i, nullptr);
        display.setProperty ("presetName", juce::String (i), nullptr);
        processor.replaceDisplayState (display);
    }
    running = false;
    host.join();
    EXPECT_EQ (torn.load(), 0);
}

namespace
{
/** An editor that, asked to sync, writes a marker into the processor's display state. */
class SyncingEditor : public juce::AudioProcessorEditor, public IDisplayStateSync
{
public:
    explicit SyncingEditor (OvelinAudioProcessor& p) : juce::AudioProcessorEditor (p), owner (p) { setSize (10, 10); }

    void syncDisplayStateToProcessor() override
    {
        ++syncs;
        juce::ValueTree display ("Display");
        display.setProperty ("presetName", "from the editor", nullptr);
        owner.replaceDisplayStateIfCurrent (display, owner.getStateGeneration());
    }

    OvelinAudioProcessor& owner;
    std::atomic<int> syncs { 0 };
};

class ProcessorWithSyncingEditor : public OvelinAudioProcessor
{
public:
    juce::AudioProcessorEditor* createEditor() override { return new SyncingEditor (*this); }
};
} // namespace

TEST (PluginState, OpenEditorRefreshesTheDisplayStateOnlyOnTheMessageThread)
{
    ProcessorWithSyncingEditor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto* syncing = dynamic_cast<SyncingEditor*> (editor.get());
    ASSERT_NE (syncing, nullptr);

    std::thread host ([&] { juce::MemoryBlock block; processor.getStateInformation (block); });
    host.join();
    EXPECT_EQ (syncing->syncs.load(), 0) << "not from another thread";
    EXPECT_FALSE (processor.getDisplayState().hasProperty ("presetName"));

    const auto block = saveState (processor);
    EXPECT_EQ (syncing->syncs.load(), 1);
    EXPECT_TRUE (juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8).contains ("from the editor"));

    processor.editorBeingDeleted (editor.get());
    editor.reset();
}

TEST (PluginState, EditorCopyWaitsForTheRestoredGeneration)
{
    OvelinAudioProcessor processor;
    const int adopted = processor.getStateGeneration();

    juce::ValueTree mine ("Display");
    mine.setProperty ("viewMode", 1, nullptr);
    EXPECT_TRUE (processor.replaceDisplayStateIfCurrent (mine, adopted));

    restore (processor, binaryXml (stateXml ("PluginState", "1", parametersXml ("0") + "<Display viewMode=\"2\"/>")));
    EXPECT_FALSE (processor.replaceDisplayStateIfCurrent (mine, adopted)) << "an editor that has not adopted the restore";
    EXPECT_EQ ((int) processor.getDisplayState().getProperty ("viewMode"), 2);
    EXPECT_TRUE (processor.replaceDisplayStateIfCurrent (mine, processor.getStateGeneration()));
    EXPECT_TRUE (ovelin::test::runPosted()); // the restore's change message is delivered here, not in a later test
}

// A restore hands no display property to the DSP itself: only an editor applying the
// restored display state changes the channel mode.
TEST (PluginState, RestoreWithoutEditorKeepsTheDspChannelMode)
{
    OvelinAudioProcessor processor;
    processor.setChannelMode (1);
    restore (processor, binaryXml (stateXml ("PluginState", "1", parametersXml ("0") + "<Display channelMode=\"3\"/>")));
    EXPECT_EQ (processor.getDsp().getChannelMode(), 1);
    EXPECT_EQ ((int) processor.getDisplayState().getProperty ("channelMode"), 3);
    EXPECT_TRUE (ovelin::test::runPosted()); // the restore's change message is delivered here, not in a later test
}

// A hostile session may hold a display child of any size. Reading the block's text is what
// every restore pays; a block beyond the limits is refused while it is still that text's
// elements, counted, and never turned into a tree first (a tree of 10,000 children took as
// long again as the reading and kept that much more memory).
TEST (PluginState, BlocksBeyondTheLimitsAreRefusedBeforeATreeIsBuiltAndChangeNothing)
{
    namespace Blocks = ovelin::test::StateBlocks;
    using ovelin::test::AllocationCounter;

    // A real state to compare with, then blocks around it that pass every other check.
    OvelinAudioProcessor source;
    for (const auto& [id, value] : changedValues)
        setPlain (source, id, value);
    source.replaceDisplayState (capturedDisplay());
    const auto realBlock = saveState (source);
    const auto real = Blocks::xmlOf (realBlock);
    ASSERT_NE (real, nullptr);
    const auto realSize = (int) realBlock.getSize();

    const struct { const char* what; juce::MemoryBlock block; bool taken; } cases[] = {
        { "a display child with 10,000 children", Blocks::withDisplayChildren (*real, 10000, "Display"), false },
        { "an older display child with 10,000 children", Blocks::withDisplayChildren (*real, 10000, "DisplaySettings"), false },
        { "a display child with one child too many",
          Blocks::withDisplayChildren (*real, PluginState::maxDisplayEntries + 1, "Display"), false },
        { "a display child with 257 attributes", Blocks::withDisplayAttributesBeyondTheLimit (*real), false },
        { "a block above 1 MiB", Blocks::withPadding (*real, PluginState::maxBlockBytes - realSize), false },
        { "a display child with 256 children", Blocks::withDisplayChildren (*real, PluginState::maxDisplayEntries, "Display"), true },
        { "a block just under 1 MiB", Blocks::withPadding (*real, PluginState::maxBlockBytes - realSize - 64), true },
    };

    // The count of the display child's elements keeps its own list of the elements still to
    // visit, which grows by doubling to at most maxDisplayEntries + 1 entries: nine or ten
    // allocations, however many children the block holds. A tree built before the count adds
    // at least one per element: 15 for the real state alone (the root, the parameters and
    // their twelve values, the display child), and one more per child of the display child.
    constexpr std::int64_t countingAllocations = 12;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OvelinAudioProcessor target;
        setPlain (target, "gain", -9.0f);
        auto display = juce::ValueTree ("Display");
        display.setProperty ("viewMode", 2, nullptr);
        target.replaceDisplayState (display);

        if (c.taken)
        {
            restore (target, c.block);
            EXPECT_EQ (target.getStateGeneration(), 1);
            EXPECT_EQ (plain (target, "gain"), -12.5f);
            continue;
        }

        // Once before counting: the first reading of a name enters it in the framework's
        // string pool, an allocation every later reading is spared.
        restore (target, c.block);

        const auto refusing = AllocationCounter::allocationsMadeBy ([&] { restore (target, c.block); });
        std::unique_ptr<juce::XmlElement> read;
        const auto reading = AllocationCounter::allocationsMadeBy ([&] { read = SafeXmlReader::parseBytes (Blocks::textOf (c.block)); });

        if (c.block.getSize() > (size_t) PluginState::maxBlockBytes)
        {
            ASSERT_NE (read, nullptr); // it would parse: only its size refuses it
            EXPECT_EQ (refusing, 0) << "refused on its size alone, before any of it is read";
        }
        else
        {
            ASSERT_NE (read, nullptr);
            EXPECT_LE (refusing, reading + countingAllocations) << "reading alone makes " << reading << " allocations";
        }

        EXPECT_EQ (target.getStateGeneration(), 0);
        EXPECT_EQ (plain (target, "gain"), -9.0f);
        EXPECT_TRUE (target.getDisplayState().isEquivalentTo (display));
    }
}

TEST (PluginState, NumbersReadBackExactly)
{
    // JUCE wrote 1234567.8901234567 as 1234567.890123457, and its own reading of text turns
    // -0 into 0 and anything below 1e-308 into 0.
    const double written[] = { 1.0e-300, 1234567.8901234567, 0.1, -0.0, 3.4028234663852886e38, 3.4028235677973366e38,
                               1.1754943508222875e-38, 1.0e39, -5.0e-324, 1.7976931348623157e308 };
    using ovelin::test::sameBits;

    for (const auto& [decay, slope] : ovelin::test::extremeDecayAndSlope)
    {
        SCOPED_TRACE (juce::String (decay, 17) + ", " + juce::String (slope, 17));
        OvelinAudioProcessor source;
        auto display = capturedDisplay();
        display.setProperty ("curveDecay", decay, nullptr);
        display.setProperty ("slope", slope, nullptr);
        ovelin::test::setNumberProperties (display, written);
        source.replaceDisplayState (display);
        const auto block = saveState (source);

        // The text in the block is exact for every number...
        const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8));
        ASSERT_NE (xml, nullptr);
        const auto* displayXml = xml->getChildByName ("Display");
        ASSERT_NE (displayXml, nullptr);
        ovelin::test::expectExactNumberAttributes (*displayXml, written);

        // ... and the restored display numbers are the very same.
        OvelinAudioProcessor target;
        restore (target, block);
        ASSERT_EQ (target.getStateGeneration(), 1);
        EXPECT_TRUE (sameBits ((double) target.getDisplayState().getProperty ("curveDecay"), decay));
        EXPECT_TRUE (sameBits ((double) target.getDisplayState().getProperty ("slope"), slope));

        // Parameters are floats: each comes back as the same float.
        for (const auto& [id, value] : changedValues)
            setPlain (source, id, value);
        OvelinAudioProcessor again;
        restore (again, saveState (source));
        for (const auto& [id, value] : changedValues)
        {
            if (std::strcmp (id, "testSignalEnable") == 0)
                continue; // always off after a restore
            EXPECT_EQ (plain (again, id), plain (source, id)) << id;
        }
    }
}

// Hosts compare state blocks to tell whether a session changed. A restore switches the test
// signal off and keeps the other values as it read them; every save after it, and a save after
// the host restored what it saved, must give the same bytes, in the form a fresh save writes.
TEST (PluginState, SavesAfterARestoreAreByteForByteEqual)
{
    OvelinAudioProcessor source;
    for (const auto& [id, value] : changedValues)
        setPlain (source, id, value);
    source.replaceDisplayState (capturedDisplay());

    OvelinAudioProcessor target;
    restore (target, saveState (source));
    const auto first = saveState (target);
    // The parameter state's own timer gets some turns; nothing it does may change the bytes.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (saveState (target), first);

    restore (target, first);
    EXPECT_EQ (saveState (target), first) << "the host reloads what it saved";

    // The same values set by hand, never restored, save the same bytes.
    OvelinAudioProcessor fresh;
    for (const auto& [id, value] : changedValues)
        setPlain (fresh, id, juce::String (id) == "testSignalEnable" ? 0.0f : value);
    fresh.replaceDisplayState (target.getDisplayState());
    EXPECT_EQ (saveState (fresh), first);
}
