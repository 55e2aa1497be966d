/*
 * Tests the target-curve reader, writer and saver against real files in a per-process scratch
 * folder. Text is built by hand or by writeTargetCurveJson, put on disk raw or through saveText,
 * then read back with readTargetCurveJson into a TargetCurve. A refused file must leave the curve
 * cleared: loaded false, both level arrays empty and numBins 0. An accepted file must fill the
 * levels to numBins. Saves must end every line in CRLF, keep the format's member order and
 * round-trip numbers bit for bit; a failed save must report "Could not save", leave any old file
 * as it was and leave no temporary file.
 */
#include "platform/Folders.h"
#include "support/ExactNumbers.h"
#include "support/FileSizeLimit.h"
#include "support/HangGuard.h"
#include "support/TempHome.h"
#include "ui/spectrum/TargetCurveFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
/** This test process's folder for curve files. */
juce::File scratchFolder()
{
    // The static is created on the first call and reused after that, so every case that writes
    // "bad.json" or "good.json" replaces the same file.
    static const auto folder = ovelin::test::makeScratchDir ("target-curves");
    return folder;
}

juce::File writeBytes (const juce::String& name, const std::string& bytes)
{
    auto file = scratchFolder().getChildFile (name);
    // Writes the bytes as given, with no line-end conversion, so a case controls every byte,
    // including an embedded NUL or bytes that are not UTF-8.
    file.replaceWithData (bytes.data(), bytes.size());
    return file;
}

/** A loaded curve to start from, so that a refused file is seen to clear what was loaded. */
void loadSomething (TargetCurve& curve)
{
    // Sets exactly the fields that the refusal tests check afterwards (loaded, numBins and both
    // level arrays), so a reader that fails without clearing them is caught.
    curve.reset();
    curve.loaded = true;
    curve.fftSize = 8;
    curve.numBins = 5;
    curve.primaryDb.assign (5, -10.0f);
    curve.secondaryDb.assign (5, -20.0f);
}

std::string repeated (const std::string& piece, int times)
{
    std::string text;
    // The deep-nesting cases call this with up to 500000 copies, so the text is sized once up
    // front rather than grown step by step.
    text.reserve (piece.size() * (size_t) times);

    for (int i = 0; i < times; ++i)
        text += piece;

    return text;
}

/** A JSON array of `count` copies of `value`. */
std::string arrayOf (const std::string& value, int count)
{
    std::string text ("[");
    // Room for each value plus a comma, and the two brackets: arrayOf ("0", 3) gives "[0,0,0]", 7
    // characters against 8 reserved; a count of 0 gives "[]".
    text.reserve ((value.size() + 1) * (size_t) count + 2);

    // The comma goes before every value but the first, so the array never ends in a trailing
    // comma.
    for (int i = 0; i < count; ++i)
        text.append (i == 0 ? "" : ",").append (value);

    return text.append ("]");
}

/** A well-formed file in the writer's member order with the given arrays and header values. */
std::string fileText (const std::string& header, const std::string& primary, const std::string& secondary)
{
    // The header is spliced between "type" and "primaryDb" with no comma after it, so callers join
    // their members with ",\r\n" and leave the last one bare, as threeBins does.
    return "{\r\n  \"version\": 1,\r\n  \"type\": \"target_curve\",\r\n" + header + ",\r\n  \"primaryDb\": " + primary
           + ",\r\n  \"secondaryDb\": " + secondary + "\r\n}\r\n";
}

// Three bins, to pair with the three-element level arrays the cases use as their valid array.
const std::string threeBins = "  \"fftSize\": 4,\r\n  \"numBins\": 3,\r\n  \"sampleRate\": 48000.0";
} // namespace

TEST (TargetCurveFile, HandWrittenFileLoads)
{
    // Written by hand in the file format: CRLF line ends, members in order, levels as the
    // writer widens them from single precision.
    const std::string text = "{\r\n"
                             "  \"version\": 1,\r\n"
                             "  \"type\": \"target_curve\",\r\n"
                             "  \"fftSize\": 8,\r\n"
                             "  \"numBins\": 5,\r\n"
                             "  \"sampleRate\": 48000.0,\r\n"
                             "  \"minDb\": -90.0,\r\n"
                             "  \"maxDb\": 3.0,\r\n"
                             "  \"minFreq\": 20.0,\r\n"
                             "  \"maxFreq\": 20000.0,\r\n"
                             "  \"channelMode\": \"L/R\",\r\n"
                             "  \"primaryDb\": [\r\n"
                             "    -43.20000076293945,\r\n    -12,\r\n    0.0,\r\n    -1.5e1,\r\n    -100.0\r\n  ],\r\n"
                             "  \"secondaryDb\": [ -1, -2, -3, -4, -5 ]\r\n"
                             "}\r\n";

    TargetCurve curve;
    const auto result = TargetCurveFile::readTargetCurveJson (curve, writeBytes ("hand.json", text));

    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_TRUE (curve.loaded);
    EXPECT_EQ (curve.fftSize, 8);
    EXPECT_EQ (curve.numBins, 5);
    EXPECT_EQ (curve.sampleRate, 48000.0);
    // The widened -43.20000076293945 narrows back to -43.2f, and the integer and exponent
    // spellings -12 and -1.5e1 are both accepted as levels.
    EXPECT_EQ (curve.primaryDb, (std::vector<float> { -43.2f, -12.0f, 0.0f, -15.0f, -100.0f }));
    EXPECT_EQ (curve.secondaryDb, (std::vector<float> { -1.0f, -2.0f, -3.0f, -4.0f, -5.0f }));
}

TEST (TargetCurveFile, SaveThenLoadRoundTripsExactly)
{
    std::vector<float> primary, secondary;

    for (int i = 0; i < 2049; ++i)
    {
        primary.push_back (-120.0f + 0.0371f * (float) i); // values with long single-precision expansions
        secondary.push_back (-43.2f - 1.0e-6f * (float) i);
    }

    // Contents points at the level vectors instead of holding them, so primary and secondary must
    // stay alive until writeTargetCurveJson returns.
    TargetCurveFile::Contents contents;
    contents.fftSize = 4096;
    contents.numBins = 2049;
    contents.sampleRate = 96000.0;
    // Both minDb and secondary[0] are -43.2f; the raw-text check for -43.20000076293945 below
    // shows the float widened to its exact double, not printed as the short -43.2.
    contents.minDb = -43.2f;
    // The writer spells channel mode 2 as "TRN"; the check on the raw text below relies on that.
    contents.channelMode = 2;
    contents.primaryDb = &primary;
    contents.secondaryDb = &secondary;

    const auto target = Folders::getDocumentsFolder().getChildFile ("round trip.json");
    const auto saved = TargetCurveFile::saveText (target, TargetCurveFile::writeTargetCurveJson (contents));
    ASSERT_TRUE (saved.wasOk()) << saved.getErrorMessage();

    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    const auto raw = bytes.toString();
    // No byte-order mark is written, although the reader accepts one (see
    // AcceptedEdgesOfTheFormat).
    EXPECT_FALSE (raw.startsWithChar ((juce::juce_wchar) 0xfeff));
    EXPECT_TRUE (raw.contains ("\r\n"));
    // Once every CRLF pair is removed, any CR or LF still left would be a line that does not end
    // in CRLF.
    EXPECT_FALSE (raw.replace ("\r\n", "").containsAnyOf ("\r\n")) << "every line ends in CRLF";
    EXPECT_TRUE (raw.contains ("\"channelMode\": \"TRN\""));
    EXPECT_TRUE (raw.contains ("-43.20000076293945")) << "single precision widened, not shortened";

    // Members in the format's order.
    int last = -1;
    // Each key must be found after the one before it. A missing key gives -1 and fails too,
    // because it is not greater than the previous position, which starts at -1.
    for (auto* key : { "version", "type", "fftSize", "numBins", "sampleRate", "minDb", "maxDb", "minFreq", "maxFreq",
                       "channelMode", "primaryDb", "secondaryDb" })
    {
        const int at = raw.indexOf ("\"" + juce::String (key) + "\"");
        EXPECT_GT (at, last) << key;
        last = at;
    }

    TargetCurve curve;
    const auto read = TargetCurveFile::readTargetCurveJson (curve, target);
    ASSERT_TRUE (read.wasOk()) << read.getErrorMessage();
    EXPECT_EQ (curve.fftSize, 4096);
    EXPECT_EQ (curve.numBins, 2049);
    EXPECT_EQ (curve.sampleRate, 96000.0);
    EXPECT_EQ (curve.primaryDb, primary);
    EXPECT_EQ (curve.secondaryDb, secondary);
}

TEST (TargetCurveFile, NonPositiveSampleRateIsWrittenAs44100)
{
    const std::vector<float> levels { -1.0f, -2.0f };
    // The 0.0 is the sample rate the test is about. Both level pointers share one const vector,
    // which the writer can only read, and channel mode 7 comes out as "M/S".
    TargetCurveFile::Contents contents { 2, 2, 0.0, -90.0f, 3.0f, 20.0f, 20000.0f, 7, &levels, &levels };

    const auto text = TargetCurveFile::writeTargetCurveJson (contents);
    EXPECT_TRUE (text.contains ("\"sampleRate\": 44100.0")) << "a whole number keeps its fraction, as JUCE writes it";
    EXPECT_TRUE (text.contains ("\"channelMode\": \"M/S\""));
}

TEST (TargetCurveFile, ChosenNamesGetTheJsonExtension)
{
    const auto folder = scratchFolder();
    // Another extension is replaced, a missing one is added, ".JSON" is kept whatever its case,
    // and only the part after the last dot counts as the extension.
    const struct { const char* chosen; const char* saved; } cases[] = {
        { "curve.txt", "curve.json" },
        { "curve", "curve.json" },
        { "curve.JSON", "curve.JSON" },
        { "my.curve.json", "my.curve.json" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TargetCurveFile::withJsonExtension (folder.getChildFile (c.chosen)).getFileName(),
                   juce::String (c.saved));
}

TEST (TargetCurveFile, FailedSaveIsReportedAndLeavesNothingBehind)
{
    const auto folder = scratchFolder().getChildFile ("save-failures");
    folder.deleteRecursively();
    folder.createDirectory();
    // A regular file where a folder should be makes the second target's parent a file.
    const auto blocker = folder.getChildFile ("not-a-folder");
    blocker.replaceWithText ("x");

    const juce::File targets[] = {
        folder.getChildFile ("missing").getChildFile ("curve.json"), // parent does not exist
        blocker.getChildFile ("curve.json"),                         // parent is a file
        folder,                                                      // a folder, not a file
    };

    for (const auto& target : targets)
    {
        const auto result = TargetCurveFile::saveText (target, "{}");
        EXPECT_TRUE (result.failed()) << target.getFullPathName();
        EXPECT_TRUE (result.getErrorMessage().startsWith ("Could not save"));
    }

    // Only the blocker file may remain. The count skips hidden files, so the next check looks for
    // dot-names separately.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               1);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0) << "no temporary file left";
}

TEST (TargetCurveFile, SaveReplacesAnExistingFile)
{
    const auto target = scratchFolder().getChildFile ("replace.json");
    target.replaceWithText ("old contents that are longer than the new ones");

    // The LF line ends are written as CRLF, and the shorter new text replaces the longer old file
    // with no old tail left behind.
    ASSERT_TRUE (TargetCurveFile::saveText (target, "{\n}\n").wasOk());
    EXPECT_EQ (target.loadFileAsString(), "{\r\n}\r\n");
}

TEST (TargetCurveFile, MalformedFilesAreRefusedAndClearTheCurve)
{
    // The bad value goes first in an otherwise valid three-element array, so only that one element
    // is wrong.
    const auto level = [] (const std::string& value) { return "[ " + value + ", -1, -2 ]"; };
    const std::string ok = "[ -1, -2, -3 ]";

    // The nesting cases go 100000 to 500000 levels deep and must come back as a failure rather
    // than run out of stack. In "quote hiding brackets" the double quote after the apostrophe
    // opens a string that never closes, so the brackets sit inside it. The valid text padded with
    // 9 MiB of spaces is refused for its size alone. The NUL case passes length 27 so the embedded
    // NUL and the closing brace stay in the string.
    const struct { const char* what; std::string text; } cases[] = {
        { "empty", "" },
        { "not JSON", "hello" },
        { "truncated", fileText (threeBins, ok, ok).substr (0, 60) },
        { "top-level array", "[ 1, 2, 3 ]" },
        { "deep nesting", repeated ("[", 200000) + repeated ("]", 200000) },
        { "deep object nesting", repeated ("{\"a\":", 100000) + "1" + repeated ("}", 100000) },
        { "unclosed brackets", repeated ("[", 500000) },
        { "nested member", fileText (threeBins + ",\r\n  \"extra\": [[1]]", ok, ok) },
        { "nested level", fileText (threeBins, "[ [-1], -2, -3 ]", ok) },
        { "quote hiding brackets", "{ \"type\": ['\"', " + repeated ("[", 100000) + "] }" },
        { "wrong type case", "{ \"type\": \"Target_Curve\", \"fftSize\": 4, \"numBins\": 3, \"sampleRate\": 1,"
                             " \"primaryDb\": " + ok + ", \"secondaryDb\": " + ok + " }" },
        { "type missing", "{ \"fftSize\": 4, \"numBins\": 3, \"sampleRate\": 1, \"primaryDb\": " + ok
                              + ", \"secondaryDb\": " + ok + " }" },
        { "type not text", "{ \"type\": 1 }" },
        { "fftSize missing", fileText ("  \"numBins\": 3,\r\n  \"sampleRate\": 48000", ok, ok) },
        { "fftSize 0", fileText ("  \"fftSize\": 0,\r\n  \"numBins\": 3,\r\n  \"sampleRate\": 48000", ok, ok) },
        { "fftSize text", fileText ("  \"fftSize\": \"4\",\r\n  \"numBins\": 3,\r\n  \"sampleRate\": 48000", ok, ok) },
        { "fftSize too big", fileText ("  \"fftSize\": 4294967296,\r\n  \"numBins\": 3,\r\n  \"sampleRate\": 48000",
                                       ok, ok) },
        { "numBins missing", fileText ("  \"fftSize\": 4,\r\n  \"sampleRate\": 48000", ok, ok) },
        { "numBins 0", fileText ("  \"fftSize\": 4,\r\n  \"numBins\": 0,\r\n  \"sampleRate\": 48000", "[]", "[]") },
        { "numBins fraction", fileText ("  \"fftSize\": 4,\r\n  \"numBins\": 3.5,\r\n  \"sampleRate\": 48000", ok, ok) },
        { "numBins true", fileText ("  \"fftSize\": 4,\r\n  \"numBins\": true,\r\n  \"sampleRate\": 48000", ok, ok) },
        { "numBins 65537", fileText ("  \"fftSize\": 131072,\r\n  \"numBins\": 65537,\r\n  \"sampleRate\": 48000",
                                     arrayOf ("0", 65537), arrayOf ("0", 65537)) },
        { "sampleRate missing", fileText ("  \"fftSize\": 4,\r\n  \"numBins\": 3", ok, ok) },
        { "sampleRate 0", fileText ("  \"fftSize\": 4,\r\n  \"numBins\": 3,\r\n  \"sampleRate\": 0", ok, ok) },
        { "sampleRate negative", fileText ("  \"fftSize\": 4,\r\n  \"numBins\": 3,\r\n  \"sampleRate\": -1", ok, ok) },
        { "sampleRate null", fileText ("  \"fftSize\": 4,\r\n  \"numBins\": 3,\r\n  \"sampleRate\": null", ok, ok) },
        { "sampleRate text", fileText ("  \"fftSize\": 4,\r\n  \"numBins\": 3,\r\n  \"sampleRate\": \"48000\"", ok,
                                       ok) },
        { "sampleRate infinite", fileText ("  \"fftSize\": 4,\r\n  \"numBins\": 3,\r\n  \"sampleRate\": 1e999", ok,
                                           ok) },
        { "primaryDb missing", "{ \"type\": \"target_curve\", \"fftSize\": 4, \"numBins\": 3, \"sampleRate\": 1,"
                               " \"secondaryDb\": " + ok + " }" },
        { "secondaryDb missing", "{ \"type\": \"target_curve\", \"fftSize\": 4, \"numBins\": 3, \"sampleRate\": 1,"
                                 " \"primaryDb\": " + ok + " }" },
        { "primaryDb not array", fileText (threeBins, "{ }", ok) },
        { "primaryDb short", fileText (threeBins, "[ -1, -2 ]", ok) },
        { "secondaryDb long", fileText (threeBins, ok, "[ -1, -2, -3, -4 ]") },
        { "huge array", fileText (threeBins, arrayOf ("-1", 1000001), ok) },
        { "level text", fileText (threeBins, level ("\"-1.5\""), ok) },
        { "level true", fileText (threeBins, level ("true"), ok) },
        { "level false", fileText (threeBins, ok, level ("false")) },
        { "level null", fileText (threeBins, level ("null"), ok) },
        { "level NaN", fileText (threeBins, level ("NaN"), ok) },
        { "level -Infinity", fileText (threeBins, level ("-Infinity"), ok) },
        { "level infinite as float", fileText (threeBins, level ("1e39"), ok) },
        { "level infinite as double", fileText (threeBins, ok, level ("-1e400")) },
        { "level out of range", fileText (threeBins, level ("-1000.5"), ok) },
        { "minus, any character, then digits (overflowed the parser)", fileText (threeBins, level ("-x" + repeated ("9", 30)), ok) },
        { "minus, then a long integer", "{ \"a\": -'" + repeated ("9", 40) + " }" },
        { "fftSize 1", fileText ("  \"fftSize\": 1,\r\n  \"numBins\": 3,\r\n  \"sampleRate\": 48000", ok, ok) },
        { "fftSize above 65536", fileText ("  \"fftSize\": 65537,\r\n  \"numBins\": 3,\r\n  \"sampleRate\": 48000", ok, ok) },
        { "fftSize 2e9 at 1 Hz (overflowed the mapping)", fileText ("  \"fftSize\": 2e9,\r\n  \"numBins\": 3,\r\n  \"sampleRate\": 1", ok, ok) },
        { "sampleRate 1e-300 (overflowed the mapping)", fileText ("  \"fftSize\": 4,\r\n  \"numBins\": 3,\r\n  \"sampleRate\": 1e-300", ok, ok) },
        { "sampleRate above 1.536 MHz", fileText ("  \"fftSize\": 4,\r\n  \"numBins\": 3,\r\n  \"sampleRate\": 1536001", ok, ok) },
        { "repeated member", fileText (threeBins + ",\r\n  \"numBins\": 3", ok, ok) },
        { "level with overlong integer", fileText (threeBins, level (repeated ("9", 40)), ok) },
        { "level with overlong exponent", fileText (threeBins, level ("1e" + repeated ("9", 12)), ok) },
        { "bigger than the limit", fileText (threeBins, ok, ok) + repeated (" ", 9 * 1024 * 1024) },
        { "not UTF-8", fileText ("  \"fftSize\": 4,\r\n  \"numBins\": 3,\r\n  \"sampleRate\": 48000,\r\n  \"x\": \"\xff\xfe\"",
                                 ok, ok) },
        { "NUL byte", std::string ("{ \"type\": \"target_curve\"\0 }", 27) },
    };

    for (const auto& c : cases)
    {
        TargetCurve curve;
        // Each case starts from a loaded curve, so a reader that fails without clearing it is
        // caught.
        loadSomething (curve);

        const auto result = TargetCurveFile::readTargetCurveJson (curve, writeBytes ("bad.json", c.text));

        EXPECT_TRUE (result.failed()) << c.what;
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty()) << c.what;
        EXPECT_FALSE (curve.loaded) << c.what;
        EXPECT_TRUE (curve.primaryDb.empty() && curve.secondaryDb.empty()) << c.what;
        EXPECT_EQ (curve.numBins, 0) << c.what;
    }
}

TEST (TargetCurveFile, AcceptedEdgesOfTheFormat)
{
    const std::string ok = "[ -1, -2, -3 ]";

    // These sit just inside the refused limits: 65536 bins against 65537, rate 1536000 against
    // 1536001, levels of ±1000 against -1000.5, and fftSize 2 against 1. Version, channel mode and
    // the dB and frequency range may be left out.
    const struct { const char* what; std::string text; } cases[] = {
        { "numBins 65536", fileText ("  \"fftSize\": 65536,\r\n  \"numBins\": 65536,\r\n  \"sampleRate\": 48000",
                                     arrayOf ("-1.5", 65536), arrayOf ("-2", 65536)) },
        { "no version, channel mode or range", "{\"type\":\"target_curve\",\"fftSize\":4,\"numBins\":3,"
                                               "\"sampleRate\":44100,\"primaryDb\":" + ok + ",\"secondaryDb\":" + ok + "}" },
        { "brackets inside strings", fileText (threeBins + ",\r\n  \"note\": \"[[[[{{{{ \\\" ]]'\"", ok, ok) },
        { "whole numbers as decimals", fileText ("  \"fftSize\": 4.0,\r\n  \"numBins\": 3.0,\r\n  \"sampleRate\": 48000",
                                                 ok, ok) },
        { "byte-order mark", "\xef\xbb\xbf" + fileText (threeBins, ok, ok) },
        { "LF line ends", "{\n\"type\": \"target_curve\", \"fftSize\": 4, \"numBins\": 3,\n\"sampleRate\": 1,"
                          " \"primaryDb\": " + ok + ",\n\"secondaryDb\": " + ok + "\n}\n" },
        { "smallest grid", fileText ("  \"fftSize\": 2,\r\n  \"numBins\": 3,\r\n  \"sampleRate\": 1", ok, ok) },
        { "highest rate", fileText ("  \"fftSize\": 4,\r\n  \"numBins\": 3,\r\n  \"sampleRate\": 1536000", ok, ok) },
        { "levels at the range limits", fileText (threeBins, "[ -1000, 1000, 0 ]", ok) },
    };

    for (const auto& c : cases)
    {
        TargetCurve curve;
        const auto result = TargetCurveFile::readTargetCurveJson (curve, writeBytes ("good.json", c.text));

        EXPECT_TRUE (result.wasOk()) << c.what << ": " << result.getErrorMessage();
        EXPECT_TRUE (curve.loaded) << c.what;
        // Only the primary array's length is compared with numBins here; the refusal cases show
        // that a secondary array of the wrong length is refused.
        EXPECT_EQ ((int) curve.primaryDb.size(), curve.numBins) << c.what;
    }
}

TEST (TargetCurveFile, UnreadableFilesAreRefused)
{
    TargetCurve curve;
    loadSomething (curve);
    EXPECT_TRUE (TargetCurveFile::readTargetCurveJson (curve, scratchFolder().getChildFile ("does-not-exist.json"))
                     .failed());
    EXPECT_FALSE (curve.loaded);

    loadSomething (curve);
    // The scratch folder itself is a directory, not a file.
    EXPECT_TRUE (TargetCurveFile::readTargetCurveJson (curve, scratchFolder()).failed());
    EXPECT_FALSE (curve.loaded);

    // An endless device is read only up to the limit.
    loadSomething (curve);
    EXPECT_TRUE (TargetCurveFile::readTargetCurveJson (curve, juce::File ("/dev/zero")).failed());
    EXPECT_FALSE (curve.loaded);
}

namespace
{
using ovelin::test::sameBits;

/** The number after "key": in the text, read exactly. */
double writtenNumber (const juce::String& text, const char* key)
{
    // Takes the text after "key": up to the next comma. The members written here are followed by
    // commas, so the value ends there.
    const auto rest = text.fromFirstOccurrenceOf ("\"" + juce::String (key) + "\": ", false, false)
                          .upToFirstOccurrenceOf (",", false, false).trim().toStdString();
    // Stays NaN if from_chars parses nothing, so a missing key can never match a real bit pattern
    // by chance.
    double value = std::numeric_limits<double>::quiet_NaN();
    // from_chars reads the decimal text to the nearest double without depending on the locale, so
    // it gives the exact value the writer meant.
    std::from_chars (rest.data(), rest.data() + rest.size(), value);
    return value;
}
} // namespace

TEST (TargetCurveFile, NumbersReadBackExactly)
{
    // JUCE's writer kept 16 significant digits at or above 1e6: 1234567.8901234567 came back
    // as 1234567.8901234569.
    const double sampleRates[] = { 1234567.8901234567, 44100.1, 1.0000000000000002, 1535999.9999999998, 96000.0 };
    // The levels are 0.1, negative zero (its sign must survive), the smallest normal and the
    // smallest denormal float, the float just below 1000, the -1000 limit and -43.2.
    const std::vector<float> levels { 0.1f, -0.0f, std::numeric_limits<float>::min(),
                                      std::numeric_limits<float>::denorm_min(), 999.99994f, -1000.0f, -43.2f };
    const auto folder = scratchFolder();

    for (const double rate : sampleRates)
    {
        TargetCurveFile::Contents contents;
        contents.fftSize = 16;
        contents.numBins = (int) levels.size();
        contents.sampleRate = rate;
        // The dB and frequency values are extremes; they are only checked in the written text,
        // never in what is read back.
        contents.minDb = -std::numeric_limits<float>::max();
        contents.maxDb = std::numeric_limits<float>::max();
        contents.minFrequency = std::numeric_limits<float>::min();
        contents.maxFrequency = 1.0e-30f;
        contents.primaryDb = &levels;
        contents.secondaryDb = &levels;

        const auto text = TargetCurveFile::writeTargetCurveJson (contents);
        // Each float is widened to double, and its text must parse back to that same double, bit
        // for bit.
        EXPECT_TRUE (sameBits (writtenNumber (text, "minDb"), (double) -std::numeric_limits<float>::max()));
        EXPECT_TRUE (sameBits (writtenNumber (text, "maxDb"), (double) std::numeric_limits<float>::max()));
        EXPECT_TRUE (sameBits (writtenNumber (text, "minFreq"), (double) std::numeric_limits<float>::min()));
        EXPECT_TRUE (sameBits (writtenNumber (text, "maxFreq"), (double) 1.0e-30f));

        const auto file = folder.getChildFile ("exact.json");
        ASSERT_TRUE (TargetCurveFile::saveText (file, text).wasOk());
        TargetCurve curve;
        const auto read = TargetCurveFile::readTargetCurveJson (curve, file);
        ASSERT_TRUE (read.wasOk()) << read.getErrorMessage();
        // The sample rate is a double from the start and must come back with the same bits; 17
        // digits are printed so a one-ulp miss shows up.
        EXPECT_TRUE (sameBits (curve.sampleRate, rate)) << juce::String (curve.sampleRate, 17) << " for " << juce::String (rate, 17);

        for (size_t i = 0; i < levels.size(); ++i)
        {
            EXPECT_TRUE (sameBits (curve.primaryDb[i], levels[i])) << i;
            EXPECT_TRUE (sameBits (curve.secondaryDb[i], levels[i])) << i;
        }
    }
}

TEST (TargetCurveFile, AFullDiskIsReportedAndLeavesTheOldFile)
{
    const auto folder = scratchFolder().getChildFile ("full-disk");
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());
    const auto target = folder.getChildFile ("curve.json");
    ASSERT_TRUE (TargetCurveFile::saveText (target, "{\n  \"old\": 1\n}\n").wasOk());
    const auto before = target.loadFileAsString();

    const std::vector<float> levels (2049, -43.2f);
    TargetCurveFile::Contents contents;
    contents.fftSize = 4096;
    contents.numBins = 2049;
    contents.primaryDb = &levels;
    contents.secondaryDb = &levels;

    {
        // saveText is expected to fail while the limit is in scope: 2 × 2049 levels written as
        // -43.20000076293945 run to tens of kilobytes, far past 512 bytes.
        ovelin::test::ScopedFileSizeLimit full (512);
        const auto result = TargetCurveFile::saveText (target, TargetCurveFile::writeTargetCurveJson (contents));
        EXPECT_TRUE (result.failed());
        // The message names only the file, not its folder.
        EXPECT_EQ (result.getErrorMessage(), "Could not save curve.json");
    }

    // The failed save must leave the earlier file exactly as it was.
    EXPECT_EQ (target.loadFileAsString(), before);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "no temporary file left";
    folder.deleteRecursively();
}

TEST (TargetCurveFile, SpecialFilesAreRefusedAtOnceAndNeverWrittenThrough)
{
    const auto folder = scratchFolder().getChildFile ("special");
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());
    const auto path = [&folder] (const char* name) { return folder.getChildFile (name).getFullPathName().toStdString(); };
    // With no writer on the other end, opening a FIFO to read it can block, so the reader must
    // refuse it without opening it for a normal read.
    ASSERT_EQ (::mkfifo (path ("fifo.json").c_str(), 0600), 0);
    // A link to an endless device, so a reader that follows links would never see the end of the
    // file.
    ASSERT_EQ (::symlink ("/dev/zero", path ("zero.json").c_str()), 0);
    ASSERT_TRUE (folder.getChildFile ("folder.json").createDirectory());

    for (const auto* name : { "fifo.json", "zero.json", "folder.json" })
    {
        const auto file = folder.getChildFile (name);
        TargetCurve curve;
        loadSomething (curve);

        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE (TargetCurveFile::readTargetCurveJson (curve, file).failed()) << name;
        EXPECT_TRUE (TargetCurveFile::saveText (file, "{}").failed()) << name;
        // Both calls together must finish within the hang guard, so neither may wait on the FIFO
        // or read the endless device.
        EXPECT_LT (std::chrono::steady_clock::now() - start, ovelin::test::hangGuard) << name;
        EXPECT_FALSE (curve.loaded) << name;
    }

    struct stat info {};
    // lstat does not follow links, so these checks show the FIFO and the link are still there:
    // saveText did not replace either with a regular file or write through the link.
    ASSERT_EQ (::lstat (path ("fifo.json").c_str(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
    ASSERT_EQ (::lstat (path ("zero.json").c_str(), &info), 0);
    EXPECT_TRUE (S_ISLNK (info.st_mode));
    // Only the FIFO, the link and the folder remain.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 3) << "no temporary file left";
    folder.deleteRecursively();
}
