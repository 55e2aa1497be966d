// The embedded resources and the monospace typeface.
#include "BinaryData.h"
#include "ui/look/Fonts.h"
#include "ui/look/OvelinLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// A file that cannot be read adds a test failure but still returns an empty block, so the size
// comparison after it fails as well, without a crash.
juce::MemoryBlock fileBytes (const juce::String& path)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (juce::File (path).loadFileAsData (block)) << path;
    return block;
}
} // namespace

// Compares every listed resource byte for byte with the file it was built from. The directory
// macros must point at the same files the build embedded.
TEST (BinaryData, eachResourceHoldsTheBytesOfItsFile)
{
    const std::pair<const char*, juce::String> resources[] = {
        { "JetBrainsMonoBold_ttf",    OVELIN_FONT_DIR "/JetBrainsMono-Bold.ttf" },
        { "JetBrainsMonoLight_ttf",   OVELIN_FONT_DIR "/JetBrainsMono-Light.ttf" },
        { "JetBrainsMonoRegular_ttf", OVELIN_FONT_DIR "/JetBrainsMono-Regular.ttf" },
        { "README_md",                OVELIN_RESOURCES_DIR "/README.md" },
        { "logoicon_svg",             OVELIN_RESOURCES_DIR "/logo-icon.svg" },
    };

    for (const auto& [name, path] : resources)
    {
        int size = -1;
        const auto* data = BinaryData::getNamedResource (name, size);
        ASSERT_NE (data, nullptr) << name;

        const auto expected = fileBytes (path);
        // The size is checked first so that the memcmp after it never reads past either buffer.
        ASSERT_EQ ((size_t) size, expected.getSize()) << name;
        EXPECT_EQ (std::memcmp (data, expected.getData(), expected.getSize()), 0) << name;
    }
}

// The first four bytes must be 00 01 00 00, the sfnt version that TrueType font files begin with.
TEST (BinaryData, regularFaceStartsWithTheTrueTypeTag)
{
    int size = 0;
    const auto* data = reinterpret_cast<const unsigned char*> (BinaryData::getNamedResource ("JetBrainsMonoRegular_ttf", size));
    ASSERT_NE (data, nullptr);
    ASSERT_GT (size, 4);
    EXPECT_EQ (data[0], 0x00);
    EXPECT_EQ (data[1], 0x01);
    EXPECT_EQ (data[2], 0x00);
    EXPECT_EQ (data[3], 0x00);
}

// Each of these names is close to a real one: wrong case, the file's own name, or a missing
// suffix. A lookup by any of them must fail. Each lookup must also overwrite the size, set here to
// 12345 in advance, with 0.
TEST (BinaryData, unknownNamesGiveNullAndSizeZero)
{
    const char* const unknown[] = { "", "JetBrainsMonoRegular", "jetbrainsmonoregular_ttf", "JetBrainsMono-Regular.ttf",
                                    "logo-icon.svg", "README.md", "OFL_txt" };
    for (auto* name : unknown)
    {
        int size = 12345;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }

    int size = 12345;
    // A null name must behave the same way as an unknown one rather than crash.
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (BinaryData, logoIconIsFiveWhiteRoundedBars)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("logoicon_svg", size);
    ASSERT_NE (data, nullptr);

    // The resource is not null-terminated, so the size returned by the lookup bounds the UTF-8
    // conversion.
    auto svg = juce::parseXML (juce::String::fromUTF8 (data, size));
    ASSERT_NE (svg, nullptr);
    EXPECT_EQ (svg->getStringAttribute ("viewBox"), "0 0 530 370");

    // Each row holds a bar's x, y and height in that order. The width of 70, rx of 27 and white
    // fill are shared by all bars and checked separately.
    const int expected[][3] = { { 0, 50, 270 }, { 115, 0, 370 }, { 230, 220, 150 }, { 345, 0, 320 }, { 460, 220, 150 } };
    int i = 0;
    for (auto* rect : svg->getChildWithTagNameIterator ("rect"))
    {
        // Stops before expected[i] would be read out of range if the file held more than five
        // rects.
        ASSERT_LT (i, 5);
        EXPECT_EQ (rect->getIntAttribute ("x"), expected[i][0]);
        EXPECT_EQ (rect->getIntAttribute ("y"), expected[i][1]);
        EXPECT_EQ (rect->getIntAttribute ("height"), expected[i][2]);
        EXPECT_EQ (rect->getIntAttribute ("width"), 70);
        EXPECT_EQ (rect->getIntAttribute ("rx"), 27);
        EXPECT_EQ (rect->getStringAttribute ("fill"), "#ffffff");
        ++i;
    }
    EXPECT_EQ (i, 5);
    // Besides matching the expected attributes, the document must also convert into a drawable.
    EXPECT_NE (juce::Drawable::createFromSVG (*svg), nullptr);
}

TEST (Fonts, embeddedRegularFaceLoadsOnceAndIsUsedForEveryFont)
{
    const auto embedded = embeddedMonospaceTypeface();
    ASSERT_NE (embedded, nullptr);
    EXPECT_EQ (embedded->getName(), "JetBrains Mono");
    EXPECT_EQ (embedded->getStyle(), "Regular");
    // A second call returns the same object, which shows the face is loaded only once.
    EXPECT_EQ (embeddedMonospaceTypeface().get(), embedded.get());

    const auto holder = OvelinLnfHolder::getShared();
    auto& lnf = holder->lookAndFeel;

    const juce::Font fonts[] = { monospaceFont (12.0f), monospaceBoldFont (14.0f), monospaceLightFont (10.0f),
                                 juce::Font ("Some Other Family", 20.0f, juce::Font::italic) };
    for (const auto& font : fonts)
    {
        // The holder must stay alive here: getTypefacePtr resolves through the default
        // look-and-feel that the holder installed.
        EXPECT_EQ (lnf.getTypefaceForFont (font).get(), embedded.get()) << font.toString();
        // Fonts drawn anywhere resolve through the default look-and-feel, which the holder set.
        EXPECT_EQ (font.getTypefacePtr().get(), embedded.get()) << font.toString();
    }
}

TEST (Fonts, monospaceFontsKeepTheFamilyAndHeightAndAskForTheirStyle)
{
    const auto plain = monospaceFont (13.0f);
    // All three font makers use the family that pickMonospaceFamily chooses on this machine. They
    // differ only in height and style.
    EXPECT_EQ (plain.getTypefaceName(), pickMonospaceFamily());
    EXPECT_FLOAT_EQ (plain.getHeight(), 13.0f);
    EXPECT_FALSE (plain.isBold());

    const auto bold = monospaceBoldFont (14.0f);
    EXPECT_EQ (bold.getTypefaceName(), pickMonospaceFamily());
    EXPECT_TRUE (bold.isBold());
    EXPECT_FLOAT_EQ (bold.getHeight(), 14.0f);

    const auto light = monospaceLightFont (10.0f);
    EXPECT_EQ (light.getTypefaceName(), pickMonospaceFamily());
    EXPECT_FLOAT_EQ (light.getHeight(), 10.0f);
    EXPECT_EQ (light.getTypefaceStyle(), "Light");
}

TEST (Fonts, fallbackFamilyFollowsTheCandidateOrderWithExactCase)
{
    struct Case { juce::StringArray installed; const char* expected; };
    // The cases pin down this order: JetBrains Mono ahead of Courier New and Monaco, Consolas
    // ahead of Courier New, DejaVu Sans Mono ahead of Liberation Mono, and Menlo ahead of SF Mono.
    // Names must match exactly, so "consolas" is skipped and Courier New is picked. When nothing
    // matches, including the empty list, the result is JUCE's "<Monospaced>".
    const Case cases[] = {
        { { "Consolas", "Courier New" }, "Consolas" },
        { { "consolas", "Courier New" }, "Courier New" },
        { { "Courier New", "Monaco", "JetBrains Mono" }, "JetBrains Mono" },
        { { "Liberation Mono", "DejaVu Sans Mono" }, "DejaVu Sans Mono" },
        { { "SF Mono", "Menlo" }, "Menlo" },
        { { "jetbrains mono", "JETBRAINS MONO", "Arial" }, "<Monospaced>" },
        { {}, "<Monospaced>" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (pickMonospaceFamilyFrom (c.installed), juce::String (c.expected)) << c.installed.joinIntoString (", ");

    // The fallback equals JUCE's own default monospaced name, which this line checks.
    EXPECT_EQ (juce::Font::getDefaultMonospacedFontName(), "<Monospaced>");
}

TEST (Fonts, theInstalledJetBrainsMonoIsPickedWhenPresent)
{
    // Whether JetBrains Mono is installed depends on the machine, so the test is skipped rather
    // than failed when it is absent.
    if (! juce::Font::findAllTypefaceNames().contains ("JetBrains Mono"))
        GTEST_SKIP() << "JetBrains Mono is not installed on this machine";

    EXPECT_EQ (pickMonospaceFamily(), "JetBrains Mono");
}
