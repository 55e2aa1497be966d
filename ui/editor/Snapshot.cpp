/*
 * Renders a component into a PNG snapshot with a caption band and stores it in a per-user folder
 * without ever replacing a file. makeSnapshotInfo gathers the caption texts, and
 * renderSnapshotImage draws the content at contentScale with the band below it. saveSnapshotPng
 * chains rendering, folder lookup and writeSnapshotPng. writeSnapshotPng encodes in memory, writes
 * a hidden temporary file and then moves it to the first free numbered name.
 */
#include "ui/editor/Snapshot.h"

#include "platform/FileMove.h"
#include "platform/Folders.h"
#include "platform/SafeFile.h"
#include "ui/look/Fonts.h"
#include "ui/look/Logo.h"
#include "ui/look/ThemeColours.h"
#include "ui/spectrum/ISpectrumSettings.h"

#include <cmath>
#include <optional>
#include <string_view>

namespace
{
const juce::String separator = "  |  ";
const juce::String productFolderName = "Ovelin";

// Enough for any number of snapshots within one second; beyond it the save fails.
constexpr int maxNameAttempts = 10000;

int roundHalfToEven (float value)
{
    // Worked values: 2.5 gives 2, 3.5 gives 4, and -90.5 gives -90, so the range text never
    // depends on which way halves lean.
    return (int) std::nearbyint (value); // the default rounding mode: to nearest, ties to even
}

juce::File candidateName (const juce::File& folder, const juce::String& stem, int attempt)
{
    // Attempt 1 is the bare "<stem>.png" and attempt 2 is "<stem>(2).png", so no "(1)" name ever
    // appears.
    return folder.getChildFile (attempt == 1 ? stem + ".png" : stem + "(" + juce::String (attempt) + ").png");
}

/** The image as PNG bytes, or nothing when the encoder fails. */
std::optional<juce::MemoryBlock> encodePng (const juce::Image& image)
{
    juce::MemoryBlock bytes;

    {
        // The braces end the stream's life before the block is returned, so the stream has
        // finished with the block by then.
        juce::MemoryOutputStream out (bytes, false);
        juce::PNGImageFormat png;

        if (! png.writeImageToStream (image, out))
            return std::nullopt;
    }

    return bytes;
}
} // namespace

namespace Snapshot
{
juce::String viewName (int viewMode)
{
    // Case 2 and every out-of-range index both fall to the default.
    switch (viewMode)
    {
        case 0:  return "Spectrum";
        case 1:  return "Oscilloscope";
        default: return "Waterfall";
    }
}

juce::String channelName (int channelMode)
{
    switch (channelMode)
    {
        case 1:  return "Left/Right";
        case 2:  return "Tonal/Transient";
        case 3:  return "Mono (L+R)";
        default: return "Mid/Side";
    }
}

juce::String spectrumInfo (int fftOrder, float slopeDbPerOctave, float minDb, float maxDb)
{
    // Shifts from 0 to 30 fit in an int; order 13 gives 8192, and any order outside that range
    // shows "FFT 0" instead of overflowing.
    const auto fftSize = juce::isPositiveAndBelow (fftOrder, 31) ? (1 << fftOrder) : 0;
    return "FFT " + juce::String (fftSize) + separator + "Slope " + juce::String (slopeDbPerOctave, 1) + " dB/oct"
         + separator + juce::String (roundHalfToEven (minDb)) + ".." + juce::String (roundHalfToEven (maxDb)) + " dB";
}
} // namespace Snapshot

SnapshotInfo makeSnapshotInfo (int viewMode, int channelMode, const IFftSettings& fft, const IRangeSettings& range)
{
    SnapshotInfo info;
    info.version = OVELIN_VERSION_STRING;
    info.viewName = Snapshot::viewName (viewMode);
    info.channelName = Snapshot::channelName (channelMode);
    // Other views leave spectrumInfo empty, so joinSnapshotInfo drops it from the line.
    if (viewMode == 0)
        info.spectrumInfo = Snapshot::spectrumInfo (fft.getFftOrder(), fft.getSlopeDb(), range.getMinDb(), range.getMaxDb());
    return info;
}

juce::String joinSnapshotInfo (const SnapshotInfo& info)
{
    juce::StringArray parts;
    // Empty parts are skipped so separators never double up; view "Spectrum" and channel
    // "Mid/Side" with no spectrum info give "Spectrum  |  Mid/Side".
    for (const auto* part : { &info.viewName, &info.channelName, &info.spectrumInfo })
        if (part->isNotEmpty())
            parts.add (*part);

    return parts.joinIntoString (separator);
}

juce::Image renderSnapshotImage (juce::Component& component, const SnapshotInfo& info)
{
    using namespace Snapshot;

    const int w = component.getWidth();
    const int h = component.getHeight();
    if (w < 1 || h < 1)
        return {};

    // At scale 2, a 400x300 component yields 800x600 content, so the image below is 800x660.
    const auto content = component.createComponentSnapshot (component.getLocalBounds(), true, contentScale);
    if (! content.isValid())
        return {};

    const int W = content.getWidth();
    const int H = content.getHeight();
    juce::Image image (juce::Image::RGB, W, H + captionHeight, false);
    juce::Graphics g (image);

    // The content root paints nothing itself (its side margins stay transparent in the
    // snapshot), so the file would otherwise show whatever the new image's memory held.
    g.fillAll (juce::Colour (ThemeColours::background));
    g.drawImageAt (content, 0, 0);

    g.setColour (juce::Colour (ThemeColours::background));
    // The band gets its own background, plus a 1-pixel border line at its top edge to divide it
    // from the content.
    g.fillRect (0, H, W, captionHeight);
    g.setColour (juce::Colour (ThemeColours::border));
    g.fillRect (0, H, W, 1);

    Logo logo;
    // The logo is rendered at scale 1, so it fills exactly 220x60 image pixels at the band's left
    // end.
    logo.setSize (logoWidth, captionHeight);
    g.drawImageAt (logo.createComponentSnapshot (logo.getLocalBounds(), true, 1.0f), 0, H);

    const auto font = monospaceFont (captionFontHeight);
    g.setFont (font);
    int x = logoWidth + textInset;

    if (info.version.isNotEmpty())
    {
        const auto text = "v" + info.version;
        // Rounded up so the box is never narrower than the text, and x advances in whole pixels;
        // the next text starts textInset after it.
        const int textWidth = (int) std::ceil (font.getStringWidthFloat (text));
        g.setColour (juce::Colour (ThemeColours::controlText));
        g.drawText (text, juce::Rectangle<int> (x, H, textWidth, captionHeight), juce::Justification::centredLeft, false);
        x += textWidth + textInset;
    }

    const auto line = joinSnapshotInfo (info);
    // The line is right-aligned in what is left between x and textInset short of the right edge,
    // and it is skipped once no room remains.
    if (line.isNotEmpty() && x < W - textInset)
    {
        g.setColour (juce::Colour (ThemeColours::mutedText));
        g.drawText (line, juce::Rectangle<int> (x, H, W - textInset - x, captionHeight), juce::Justification::centredRight,
                    false);
    }

    return image;
}

juce::String getSnapshotFolder()
{
    const auto base = Folders::getSnapshotBaseFolder();
    // A default File means there is no base folder, and that becomes the empty string callers test
    // for.
    return base == juce::File() ? juce::String() : base.getChildFile (productFolderName).getFullPathName();
}

juce::String getSnapshotFolderDisplayName()
{
    const auto path = getSnapshotFolder();
    if (path.isEmpty())
        return {};

    const juce::File folder (path);
    return folder.getParentDirectory().getFileName() + "/" + folder.getFileName();
}

juce::String snapshotFileName (juce::Time time)
{
    // Seconds resolution in local time: two snapshots within one second share the stem and rely on
    // the numbered names.
    return "Ovelin-" + time.formatted ("%Y%m%d-%H%M%S") + ".png";
}

juce::String writeSnapshotPng (const juce::Image& image, const juce::File& folder, juce::Time time)
{
    // The folder is created with its parents when missing; if it cannot be created, nothing is
    // encoded or written.
    if (! image.isValid() || folder == juce::File() || ! folder.createDirectory())
        return {};

    const auto stem = snapshotFileName (time).upToLastOccurrenceOf (".png", false, false);

    const auto png = encodePng (image);
    if (! png.has_value())
        return {};

    // Written in full (every byte checked, synced, closed) under a hidden name first, then
    // given a free name in one step that never replaces a file. On any failure the temporary
    // file is removed, so no partial picture is left.
    const auto temporary = SafeFile::writeTemporaryFile (
        folder, std::string_view (static_cast<const char*> (png->getData()), png->getSize()));
    if (temporary == juce::File())
        return {};

    // Moved returns the new path, and targetExists tries the next number. Failed leaves the switch
    // and then the loop through the break below, as does running out of attempts.
    for (int attempt = 1; attempt <= maxNameAttempts; ++attempt)
    {
        const auto target = candidateName (folder, stem, attempt);
        switch (FileMove::moveWithoutReplacing (temporary, target))
        {
            case FileMove::Outcome::moved:        return target.getFullPathName();
            case FileMove::Outcome::targetExists: continue;
            case FileMove::Outcome::failed:       break;
        }
        break;
    }

    // Reached on a failed move or when every candidate name is taken, so the temporary file never
    // outlives a failure.
    temporary.deleteFile();
    return {};
}

juce::String saveSnapshotPng (juce::Component& component, const SnapshotInfo& info)
{
    const auto image = renderSnapshotImage (component, info);
    if (! image.isValid())
        return {};

    const auto folder = getSnapshotFolder();
    if (folder.isEmpty())
        return {};

    // The time is read only after rendering and the folder check succeed, so the name reflects
    // when the file is written.
    return writeSnapshotPng (image, juce::File (folder), juce::Time::getCurrentTime());
}
