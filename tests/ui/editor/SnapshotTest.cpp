#include "ui/editor/Snapshot.h"
#include "ui/look/ThemeColours.h"
#include "ui/spectrum/SpectrumAnalyzer.h"

#include "support/FileSizeLimit.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{
// A fixed colour for the painted content, compared pixel by pixel against the theme colours.
const juce::Colour contentColour (0xffcc2233);

// Stands in for the content root: paints only the area between 12-pixel side margins,
// as the real layout leaves the margins to the (transparent) content root.
struct MarginsContent final : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.setColour (contentColour);
        g.fillRect (getLocalBounds().reduced (12, 0));
    }
};

juce::File home() { return juce::File (ovelin::test::tempHome()); }
juce::File pictures() { return home().getChildFile ("Pictures"); }

// Decodes a PNG from a path, or returns a null image when the file cannot be opened.
juce::Image readPng (const juce::String& path)
{
    juce::FileInputStream in { juce::File (path) };
    juce::PNGImageFormat png;
    return in.openedOk() ? png.decodeImage (in) : juce::Image();
}

SnapshotInfo defaultSpectrumInfo()
{
    SpectrumAnalyzer spectrum; // defaults: FFT order 13, slope 0, -90..3 dB
    // View 0 and channel 0 give the spectrum caption with Mid/Side; the same analyser is passed
    // for both spectrum arguments.
    return makeSnapshotInfo (0, 0, spectrum, spectrum);
}

TEST (Snapshot, CaptionTextsOfTheViews)
{
    EXPECT_EQ (joinSnapshotInfo (defaultSpectrumInfo()), "Spectrum  |  Mid/Side  |  FFT 8192  |  Slope 0.0 dB/oct  |  -90..3 dB");
    EXPECT_EQ (defaultSpectrumInfo().version, "1.2.3");

    SpectrumAnalyzer spectrum;
    // Views other than the spectrum carry no spectrum fields, so their line stops after the
    // channel name.
    EXPECT_EQ (joinSnapshotInfo (makeSnapshotInfo (1, 1, spectrum, spectrum)), "Oscilloscope  |  Left/Right");
    EXPECT_EQ (joinSnapshotInfo (makeSnapshotInfo (2, 3, spectrum, spectrum)), "Waterfall  |  Mono (L+R)");
    EXPECT_EQ (Snapshot::channelName (2), "Tonal/Transient");
    // Channel index 7 is expected to give Mid/Side, the same name as index 0.
    EXPECT_EQ (Snapshot::channelName (7), "Mid/Side");

    // Levels to the nearest integer, halves to even; the slope with one decimal.
    EXPECT_EQ (Snapshot::spectrumInfo (13, 3.0f, -90.0f, 3.0f), "FFT 8192  |  Slope 3.0 dB/oct  |  -90..3 dB");
    // The FFT size is 2 to the given order, so order 8 gives 256. -60.5 rounds to -60 and 2.5 to
    // 2, each to its even neighbour, while the next line's -89.6 and 3.5 give -90 and 4.
    EXPECT_EQ (Snapshot::spectrumInfo (8, 4.5f, -60.5f, 2.5f), "FFT 256  |  Slope 4.5 dB/oct  |  -60..2 dB");
    EXPECT_EQ (Snapshot::spectrumInfo (14, 0.0f, -89.6f, 3.5f), "FFT 16384  |  Slope 0.0 dB/oct  |  -90..4 dB");

    SnapshotInfo partial;
    partial.channelName = "Left/Right";
    // Empty fields are left out together with their separators, so an all-empty info joins to an
    // empty string.
    EXPECT_EQ (joinSnapshotInfo (partial), "Left/Right");
    EXPECT_EQ (joinSnapshotInfo ({}), "");
}

TEST (Snapshot, ImageIsTwiceTheLogicalSizePlusTheCaptionBandAtEveryUiScale)
{
    applyThemePalette (UiTheme::Balanced);
    for (const float uiScale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (uiScale);
        juce::Component editor;
        MarginsContent content;
        editor.setSize ((int) (1100 * uiScale), (int) (600 * uiScale));
        editor.addAndMakeVisible (content);
        // The content keeps 1100 x 600 logical bounds and is only drawn scaled, so the image must
        // not depend on the UI scale.
        content.setBounds (0, 0, 1100, 600);
        content.setTransform (juce::AffineTransform::scale (uiScale));

        const auto image = renderSnapshotImage (content, defaultSpectrumInfo());
        ASSERT_TRUE (image.isValid());
        // Twice 1100 by twice 600 gives 2200 x 1200; the caption band adds 60 rows, making 1260.
        EXPECT_EQ (image.getWidth(), 2200);
        EXPECT_EQ (image.getHeight(), 1260);
        EXPECT_EQ (image.getFormat(), juce::Image::RGB);
    }

    juce::Component empty;
    EXPECT_FALSE (renderSnapshotImage (empty, {}).isValid()) << "no area, no image";
}

TEST (Snapshot, MarginsAndCaptionBandShowTheThemeColours)
{
    applyThemePalette (UiTheme::Dark);
    MarginsContent content;
    content.setSize (1100, 600);
    const auto image = renderSnapshotImage (content, defaultSpectrumInfo());
    ASSERT_TRUE (image.isValid());

    const auto background = juce::Colour (ThemeColours::background);
    const auto border = juce::Colour (ThemeColours::border);
    const auto at = [&] (int x, int y) { return image.getPixelAt (x, y).getARGB(); };
    // The caption band starts at row 1200, just below the doubled content.
    constexpr int H = 1200;

    // The 12 logical pixels of side margin are 24 image pixels: theme background, not memory.
    for (const int y : { 0, 600, 1199 })
    {
        EXPECT_EQ (at (0, y), background.getARGB());
        // x 23 is the last left-margin pixel and x 24 the first content pixel. On the right, 2176
        // to 2199 are margin, so 2175 is the last content pixel.
        EXPECT_EQ (at (23, y), background.getARGB());
        EXPECT_EQ (at (2199, y), background.getARGB());
        EXPECT_EQ (at (24, y), contentColour.getARGB());
        EXPECT_EQ (at (2175, y), contentColour.getARGB());
    }

    // The band: a 1-pixel rule in the border colour, then background; nothing drawn in the
    // 24 pixels at the right.
    EXPECT_EQ (at (1500, H), border.getARGB());
    // The rule spans the band's full width, reaching x 2199 inside the right margin.
    EXPECT_EQ (at (2199, H), border.getARGB());
    // x 2190 lies in the right margin, where only background may appear below the rule.
    for (int y = H + 1; y < H + 60; ++y)
        ASSERT_EQ (at (2190, y), background.getARGB()) << y;

    // Logo at the left, the version from x 244, the info line ending 24 pixels from the right.
    const auto hasInk = [&] (juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (at (x, y) != background.getARGB())
                    return true;
        return false;
    };
    EXPECT_TRUE (hasInk ({ 0, H + 1, 220, 59 })) << "logo";
    EXPECT_TRUE (hasInk ({ 244, H + 1, 60, 59 })) << "version";
    EXPECT_FALSE (hasInk ({ 220, H + 1, 24, 59 })) << "gap between logo and version";
    // The right-aligned info line must put ink somewhere in the 76 columns just before the
    // 24-pixel right margin.
    EXPECT_TRUE (hasInk ({ 2100, H + 1, 76, 59 })) << "right-aligned info line";
    // Puts back the palette set by the other tests, replacing the dark one set above.
    applyThemePalette (UiTheme::Balanced);
}

TEST (Snapshot, FileNamesNeverReplaceAnExistingFile)
{
    const auto folder = home().getChildFile ("names");
    folder.deleteRecursively();
    const juce::Time time (2026, 11, 14, 12, 30, 5); // 14 December 2026, local time
    // The name is the prefix, then year, month and day, then hours, minutes and seconds of local
    // time.
    EXPECT_EQ (snapshotFileName (time), "Ovelin-20261214-123005.png");

    juce::Image image (juce::Image::RGB, 4, 3, true);
    const auto first = writeSnapshotPng (image, folder, time);
    // The same time twice: the second write finds the name taken and appends (2).
    const auto second = writeSnapshotPng (image, folder, time);
    EXPECT_EQ (first, folder.getChildFile ("Ovelin-20261214-123005.png").getFullPathName()) << "folder created";
    EXPECT_EQ (second, folder.getChildFile ("Ovelin-20261214-123005(2).png").getFullPathName());

    // Whatever holds the next name stays untouched; the snapshot takes the next free one.
    const auto squatter = folder.getChildFile ("Ovelin-20261214-123005(3).png");
    ASSERT_TRUE (squatter.replaceWithText ("not a snapshot"));
    // With (2) and (3) taken, the next write gets (4).
    EXPECT_EQ (writeSnapshotPng (image, folder, time), folder.getChildFile ("Ovelin-20261214-123005(4).png").getFullPathName());
    EXPECT_EQ (squatter.loadFileAsString(), "not a snapshot");

    // Only finished pictures in the folder: no temporary files left behind.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 4);
    // Four files are expected: the first, (2), (4) and the foreign (3). Getting the same count
    // with hidden files included shows that no hidden temporary file remains.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 4);

    const auto decoded = readPng (second);
    ASSERT_TRUE (decoded.isValid());
    EXPECT_EQ (decoded.getWidth(), 4);
    folder.deleteRecursively();
}

TEST (Snapshot, SavesIntoOvelinBelowThePicturesFolder)
{
    applyThemePalette (UiTheme::Balanced);
    ASSERT_TRUE (pictures().createDirectory());
    pictures().getChildFile ("Ovelin").deleteRecursively(); // created again by the save
    MarginsContent content;
    content.setSize (1100, 600);

    EXPECT_EQ (getSnapshotFolder(), pictures().getChildFile ("Ovelin").getFullPathName());
    EXPECT_EQ (getSnapshotFolderDisplayName(), "Pictures/Ovelin");

    const auto path = saveSnapshotPng (content, defaultSpectrumInfo());
    ASSERT_TRUE (path.isNotEmpty());
    const juce::File file (path);
    EXPECT_EQ (file.getParentDirectory(), pictures().getChildFile ("Ovelin"));
    // Only the pattern is checked, because the name comes from the current time and may carry a
    // counter.
    EXPECT_TRUE (std::regex_match (file.getFileName().toStdString(), std::regex (R"(Ovelin-\d{8}-\d{6}(\(\d+\))?\.png)")))
        << file.getFileName();

    // An 8-bit RGB PNG (colour type 2 in the header), as an image viewer reads it.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    ASSERT_GT (bytes.getSize(), 26u);
    // In a PNG, the 8-byte signature, the IHDR chunk's length and type, then width and height put
    // the bit depth at byte 24 and the colour type at byte 25. The size check above keeps both
    // reads in range.
    EXPECT_EQ ((int) static_cast<const juce::uint8*> (bytes.getData())[24], 8) << "bit depth";
    EXPECT_EQ ((int) static_cast<const juce::uint8*> (bytes.getData())[25], 2) << "colour type RGB";
    const auto decoded = readPng (path);
    ASSERT_TRUE (decoded.isValid());
    EXPECT_EQ (decoded.getWidth(), 2200);
    EXPECT_EQ (decoded.getHeight(), 1260);
    // Pixel (5, 5) lies in the left margin, which the renderer fills with the theme background.
    EXPECT_EQ (decoded.getPixelAt (5, 5).getARGB(), ThemeColours::background);
    pictures().getChildFile ("Ovelin").deleteRecursively();
}

TEST (Snapshot, AFolderThatCannotBeMadeLeavesNoFile)
{
    ASSERT_TRUE (pictures().createDirectory());
    const auto blocker = pictures().getChildFile ("Ovelin");
    blocker.deleteRecursively();
    // A plain file with the snapshot folder's name makes that folder impossible to create.
    ASSERT_TRUE (blocker.replaceWithText ("a file where the folder should be"));

    MarginsContent content;
    content.setSize (1100, 600);
    EXPECT_EQ (saveSnapshotPng (content, {}), "");
    EXPECT_EQ (blocker.loadFileAsString(), "a file where the folder should be");
    // A count of one shows that the failed save left only the blocking file.
    EXPECT_EQ (pictures().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    juce::Image image (juce::Image::RGB, 4, 3, true);
    // A folder below a plain file cannot be made either, and a null image produces no file at all.
    EXPECT_EQ (writeSnapshotPng (image, blocker.getChildFile ("inside"), juce::Time::getCurrentTime()), "");
    EXPECT_EQ (writeSnapshotPng ({}, pictures(), juce::Time::getCurrentTime()), "") << "no image, no file";
    EXPECT_EQ (pictures().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    blocker.deleteFile();
}
TEST (Snapshot, AFullDiskIsReportedAndLeavesTheOldPicturesAsTheyWere)
{
    const auto folder = home().getChildFile ("full-disk");
    folder.deleteRecursively();
    const juce::Time time (2026, 11, 14, 12, 30, 5);
    juce::Image small (juce::Image::RGB, 4, 3, true);
    const juce::File first (writeSnapshotPng (small, folder, time));
    ASSERT_TRUE (first.existsAsFile());
    juce::MemoryBlock before;
    ASSERT_TRUE (first.loadFileAsData (before));

    // Noise does not compress: its PNG is far larger than the limit.
    juce::Image noise (juce::Image::RGB, 256, 256, false);
    // A fixed seed makes the noise, and so the size of its PNG, the same on every run.
    juce::Random random (27);
    for (int y = 0; y < noise.getHeight(); ++y)
        for (int x = 0; x < noise.getWidth(); ++x)
            noise.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));

    {
        // While this object lives, the write of the noise PNG must fail and return an empty path.
        ovelin::test::ScopedFileSizeLimit full (4096);
        EXPECT_EQ (writeSnapshotPng (noise, folder, time), "");
    }

    juce::MemoryBlock after;
    ASSERT_TRUE (first.loadFileAsData (after));
    // Comparing bytes, not just existence, shows that the failed write left the older file's
    // content untouched.
    EXPECT_EQ (after, before);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "no temporary file left";
    folder.deleteRecursively();
}
} // namespace
