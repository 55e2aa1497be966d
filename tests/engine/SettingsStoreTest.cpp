/*
 * Tests the settings store through its public readers, writers and accesses: where the file lives
 * and its format, the defaults on first start, how stored values are limited or treated as
 * missing, how unusable files are left alone, the lock shared by threads, and the spectrum block.
 * SetUp and TearDown delete the settings file, so each test begins with none; a test either writes
 * hand-made XML through writeSettingsText or saves through the store, then reads back through the
 * load functions or an openSettings access. RecordingAnalyser implements the four view interfaces
 * and only records what it is handed, so loadSpectrumSettings and saveSpectrumSettings can be
 * checked field by field.
 */
#include "engine/SettingsStore.h"
#include "platform/Folders.h"
#include "support/TempHome.h"
#include "ui/spectrum/ISpectrumSettings.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <thread>

namespace
{
// The path comes from Folders and lies under the test's temporary home, as the location test
// checks.
juce::File settingsFile() { return Folders::getSettingsFile(); }

// A settings file in JUCE's properties format, written by hand.
juce::String propertiesXml (std::initializer_list<std::pair<const char*, const char*>> values)
{
    // Names and values are pasted in without escaping, so they must hold no quote, < or & of their
    // own; { "uiTheme", "1" } gives the line   <VALUE name="uiTheme" val="1"/>.
    juce::String xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";

    for (const auto& [name, value] : values)
        xml << "  <VALUE name=\"" << name << "\" val=\"" << value << "\"/>\n";

    return xml + "</PROPERTIES>\n";
}

// The parent folder is created first because the fixture deletes only the file, and on first use
// the folder may not exist yet. An ASSERT failing inside this void helper returns from the helper
// only, and the test goes on.
void writeSettingsText (const juce::String& text)
{
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (settingsFile().replaceWithText (text));
}

class SettingsStoreTest : public ::testing::Test
{
protected:
    // Only the file is removed, not its folder, so a test sees no settings at start but may find
    // the folder already there.
    void SetUp() override { settingsFile().deleteFile(); }
    void TearDown() override { settingsFile().deleteFile(); }
};

// --- Location and format ----------------------------------------------------------------

TEST_F (SettingsStoreTest, FileLivesInTheHiddenConfigFolderInJucePropertiesFormat)
{
    // A save creates the whole folder chain; nothing below can exist until it runs.
    ASSERT_TRUE (saveUiTheme (1));

    const juce::File home (ovelin::test::tempHome());
    const auto expected = home.getChildFile (".config/Kestrune/Ovelin/Ovelin.settings");
    EXPECT_EQ (settingsFile(), expected);
    ASSERT_TRUE (expected.existsAsFile());
    EXPECT_FALSE (home.getChildFile ("Kestrune").exists()) << "JUCE's Linux default would land here";

    const auto xml = juce::parseXML (expected);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));
    auto* value = xml->getChildByAttribute ("name", "uiTheme");
    ASSERT_NE (value, nullptr);
    EXPECT_TRUE (value->hasTagName ("VALUE"));
    EXPECT_EQ (value->getStringAttribute ("val"), "1");

    // No temporary file is left beside it.
    EXPECT_EQ (expected.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories
                                                                     | juce::File::ignoreHiddenFiles, "*"), 1);
    // Counted again with hidden files included: a temporary file whose name starts with a dot
    // would escape the first count but not this one.
    EXPECT_EQ (expected.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (SettingsStoreTest, OptionsNameTheProductFolderAndSuffix)
{
    // The options are checked without any file, so this holds even where saving fails.
    const auto options = makeSettingsOptions();
    EXPECT_EQ (options.applicationName, "Ovelin");
    EXPECT_EQ (options.folderName, "Kestrune/Ovelin");
    EXPECT_EQ (options.filenameSuffix, ".settings");
    EXPECT_EQ (options.osxLibrarySubFolder, "Application Support");
    EXPECT_FALSE (options.commonToAllUsers);
    // Case-sensitive keys here are what makes "Flag" and "flag" two different keys in the
    // round-trip test.
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
}

TEST_F (SettingsStoreTest, ValuesWritenByOneAccessReachTheNextAndCrossCheckTheirText)
{
    {
        // One access takes several values of different types and writes them in one save; the
        // second access below sees them only through the file.
        auto access = openSettings();
        ASSERT_TRUE (access.hasFile());
        access.setBool ("flag", true);
        access.setInt ("number", -42);
        access.setDouble ("ratio", 0.949999988079071);
        access.setText ("label", "<b>a & \"b\"</b>");
        EXPECT_TRUE (access.save());
    }

    auto access = openSettings();
    // A bool is stored as the text "1", which is why both findText and findBool are checked.
    EXPECT_EQ (access.findText ("flag"), juce::String ("1")); // JUCE's boolean text
    EXPECT_EQ (access.findBool ("flag"), true);
    EXPECT_EQ (access.findInt ("number"), -42);
    // Exact equality: the double must come back bit for bit, not just close.
    EXPECT_EQ (access.findDouble ("ratio"), 0.949999988079071);
    EXPECT_EQ (access.getText ("label"), "<b>a & \"b\"</b>");
    EXPECT_FALSE (access.contains ("Flag")) << "key names are case-sensitive";
}

TEST_F (SettingsStoreTest, JucesChildElementFormOfXmlValuesIsRead)
{
    // The value is given as a child element instead of a val attribute; the reader returns that
    // child's XML as text.
    writeSettingsText ("<PROPERTIES><VALUE name=\"curveDrawOrder\"><order a=\"1\"/></VALUE></PROPERTIES>");
    EXPECT_EQ (loadCurveDrawOrder(), "<order a=\"1\"/>");
}

// --- Defaults and limits ------------------------------------------------------------------

TEST_F (SettingsStoreTest, EveryReaderGivesItsDefaultOnFirstStartAndCreatesNothing)
{
    // Each reader runs on a missing file and must return its own fixed default.
    EXPECT_FALSE (loadAnalyticsConsent());
    EXPECT_EQ (loadLastUpdateCheckDate(), "");
    EXPECT_EQ (loadLatestKnownVersion(), "");
    EXPECT_EQ (loadUiTheme(), 2);
    EXPECT_EQ (loadUiScale (1.0f), 1.0f);
    EXPECT_EQ (loadDisplayBrightness(), 1.0f);
    EXPECT_EQ (loadEditorSize().width, 1100);
    EXPECT_EQ (loadEditorSize().height, 600);

    // visible starts true, so its false afterwards shows the loader writes its default into the
    // output instead of leaving the caller's value, while width takes the default passed in.
    int width = 0;
    bool visible = true;
    loadMeteringPanelLayout (width, visible, 234);
    EXPECT_EQ (width, 234);
    EXPECT_FALSE (visible);

    EXPECT_FALSE (loadLufsVisible());
    EXPECT_FALSE (loadLufsRelative());
    // These start at the same values the checks expect, so the checks hold whether the loaders
    // write the defaults or leave the outputs alone.
    float min = -15.0f, max = 2.0f, target = -23.0f;
    loadLufsScale (min, max);
    loadLufsTarget (target);
    EXPECT_EQ (min, -15.0f);
    EXPECT_EQ (max, 2.0f);
    EXPECT_EQ (target, -23.0f);
    EXPECT_FALSE (loadLufsResetOnPlay());
    EXPECT_FALSE (loadSplitView());
    EXPECT_FALSE (loadSplitSpectrum());
    EXPECT_TRUE (loadScopeDbCursor());
    EXPECT_TRUE (loadBandHints());
    EXPECT_FALSE (loadPianoKeyboard());
    EXPECT_TRUE (loadKeyboardShortcutsEnabled());
    EXPECT_TRUE (loadHighDpiSpectrum());
    EXPECT_EQ (loadCurveDrawOrder(), "");
    // A missing remap returns the code passed as default, here 'X'.
    EXPECT_EQ (loadKeyRemap (5, 'X'), 'X');

    // All the reads above ran without creating a file.
    EXPECT_FALSE (settingsFile().exists());
}

// One row of the table: the key and its stored text, a reader, and the value it must give. read
// returns a double so that int, float and bool readers share one table.
struct StoredValueCase
{
    const char* key;
    const char* stored;
    std::function<double()> read;
    double expected;
};

TEST_F (SettingsStoreTest, ReadersLimitStoredValuesAndTreatUnusableOnesAsMissing)
{
    // Each reader is wrapped to return a double; panelWidth passes 200 as its default, which is
    // what the empty-text row expects back.
    const auto uiScale = [] { return (double) loadUiScale (1.0f); };
    const auto brightness = [] { return (double) loadDisplayBrightness(); };
    const auto width = [] { return (double) loadEditorSize().width; };
    const auto height = [] { return (double) loadEditorSize().height; };
    const auto panelWidth = [] { int w = 0; bool v = false; loadMeteringPanelLayout (w, v, 200); return (double) w; };
    const auto target = [] { float t = -23.0f; loadLufsTarget (t); return (double) t; };
    const auto theme = [] { return (double) loadUiTheme(); };
    const auto remap3 = [] { return (double) loadKeyRemap (3, 'Q'); };
    const auto bandHints = [] { return loadBandHints() ? 1.0 : 0.0; };
    const auto piano = [] { return loadPianoKeyboard() ? 1.0 : 0.0; };

    // Traced through the rows: uiScale is held to 0.5..2 (0.3 gives 0.5, 5 gives 2) but 0,
    // negative, non-finite or non-numeric text gives the default 1; brightness is held to 0..2;
    // editorWidth 5000 gives 2200 while 100 gives the default 1100; meteringPanelW is held to
    // 160..320; uiTheme outside 0..2 gives 2; a remap of 'a' (97) or 'z' (122) reads upper-case,
    // 123 stays, and text gives the default; an unreadable bool gives its default.
    const StoredValueCase cases[] = {
        { "uiScale", "0", uiScale, 1.0 },            // non-positive: the default stands
        { "uiScale", "-1", uiScale, 1.0 },
        { "uiScale", "5", uiScale, 2.0 },
        { "uiScale", "0.3", uiScale, 0.5 },
        { "uiScale", "1.25", uiScale, 1.25 },
        { "uiScale", "nan", uiScale, 1.0 },          // non-finite counts as missing
        { "uiScale", "inf", uiScale, 1.0 },
        { "uiScale", "1.5x", uiScale, 1.0 },         // not a number
        { "displayBrightness", "3", brightness, 2.0 },
        { "displayBrightness", "-1", brightness, 0.0 },
        { "displayBrightness", "NaN", brightness, 1.0 },
        { "displayBrightness", "0.4", brightness, 0.4 },
        { "editorWidth", "5000", width, 2200.0 },
        { "editorWidth", "100", width, 1100.0 },
        { "editorWidth", "1500", width, 1500.0 },
        { "editorWidth", "12e3", width, 1100.0 },    // an int key holds digits only
        { "editorHeight", "99999999999", height, 600.0 }, // beyond int: unusable
        { "editorHeight", "800", height, 800.0 },
        { "meteringPanelW", "50", panelWidth, 160.0 },
        { "meteringPanelW", "999", panelWidth, 320.0 },
        { "meteringPanelW", "", panelWidth, 200.0 },
        { "lufsTarget", "-14", target, -14.0 },
        { "lufsTarget", "nan", target, -23.0 },
        { "lufsTarget", "-inf", target, -23.0 },
        { "uiTheme", "0", theme, 0.0 },
        { "uiTheme", "1", theme, 1.0 },
        { "uiTheme", "7", theme, 2.0 },
        { "uiTheme", "-1", theme, 2.0 },
        { "keyRemap_3", "97", remap3, 65.0 },        // lower-case a reads as A
        { "keyRemap_3", "122", remap3, 90.0 },
        { "keyRemap_3", "123", remap3, 123.0 },
        { "keyRemap_3", "F1", remap3, 'Q' },
        { "bandHints", "0", bandHints, 0.0 },
        { "bandHints", "yes", bandHints, 1.0 },      // unusable: default true
        { "pianoKeyboard", "1", piano, 1.0 },
        { "pianoKeyboard", "true", piano, 1.0 },
    };

    // Each row rewrites the whole file, so no row sees another row's key.
    for (const auto& c : cases)
    {
        writeSettingsText (propertiesXml ({ { c.key, c.stored } }));
        // The tolerance absorbs float-to-double widening: 0.4 read as a float and widened is
        // 0.4000000059604645, not 0.4.
        EXPECT_NEAR (c.read(), c.expected, 1.0e-6) << c.key << " stored as \"" << c.stored << "\"";
    }
}

TEST_F (SettingsStoreTest, LoudnessScaleIsTakenOnlyAsAValidPair)
{
    struct Case
    {
        std::initializer_list<std::pair<const char*, const char*>> stored;
        float expectedMin, expectedMax;
    };

    // A pair is taken only when both keys are present, finite, and min is strictly below max;
    // otherwise both outputs keep the caller's values.
    const Case cases[] = {
        { { { "lufsScaleMin", "-20" } }, -15.0f, 2.0f },                              // max missing
        { { { "lufsScaleMin", "0" }, { "lufsScaleMax", "-5" } }, -15.0f, 2.0f },      // min above max
        { { { "lufsScaleMin", "-3" }, { "lufsScaleMax", "-3" } }, -15.0f, 2.0f },     // equal
        { { { "lufsScaleMin", "nan" }, { "lufsScaleMax", "5" } }, -15.0f, 2.0f },
        { { { "lufsScaleMin", "-30" }, { "lufsScaleMax", "6" } }, -30.0f, 6.0f },
    };

    for (const auto& c : cases)
    {
        writeSettingsText (propertiesXml (c.stored));
        float min = -15.0f, max = 2.0f;
        // min and max start at the defaults on each row, so a row that takes neither value leaves
        // exactly these.
        loadLufsScale (min, max);
        EXPECT_EQ (min, c.expectedMin);
        EXPECT_EQ (max, c.expectedMax);
    }
}

// Every writer reports success, and each reader must give back exactly what was written, floats
// included.
TEST_F (SettingsStoreTest, WritersRoundTripThroughTheirReaders)
{
    EXPECT_TRUE (saveAnalyticsConsent (true));
    EXPECT_TRUE (saveUiTheme (0));
    EXPECT_TRUE (saveUiScale (1.5f));
    EXPECT_TRUE (saveDisplayBrightness (0.5f));
    EXPECT_TRUE (saveEditorSize (1400, 700));
    EXPECT_TRUE (saveMeteringPanelLayout (250, true));
    EXPECT_TRUE (saveLufsVisible (true));
    EXPECT_TRUE (saveLufsRelative (true));
    EXPECT_TRUE (saveLufsScale (-40.0f, 0.0f));
    EXPECT_TRUE (saveLufsTarget (-16.0f));
    EXPECT_TRUE (saveLufsResetOnPlay (true));
    EXPECT_TRUE (saveSplitView (true));
    EXPECT_TRUE (saveSplitSpectrum (true));
    EXPECT_TRUE (saveScopeDbCursor (false));
    EXPECT_TRUE (saveBandHints (false));
    EXPECT_TRUE (savePianoKeyboard (true));
    EXPECT_TRUE (saveKeyboardShortcutsEnabled (false));
    EXPECT_TRUE (saveHighDpiSpectrum (false));
    EXPECT_TRUE (saveCurveDrawOrderText ("1,2,0,3,4,5"));
    // One call stores two values, read back by two separate readers below.
    EXPECT_TRUE (saveUpdateCheckResult ("2026-12-14", "1.3.0"));

    EXPECT_TRUE (loadAnalyticsConsent());
    EXPECT_EQ (loadUiTheme(), 0);
    EXPECT_EQ (loadUiScale (1.0f), 1.5f);
    EXPECT_EQ (loadDisplayBrightness(), 0.5f);
    EXPECT_EQ (loadEditorSize().width, 1400);
    EXPECT_EQ (loadEditorSize().height, 700);
    int width = 0;
    bool visible = false;
    loadMeteringPanelLayout (width, visible, 200);
    EXPECT_EQ (width, 250);
    EXPECT_TRUE (visible);
    EXPECT_TRUE (loadLufsVisible());
    EXPECT_TRUE (loadLufsRelative());
    float min = 0, max = 0, target = 0;
    loadLufsScale (min, max);
    loadLufsTarget (target);
    EXPECT_EQ (min, -40.0f);
    EXPECT_EQ (max, 0.0f);
    EXPECT_EQ (target, -16.0f);
    EXPECT_TRUE (loadLufsResetOnPlay());
    EXPECT_TRUE (loadSplitView());
    EXPECT_TRUE (loadSplitSpectrum());
    EXPECT_FALSE (loadScopeDbCursor());
    EXPECT_FALSE (loadBandHints());
    EXPECT_TRUE (loadPianoKeyboard());
    EXPECT_FALSE (loadKeyboardShortcutsEnabled());
    EXPECT_FALSE (loadHighDpiSpectrum());
    EXPECT_EQ (loadCurveDrawOrder(), "1,2,0,3,4,5");
    EXPECT_EQ (loadLastUpdateCheckDate(), "2026-12-14");
    EXPECT_EQ (loadLatestKnownVersion(), "1.3.0");
}

TEST_F (SettingsStoreTest, KeyRemapsAreWrittenTogetherAndReadOnlyWhenPresent)
{
    // Each shortcut gets a distinct capital letter so a value read at the wrong index would show.
    std::array<int, numRemappableShortcuts> codes {};
    for (int i = 0; i < numRemappableShortcuts; ++i)
        codes[(size_t) i] = 'A' + i;

    ASSERT_TRUE (saveKeyRemaps (codes));

    {
        auto access = openSettings();
        // Set without an explicit save, yet these changes reach loadKeyRemaps below, as the
        // removed key's -1 shows.
        access.setInt ("keyRemap_4", 'e'); // a lower-case letter from an older version
        access.remove ("keyRemap_17");
    }

    std::array<int, numRemappableShortcuts> loaded {};
    loaded.fill (-1);
    // loaded starts at -1 everywhere so any index the loader does not write stays visibly
    // untouched.
    loadKeyRemaps (loaded);

    // Index 4 holds the lower-case 'e' written above and must still read as 'E', that is 'A' + 4.
    for (int i = 0; i < numRemappableShortcuts - 1; ++i)
        EXPECT_EQ (loaded[(size_t) i], 'A' + i) << "index " << i;

    // The loader writes only indices whose key is present.
    EXPECT_EQ (loaded[17], -1) << "a missing key leaves the caller's code";
}

TEST_F (SettingsStoreTest, ClientIdIsCreatedOnceAndKept)
{
    // made counts the generator's calls: the first load stores the new id, the second finds it and
    // must not call the generator again.
    int made = 0;
    const auto make = [&made] { ++made; return juce::String ("0123456789abcdef0123456789abcdef"); };

    EXPECT_EQ (loadOrCreateAnalyticsClientId (make), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ (loadOrCreateAnalyticsClientId (make), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ (made, 1);
}

// --- Bad files ----------------------------------------------------------------------------

TEST_F (SettingsStoreTest, AnUnusableFileIsLeftUntouchedAndReadsAsDefaults)
{
    // A readable file in the temporary home, named from the documents below; if the parser
    // followed an external entity or DTD, its text could reach curveDrawOrder instead of the empty
    // default.
    const juce::File secret = juce::File (ovelin::test::tempHome()).getChildFile ("secret.txt");
    ASSERT_TRUE (secret.replaceWithText ("TOP-SECRET"));

    // A fixed seed gives the same 4096 bytes on every run, so a failure can be reproduced.
    juce::MemoryBlock randomBytes;
    juce::Random random (1234);
    for (int i = 0; i < 4096; ++i)
    {
        const auto byte = (char) random.nextInt (256);
        randomBytes.append (&byte, 1);
    }

    // 100,000 opened elements, never closed: the depth alone must make the file unusable.
    const auto deep = "<PROPERTIES>" + juce::String::repeatedString ("<a>", 100000);

    // 100,000 comments of 12 bytes each add about 1.2 MB around one ordinary value, past any
    // settings file's size.
    const juce::String oversized = propertiesXml ({ { "uiTheme", "1" } })
                                       .replace ("</PROPERTIES>", juce::String::repeatedString ("<!-- pad -->", 100000) + "</PROPERTIES>");

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };

    // The UTF-8 bytes without a terminating zero, so the file holds the text exactly.
    const auto text = [] (const juce::String& s) { return juce::MemoryBlock (s.toRawUTF8(), s.getNumBytesAsUTF8()); };
    // sizeof less one drops only the literal's terminator; in embeddedZero the zero in the middle
    // stays in the file.
    static const char invalidUtf8[] = "<PROPERTIES>\xff\xfe</PROPERTIES>";
    static const char embeddedZero[] = "<PROPERTIES>\0</PROPERTIES>";

    // Every case is a file the store must refuse to read, from noise to well-formed XML with the
    // wrong root or a reference outside the file.
    const Case cases[] = {
        { "random bytes", randomBytes },
        { "not XML", text ("uiTheme=1\nuiScale=2\n") },
        { "truncated", text (propertiesXml ({ { "uiTheme", "1" } }).substring (0, 60)) },
        { "another root", text ("<Preset><VALUE name=\"uiTheme\" val=\"1\"/></Preset>") },
        { "external entity", text ("<?xml version=\"1.0\"?>\n<!DOCTYPE PROPERTIES [<!ENTITY x SYSTEM \""
                                   + secret.getFullPathName() + "\">]>\n"
                                   "<PROPERTIES><VALUE name=\"curveDrawOrder\" val=\"&x;\"/></PROPERTIES>") },
        { "external DTD", text ("<!DOCTYPE PROPERTIES SYSTEM \"" + secret.getFullPathName() + "\">"
                                "<PROPERTIES><VALUE name=\"uiTheme\" val=\"1\"/></PROPERTIES>") },
        { "nested too deep", text (deep) },
        { "larger than any settings file", text (oversized) },
        { "invalid UTF-8", juce::MemoryBlock (invalidUtf8, sizeof (invalidUtf8) - 1) },
        { "embedded zero", juce::MemoryBlock (embeddedZero, sizeof (embeddedZero) - 1) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (settingsFile().replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        // Readers fall back to their defaults, as on first start.
        EXPECT_EQ (loadUiTheme(), 2);
        EXPECT_EQ (loadCurveDrawOrder(), "");
        EXPECT_TRUE (loadBandHints());
        // An access opened on such a file reports no file.
        EXPECT_FALSE (openSettings().hasFile());

        EXPECT_FALSE (saveUiTheme (0)) << "a writer must not replace a file it could not read";
        EXPECT_FALSE (saveCurveDrawOrderText ("1,2,0,3,4,5"));
        // The id is still made and returned, though it cannot be stored in this file.
        EXPECT_EQ (loadOrCreateAnalyticsClientId ([] { return juce::String ("new"); }), "new");

        // Whatever the readers and writers did, the file's bytes must be exactly what was put
        // there.
        juce::MemoryBlock after;
        ASSERT_TRUE (settingsFile().loadFileAsData (after));
        EXPECT_TRUE (after == c.bytes);
    }
}

TEST_F (SettingsStoreTest, ABlankFileHoldsNothingAndMayBeReplaced)
{
    // Whitespace alone counts as an empty file, unlike the bad files above, so a writer may
    // replace it.
    writeSettingsText ("  \n");
    EXPECT_EQ (loadUiTheme(), 2);
    EXPECT_TRUE (saveUiTheme (1));
    EXPECT_EQ (loadUiTheme(), 1);
}

TEST_F (SettingsStoreTest, OtherKeysSurviveAWriteAndCommentsAreNoObstacle)
{
    // A comment stands before the root; dropping the helper's first line keeps a single XML
    // declaration.
    writeSettingsText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- kept by hand -->\n"
                       + propertiesXml ({ { "uiTheme", "1" }, { "someFutureKey", "value" } })
                             .fromFirstOccurrenceOf ("\n", false, false));

    // This save rewrites the file; the unknown key and uiTheme must come through it, and the
    // comment must not stop the read.
    ASSERT_TRUE (saveBandHints (false));

    auto access = openSettings();
    EXPECT_EQ (access.getInt ("uiTheme", -1), 1);
    EXPECT_EQ (access.getText ("someFutureKey"), "value");
    EXPECT_EQ (access.findBool ("bandHints"), false);
}

// --- Concurrency ----------------------------------------------------------------------------

TEST_F (SettingsStoreTest, TwoThreadsWritingDifferentKeysLoseNothing)
{
    // Each write re-reads the whole file under the process-wide lock, so neither thread
    // can save a stale view over the other's keys.
    constexpr int writesPerThread = 40;

    // Each thread saves 40 keys of its own prefix, one save per key, so the two threads' saves
    // interleave.
    const auto writer = [] (const char* prefix)
    {
        for (int i = 0; i < writesPerThread; ++i)
            saveSettingInt (juce::String (prefix) + juce::String (i), i);
    };

    // Which thread starts first is not fixed; the check below holds for any order.
    std::thread first (writer, "first_");
    std::thread second (writer, "second_");
    first.join();
    second.join();

    auto access = openSettings();
    for (int i = 0; i < writesPerThread; ++i)
    {
        EXPECT_EQ (access.findInt ("first_" + juce::String (i)), i);
        EXPECT_EQ (access.findInt ("second_" + juce::String (i)), i);
    }
}

TEST_F (SettingsStoreTest, AnAccessHoldsTheLockAgainstOtherThreads)
{
    // Atomics because both flags are written by the other thread and read by this one.
    std::atomic<bool> otherStarted { false }, otherFinished { false };
    std::thread other;

    {
        auto access = openSettings();
        access.setInt ("counter", 1);

        // Started while this thread's access is still open, so its openSettings must block until
        // that access ends.
        other = std::thread ([&otherStarted, &otherFinished]
        {
            otherStarted = true;
            auto inner = openSettings();
            inner.setInt ("counter", inner.getInt ("counter", 0) + 1);
            inner.save();
            otherFinished = true;
        });

        // The window in which a missing lock would show starts once the other thread runs,
        // however late a busy machine starts it.
        while (! otherStarted.load())
            std::this_thread::yield();
        // Fifty milliseconds for the other thread to get past openSettings if nothing held it.
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        EXPECT_FALSE (otherFinished.load()) << "the other thread must wait for this access";
        // The save, then the end of this scope closing the access, lets the other thread in; it
        // then reads 1 and writes 2.
        access.save();
    }

    other.join();
    // Had the other thread not waited, it would have read 0 from the file not yet saved and
    // written 1, or this save would have overwritten its 2.
    EXPECT_EQ (loadSettingInt ("counter", 0), 2);
}

TEST_F (SettingsStoreTest, AnAccessNestedInTheSameThreadSharesTheValues)
{
    // The outer access stays open across the nested save below; that save runs in the same thread
    // and completes instead of waiting for it.
    auto outer = openSettings();
    outer.setInt ("outer", 1);

    ASSERT_TRUE (saveBandHints (false)); // opens and closes its own access inside this one
    // The outer access sees the inner write without being reopened.
    EXPECT_EQ (outer.findBool ("bandHints"), false);

    outer.save();
    // close ends the outer access before a fresh one reads the saved file.
    outer.close();

    auto access = openSettings();
    EXPECT_EQ (access.findInt ("outer"), 1);
    EXPECT_EQ (access.findBool ("bandHints"), false) << "the outer save must not lose the inner write";
}

// --- Trace colours and the spectrum block ---------------------------------------------------

// Records what the store hands to the view, as the view's setters receive it.
class RecordingAnalyser : public ISpectrumDisplaySettings,
                          public IColorSettings,
                          public IFftSettings,
                          public IReferenceLineSettings
{
public:
    // One reference line's fields, starting at -3 dB slope and -30 dB anchor, disabled.
    struct Line
    {
        float slope = -3.0f, anchorDb = -30.0f;
        juce::Colour colour;
        juce::String label;
        bool enabled = false;
    };

    // The starting values are what the tests expect back when the loader leaves a field alone,
    // e.g. -90 for minDb when the stored value is unusable.
    float minDb = -90, maxDb = 3, minHz = 20, maxHz = 20000;
    int fillMode = 0, frequencyScale = 0;
    bool highDpi = true, tooltip = true, interpolation = false, simplify = false, split = false;
    float brightness = 1;
    // Index 0 is set by setPrimaryColour and holds the midColour trace, 1 the side trace, 2 the
    // reference mid, 3 the reference side, matching the tests' key names.
    juce::Colour colours[4] { juce::Colour (0xff45b97c), juce::Colour (0xffcf9a3d),
                              juce::Colour (0xff5ea9f2), juce::Colour (0xffe075ac) };
    int fftOrder = 13, overlap = 4, smoothing = 0;
    float decay = 0.95f, slope = 0;
    // Six slots; only the first lineCount take writes, so a count read from the file decides which
    // lines are filled.
    Line lines[6];
    // countCalls and rangeCalls count calls to the count and range setters, so a test can tell a
    // setter was never called from one that set the same value.
    int lineCount = 4, countCalls = 0, rangeCalls = 0;

    void setDbRange (float lo, float hi) override { minDb = lo; maxDb = hi; ++rangeCalls; }
    void setFrequencyRange (float lo, float hi) override { minHz = lo; maxHz = hi; ++rangeCalls; }
    float getMinDb() const override { return minDb; }
    float getMaxDb() const override { return maxDb; }
    float getMinFrequency() const override { return minHz; }
    float getMaxFrequency() const override { return maxHz; }
    void setFillMode (int m) override { fillMode = m; }
    int getFillMode() const override { return fillMode; }
    void setHighDpi (bool on) override { highDpi = on; }
    bool isHighDpi() const override { return highDpi; }
    void setShowTooltip (bool on) override { tooltip = on; }
    bool isShowTooltip() const override { return tooltip; }
    void setInterpolation (bool on) override { interpolation = on; }
    bool isInterpolation() const override { return interpolation; }
    void setCurveSimplify (bool on) override { simplify = on; }
    bool isCurveSimplify() const override { return simplify; }
    void setBrightness (float b) override { brightness = b; }
    float getBrightness() const override { return brightness; }
    void setFrequencyScale (int s) override { frequencyScale = s; }
    int getFrequencyScale() const override { return frequencyScale; }
    void setSplitView (bool on) override { split = on; }
    bool isSplitView() const override { return split; }

    void setPrimaryColour (juce::Colour c) override { colours[0] = c; }
    void setSecondaryColour (juce::Colour c) override { colours[1] = c; }
    void setReferencePrimaryColour (juce::Colour c) override { colours[2] = c; }
    void setReferenceSecondaryColour (juce::Colour c) override { colours[3] = c; }
    juce::Colour getPrimaryColour() const override { return colours[0]; }
    juce::Colour getSecondaryColour() const override { return colours[1]; }
    juce::Colour getReferencePrimaryColour() const override { return colours[2]; }
    juce::Colour getReferenceSecondaryColour() const override { return colours[3]; }

    void setFftOrder (int o) override { fftOrder = o; }
    int getFftOrder() const override { return fftOrder; }
    void setOverlapFactor (int o) override { overlap = o; }
    int getOverlapFactor() const override { return overlap; }
    void setSmoothingMode (int m) override { smoothing = m; }
    int getSmoothingMode() const override { return smoothing; }
    void setCurveDecay (float d) override { decay = d; }
    float getCurveDecay() const override { return decay; }
    void setSlopeDb (float s) override { slope = s; }
    float getSlopeDb() const override { return slope; }

    int getReferenceLineCount() const override { return lineCount; }
    void setReferenceLineCount (int c) override { lineCount = c; ++countCalls; }
    // Adding and removing do nothing, so lineCount changes only through setReferenceLineCount.
    int addReferenceLine() override { return -1; }
    void removeReferenceLine (int) override {}
    // An index outside 0..lineCount-1 is ignored by the setters and gives a neutral value from the
    // getters.
    bool valid (int i) const { return i >= 0 && i < lineCount; }
    void setReferenceLineSlope (int i, float s) override { if (valid (i)) lines[i].slope = s; }
    float getReferenceLineSlope (int i) const override { return valid (i) ? lines[i].slope : 0.0f; }
    void setReferenceLineEnabled (int i, bool e) override { if (valid (i)) lines[i].enabled = e; }
    bool isReferenceLineEnabled (int i) const override { return valid (i) && lines[i].enabled; }
    void setReferenceLineAnchorDb (int i, float a) override { if (valid (i)) lines[i].anchorDb = a; }
    float getReferenceLineAnchorDb (int i) const override { return valid (i) ? lines[i].anchorDb : 0.0f; }
    void setReferenceLineColour (int i, juce::Colour c) override { if (valid (i)) lines[i].colour = c; }
    juce::Colour getReferenceLineColour (int i) const override { return valid (i) ? lines[i].colour : juce::Colour (0xff808080); }
    void setReferenceLineLabel (int i, const juce::String& l) override { if (valid (i)) lines[i].label = l; }
    juce::String getReferenceLineLabel (int i) const override { return valid (i) ? lines[i].label : juce::String(); }
};

TEST_F (SettingsStoreTest, ThemedColourKeysAndDefaults)
{
    // The theme number is appended to the base key after an underscore.
    EXPECT_EQ (themedColourKey ("midColour", 2), "midColour_2");
    EXPECT_EQ (defaultTraceColour ("midColour", 2), juce::Colour (0xff45b97c));
    EXPECT_EQ (defaultTraceColour ("refSideColour", 1), juce::Colour (0xffa53c80));
    EXPECT_EQ (defaultTraceColour ("sideColour", 0), juce::Colour (0xffffff00));
    EXPECT_EQ (defaultTraceColour ("refMidColour", 9), juce::Colour (0xff4499ff)) << "unknown themes use Dark";
}

TEST_F (SettingsStoreTest, ATraceColourEqualToTheThemeDefaultIsRemovedNotStored)
{
    // colours[0] is left at its starting value, which equals the Balanced default for midColour,
    // while colours[1] is changed.
    RecordingAnalyser analyser;
    analyser.colours[1] = juce::Colour (0xff112233);
    saveSpectrumSettings (analyser, 2);

    {
        auto access = openSettings();
        EXPECT_FALSE (access.contains ("midColour_2"));
        // The colour is stored as its 32-bit ARGB value read as a signed int, so 0xff112233 is a
        // negative number.
        EXPECT_EQ (access.findInt ("sideColour_2"), (int) 0xff112233u);
    }

    // Saving a colour equal to the theme's default removes its key instead of storing it.
    analyser.colours[1] = juce::Colour (0xffcf9a3d); // back to Balanced's own
    saveSpectrumSettings (analyser, 2);
    EXPECT_FALSE (openSettings().contains ("sideColour_2"));
}

TEST_F (SettingsStoreTest, StoredTraceColoursOfTheCurrentThemeOnlyReachTheView)
{
    // Signed decimals of ARGB values: -16777216 is 0xff000000 and -65536 is 0xffff0000, as the
    // checks below show.
    writeSettingsText (propertiesXml ({ { "refMidColour_1", "-16777216" }, { "midColour_2", "-65536" } }));

    RecordingAnalyser light;
    auto access = openSettings();
    // Only keys with the suffix of the theme passed are read.
    loadTraceColours (access, light, 1);
    EXPECT_EQ (light.colours[2], juce::Colour (0xff000000));
    EXPECT_EQ (light.colours[0], juce::Colour (0xff45b97c)) << "midColour_2 belongs to another theme";

    RecordingAnalyser balanced;
    loadTraceColours (access, balanced, 2);
    EXPECT_EQ (balanced.colours[0], juce::Colour (0xffff0000));
}

TEST_F (SettingsStoreTest, RemovingTraceColoursClearsAllThemes)
{
    // Colour keys of three themes beside an unrelated key that must survive.
    writeSettingsText (propertiesXml ({ { "midColour_0", "1" }, { "sideColour_1", "2" }, { "refSideColour_2", "3" },
                                        { "uiTheme", "1" } }));
    ASSERT_TRUE (removeAllTraceColours());

    auto access = openSettings();
    EXPECT_FALSE (access.contains ("midColour_0"));
    EXPECT_FALSE (access.contains ("sideColour_1"));
    EXPECT_FALSE (access.contains ("refSideColour_2"));
    EXPECT_TRUE (access.contains ("uiTheme"));
}

TEST_F (SettingsStoreTest, SpectrumBlockRoundTrips)
{
    RecordingAnalyser saved;
    // Each field differs from RecordingAnalyser's starting value, so a field not saved or not
    // loaded would show.
    saved.minDb = -100; saved.maxDb = 6; saved.minHz = 30; saved.maxHz = 18000;
    saved.fillMode = 1; saved.frequencyScale = 1;
    saved.tooltip = false; saved.interpolation = true; saved.simplify = true;
    saved.colours[0] = juce::Colour (0xff010203);
    saved.fftOrder = 11; saved.overlap = 8; saved.smoothing = 2; saved.decay = 0.85f; saved.slope = 4.5f;
    saved.lineCount = 5;
    for (int i = 0; i < 5; ++i)
        saved.lines[i] = { -1.5f * (float) i, -20.0f - (float) i, juce::Colour (0xff000000u + (juce::uint32) i),
                           "Line " + juce::String (i + 1), i % 2 == 0 };

    saveSpectrumSettings (saved, 2);

    RecordingAnalyser loaded;
    loadSpectrumSettings (loaded, 2);

    EXPECT_EQ (loaded.minDb, -100.0f);
    EXPECT_EQ (loaded.maxDb, 6.0f);
    EXPECT_EQ (loaded.minHz, 30.0f);
    EXPECT_EQ (loaded.maxHz, 18000.0f);
    EXPECT_EQ (loaded.fillMode, 1);
    EXPECT_EQ (loaded.frequencyScale, 1);
    EXPECT_FALSE (loaded.tooltip);
    EXPECT_TRUE (loaded.interpolation);
    EXPECT_TRUE (loaded.simplify);
    EXPECT_EQ (loaded.colours[0], juce::Colour (0xff010203));
    EXPECT_EQ (loaded.fftOrder, 11);
    EXPECT_EQ (loaded.overlap, 8);
    EXPECT_EQ (loaded.smoothing, 2);
    EXPECT_EQ (loaded.decay, 0.85f);
    EXPECT_EQ (loaded.slope, 4.5f);
    ASSERT_EQ (loaded.lineCount, 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (loaded.lines[i].slope, saved.lines[i].slope);
        EXPECT_EQ (loaded.lines[i].anchorDb, saved.lines[i].anchorDb);
        EXPECT_EQ (loaded.lines[i].colour, saved.lines[i].colour);
        EXPECT_EQ (loaded.lines[i].label, saved.lines[i].label);
        EXPECT_EQ (loaded.lines[i].enabled, saved.lines[i].enabled);
    }

    // Fewer lines later: the keys of the lines no longer in use go.
    saved.lineCount = 2;
    saveSpectrumSettings (saved, 2);
    auto access = openSettings();
    EXPECT_TRUE (access.contains ("refLine1Label"));
    for (const auto* suffix : { "Enabled", "Slope", "AnchorDb", "Colour", "Label" })
        EXPECT_FALSE (access.contains (SettingsKeys::refLineKey (2, suffix))) << suffix;
}

TEST_F (SettingsStoreTest, FirstStartSetsThePresetSlopesWithoutChangingTheLineCount)
{
    RecordingAnalyser analyser;
    // On an empty file neither the count nor the ranges are set, the first four lines get the
    // preset slopes 0, -3, -4.5 and -6, and the FFT order stays at 13.
    loadSpectrumSettings (analyser, 2);

    EXPECT_EQ (analyser.countCalls, 0);
    EXPECT_EQ (analyser.rangeCalls, 0);
    EXPECT_EQ (analyser.lines[0].slope, 0.0f);
    EXPECT_EQ (analyser.lines[1].slope, -3.0f);
    EXPECT_EQ (analyser.lines[2].slope, -4.5f);
    EXPECT_EQ (analyser.lines[3].slope, -6.0f);
    EXPECT_EQ (analyser.fftOrder, 13);
}

TEST_F (SettingsStoreTest, SpectrumBlockValuesAreLimitedWhenRead)
{
    // Each value lies outside its range or is unreadable: -500 dB becomes -120, a minimum
    // frequency of 1 becomes 10, 1e9 Hz becomes 24000, FFT order 30 becomes 14, overlap 0 becomes
    // 2, decay 1.5 becomes 1, slope -40 becomes -9, a count of 9 becomes 6, and a line slope of 20
    // becomes 12.
    writeSettingsText (propertiesXml ({
        { "minDb", "-500" }, { "maxDb", "nan" }, { "minFreq", "1" }, { "maxFreq", "1e9" },
        { "fftOrder", "30" }, { "overlapFactor", "0" }, { "smoothingMode", "-2" },
        { "curveDecay", "1.5" }, { "slopeDb", "-40" }, { "solidFill", "1" }, { "frequencyScale", "7" },
        { "refLineCount", "9" }, { "refLine0Slope", "20" }, { "refLine1AnchorDb", "-200" },
        { "refLine2Slope", "inf" }, { "showTooltip", "maybe" } }));

    RecordingAnalyser analyser;
    analyser.lines[2].slope = 1.0f;
    loadSpectrumSettings (analyser, 2);

    EXPECT_EQ (analyser.minDb, -120.0f);
    EXPECT_EQ (analyser.maxDb, 3.0f) << "unusable: the default";
    EXPECT_EQ (analyser.minHz, 10.0f);
    EXPECT_EQ (analyser.maxHz, 24000.0f);
    EXPECT_EQ (analyser.fftOrder, 14);
    EXPECT_EQ (analyser.overlap, 2);
    EXPECT_EQ (analyser.smoothing, 0);
    EXPECT_EQ (analyser.decay, 1.0f);
    EXPECT_EQ (analyser.slope, -9.0f);
    // Without a fillMode key, the old solidFill key maps to fill mode 2.
    EXPECT_EQ (analyser.fillMode, 2) << "solidFill without fillMode";
    EXPECT_EQ (analyser.frequencyScale, 0);
    EXPECT_EQ (analyser.lineCount, 6);
    EXPECT_EQ (analyser.lines[0].slope, 12.0f);
    EXPECT_EQ (analyser.lines[1].anchorDb, -200.0f) << "anchors are not limited";
    EXPECT_EQ (analyser.lines[2].slope, 1.0f) << "a stored count means no preset slopes";
    EXPECT_TRUE (analyser.tooltip);

    // A negative count is raised to 0, and an explicit fillMode wins over solidFill.
    writeSettingsText (propertiesXml ({ { "refLineCount", "-1" }, { "fillMode", "0" }, { "solidFill", "1" } }));
    loadSpectrumSettings (analyser, 2);
    EXPECT_EQ (analyser.lineCount, 0);
    EXPECT_EQ (analyser.fillMode, 0);
}

TEST_F (SettingsStoreTest, ASavedBinWidthMinimumComesBackAsTheMinimum)
{
    // 256 points at 96 kHz: one bin is 96000 / 256 = 375 Hz, above the slider's 200 Hz; the
    // view saved that effective minimum and must get it back at the next start.
    writeSettingsText (propertiesXml ({ { "minFreq", "375" }, { "maxFreq", "20000" } }));

    RecordingAnalyser analyser;
    // 375 Hz lies inside the accepted range and is handed on as stored.
    loadSpectrumSettings (analyser, 2);
    EXPECT_EQ (analyser.minHz, 375.0f);
    EXPECT_EQ (analyser.maxHz, 20000.0f);
}

TEST_F (SettingsStoreTest, WithoutAStoredCountAnOldFileShowsFourPresetLines)
{
    // An old file with line keys but no refLineCount key.
    writeSettingsText (propertiesXml ({ { "refLine0Enabled", "1" }, { "refLine1Slope", "-2" } }));

    RecordingAnalyser analyser;
    // The count starts at 2, so a 4 afterwards shows the loader set it.
    analyser.lineCount = 2;
    loadSpectrumSettings (analyser, 2);

    EXPECT_EQ (analyser.lineCount, 4);
    EXPECT_TRUE (analyser.lines[0].enabled);
    EXPECT_EQ (analyser.lines[0].slope, 0.0f);
    EXPECT_EQ (analyser.lines[1].slope, -2.0f);
    EXPECT_EQ (analyser.lines[3].slope, -6.0f);
}
TEST_F (SettingsStoreTest, NumbersBeyondTheFloatRangeCountAsMissingWhereAFloatIsHandedOn)
{
    // Finite doubles that would become float infinities; the largest float itself is kept.
    writeSettingsText (propertiesXml ({
        { "lufsTarget", "1e300" }, { "lufsScaleMin", "1e300" }, { "lufsScaleMax", "1e301" },
        { "uiScale", "1e39" }, { "displayBrightness", "-1e300" },
        { "minDb", "-1e300" }, { "maxDb", "1e39" }, { "minFreq", "3.5e38" }, { "curveDecay", "1e300" },
        { "slopeDb", "-1e39" }, { "refLineCount", "2" }, { "refLine0AnchorDb", "1e39" },
        { "refLine0Slope", "1e300" }, { "refLine1AnchorDb", "-3.4028234663852886e38" } }));

    // The outputs start at their defaults and must keep them: each stored value is finite as a
    // double but overflows a float.
    float target = -23.0f, min = -15.0f, max = 2.0f;
    loadLufsTarget (target);
    loadLufsScale (min, max);
    EXPECT_EQ (target, -23.0f);
    EXPECT_EQ (min, -15.0f);
    EXPECT_EQ (max, 2.0f);
    // The default passed in, 1.25, comes back because 1e39 has no float value.
    EXPECT_EQ (loadUiScale (1.25f), 1.25f);
    EXPECT_EQ (loadDisplayBrightness(), 1.0f);

    RecordingAnalyser analyser;
    loadSpectrumSettings (analyser, 2);
    EXPECT_EQ (analyser.minDb, -90.0f);
    EXPECT_EQ (analyser.maxDb, 3.0f);
    // Both ends fall back to defaults, so the range stays ordered.
    EXPECT_LT (analyser.minDb, analyser.maxDb);
    EXPECT_EQ (analyser.minHz, 20.0f);
    EXPECT_EQ (analyser.decay, 0.95f) << "not handed on";
    EXPECT_EQ (analyser.slope, 0.0f);
    EXPECT_EQ (analyser.lines[0].anchorDb, -30.0f);
    EXPECT_EQ (analyser.lines[0].slope, -3.0f);
    // -3.4028234663852886e38 is exactly minus the largest float, so it is finite as a float and
    // kept.
    EXPECT_EQ (analyser.lines[1].anchorDb, -FLT_MAX) << "the largest float is a float";

    // Two values that differ only beyond float precision are no valid pair either.
    writeSettingsText (propertiesXml ({ { "lufsScaleMin", "-10" }, { "lufsScaleMax", "-9.9999999999" } }));
    // -9.9999999999 rounds to -10.0f, equal to the minimum, so the pair is not strictly ordered
    // and both outputs keep the values they had.
    loadLufsScale (min, max);
    EXPECT_EQ (min, -15.0f);
    EXPECT_EQ (max, 2.0f);
}
} // namespace
