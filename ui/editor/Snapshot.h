#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class IFftSettings;
class IRangeSettings;

/*  The PNG snapshot of the editor's content: the content at twice its logical size above a
    60-pixel caption band (logo, "v" and the version, a line describing the view), written
    into the "Ovelin" folder below the user's pictures folder.

    Message thread only: rendering reads components and the theme colours, and the file is
    written synchronously inside the user's click or key handler.

    A file is encoded in memory, written in full (every byte checked, synced, closed) as a
    hidden temporary file in the target folder and then given its final name in one step that
    never replaces a file: an existing snapshot is never overwritten, appended to or
    truncated, and a failed write (a full disk included) leaves no file behind. */

/** What the caption band describes; each field may be empty. */
struct SnapshotInfo
{
    juce::String version;      // "1.2.3"
    juce::String viewName;     // "Spectrum", "Oscilloscope" or "Waterfall"
    juce::String channelName;  // "Mid/Side", "Left/Right", "Tonal/Transient" or "Mono (L+R)"
    juce::String spectrumInfo; // spectrum view only: "FFT 8192  |  Slope 0.0 dB/oct  |  -90..3 dB"
};

namespace Snapshot
{
inline constexpr int captionHeight = 60;  // image pixels
inline constexpr float contentScale = 2.0f;
inline constexpr int logoWidth = 220;     // the logo at scale 1 in the band's 60 pixels
inline constexpr int textInset = 24;      // after the logo, between the texts, and at the right
inline constexpr float captionFontHeight = 24.0f;

/** The view names of the ViewMode indices: 0 "Spectrum", 1 "Oscilloscope", 2 "Waterfall";
    other values "Waterfall", as the analytics names have it. */
juce::String viewName (int viewMode);
/** 1 "Left/Right", 2 "Tonal/Transient", 3 "Mono (L+R)", anything else "Mid/Side". */
juce::String channelName (int channelMode);
/** "FFT " + 2^order + "  |  Slope " + slope with one decimal + " dB/oct  |  " + min + ".." +
    max + " dB", the levels rounded to the nearest integer (halves to even). */
juce::String spectrumInfo (int fftOrder, float slopeDbPerOctave, float minDb, float maxDb);
} // namespace Snapshot

/** The caption of the current view: the program version, the view and channel names, and
    for the spectrum view (viewMode 0) its FFT size, slope and level range. */
SnapshotInfo makeSnapshotInfo (int viewMode, int channelMode, const IFftSettings& fft, const IRangeSettings& range);

/** The non-empty ones of view name, channel name and spectrum info, joined by "  |  ". */
juce::String joinSnapshotInfo (const SnapshotInfo& info);

/** The content at scale 2 over the theme background, with the caption band below; an RGB
    image of 2w x (2h + 60). A null image for a component without area. */
juce::Image renderSnapshotImage (juce::Component& component, const SnapshotInfo& info);

/** <snapshot base folder>/Ovelin (Folders::getSnapshotBaseFolder), evaluated afresh; need not
    exist. Empty when there is no base folder. */
juce::String getSnapshotFolder();

/** The folder's parent's name, "/", the folder's name ("Pictures/Ovelin"); empty without folder. */
juce::String getSnapshotFolderDisplayName();

/** "Ovelin-" + time as "%Y%m%d-%H%M%S" + ".png". */
juce::String snapshotFileName (juce::Time time);

/** Writes image as PNG into folder (created with its parents when missing) under
    snapshotFileName (time), or the first of "<stem>(2).png", "<stem>(3).png" ... that does
    not exist. The full path of the new file, or an empty string when nothing was written. */
juce::String writeSnapshotPng (const juce::Image& image, const juce::File& folder, juce::Time time);

/** Renders the component and writes it into getSnapshotFolder() with the current local time:
    the full path of the new file, or an empty string on any failure. */
juce::String saveSnapshotPng (juce::Component& component, const SnapshotInfo& info);
