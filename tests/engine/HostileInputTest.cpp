// Every input that broke a reader of outside input (a hang, a read past the end of a buffer,
// a stack overflow, an integer overflow, a crash in the XML writer, a value used differently
// from how it was saved), one table per entry point. Each is refused and leaves what the user
// had, or, where the input is legitimate, is read and written back the same.
#include "engine/OvelinAudioProcessor.h"
#include "engine/PresetManager.h"
#include "engine/SettingsStore.h"
#include "engine/UpdateChecker.h"
#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Deep enough to overflow the stack of a recursive parser, under every size limit.
constexpr int deepNesting = 100000;

std::string repeated (const std::string& text, int count)
{
    std::string result;
    result.reserve (text.size() * (size_t) count);
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

/** The framework's binary XML: "VC2!", the text's length, the text, a zero byte. */
juce::MemoryBlock stateBlock (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

std::string plugInState (const std::string& children)
{
    return "<PluginState version=\"1\">" + children + "</PluginState>";
}

const std::string goodParameters = "<Parameters><PARAM id=\"gain\" value=\"-3\"/></Parameters>";

struct XmlCase
{
    const char* what;
    std::string text;       // the document inside a state block, a preset or a settings file
    bool wellFormed = false; // a legitimate document that merely made JUCE's parser loop
};

/** The hostile XML documents, for each of the three XML readers (root names vary per reader
    only where the fault needs a well-formed start). */
std::vector<XmlCase> hostileXml (const std::string& root)
{
    const auto open = "<" + root + (root == "PluginState" ? " version=\"1\">" : ">");
    return {
        { "processing instruction then text (an endless loop)", open + "<?x?>b</" + root + ">", true },
        { "minimal endless loop", "<P><??>." },
        { "character reference cut off at the end (read past the end)", "<P>&#x" },
        { "character reference cut off in the root", open + "&#x" },
        { "quote inside a closing tag hides the nesting (stack overflow)",
          open + "<p></p \"><a>" + repeated ("<a>", deepNesting) },
        { "plain deep nesting", open + repeated ("<a>", deepNesting) + repeated ("</a>", deepNesting) + "</" + root + ">" },
        { "repeated attribute: gain checked as -6, saved as nan",
          open + "<Parameters><PARAM id=\"gain\" value=\"-6\" value=\"nan\"/></Parameters></" + root + ">" },
        { "repeated attribute: bypass 0 then 1",
          open + "<Parameters><PARAM id=\"bypass\" value=\"0\" value=\"1\"/></Parameters></" + root + ">" },
        { "repeated display property",
          open + goodParameters + "<Display channelMode=\"1\" channelMode=\"3\"/></" + root + ">" },
        { "value not UTF-8: used as 30 %, saved as 30.&#31;",
          open + "<Parameters><PARAM id=\"dryWet\" value=\"30.\x9f\"/></Parameters></" + root + ">" },
        { "character reference to a surrogate", open + "<Parameters><PARAM id=\"gain\" value=\"&#xD800;\"/></Parameters></" + root + ">" },
        { "character reference above Unicode", open + "<Parameters><PARAM id=\"gain\" value=\"&#x110000;\"/></Parameters></" + root + ">" },
        { "element name JUCE cannot write", open + "<Parameters><PARAM id=\"gain\" value=\"-3\"/></Parameters><1x/></" + root + ">" },
        { "truncated UTF-8 sequence at the end", open + "\xe7" },
    };
}
} // namespace

TEST (HostileInput, StateBlocksAreRefusedAndTheStateKept)
{
    auto cases = hostileXml ("PluginState");
    cases.push_back ({ "text not UTF-8 (read past the end)", std::string ("\x2e\xff\x2e\x2e\xff", 5) });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OvelinAudioProcessor processor;
        auto* gain = processor.parameters.getParameter ("gain");
        gain->setValueNotifyingHost (gain->convertTo0to1 (-9.0f));

        const auto block = stateBlock (c.text);
        processor.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("gain")->load(), -9.0f);
        EXPECT_EQ (processor.getStateGeneration(), 0);
    }

    // The reproducer as the issue gives it: the header with a length, then bytes that are not UTF-8.
    const unsigned char bytes[] = { 0x56, 0x43, 0x32, 0x21, 0x2e, 0xff, 0x2e, 0x2e, 0xff };
    OvelinAudioProcessor processor;
    processor.setStateInformation (bytes, (int) sizeof (bytes));
    EXPECT_EQ (processor.getStateGeneration(), 0);
}

TEST (HostileInput, AnAcceptedStateSavesAsItWasRead)
{
    // Values the processor must use exactly as they are written in the block.
    const auto text = plugInState ("<Parameters><PARAM id=\"gain\" value=\"-6.5\"/><PARAM id=\"dryWet\" value=\"30\"/>"
                                   "<PARAM id=\"bypass\" value=\"1\"/></Parameters>"
                                   "<Display channelMode=\"2\" presetName=\"caf&#233; &lt;&amp;&gt; \xe2\x99\xab\"/>");
    OvelinAudioProcessor first;
    const auto block = stateBlock (text);
    first.setStateInformation (block.getData(), (int) block.getSize());
    ASSERT_EQ (first.getStateGeneration(), 1);

    juce::MemoryBlock saved;
    first.getStateInformation (saved);
    OvelinAudioProcessor second;
    second.setStateInformation (saved.getData(), (int) saved.getSize());

    for (const auto* id : { "gain", "dryWet", "bypass" })
        EXPECT_EQ (first.parameters.getRawParameterValue (id)->load(), second.parameters.getRawParameterValue (id)->load()) << id;

    EXPECT_FLOAT_EQ (second.parameters.getRawParameterValue ("gain")->load(), -6.5f);
    EXPECT_FLOAT_EQ (second.parameters.getRawParameterValue ("dryWet")->load(), 30.0f);
    EXPECT_EQ (second.getDisplayState().getProperty ("presetName").toString(),
               juce::String::fromUTF8 ("caf\xc3\xa9 <&> \xe2\x99\xab"));
    EXPECT_TRUE (first.getDisplayState().isEquivalentTo (second.getDisplayState()));
}

TEST (HostileInput, PresetFilesAreRefusedAndNothingChanges)
{
    auto cases = hostileXml ("Preset");
    cases.push_back ({ "empty file", "" });

    OvelinAudioProcessor processor;
    PresetManager manager (processor.parameters);
    auto* gain = processor.parameters.getParameter ("gain");
    gain->setValueNotifyingHost (gain->convertTo0to1 (-9.0f));
    const auto folder = Folders::getPresetFolder();
    ASSERT_TRUE (folder.createDirectory());
    const PresetInfo preset { "Hostile", folder.getChildFile ("Hostile.xml") };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (preset.file.replaceWithData (c.text.data(), c.text.size()));
        const auto nameBefore = manager.getCurrentPresetName();
        EXPECT_FALSE (manager.loadPreset (preset));
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("gain")->load(), -9.0f);

        // A well-formed preset without parameters still applies its (absent) display part.
        if (! c.wellFormed)
            EXPECT_EQ (manager.getCurrentPresetName(), nameBefore);
    }
}

TEST (HostileInput, SettingsFilesAreRefusedAndLeftByteForByte)
{
    auto cases = hostileXml ("PROPERTIES");
    cases.push_back ({ "not UTF-8", std::string ("<PROPERTIES><VALUE name=\"uiTheme\" val=\"1\xff\"/></PROPERTIES>") });
    cases.push_back ({ "repeated val", "<PROPERTIES><VALUE name=\"uiTheme\" val=\"0\" val=\"1\"/></PROPERTIES>" });

    const auto file = Folders::getSettingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (file.replaceWithData (c.text.data(), c.text.size()));

        EXPECT_EQ (loadUiTheme(), 2);

        if (c.wellFormed)
            continue; // a settings file without values: read, nothing to refuse

        EXPECT_FALSE (saveUiTheme (1));

        juce::MemoryBlock after;
        ASSERT_TRUE (file.loadFileAsData (after));
        EXPECT_TRUE (after.matches (c.text.data(), c.text.size()));
    }

    file.deleteFile();
}

TEST (HostileInput, JucesChildElementValuesThatCrashedItsWriterAreReadAndKept)
{
    // A text node, then an element whose attributes pass JUCE's wrap width of 60 characters:
    // JUCE's single-line writer handed a null line end to strlen here.
    const std::string longValue (70, 'a');
    const auto value = "<x>t<y a=\"" + longValue + "\" b=\"1\"/></x>";
    const auto text = "<PROPERTIES><VALUE name=\"k\">" + value + "</VALUE><VALUE name=\"uiTheme\" val=\"0\"/></PROPERTIES>";

    const auto file = Folders::getSettingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));

    EXPECT_EQ (loadSettingText ("k"), juce::String (value));
    ASSERT_TRUE (saveUiTheme (1)); // writes the whole file again
    EXPECT_EQ (loadSettingText ("k"), juce::String (value));
    EXPECT_EQ (loadUiTheme(), 1);

    // What we write, JUCE reads: the same file through JUCE's own parser (our own output,
    // so it may reach that parser here).
    const auto parsed = juce::parseXML (file);
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getTagName(), juce::String ("PROPERTIES"));
    const auto* entry = parsed->getChildByAttribute ("name", "k");
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getStringAttribute ("val"), juce::String (value));

    file.deleteFile();
}

TEST (HostileInput, SettingsValuesOfEveryKindRoundTripThroughOurWriterAndJucesReader)
{
    // U+0124, U+012E and U+0120: their low bytes are '$', '.' and ' ', which are written as is.
    const juce::String awkward = juce::String::fromUTF8 ("tab\there \"quoted\" <tag> & 'apos' caf\xc3\xa9 \xf0\x9f\x8e\xb5\r\nnext\x01"
                                                         " \xc4\xa4\xc4\xae\xc4\xa0");
    ASSERT_TRUE (saveSettingText ("awkward", awkward));
    EXPECT_EQ (loadSettingText ("awkward"), awkward);

    const auto parsed = juce::parseXML (Folders::getSettingsFile());
    ASSERT_NE (parsed, nullptr);
    const auto* entry = parsed->getChildByAttribute ("name", "awkward");
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getStringAttribute ("val"), awkward);

    Folders::getSettingsFile().deleteFile();
}

TEST (HostileInput, FeedBodiesGiveNoVersion)
{
    const struct
    {
        const char* what;
        std::string body;
    } cases[] = {
        { "a lone lead byte (read past the end)", "\xe7" },
        { "single-quoted string hides the nesting", "['\"'," + repeated ("[", deepNesting) + repeated ("]", deepNesting) + "]" },
        { "plain deep nesting", repeated ("[", deepNesting) },
        { "integer beyond 64 bits (signed overflow)", "{\"version\":99999999999999999999}" },
        { "exponent beyond any double (signed overflow)", "{\"version\":1e99999999999}" },
        { "not UTF-8 inside the version", "{\"version\":\"1.\xff\"}" },
        { "repeated member", "{\"version\":\"1.0\",\"version\":\"9.0\"}" },
        { "empty", "" },
        { "trailing garbage", "{\"version\":\"1.3\"} x" },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (isDottedVersion (versionFromFeed (c.body))) << c.what;

    EXPECT_EQ (versionFromFeed ("{\"version\": \"1.3.0\"}"), "1.3.0");
    EXPECT_EQ (versionFromFeed ("\xef\xbb\xbf{\"version\": 2}"), "2");
}
