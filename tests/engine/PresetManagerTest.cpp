/*
 * Tests a preset manager that saves the processor's parameters and an editor display state as XML
 * files in a preset folder, lists them, and loads, deletes and resets them. It also tracks whether
 * the current state differs from the last clean one. A fake editor display is wired to the
 * manager's capture and apply callbacks, so tests can change display properties directly and
 * inspect what a load applied. The fixture deletes the preset folder before building each manager
 * and counts the manager's parameter-replaced notifications. Cases cover the file format, name
 * checks, malformed and special files, full disks and exact round trips of numbers.
 */
#include "engine/OvelinAudioProcessor.h"
#include "engine/PresetManager.h"
#include "platform/Folders.h"
#include "support/AllocationCounter.h"
#include "support/ExactNumbers.h"
#include "support/FileSizeLimit.h"
#include "support/HangGuard.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
// The editor's side of the display state as the preset manager sees it: controls that hold
// typed values (ints, bools, a float decay), apply only the properties a tree holds and
// capture all seventeen.
class FakeEditorDisplay
{
public:
    // Applying the defaults fills all three value sets before any test runs, so applyCount starts
    // at 1 and tests compare against a saved count rather than zero.
    FakeEditorDisplay() { apply (createDefaultDisplayState()); }

    // Records the call and a copy of the tree, then sorts each property by name into floats, flags
    // or ints. A name that is neither float nor flag and is absent from the default state is
    // ignored, so stray attributes from a file never reach the controls.
    void apply (const juce::ValueTree& tree)
    {
        ++applyCount;
        // A deep copy, so lastApplied keeps the tree exactly as applied even if the caller changes
        // its own tree afterwards.
        lastApplied = tree.createCopy();

        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);
            const auto value = tree.getProperty (name);

            // The var goes to double and is then narrowed to float, as a float control would hold
            // it; "0.85" from a file becomes the float nearest 0.85.
            if (name == juce::Identifier ("curveDecay") || name == juce::Identifier ("slope"))
                floats.set (name, (float) (double) value);
            else if (isFlag (name))
                flags.set (name, (bool) value);
            else if (createDefaultDisplayState().hasProperty (name))
                ints.set (name, (int) value);
        }
    }

    // Starts from the default tree, so the result has the seventeen properties in default order,
    // each overwritten by the stored typed value. Floats are widened back to double: the default
    // decay 0.95f is captured as 0.949999988079071, not 0.95.
    juce::ValueTree capture() const
    {
        auto tree = createDefaultDisplayState();

        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);

            if (floats.contains (name))
                tree.setProperty (name, (double) (float) floats[name], nullptr);
            else if (flags.contains (name))
                tree.setProperty (name, (bool) flags[name], nullptr);
            else if (ints.contains (name))
                tree.setProperty (name, (int) ints[name], nullptr);
        }

        return tree;
    }

    // The lambdas capture this, so the display must outlive the manager; the fixture declares the
    // display before the manager and resets the manager in TearDown.
    void connect (PresetManager& manager)
    {
        manager.captureDisplayState = [this] { return capture(); };
        manager.applyDisplayState = [this] (const juce::ValueTree& t) { apply (t); };
    }

    // The five properties held as booleans; every other known property except the two floats is
    // held as an int.
    static bool isFlag (const juce::Identifier& name)
    {
        for (const auto* flag : { "spectralColoring", "primaryVisible", "secondaryVisible", "ghostVisible", "wtfReassign" })
            if (name == juce::Identifier (flag))
                return true;

        return false;
    }

    // Keyed by property name; tests set these directly to simulate a user editing a control,
    // without going through apply.
    juce::NamedValueSet ints, flags, floats;
    juce::ValueTree lastApplied;
    // Counts every apply, the constructor's included, so tests can prove a failed load applied
    // nothing.
    int applyCount = 0;
};

// Every file below HOME with its size and modification time, to show what a call wrote.
juce::StringArray listTree (const juce::File& root)
{
    // Walks recursively, directories included, and records path, size and modification time in
    // milliseconds. Two snapshots therefore differ if any file was added, removed, resized or
    // rewritten.
    juce::StringArray entries;

    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
        entries.add (entry.getFile().getFullPathName() + " " + juce::String (entry.getFileSize())
                     + " " + juce::String (entry.getModificationTime().toMilliseconds()));

    // Case-sensitive sort, so snapshots compare regardless of walk order.
    entries.sort (false);
    return entries;
}

float plainValue (OvelinAudioProcessor& processor, const char* id)
{
    // The raw value is in the parameter's own units, not the normalised 0..1 range.
    return processor.parameters.getRawParameterValue (id)->load();
}

void setPlainValue (OvelinAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    // Converting to 0..1 first makes the value pass through the range's snapping as a host or
    // control would, and notifies listeners such as the manager.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

class PresetManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Removing the folder first means the manager's constructor has to recreate it, and
        // listing starts empty.
        Folders::getPresetFolder().deleteRecursively();
        // The manager is built from the processor's parameters after the processor exists; the
        // display is connected only once the manager is.
        manager = std::make_unique<PresetManager> (processor.parameters);
        display.connect (*manager);
        manager->onParametersReplaced = [this] { ++parametersReplacedCount; };
    }

    // Releases the manager, then removes every file the test wrote so the next test starts with no
    // presets.
    void TearDown() override
    {
        manager.reset();
        Folders::getPresetFolder().deleteRecursively();
    }

    juce::File presetFile (const juce::String& fileName) const { return Folders::getPresetFolder().getChildFile (fileName); }

    void writePreset (const juce::String& fileName, const juce::String& text) const
    {
        ASSERT_TRUE (presetFile (fileName).replaceWithText (text));
    }

    // Builds the entry the list would give for a name: the name plus name.xml in the preset
    // folder.
    PresetInfo entry (const juce::String& name) const { return { name, presetFile (name + ".xml") }; }

    // Declared first, so it is constructed before and destroyed after the manager that uses its
    // parameters.
    OvelinAudioProcessor processor;
    FakeEditorDisplay display;
    std::unique_ptr<PresetManager> manager;
    int parametersReplacedCount = 0;
};

// A preset written by hand in the documented format: CRLF line ends, the declaration, the
// parameters as PARAM elements, the display attributes. Gain and the test-signal level are
// missing, so they take their defaults.
const char* const handWrittenPreset =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "\r\n"
    "<Preset>\r\n"
    "  <Parameters>\r\n"
    "    <PARAM id=\"dryWet\" value=\"35.0\"/>\r\n"
    "    <PARAM id=\"bypass\" value=\"1.0\"/>\r\n"
    "    <PARAM id=\"outputPrimaryEnable\" value=\"1.0\"/>\r\n"
    "    <PARAM id=\"outputSecondaryEnable\" value=\"0.0\"/>\r\n"
    "    <PARAM id=\"transientLength\" value=\"2.5\"/>\r\n"
    "    <PARAM id=\"testSignalEnable\" value=\"0.0\"/>\r\n"
    "    <PARAM id=\"testSignalType\" value=\"3.0\"/>\r\n"
    "    <PARAM id=\"testSignalFreq\" value=\"440.0\"/>\r\n"
    "    <PARAM id=\"testSignalStereoMode\" value=\"2.0\"/>\r\n"
    "    <PARAM id=\"testSignalSweepRate\" value=\"20.0\"/>\r\n"
    "  </Parameters>\r\n"
    "  <Display channelMode=\"1\" viewMode=\"2\" vScale=\"3\" timeDivision=\"4\" spectralColoring=\"1\"\r\n"
    "           primaryVisible=\"1\" secondaryVisible=\"0\" ghostVisible=\"0\" wtfFftIndex=\"2\"\r\n"
    "           wtfScrollSpeed=\"1\" wtfReassign=\"0\" wtfColorScheme=\"3\" fftOrder=\"11\" overlapFactor=\"8\"\r\n"
    "           curveDecay=\"0.85\" slope=\"4.5\" smoothing=\"2\"/>\r\n"
    "</Preset>\r\n";

// --- The default display state ------------------------------------------------------------

TEST (DefaultDisplayState, HoldsTheSeventeenPropertiesInOrder)
{
    const auto tree = createDefaultDisplayState();
    EXPECT_EQ (tree.getType(), juce::Identifier ("Display"));

    // Properties are compared by position as well as value, so a reordered default state fails
    // here.
    const std::pair<const char*, juce::var> expected[] = {
        { "channelMode", 0 }, { "viewMode", 0 }, { "vScale", 1 }, { "timeDivision", 2 },
        { "spectralColoring", false }, { "primaryVisible", true }, { "secondaryVisible", true },
        { "ghostVisible", true }, { "wtfFftIndex", 1 }, { "wtfScrollSpeed", 2 }, { "wtfReassign", true },
        { "wtfColorScheme", 0 }, { "fftOrder", 13 }, { "overlapFactor", 4 },
        { "curveDecay", 0.949999988079071 }, { "slope", 0.0 }, { "smoothing", 0 },
    };

    ASSERT_EQ (tree.getNumProperties(), (int) std::size (expected));

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        EXPECT_EQ (tree.getPropertyName (i).toString(), expected[i].first) << "position " << i;
        EXPECT_EQ (tree.getProperty (expected[i].first), expected[i].second) << expected[i].first;
    }

    // The decay is stored as a double holding the float 0.95f widened, which is why the expected
    // value above is 0.949999988079071.
    EXPECT_TRUE (tree.getProperty ("curveDecay").isDouble());
    EXPECT_EQ ((double) tree.getProperty ("curveDecay"), (double) 0.95f);
}

// --- Save, list, load, delete, reset -----------------------------------------------------

TEST_F (PresetManagerTest, FolderIsCreatedInTheConfigFolder)
{
    // The folder sits under the temporary HOME's config folder, and constructing the manager
    // creates it.
    EXPECT_EQ (manager->getPresetFolder(),
               juce::File (ovelin::test::tempHome()).getChildFile (".config/Kestrune/Ovelin/Presets"));
    EXPECT_TRUE (manager->getPresetFolder().isDirectory());
    // A fresh manager names its state Init and counts it as clean.
    EXPECT_EQ (manager->getCurrentPresetName(), "Init");
    EXPECT_FALSE (manager->isModified());
}

TEST_F (PresetManagerTest, SaveWritesThePresetFormatAndLoadBringsItBack)
{
    setPlainValue (processor, "gain", -12.0f);
    setPlainValue (processor, "dryWet", 50.0f);
    setPlainValue (processor, "bypass", 1.0f);
    display.ints.set ("fftOrder", 11);
    display.floats.set ("curveDecay", 0.85f);

    // The name is trimmed before use, so "  Bass  " is saved as Bass.xml and becomes the current
    // name.
    ASSERT_TRUE (manager->savePreset ("  Bass  "));
    EXPECT_EQ (manager->getCurrentPresetName(), "Bass");
    EXPECT_FALSE (manager->isModified());

    const auto file = presetFile ("Bass.xml");
    ASSERT_TRUE (file.existsAsFile());
    const auto text = file.loadFileAsString();
    // The declaration ends with CRLF and no DOCTYPE is written.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_FALSE (text.contains ("DOCTYPE"));

    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Preset"));
    EXPECT_EQ (xml->getNumAttributes(), 0);
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_TRUE (xml->getChildElement (0)->hasTagName ("Parameters"));
    // One PARAM element per parameter: the ten in the hand-written preset plus gain and the
    // test-signal level.
    EXPECT_EQ (xml->getChildElement (0)->getNumChildElements(), 12);
    EXPECT_EQ (xml->getChildElement (0)->getChildByAttribute ("id", "gain")->getDoubleAttribute ("value"), -12.0);
    auto* displayXml = xml->getChildElement (1);
    EXPECT_TRUE (displayXml->hasTagName ("Display"));
    // All seventeen display properties are written as attributes in default order, with booleans
    // as "1" or "0".
    EXPECT_EQ (displayXml->getNumAttributes(), 17);
    EXPECT_EQ (displayXml->getAttributeName (0), "channelMode");
    EXPECT_EQ (displayXml->getIntAttribute ("fftOrder"), 11);
    EXPECT_EQ (displayXml->getStringAttribute ("primaryVisible"), "1");

    // Change everything, then load.
    setPlainValue (processor, "gain", 6.0f);
    setPlainValue (processor, "dryWet", 100.0f);
    setPlainValue (processor, "bypass", 0.0f);
    display.ints.set ("fftOrder", 9);
    display.floats.set ("curveDecay", 0.5f);
    // Any change after a save counts as modified.
    EXPECT_TRUE (manager->isModified());

    const auto list = manager->getPresetList();
    ASSERT_EQ (list.size(), 1);
    EXPECT_EQ (list[0].name, "Bass");
    EXPECT_EQ (list[0].file, file);

    // Loading replaces the parameters once, restores the display through the apply callback, and
    // makes the loaded state the clean one.
    EXPECT_TRUE (manager->loadPreset (list[0]));
    EXPECT_EQ (parametersReplacedCount, 1);
    EXPECT_EQ (plainValue (processor, "gain"), -12.0f);
    EXPECT_EQ (plainValue (processor, "dryWet"), 50.0f);
    EXPECT_EQ (plainValue (processor, "bypass"), 1.0f);
    EXPECT_EQ ((int) display.ints["fftOrder"], 11);
    EXPECT_EQ ((float) display.floats["curveDecay"], 0.85f);
    EXPECT_EQ (manager->getCurrentPresetName(), "Bass");
    EXPECT_FALSE (manager->isModified());
}

TEST_F (PresetManagerTest, SavingUnderAnExistingNameReplacesTheFile)
{
    setPlainValue (processor, "gain", -3.0f);
    ASSERT_TRUE (manager->savePreset ("Same"));
    setPlainValue (processor, "gain", -9.0f);
    // A second save under the same name overwrites the file rather than adding a second preset.
    ASSERT_TRUE (manager->savePreset ("Same"));

    EXPECT_EQ (manager->getPresetList().size(), 1);
    setPlainValue (processor, "gain", 0.0f);
    ASSERT_TRUE (manager->loadPreset (entry ("Same")));
    // The value read back is the one from the later save.
    EXPECT_EQ (plainValue (processor, "gain"), -9.0f);
}

TEST_F (PresetManagerTest, ListHoldsOnlyXmlFilesOfTheFolderSortedIgnoringCase)
{
    // Only regular files ending in .xml count. notes.txt is left out, and so is ".xml", whose name
    // would be empty. The directory Folder.xml and a file in a subfolder are left out too.
    for (const auto* name : { "beta.xml", "Gamma.xml", "Alpha.xml", "My.Bass.xml", "notes.txt", ".xml" })
        writePreset (name, "<Preset/>");

    ASSERT_TRUE (presetFile ("Folder.xml").createDirectory());
    ASSERT_TRUE (presetFile ("Sub").getChildFile ("Nested.xml").create().wasOk());

    juce::StringArray names;
    for (const auto& preset : manager->getPresetList())
    {
        names.add (preset.name);
        EXPECT_EQ (preset.file.getFullPathName(), presetFile (preset.name + ".xml").getFullPathName());
    }

    // Sorted ignoring case (Alpha before beta before Gamma); only the final .xml is dropped, so
    // My.Bass keeps its inner dot.
    EXPECT_EQ (names.joinIntoString ("|"), "Alpha|beta|Gamma|My.Bass");
}

TEST_F (PresetManagerTest, DeleteRemovesTheFileAndRenamesTheCurrentPresetOnly)
{
    ASSERT_TRUE (manager->savePreset ("Keep"));
    ASSERT_TRUE (manager->savePreset ("Current"));
    setPlainValue (processor, "gain", -1.0f); // modified before the delete

    // Deleting another preset leaves the current name alone.
    EXPECT_TRUE (manager->deletePreset (entry ("Keep")));
    EXPECT_FALSE (presetFile ("Keep.xml").exists());
    EXPECT_EQ (manager->getCurrentPresetName(), "Current");

    // Deleting the current preset renames the state Init.
    EXPECT_TRUE (manager->deletePreset (entry ("Current")));
    EXPECT_EQ (manager->getCurrentPresetName(), "Init");
    EXPECT_TRUE (manager->isModified()) << "a delete does not clear the modified flag";

    EXPECT_FALSE (manager->deletePreset (entry ("Current"))) << "already gone";
    // A preset whose file is an empty File cannot be deleted.
    EXPECT_FALSE (manager->deletePreset ({ "Empty", juce::File() }));
}

TEST_F (PresetManagerTest, DeleteRefusesEverythingButPresetFilesOfTheFolder)
{
    const juce::File home (ovelin::test::tempHome());
    const auto outside = home.getChildFile ("precious.xml");
    ASSERT_TRUE (outside.replaceWithText ("<keep/>"));
    ASSERT_TRUE (presetFile ("Folder.xml").createDirectory());
    writePreset ("readme.txt", "text");

    // Delete only removes .xml files directly in the preset folder: a file elsewhere in HOME, a
    // directory, a text file and a path climbing out with .. are all refused.
    EXPECT_FALSE (manager->deletePreset ({ "precious", outside }));
    EXPECT_FALSE (manager->deletePreset ({ "Folder", presetFile ("Folder.xml") }));
    EXPECT_FALSE (manager->deletePreset ({ "readme", presetFile ("readme.txt") }));
    EXPECT_FALSE (manager->deletePreset ({ "escape", presetFile ("../../precious.xml") }));

    // Each refused target is still there afterwards.
    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_TRUE (presetFile ("Folder.xml").isDirectory());
    EXPECT_TRUE (presetFile ("readme.txt").existsAsFile());
    // The file outside the preset folder is not removed by TearDown, so it is deleted here.
    outside.deleteFile();
}

TEST_F (PresetManagerTest, ResetBringsEveryParameterAndTheDisplayToTheirDefaults)
{
    // Test-signal parameters are changed too, and the state is saved so the current name is no
    // longer Init before the reset.
    setPlainValue (processor, "gain", -20.0f);
    setPlainValue (processor, "testSignalLevelDb", -6.0f);
    setPlainValue (processor, "testSignalType", 2.0f);
    display.ints.set ("viewMode", 2);
    ASSERT_TRUE (manager->savePreset ("Something"));

    manager->resetToInit();

    // Every parameter must be ranged and sit exactly at its default normalised value after the
    // reset.
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getValue(), ranged->getDefaultValue()) << ranged->paramID;
    }

    // The display receives the full default tree, and the state is renamed Init and clean.
    EXPECT_TRUE (display.lastApplied.isEquivalentTo (createDefaultDisplayState()));
    EXPECT_EQ ((int) display.ints["viewMode"], 0);
    EXPECT_EQ (manager->getCurrentPresetName(), "Init");
    EXPECT_FALSE (manager->isModified());
}

// --- Modified tracking -----------------------------------------------------------------------

TEST_F (PresetManagerTest, ModifiedFollowsParametersAndCapturedDisplayProperties)
{
    // Setting a name makes the current parameters and captured display the clean baseline.
    manager->setCurrentPresetName ("Restored");
    EXPECT_EQ (manager->getCurrentPresetName(), "Restored");
    EXPECT_FALSE (manager->isModified());

    // A display change counts as modified, and putting it back makes the state clean again.
    display.flags.set ("ghostVisible", false);
    EXPECT_TRUE (manager->isModified());
    display.flags.set ("ghostVisible", true);
    EXPECT_FALSE (manager->isModified()) << "back to the clean display state";

    setPlainValue (processor, "testSignalFreq", 500.0f); // a test-signal parameter counts too
    EXPECT_TRUE (manager->isModified());

    // An empty name falls back to Init and also resets the baseline, so the test-signal change
    // above is no longer a change.
    manager->setCurrentPresetName ("");
    EXPECT_EQ (manager->getCurrentPresetName(), "Init");
    EXPECT_FALSE (manager->isModified());
}

// A control that puts a value back goes through 0..1 and the step snapping, which for the
// skewed frequency range lands a float step beside about one value in a hundred: that is no
// change. The smallest step a control makes (for the continuous frequency, half a hertz) is one.
TEST_F (PresetManagerTest, AParameterPutBackIsNotAChangeAndTheSmallestStepIs)
{
    struct Case
    {
        const char* id;
        float smallestStep;
    };
    // The smallest step each control can make, in the parameter's own units.
    const Case cases[] = {
        { "transientLength", 0.1f }, { "gain", 0.1f },              { "dryWet", 1.0f },
        { "testSignalFreq", 0.5f },  { "testSignalLevelDb", 0.1f }, { "testSignalSweepRate", 0.5f },
    };
    constexpr int valuesPerParameter = 500;
    // A fixed seed, so each run tries the same 500 values per parameter.
    juce::Random random (30);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* parameter = processor.parameters.getParameter (c.id);
        // The range end decides the step direction, so a clean value at the top steps down and
        // stays in range.
        const auto top = parameter->getNormalisableRange().end;
        int putBackModified = 0, stepUnmodified = 0;

        for (int i = 0; i < valuesPerParameter; ++i)
        {
            // A random normalised value becomes the new clean baseline once the name is set.
            parameter->setValueNotifyingHost (random.nextFloat());
            manager->setCurrentPresetName ("Clean");
            const auto clean = plainValue (processor, c.id);

            // Writing the same plain value back goes through convertTo0to1 and snapping, and must
            // not count as a change.
            setPlainValue (processor, c.id, clean);
            putBackModified += manager->isModified() ? 1 : 0;

            // Steps up by the smallest step unless that passes the top, in which case it steps
            // down.
            setPlainValue (processor, c.id, clean + c.smallestStep <= top ? clean + c.smallestStep : clean - c.smallestStep);
            stepUnmodified += manager->isModified() ? 0 : 1;
            // Returning to the clean value must clear the modified state again.
            setPlainValue (processor, c.id, clean);
            putBackModified += manager->isModified() ? 1 : 0;
        }

        // Both counts summed over all 500 values must stay zero for every parameter.
        EXPECT_EQ (putBackModified, 0);
        EXPECT_EQ (stepUnmodified, 0);
    }

    // After a load the preset's values are the clean ones, and a default is a change.
    writePreset ("Hand.xml", handWrittenPreset);
    // The loaded 2.5 ms becomes the clean value, so setting 1.0 is a change and 2.5 is not.
    ASSERT_TRUE (manager->loadPreset (entry ("Hand")));
    setPlainValue (processor, "transientLength", 1.0f);
    EXPECT_TRUE (manager->isModified()) << "the default is not the preset's 2.5 ms";
    setPlainValue (processor, "transientLength", 2.5f);
    EXPECT_FALSE (manager->isModified());
}

TEST_F (PresetManagerTest, HostAutomationOnTheAudioThreadMarksModifiedWithoutAllocating)
{
    using ovelin::test::AllocationCounter;
    manager->setCurrentPresetName ("Any");
    auto* gain = processor.parameters.getParameter ("gain");

    // Changes gain from a second thread marked as the audio thread; the counter is reset inside
    // that thread so only the parameter change is counted.
    std::thread audio ([gain]
    {
        AllocationCounter::ScopedAudioThread marked;
        AllocationCounter::reset();
        gain->setValueNotifyingHost (0.25f);
    });
    // Joining makes the flag set on the audio thread visible to the checks below.
    audio.join();

    // The parameter notification that marks the state modified made no heap allocation or free on
    // the audio thread.
    EXPECT_EQ (AllocationCounter::allocations(), 0);
    EXPECT_EQ (AllocationCounter::frees(), 0);
    EXPECT_TRUE (manager->isModified());
}

TEST_F (PresetManagerTest, WithoutADisplayCallbackOnlyParametersCount)
{
    // With no display callbacks only parameters decide the modified state.
    manager->captureDisplayState = nullptr;
    manager->applyDisplayState = nullptr;
    manager->setCurrentPresetName ("Plain");
    EXPECT_FALSE (manager->isModified());

    ASSERT_TRUE (manager->savePreset ("Plain"));
    const auto xml = juce::parseXML (presetFile ("Plain.xml"));
    ASSERT_NE (xml, nullptr);
    // A save without a capture callback writes the default display state; false means attribute
    // order must match too.
    EXPECT_TRUE (xml->getChildByName ("Display")->isEquivalentTo (createDefaultDisplayState().createXml().get(), false));
}

// --- Preset files from outside --------------------------------------------------------------

TEST_F (PresetManagerTest, AHandWrittenPresetLoadsAndIsNotModifiedAfterwards)
{
    // Gain and the test-signal level are set away from their defaults first, to show that
    // properties missing from the file reset them.
    writePreset ("Hand.xml", handWrittenPreset);
    setPlainValue (processor, "gain", -30.0f);
    setPlainValue (processor, "testSignalLevelDb", -40.0f);

    ASSERT_TRUE (manager->loadPreset (entry ("Hand")));

    EXPECT_EQ (plainValue (processor, "dryWet"), 35.0f);
    EXPECT_EQ (plainValue (processor, "bypass"), 1.0f);
    EXPECT_EQ (plainValue (processor, "outputSecondaryEnable"), 0.0f);
    EXPECT_NEAR (plainValue (processor, "transientLength"), 2.5f, 1.0e-6f);
    EXPECT_EQ (plainValue (processor, "testSignalType"), 3.0f);
    // A tolerance, because the frequency's skewed continuous range does not reproduce 440 exactly
    // through 0..1.
    EXPECT_NEAR (plainValue (processor, "testSignalFreq"), 440.0f, 0.01f); // continuous, skewed range
    EXPECT_EQ (plainValue (processor, "testSignalStereoMode"), 2.0f);
    EXPECT_EQ (plainValue (processor, "testSignalSweepRate"), 20.0f);
    EXPECT_EQ (plainValue (processor, "gain"), 0.0f) << "missing from the file: the default";
    EXPECT_EQ (plainValue (processor, "testSignalLevelDb"), -18.0f) << "missing from the file: the default";

    EXPECT_EQ ((int) display.ints["channelMode"], 1);
    EXPECT_EQ ((int) display.ints["viewMode"], 2);
    EXPECT_EQ ((int) display.ints["fftOrder"], 11);
    EXPECT_EQ ((int) display.ints["overlapFactor"], 8);
    EXPECT_EQ ((float) display.floats["curveDecay"], 0.85f);
    EXPECT_EQ ((float) display.floats["slope"], 4.5f);
    EXPECT_FALSE ((bool) display.flags["secondaryVisible"]);

    EXPECT_EQ (manager->getCurrentPresetName(), "Hand");
    // The load captures the display the fake now holds, so the float-rounded decay read from the
    // file matches and the state is clean.
    EXPECT_FALSE (manager->isModified()) << "\"0.85\" in the file is the float 0.85 in the editor";
}

TEST_F (PresetManagerTest, AnalysisSettingsMissingFromTheFileKeepTheirCurrentValues)
{
    // The file has a Display element but no Parameters, so the load reports false yet still
    // applies the display.
    writePreset ("NoFft.xml", "<Preset><Display channelMode=\"2\" overlapFactor=\"16\"/></Preset>");
    display.ints.set ("fftOrder", 10);
    display.ints.set ("viewMode", 1);

    EXPECT_FALSE (manager->loadPreset (entry ("NoFft"))) << "no parameters";

    // The applied tree leaves out fftOrder and curveDecay, so the fake keeps their current values,
    // while the missing viewMode is filled in with its default 0.
    EXPECT_FALSE (display.lastApplied.hasProperty ("fftOrder"));
    EXPECT_FALSE (display.lastApplied.hasProperty ("curveDecay"));
    EXPECT_EQ ((int) display.ints["fftOrder"], 10) << "kept";
    EXPECT_EQ ((int) display.ints["overlapFactor"], 16);
    EXPECT_EQ ((int) display.ints["channelMode"], 2);
    EXPECT_EQ ((int) display.ints["viewMode"], 0) << "a missing view property takes its default";
    EXPECT_EQ (manager->getCurrentPresetName(), "NoFft");
    EXPECT_FALSE (manager->isModified()) << "missing optional properties do not count as a change";
}

TEST_F (PresetManagerTest, APresetWithoutDisplayResetsTheAnalysisSettings)
{
    // The file has Parameters but no Display, so the whole default display state is applied:
    // fftOrder returns to 13 and slope to 0.
    writePreset ("ParamsOnly.xml", "<Preset><Parameters><PARAM id=\"gain\" value=\"-6\"/></Parameters></Preset>");
    display.ints.set ("fftOrder", 10);
    display.floats.set ("slope", 3.0f);

    EXPECT_TRUE (manager->loadPreset (entry ("ParamsOnly")));
    EXPECT_TRUE (display.lastApplied.isEquivalentTo (createDefaultDisplayState()));
    EXPECT_EQ ((int) display.ints["fftOrder"], 13);
    EXPECT_EQ ((float) display.floats["slope"], 0.0f);
    EXPECT_EQ (plainValue (processor, "gain"), -6.0f);
}

TEST_F (PresetManagerTest, APresetWithoutParametersLeavesThemAndStillApplies)
{
    // Without Parameters the load returns false, gain stays at -7 and no replaced notification is
    // sent, but the display applies and the name changes.
    writePreset ("DisplayOnly.xml", "<Something><Display viewMode=\"1\"/></Something>"); // the root's name plays no part
    setPlainValue (processor, "gain", -7.0f);
    const auto replacedBefore = parametersReplacedCount;

    EXPECT_FALSE (manager->loadPreset (entry ("DisplayOnly")));
    EXPECT_EQ (plainValue (processor, "gain"), -7.0f);
    EXPECT_EQ (parametersReplacedCount, replacedBefore);
    EXPECT_EQ ((int) display.ints["viewMode"], 1);
    EXPECT_EQ (manager->getCurrentPresetName(), "DisplayOnly");
    EXPECT_FALSE (manager->isModified());
}

TEST_F (PresetManagerTest, ElementNamesAreMatchedIgnoringCase)
{
    // Lowercase "preset" and "parameters" and uppercase "DISPLAY" are all found.
    writePreset ("Case.xml", "<preset><parameters><PARAM id=\"gain\" value=\"-4\"/></parameters>"
                             "<DISPLAY viewMode=\"2\"/></preset>");

    EXPECT_TRUE (manager->loadPreset (entry ("Case")));
    EXPECT_EQ (plainValue (processor, "gain"), -4.0f);
    EXPECT_EQ ((int) display.ints["viewMode"], 2);
    // Loading from a lowercase element does not rename the parameter tree's own type.
    EXPECT_EQ (processor.parameters.state.getType(), juce::Identifier ("Parameters"))
        << "the parameter tree keeps its own type";
}

TEST_F (PresetManagerTest, StoredValuesAreLimitedAndUnusableOnesCountAsMissing)
{
    // Out-of-range numbers are limited, while non-finite, non-numeric and unknown entries are
    // treated as missing.
    writePreset ("Wild.xml",
                 "<Preset><Parameters>"
                 "<PARAM id=\"gain\" value=\"500\"/>"
                 "<PARAM id=\"dryWet\" value=\"nan\"/>"
                 "<PARAM id=\"transientLength\" value=\"-inf\"/>"
                 "<PARAM id=\"testSignalFreq\" value=\"1\"/>"
                 "<PARAM id=\"testSignalLevelDb\" value=\"loud\"/>"
                 "<PARAM id=\"unknown\" value=\"3\"/>"
                 "</Parameters>"
                 "<Display fftOrder=\"99\" curveDecay=\"nan\" slope=\"-50\" viewMode=\"inf\"/>"
                 "</Preset>");
    // dryWet and the display values are moved away from defaults so the checks show whether a
    // value came from the file, the default or the current state.
    setPlainValue (processor, "dryWet", 20.0f);
    display.floats.set ("curveDecay", 0.5f);
    display.ints.set ("viewMode", 2);

    EXPECT_TRUE (manager->loadPreset (entry ("Wild")));

    // 500 dB is limited to the top of the gain range, 12.
    EXPECT_EQ (plainValue (processor, "gain"), 12.0f);
    EXPECT_EQ (plainValue (processor, "dryWet"), 100.0f) << "NaN: the default";
    EXPECT_EQ (plainValue (processor, "transientLength"), 1.0f);
    // 1 Hz is raised to the bottom of the frequency range, 20 Hz; "loud" is unusable, so the level
    // takes its default.
    EXPECT_EQ (plainValue (processor, "testSignalFreq"), 20.0f);
    EXPECT_EQ (plainValue (processor, "testSignalLevelDb"), -18.0f);

    // fftOrder 99 is limited to 14 and slope -50 to -9.
    EXPECT_EQ ((int) display.ints["fftOrder"], 14);
    EXPECT_EQ ((float) display.floats["slope"], -9.0f);
    EXPECT_EQ ((float) display.floats["curveDecay"], 0.5f) << "a NaN analysis setting keeps the current one";
    EXPECT_EQ ((int) display.ints["viewMode"], 0) << "a non-finite view property takes its default";

    // No stored parameter value may be NaN or infinite after the load.
    for (const auto& child : processor.parameters.copyState())
        EXPECT_TRUE (std::isfinite ((float) child.getProperty ("value"))) << child.getProperty ("id").toString();
}

TEST_F (PresetManagerTest, AnUnusableFileChangesNothing)
{
    // A file outside the preset folder that an external entity below tries to pull into the
    // preset.
    const juce::File secret = juce::File (ovelin::test::tempHome()).getChildFile ("secret-preset.xml");
    ASSERT_TRUE (secret.replaceWithText ("<Parameters><PARAM id=\"gain\" value=\"-50\"/></Parameters>"));

    // Garbage, a truncated document, a DOCTYPE with an external entity, 50000 nested elements, 2
    // MiB of whitespace and an empty file.
    const juce::String cases[] = {
        "not xml at all",
        "<Preset><Parameters><PARAM id=\"gain\" value=\"-50\"/>",                   // truncated
        "<!DOCTYPE Preset [<!ENTITY p SYSTEM \"" + secret.getFullPathName() + "\">]><Preset>&p;</Preset>",
        "<Preset>" + juce::String::repeatedString ("<a>", 50000) + "</Preset>",   // nested too deep
        "<Preset>" + juce::String::repeatedString (" ", 2 * 1024 * 1024) + "</Preset>",
        "",
    };

    // A save followed by a gain change gives a named, modified state that any accidental partial
    // load would disturb.
    ASSERT_TRUE (manager->savePreset ("Before"));
    setPlainValue (processor, "gain", -2.0f);
    const auto appliedBefore = display.applyCount;

    for (const auto& text : cases)
    {
        writePreset ("Bad.xml", text);
        // Each bad file is refused, leaving the parameters, the display, the name and the modified
        // flag as they were.
        EXPECT_FALSE (manager->loadPreset (entry ("Bad"))) << text.substring (0, 40);
        EXPECT_EQ (plainValue (processor, "gain"), -2.0f);
        EXPECT_EQ (display.applyCount, appliedBefore);
        EXPECT_EQ (manager->getCurrentPresetName(), "Before");
        EXPECT_TRUE (manager->isModified());
    }

    // A preset whose file does not exist is refused too.
    EXPECT_FALSE (manager->loadPreset (entry ("DoesNotExist")));
}

// --- Names ----------------------------------------------------------------------------------------

TEST_F (PresetManagerTest, HostileNamesAreRefusedAndNothingIsWritten)
{
    ASSERT_TRUE (manager->savePreset ("Current"));
    const juce::File home (ovelin::test::tempHome());
    // A snapshot of every file under HOME, so any write made while refusing a name shows up below.
    const auto before = listTree (home);

    // Traversal, separators, a leading dot or tilde, a trailing dot, control characters, device
    // names in any case or with an extension, reserved punctuation, one character over
    // maxNameLength, and a name long in bytes.
    const juce::String names[] = {
        "", "   ", "../escape", "..", "a..b", "a/b", "/tmp/abs", "a\\b", "..\\up", ".hidden", "~home", "trailing.",
        "bad\x01name", juce::String ("tab\tname"), juce::String::charToString (0x85) + "nel",
        "CON", "con", "Nul.txt", "com1", "LPT9", "what?", "a:b", "star*", "pipe|", "<tag>", "quote\"",
        juce::String::repeatedString ("n", PresetManager::maxNameLength + 1),
        juce::String::repeatedString (juce::String::charToString (0x1f600), 70), // 280 bytes of UTF-8
    };

    for (const auto& name : names)
    {
        // Each name is checked after trimming, as savePreset trims.
        EXPECT_FALSE (PresetManager::isValidPresetName (name.trim())) << name;
        EXPECT_FALSE (manager->savePreset (name)) << name;
        EXPECT_EQ (manager->getCurrentPresetName(), "Current") << name;
    }

    // Nothing under HOME was created or touched, and the current preset stays clean.
    EXPECT_EQ (listTree (home), before);
    EXPECT_FALSE (manager->isModified());
}

TEST_F (PresetManagerTest, OrdinaryNamesAreAccepted)
{
    // Dots, spaces, parentheses and non-ASCII letters are accepted, as are names that only
    // resemble device names.
    const juce::String names[] = { "Bass", "My.Bass", "Mix 2 (loud)", juce::CharPointer_UTF8 ("\xc3\x9c" "berhang"),
                                   "Console", "COM0", "LPT" };

    for (const auto& name : names)
    {
        EXPECT_TRUE (PresetManager::isValidPresetName (name)) << name;
        EXPECT_TRUE (manager->savePreset (name)) << name;
        EXPECT_TRUE (presetFile (name + ".xml").existsAsFile()) << name;
    }
}

TEST_F (PresetManagerTest, AFailedSaveIsReportedAndNotTracked)
{
    ASSERT_TRUE (manager->savePreset ("Saved"));
    setPlainValue (processor, "gain", -5.0f);

    // A folder of the preset's name cannot be replaced by the file.
    ASSERT_TRUE (presetFile ("Blocked.xml").createDirectory());
    // A directory named Blocked.xml stops the file from being written; the failure is reported,
    // and the name and modified state stay.
    EXPECT_FALSE (manager->savePreset ("Blocked"));
    EXPECT_EQ (manager->getCurrentPresetName(), "Saved");
    EXPECT_TRUE (manager->isModified());

    // The preset folder replaced by a plain file: nothing can be written.
    ASSERT_TRUE (Folders::getPresetFolder().deleteRecursively());
    // With the preset folder replaced by a plain file, no preset can be written at all.
    ASSERT_TRUE (Folders::getPresetFolder().replaceWithText ("not a folder"));
    EXPECT_FALSE (manager->savePreset ("Other"));
    EXPECT_EQ (manager->getCurrentPresetName(), "Saved");
    EXPECT_TRUE (manager->isModified());
    // The plain file is removed so TearDown can delete the folder path.
    Folders::getPresetFolder().deleteFile();
}

// --- Files from outside: odd names, full disks, special files, exact numbers -----------------

TEST_F (PresetManagerTest, NamesThatAreNotUtf8AreLeftOutOfTheList)
{
    // Byte names, as another program (or an older system's Latin-1 locale) may leave them.
    const struct { const char* bytes; const char* listedAs; } cases[] = {
        { "Voil\xc3\xa0 - my favourite preset.xml", "Voil\xc3\xa0 - my favourite preset" }, // valid UTF-8, accents
        { "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb8.xml", "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb8" },
        { "~root.xml", "~root" },                                                           // not a home folder
        { "Voil\xe0 - my favourite preset.xml", nullptr },                                  // Latin-1 "a grave"
        { "Null \xc0\x80 overlong.xml", nullptr },                                          // C0 80
        { "Lone \x80 continuation.xml", nullptr },
        { "Overlong \xe0\x80\xaf slash.xml", nullptr },
        { "Truncated \xe2\x82.xml", nullptr },
        { "Surrogate \xed\xa0\x80.xml", nullptr },
    };

    // Files are created with raw POSIX calls so their names keep the exact bytes given, with
    // O_EXCL so each is new.
    const auto folder = Folders::getPresetFolder().getFullPathName().toStdString();
    juce::StringArray expected;

    for (const auto& c : cases)
    {
        const auto path = folder + "/" + c.bytes;
        const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE (fd, 0) << c.bytes;
        const std::string content = "<Preset><Parameters><PARAM id=\"gain\" value=\"-7\"/></Parameters></Preset>";
        ASSERT_EQ (::write (fd, content.data(), content.size()), (ssize_t) content.size());
        ::close (fd);

        // Only names that are valid UTF-8 are expected in the list.
        if (c.listedAs != nullptr)
            expected.add (juce::CharPointer_UTF8 (c.listedAs));
    }

    // Sorted ignoring case, the order the list uses.
    expected.sort (true);
    juce::StringArray listed;

    // Each listed entry must load the file it names, since every file sets gain to -7.
    for (const auto& preset : manager->getPresetList())
    {
        listed.add (preset.name);
        setPlainValue (processor, "gain", 0.0f);
        EXPECT_TRUE (manager->loadPreset (preset)) << preset.name;
        EXPECT_EQ (plainValue (processor, "gain"), -7.0f) << "the listed file is the one opened";
    }

    EXPECT_EQ (listed, expected);

    // JUCE's own folder walk (the fixture's clean-up) must never meet such a name.
    for (const auto& c : cases)
        ::unlink ((folder + "/" + c.bytes).c_str());
}

TEST_F (PresetManagerTest, AFullDiskIsReportedAndLeavesTheOldPresetByteForByte)
{
    setPlainValue (processor, "gain", -3.0f);
    ASSERT_TRUE (manager->savePreset ("Kept"));
    juce::MemoryBlock before;
    ASSERT_TRUE (presetFile ("Kept.xml").loadFileAsData (before));
    // The saved file is larger than 512 bytes, so the limit below is sure to stop any rewrite of
    // it.
    ASSERT_GT (before.getSize(), 512u);

    setPlainValue (processor, "gain", -9.0f);
    {
        // A file size limit of 512 bytes makes writes fail, as a full disk would, for both
        // replacing Kept and creating New.
        ovelin::test::ScopedFileSizeLimit full (512);
        EXPECT_FALSE (manager->savePreset ("Kept"));
        EXPECT_FALSE (manager->savePreset ("New"));
    }

    juce::MemoryBlock after;
    ASSERT_TRUE (presetFile ("Kept.xml").loadFileAsData (after));
    // The old file is unchanged byte for byte, and it is the only entry in the folder.
    EXPECT_EQ (after, before);
    EXPECT_EQ (Folders::getPresetFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1)
        << "no temporary or partial file left";
    // The failed saves leave the state modified.
    EXPECT_TRUE (manager->isModified());
}

TEST_F (PresetManagerTest, SpecialFilesAreRefusedAtOnceAndNeverWrittenThrough)
{
    const auto path = [this] (const char* name) { return presetFile (name).getFullPathName().toStdString(); };
    // A FIFO, a symlink to /dev/zero and a directory, all with .xml names: opening a FIFO for
    // reading blocks without a writer, and /dev/zero never ends.
    ASSERT_EQ (::mkfifo (path ("Fifo.xml").c_str(), 0600), 0);
    ASSERT_EQ (::symlink ("/dev/zero", path ("Zero.xml").c_str()), 0);
    ASSERT_TRUE (presetFile ("Folder.xml").createDirectory());
    ASSERT_TRUE (manager->savePreset ("Current"));
    setPlainValue (processor, "gain", -4.0f);
    const auto applied = display.applyCount;

    for (const auto* name : { "Fifo", "Zero", "Folder" })
    {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE (manager->loadPreset (entry (name))) << name;
        EXPECT_FALSE (manager->savePreset (name)) << name;
        // Each load and save is refused within the hang guard, so neither blocks nor reads without
        // end.
        EXPECT_LT (std::chrono::steady_clock::now() - start, ovelin::test::hangGuard) << name;
    }

    EXPECT_EQ (plainValue (processor, "gain"), -4.0f);
    EXPECT_EQ (display.applyCount, applied);
    EXPECT_EQ (manager->getCurrentPresetName(), "Current");

    // lstat looks at the links themselves: the FIFO and the symlink are still there, not replaced
    // or followed.
    struct stat info {};
    ASSERT_EQ (::lstat (path ("Fifo.xml").c_str(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
    ASSERT_EQ (::lstat (path ("Zero.xml").c_str(), &info), 0);
    EXPECT_TRUE (S_ISLNK (info.st_mode));
    // The FIFO, the symlink, the directory and Current.xml: no other entry was left.
    EXPECT_EQ (Folders::getPresetFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 4)
        << "no temporary file left";

    juce::StringArray names;
    for (const auto& preset : manager->getPresetList())
        names.add (preset.name);
    // Only the regular file is listed.
    EXPECT_EQ (names.joinIntoString ("|"), "Current") << "only regular files are presets";
}

TEST_F (PresetManagerTest, NumbersReadBackExactly)
{
    // JUCE wrote 1234567.8901234567 as 1234567.890123457, and its own reading of text turns
    // -0 into 0 and anything below 1e-308 into 0.
    const double written[] = { 1.0e-300, 1234567.8901234567, 0.1, -0.0, 3.4028234663852886e38, 3.4028235677973366e38,
                               1.1754943508222875e-38, 1.0e39, -5.0e-324, 1.7976931348623157e308, -12.0 };
    using ovelin::test::sameBits;

    // Each pair of extreme decay and slope values is saved and loaded in turn.
    for (const auto& pair : ovelin::test::extremeDecayAndSlope)
    {
        const double decay = pair.first, slope = pair.second;
        SCOPED_TRACE (juce::String (decay, 17) + ", " + juce::String (slope, 17));
        // Captures decay and slope by reference and returns a tree holding them plus the written
        // numbers, as the display would.
        manager->captureDisplayState = [&]
        {
            // A new tree: setProperty would keep an old double within 2.2e-16 of the new one.
            juce::ValueTree tree ("Display");
            tree.setProperty ("curveDecay", decay, nullptr);
            tree.setProperty ("slope", slope, nullptr);
            ovelin::test::setNumberProperties (tree, written);
            return tree;
        };

        ASSERT_TRUE (manager->savePreset ("Exact"));

        // The text in the file is exact for every number...
        const auto xml = juce::parseXML (presetFile ("Exact.xml"));
        ASSERT_NE (xml, nullptr);
        const auto* displayXml = xml->getChildByName ("Display");
        ASSERT_NE (displayXml, nullptr);
        // Every written number must be in the file as text that reads back to the same double.
        ovelin::test::expectExactNumberAttributes (*displayXml, written);
        EXPECT_EQ (displayXml->getStringAttribute ("number10"), "-12.0") << "whole numbers as the framework writes them";

        // ... and the display properties the editor gets are the very same numbers.
        ASSERT_TRUE (manager->loadPreset (entry ("Exact")));
        EXPECT_TRUE (sameBits ((double) display.lastApplied.getProperty ("curveDecay"), decay));
        EXPECT_TRUE (sameBits ((double) display.lastApplied.getProperty ("slope"), slope));
    }
}
} // namespace
